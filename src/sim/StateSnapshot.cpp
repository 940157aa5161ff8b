// The state snapshot: time, controllers by their described fields, tagged objects, the interface,
// the record and the store.
#include "sim/StateSnapshot.hpp"

#include <functional>
#include <optional>

#include "engine/core/Behaviour.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/core/FieldVisitor.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/physics/Rigidbody2D.hpp"
#include "engine/ui/Selectable.hpp"
#include "engine/ui/Text.hpp"
#include "engine/core/World.hpp"
#include "platform/KeyValueStore.hpp"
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

}  // namespace

void writeState(World& w, KeyValueStore& kv, std::string_view adShowing, Json& s) {
    s["time"] = micro(w.time.time);
    s["realTime"] = micro(w.time.unscaledTime);
    s["timeScale"] = clean(w.time.timeScale);
    s["scene"] = w.sceneName();
    s["ad"] = adShowing.empty() ? Json() : Json(std::string(adShowing));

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

    // Interface objects: everything with a rectangle under an active canvas, by path.
    Json ui = Json::object();
    std::function<void(GameObject&, const std::string&)> visit = [&](GameObject& o, const std::string& path) {
        if (!o.activeInHierarchy() || o.destroyed() || !o.GetComponent<RectTransform>()) return;
        Json j = Json::object();
        if (auto* t = o.GetComponent<Text>(); t && t->enabled()) j["text"] = t->text;
        if (auto* b = o.GetComponent<Selectable>(); b && b->enabled()) j["interactable"] = b->IsInteractable();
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
    for (const std::string& k : kv.keys()) values[k] = kv.get(k).value_or("");
    s["store"] = std::move(values);
}

std::string stateJson(World& world, KeyValueStore& store, std::string_view adShowing) {
    Json s = Json::object();
    writeState(world, store, adShowing, s);
    return s.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace zest::sim
