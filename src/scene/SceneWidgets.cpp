#include "scene/SceneWidgets.hpp"

#include "assets/GameArt.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/ui/Image.hpp"

namespace zest::scene {

const Sprite* sprite(std::string_view name) { return &art::GameArt::shared().sprite(name); }

Image& image(GameObject& o, std::string_view name, Color c, bool sliced) {
    Image& img = o.AddComponent<Image>();
    img.sprite = sprite(name);
    img.color = c;
    img.type = sliced ? Image::Type::Sliced : Image::Type::Simple;
    img.preserveAspect = !sliced;
    return img;
}

}  // namespace zest::scene
