// The state snapshot: time, controllers by their described fields, tagged objects, the interface,
// the record and the store.
#include "sim/StateSnapshot.hpp"

#include <functional>
#include <optional>

#include "engine/core/Behaviour.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/CanvasGroup.hpp"
#include "engine/ui/Graphic.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/UISystem.hpp"
#include "engine/render/ParticleSystem.hpp"
#include "engine/render/Sprite.hpp"
#include "engine/render/SpriteRenderer.hpp"
#include "engine/render/TrailRenderer.hpp"
#include "game/DailyChallenge.hpp"
#include "ui/UIManager.hpp"
#include "engine/core/FieldVisitor.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/physics/Rigidbody2D.hpp"
#include "engine/ui/Selectable.hpp"
#include "engine/ui/Text.hpp"
#include "engine/ui/UISystem.hpp"
#include "engine/core/World.hpp"
#include "platform/KeyValueStore.hpp"
#include "platform/services/online/ServerClient.hpp"
#include "sim/JsonForm.hpp"
#include "platform/JsonNesting.hpp"

namespace zest::sim {

namespace {

/// Writes a behaviour's described fields into a JSON object.
class JsonFieldVisitor : public FieldVisitor {
public:
    explicit JsonFieldVisitor(Json& out) : out_(out) {}
    void field(const char* name, bool v) override { out_[name] = v; }
    void field(const char* name, int64_t v) override { out_[name] = v; }
    void field(const char* name, double v) override { out_[name] = clean(v); }
    void field(const char* name, std::string_view v) override { out_[name] = std::string(v); }
    void field(const char* name, Vec2 v) override { out_[name] = point(v); }
    void field(const char* name, const std::vector<int>& v) override { out_[name] = v; }
    void field(const char* name, const std::vector<std::string>& v) override { out_[name] = v; }
    void field(const char* name, const GameObject* v) override {
        if (v)
            out_[name] = v->name();
        else
            out_[name] = nullptr;
    }
    using FieldVisitor::field;

private:
    Json& out_;
};

/// A rectangle [x, y, w, h] to a thousandth of a unit (the layout's float noise left out).
Json rect(Rect r) {
    auto k = [](float v) { return std::round(double(v) * 1000) / 1000 + 0.0; };  // prints short; no -0
    return Json::array({k(r.x), k(r.y), k(r.w), k(r.h)});
}
Json rgba(Color c) { return Json::array({clean(c.r), clean(c.g), clean(c.b), clean(c.a)}); }

/// The alpha the canvas groups on the object and above it give it (as the layout pass multiplies).
float groupAlpha(const GameObject& o) {
    float alpha = 1;
    for (const GameObject* p = &o; p; p = p->parent()) {
        auto* g = p->GetComponent<CanvasGroup>();
        if (!g || !g->enabled()) continue;
        alpha *= g->alpha;
        if (g->ignoreParentGroups) break;
    }
    return alpha;
}

/// An interface object as the player sees it: where (canvas units and pixels), whether it shows,
/// its colour and its picture.
void describeLook(const GameObject& o, const RectTransform& rt, Json& j) {
    j["rect"] = rect(rt.canvasRect());
    j["screenRect"] = rect(rt.screenRect());
    const Graphic* g = o.GetComponent<Graphic>();
    if (g && !g->enabled()) g = nullptr;
    const float alpha = g ? g->drawColor().a : groupAlpha(o);
    j["visible"] = alpha > 0 && (!g || g->visible());
    if (!g) return;
    j["color"] = rgba(g->drawColor());
    if (auto* img = dynamic_cast<const Image*>(g)) j["sprite"] = img->sprite ? Json(img->sprite->name) : Json();
}

std::string pathOf(const GameObject& o) {
    return o.parent() ? pathOf(*o.parent()) + "/" + o.name() : o.name();
}

bool underTag(const GameObject& o) {
    for (const GameObject* p = &o; p; p = p->parent())
        if (!p->tag().empty()) return true;
    return false;
}

Json effect(const char* kind, const GameObject& o) {
    Json j = Json::object();
    j["kind"] = kind;
    j["id"] = protocolId(o.id());
    j["path"] = pathOf(o);
    const Vec2 p = o.transform().position();
    j["x"] = clean(p.x);
    j["y"] = clean(p.y);
    return j;
}

/// What the player sees on the play field beside the tagged objects: loose sprites (markers, flying
/// halves), the floating score messages, particle systems and trails.
Json effects(World& w) {
    Json list = Json::array();
    forEachActive(w.roots(), [&](GameObject& o) {
        if (auto* r = o.GetComponent<SpriteRenderer>();
            r && r->isVisible() && !RectTransform::find(o) && !underTag(o)) {
            Json j = effect("sprite", o);
            j["sprite"] = r->sprite->name;
            j["color"] = rgba(r->color);
            list.push_back(std::move(j));
        }
        if (auto* ps = o.GetComponent<ParticleSystem>(); ps && ps->enabled()) {
            Json j = effect("particles", o);
            j["playing"] = ps->isPlaying();
            j["emitting"] = ps->isEmitting();
            j["particles"] = ps->particleCount();
            list.push_back(std::move(j));
        }
        if (auto* t = o.GetComponent<TrailRenderer>(); t && t->enabled()) {
            Json j = effect("trail", o);
            j["emitting"] = t->emitting;
            j["points"] = t->pointCount();
            list.push_back(std::move(j));
        }
    });
    // The floating score messages: the children of the interface controller's message layer.
    const UIManager* ui = nullptr;
    w.forEachBehaviour([&](Behaviour& b) {
        if (!ui && !b.gameObject().destroyed()) ui = dynamic_cast<const UIManager*>(&b);
    });
    if (ui && ui->ScoreOnFruit && ui->ScoreOnFruit->activeInHierarchy()) {
        for (const GameObject* m : ui->ScoreOnFruit->children()) {
            if (!m->activeInHierarchy() || m->destroyed()) continue;
            const Text* label = m->GetComponentInChildren<Text>(true);
            if (!label) continue;
            Json j = effect("message", *m);
            j["text"] = label->text;
            j["color"] = rgba(label->drawColor());
            j["visible"] = label->enabled() && label->drawColor().a > 0;
            list.push_back(std::move(j));
        }
    }
    return list;
}

}  // namespace

void writeState(World& w, KeyValueStore& kv, std::string_view adShowing, Json& s) {
    s["time"] = micro(w.time.time);
    s["realTime"] = micro(w.time.unscaledTime);
    s["timeScale"] = clean(w.time.timeScale);
    s["deltaTime"] = clean(w.time.deltaTime);
    s["realDeltaTime"] = clean(w.time.unscaledDeltaTime);
    s["fixedDeltaTime"] = clean(w.time.fixedDeltaTime);
    s["scene"] = w.sceneName();
    s["ad"] = adShowing.empty() ? Json() : Json(std::string(adShowing));
    Json camera = Json::object();
    camera["position"] = point(w.camera.position);
    camera["orthographicSize"] = clean(w.camera.orthographicSize);
    camera["halfExtents"] = point(w.camera.halfExtents());
    s["camera"] = std::move(camera);

    Json controllers = Json::object();
    w.forEachBehaviour([&](Behaviour& b) {
        if (b.gameObject().destroyed()) return;
        Json fields = Json::object();
        JsonFieldVisitor in(fields);
        if (!b.inspect(in)) return;
        std::string key = b.typeName();
        for (int n = 2; controllers.contains(key); ++n) key = std::string(b.typeName()) + "#" + std::to_string(n);
        controllers[key] = std::move(fields);
    });
    s["controllers"] = std::move(controllers);

    // The daily challenge describes itself here, outside the controllers, so the games of the three
    // modes hash as they did.
    if (DailyChallenge* daily = DailyChallenge::instance; daily && !daily->gameObject().destroyed()) {
        Json fields = Json::object();
        JsonFieldVisitor in(fields);
        daily->describe(in);
        Json throws = Json::array();
        for (const DailyChallenge::Throw& t : daily->throws())
            throws.push_back({{"frame", t.frame}, {"kind", t.kind}, {"x", clean(t.position.x)}, {"y", clean(t.position.y)},
                              {"vx", clean(t.velocity.x)}, {"vy", clean(t.velocity.y)}});
        fields["throws"] = std::move(throws);
        s["daily"] = std::move(fields);
    } else {
        s["daily"] = nullptr;
    }

    Json objects = Json::array();
    forEachActive(w.roots(), [&](GameObject& o) {
        if (o.tag().empty()) return;
        Json j = Json::object();
        j["id"] = protocolId(o.id());
        j["name"] = o.name();
        j["tag"] = o.tag();
        Vec2 p = o.transform().position();
        j["x"] = clean(p.x);
        j["y"] = clean(p.y);
        Vec2 v{};  // at rest without a body
        if (auto* body = o.GetComponent<Rigidbody2D>()) v = body->velocity;
        j["vx"] = clean(v.x);
        j["vy"] = clean(v.y);
        JsonFieldVisitor in(j);
        for (auto& c : o.components())
            if (auto* b = dynamic_cast<Behaviour*>(c.get())) b->inspectObject(in);
        objects.push_back(std::move(j));
    });
    s["objects"] = std::move(objects);
    w.ui().drawList();  // the layout the drawing takes after the frame (message places, interface)
    s["effects"] = effects(w);

    // Interface objects: everything with a rectangle under an active canvas, by path. The places are
    // those of the layout the drawing takes after the frame (what the player sees).
    Json ui = Json::object();
    Rect focusRect;
    const GameObject* focused = w.ui().focusRect(focusRect) ? w.ui().currentSelectedGameObject() : nullptr;
    std::function<void(GameObject&, const std::string&)> visit = [&](GameObject& o, const std::string& path) {
        const RectTransform* rt = o.activeInHierarchy() && !o.destroyed() ? RectTransform::find(o) : nullptr;
        if (!rt) return;
        Json j = Json::object();
        if (auto* t = o.GetComponent<Text>(); t && t->enabled()) j["text"] = t->text;
        if (auto* b = o.GetComponent<Selectable>(); b && b->enabled()) j["interactable"] = b->IsInteractable();
        describeLook(o, *rt, j);
        if (&o == focused) j["focused"] = true;
        ui[path] = std::move(j);
        // Siblings of one name (copies of a template) after the first are "Name[k]", as paths read.
        const auto& kids = o.children();
        for (size_t i = 0; i < kids.size(); ++i) {
            int same = 0;
            for (size_t k = 0; k < i; ++k) same += kids[k]->name() == kids[i]->name() && !kids[k]->destroyed();
            std::string name = kids[i]->name();
            if (same > 0) name += "[" + std::to_string(same) + "]";
            visit(*kids[i], path + "/" + name);
        }
    };
    for (GameObject* r : w.roots()) {
        if (r->GetComponent<Canvas>()) {
            visit(*r, r->name());
            continue;
        }
        // A canvas one level down a plain root: the advertisement card under the kept ad manager.
        if (!r->activeInHierarchy()) continue;
        for (GameObject* c : r->children())
            if (c->GetComponent<Canvas>()) visit(*c, r->name() + "/" + c->name());
    }
    s["ui"] = std::move(ui);

    std::optional<std::string> save = kv.get("saveData");
    // Only a record within the nesting bound is parsed, so writing the reply never runs deep.
    Json user = save && jsonNestingWithin(*save) ? Json::parse(*save, nullptr, false) : Json();
    s["user"] = user.is_discarded() ? Json() : std::move(user);
    Json values = Json::object();
    // The device's secret for the game server is a credential: the snapshot shows that it is there.
    for (const std::string& k : kv.keys())
        values[k] = k == services::online::keys::kDeviceSecret ? std::string("[redacted]") : kv.get(k).value_or("");
    s["store"] = std::move(values);
}

std::string stateJson(World& world, KeyValueStore& store, std::string_view adShowing) {
    Json s = Json::object();
    writeState(world, store, adShowing, s);
    return s.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace zest::sim
