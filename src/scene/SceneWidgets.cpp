/*
 * Small builders that stack up: a node gets a rect transform, placing sets its anchor and size,
 * and an image or text is then added to the object.
 */
#include "scene/SceneWidgets.hpp"

#include "assets/GameArt.hpp"
#include "engine/core/World.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Text.hpp"
#include "ui/Texts.hpp"

namespace zest::scene {

const Sprite* sprite(std::string_view name) { return &art::GameArt::shared().sprite(name); }

Image& image(GameObject& o, std::string_view name, Color c, bool sliced) {
    Image& img = o.AddComponent<Image>();
    img.sprite = sprite(name);
    img.color = c;
    img.type = sliced ? Image::Type::Sliced : Image::Type::Simple;
    // Nine-sliced panels must stretch to any shape, so only simple images keep their aspect.
    img.preserveAspect = !sliced;
    return img;
}

GameObject& node(World& w, const char* name, GameObject& parent, Made made) {
    GameObject& o = made == Made::Template ? w.createTemplate(name, &parent) : w.create(name, &parent);
    RectTransform::of(o);
    // Switched off after the rect transform is in place; a template is left as it was created.
    if (made == Made::Inactive) o.SetActive(false);
    return o;
}

GameObject& placed(World& w, const char* name, GameObject& parent, Vec2 anchor, Vec2 pos, Vec2 size, Made made) {
    GameObject& o = node(w, name, parent, made);
    RectTransform::of(o).place(anchor, pos, size);
    return o;
}

Text& text(GameObject& o, std::string s, int size, const char* font, Color c, TextAnchor align, TextLook look) {
    Text& t = o.AddComponent<Text>();
    if (Texts::has(s)) {
        // The English text is stored before the next line overwrites it with the translation, as
        // it is the key for relabelling.
        o.AddComponent<LocalizedText>().english = s;
        s = Texts::tr(s);
    }
    t.text = std::move(s);
    t.fontSize = size;
    t.font = font;
    t.color = c;
    t.alignment = align;
    t.wrap = look.wrap;
    // An outline of 0 drops the shadow too, whatever its value. The caption look {3, 5} puts the
    // outline at (3, -3) and the shadow at (0, -5).
    if (look.outline > 0) {
        t.outline.enabled = true;
        t.outline.color = Color{0.12f, 0.05f, 0.02f, 1};
        t.outline.distance = {look.outline, -look.outline};
        t.shadow.enabled = true;
        t.shadow.color = Color{0, 0, 0, 0.45f};
        t.shadow.distance = {0, -look.shadow};
    }
    return t;
}

}  // namespace zest::scene
