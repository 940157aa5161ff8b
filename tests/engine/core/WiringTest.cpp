// The wiring check names each reference a behaviour describes and leaves unset, and nothing else.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Behaviour.hpp"
#include "engine/core/FieldVisitor.hpp"
#include "engine/core/Wiring.hpp"
#include "engine/core/World.hpp"

using namespace zest;

namespace {

// Describes one plain value and two references, so that a test can leave either reference null and
// see which names come back.
class Wired : public Behaviour {
    ZEST_COMPONENT(Wired)
public:
    GameObject* Target = nullptr;
    GameObject* Spare = nullptr;
    int Count = 0;
    Shown shownAs() const override { return Shown::AsController; }
    void fields(FieldVisitor& in) override {
        in.field("Count", Count);  // not a reference
        in.ref("Target", Target);
        in.ref("Spare", Spare);
    }
};

}  // namespace

TEST(Wiring, EachUnsetReferenceIsNamedOnceWithItsTypeInCreationOrder) {
    World w(1);
    Wired* first;
    Wired* second;
    {
        // The two components leave opposite gaps: first sets only Target and second sets only
        // Spare. The expected list is therefore Wired.Spare from first, then Wired.Target from
        // second.
        World::BuildScope scope(w);
        GameObject& a = w.create("A");
        first = &a.AddComponent<Wired>();
        second = &w.create("B").AddComponent<Wired>();
        first->Target = &a;
        second->Spare = &a;
    }
    EXPECT_EQ(missingReferences(w), (std::vector<std::string>{"Wired.Spare", "Wired.Target"}));

    std::vector<std::string> errors;
    // The tap receives a view that does not own its characters, so each error is copied into a
    // string before the checks read it.
    w.log.setTap([&](std::string_view text, bool error) {
        if (error) errors.emplace_back(text);
    });
    EXPECT_EQ(reportMissingReferences(w, "test"), 2);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[0].find("The test scene was built without Wired.Spare"), std::string::npos) << errors[0];

    // One object fills both gaps, which must empty the list.
    first->Spare = second->Target = &w.create("C");
    EXPECT_TRUE(missingReferences(w).empty());
}
