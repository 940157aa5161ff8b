// One field list per component: what tools are shown, what the wiring check expects and what a copy
// of a template re-aims all come from the component's `fields`.
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "engine/core/Behaviour.hpp"
#include "engine/core/FieldVisitor.hpp"
#include "engine/core/Wiring.hpp"
#include "engine/core/World.hpp"

using namespace zest;

namespace {

// Has no fields; it serves as the component that `Holder::Piece` points to.
class Part : public Behaviour {
    ZEST_COMPONENT(Part)
};

/// Holds references of its own, as an event's listeners do.
struct Listeners {
    GameObject* target = nullptr;
    // Called when a template is copied, through `in.part` in `Holder::fields`. It re-aims `target`
    // if that lies in the copied tree and leaves it alone otherwise.
    void remap(const CloneMap& map) { remapPointer(target, map); }
};

class Holder : public Behaviour {
    ZEST_COMPONENT(Holder)
public:
    int Count = 3;
    GameObject* Inside = nullptr;   // into the same template tree
    GameObject* Outside = nullptr;  // to an object of the scene
    Part* Piece = nullptr;          // a component in the tree, not shown
    std::vector<GameObject*> Pieces;
    Listeners listeners;
    Shown shownAs() const override { return Shown::AsController; }
    // The one list behind the tests below. `field` and `ref` take a name and are shown to tools in
    // this order; `link`, `links` and `part` take none, so they are re-aimed in a copy but never
    // shown. A pointer missing from this list would still aim at the template's object after a
    // copy.
    void fields(FieldVisitor& in) override {
        in.field("Count", Count);
        in.ref("Inside", Inside);
        in.ref("Outside", Outside);
        in.link(Piece);
        in.links(Pieces);
        in.part(listeners);
    }
};

/// Writes what tools are shown, one "name=value" per field.
class Shown final : public FieldVisitor {
public:
    std::vector<std::string> seen;
    void field(const char* n, bool v) override { seen.push_back(std::string(n) + "=" + (v ? "true" : "false")); }
    void field(const char* n, int64_t v) override { seen.push_back(std::string(n) + "=" + std::to_string(v)); }
    void field(const char* n, double v) override { seen.push_back(std::string(n) + "=" + std::to_string(v)); }
    void field(const char* n, std::string_view v) override { seen.push_back(std::string(n) + "=" + std::string(v)); }
    // For this and the two list overloads only the name is recorded, without a value.
    void field(const char* n, Vec2) override { seen.push_back(n); }
    void field(const char* n, const std::vector<int>&) override { seen.push_back(n); }
    void field(const char* n, const std::vector<std::string>&) override { seen.push_back(n); }
    void field(const char* n, const GameObject* v) override {
        // An unset reference is written as "null", which also keeps `name()` from being called on
        // a null pointer.
        seen.push_back(std::string(n) + "=" + (v ? v->name() : "null"));
    }
};

}  // namespace

TEST(Fields, ACopyReaimsReferencesIntoItsTreeAndLeavesOthersAsTheyAre) {
    World w(1);
    GameObject* scene;
    GameObject* tmpl;
    GameObject* child;
    Part* part;
    {
        // The block ends the build scope before the template is copied.
        World::BuildScope scope(w);
        scene = &w.create("Scene");
        tmpl = &w.createTemplate("Template");
        child = &w.createTemplate("Child", tmpl);
        part = &child->AddComponent<Part>();
        Holder& h = tmpl->AddComponent<Holder>();
        h.Inside = child;
        h.Outside = scene;
        h.Piece = part;
        // One entry for each case: inside the tree, outside it, and null. The copy must keep their
        // number and order and change just the first.
        h.Pieces = {child, scene, nullptr};
        h.listeners.target = child;
    }
    GameObject& copy = w.Instantiate(*tmpl);
    GameObject* copiedChild = copy.find("Child");
    ASSERT_NE(copiedChild, nullptr);
    // If the copy shared the template's child, the comparisons below would hold without any
    // re-aiming.
    ASSERT_NE(copiedChild, child);
    const Holder* c = copy.GetComponent<Holder>();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->Inside, copiedChild);
    EXPECT_EQ(c->Outside, scene);
    EXPECT_EQ(c->Piece, copiedChild->GetComponent<Part>());
    EXPECT_EQ(c->Pieces, (std::vector<GameObject*>{copiedChild, scene, nullptr}));
    EXPECT_EQ(c->listeners.target, copiedChild);
    const Holder* original = tmpl->GetComponent<Holder>();
    // Re-aiming must change the copy alone; the template still points to its own child, so it can
    // be copied again.
    EXPECT_EQ(original->Inside, child);
    EXPECT_EQ(original->Piece, part);
}

TEST(Fields, ToolsAndTheWiringCheckSeeShownFieldsOnlyInTheirOrder) {
    World w(1);
    Holder* h;
    {
        World::BuildScope scope(w);
        GameObject& a = w.create("A");
        h = &a.AddComponent<Holder>();
        h->Outside = &a;  // Inside, Piece, Pieces and the listeners stay unset
        // A null inside the list, like the unset `Piece`, must not be reported by the wiring
        // check, since neither is a shown field.
        h->Pieces = {nullptr};
    }
    Shown tools;
    ASSERT_TRUE(h->inspect(tools));
    // `Inside` is unset but still listed, so tools can see the gap.
    EXPECT_EQ(tools.seen, (std::vector<std::string>{"Count=3", "Inside=null", "Outside=A"}));
    Shown asObject;
    // `Holder` is shown as a controller, so `inspectObject` declines and must not write any field
    // before it does.
    EXPECT_FALSE(h->inspectObject(asObject));
    EXPECT_TRUE(asObject.seen.empty());
    // Of the unset pointers only the one declared with `ref` is reported, as component and field
    // name.
    EXPECT_EQ(missingReferences(w), (std::vector<std::string>{"Holder.Inside"}));
}
