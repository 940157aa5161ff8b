// A world between scenes takes the ids of another: its kept objects the ids the other's kept objects
// had, and the scene built next the ids it would have had there.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/World.hpp"

using namespace zest;

namespace {

/// A world with one kept object and a scene of four objects, after `history` made and destroyed
/// objects of its own.
struct Kept {
    World world;
    GameObject* kept = nullptr;
    std::vector<ObjectId> built;
    // `history` runs before the kept objects are made, so the ids it used up or freed decide which
    // ids they get. The scene builder holds `this`, so a `Kept` must stay where it was
    // constructed.
    explicit Kept(const std::function<void(World&)>& history) {
        world.registerScene("S", [this](World& w) {
            // The scene is loaded more than once; clearing leaves the ids of the latest load.
            built.clear();
            for (int i = 0; i < 4; ++i) built.push_back(w.create("o" + std::to_string(i)).id());
        });
        history(world);
        kept = &world.create("Kept");
        // The child is kept along with its parent, so there are two kept objects whose ids have to
        // carry over.
        world.create("Child", kept);
        world.DontDestroyOnLoad(*kept);
        world.loadSceneNow("S");
    }
};

void churn(World& w, int n) {
    std::vector<GameObject*> made;
    for (int i = 0; i < n; ++i) made.push_back(&w.create("tmp"));
    for (GameObject* o : made) w.Destroy(*o);
    // Runs a frame after the destroy calls, before the caller makes its next objects.
    w.frame(0.016f);
}

}  // namespace

TEST(IdState, AWorldBetweenScenesTakesTheIdsOfAnother) {
    Kept played([](World& w) { churn(w, 7); });
    IdState state;
    // The callback runs before the scene's objects are made, so `state` holds the ids from which
    // this very load then numbers `built`.
    played.world.loadSceneNow("S", [&](World& w) { state = w.idState(); });
    const std::vector<ObjectId> expected = played.built;
    const ObjectId keptId = played.kept->id();

    Kept fresh([](World&) {});
    // If both worlds had numbered alike, the checks below would pass without `setIdState` doing
    // anything.
    ASSERT_NE(fresh.kept->id(), keptId) << "the two worlds number their kept object otherwise";
    bool took = false;
    fresh.world.loadSceneNow("S", [&](World& w) { took = w.setIdState(state); });
    ASSERT_TRUE(took);
    EXPECT_EQ(fresh.built, expected);
    EXPECT_EQ(fresh.kept->id(), keptId);
    // The lookup by id has to follow the change, not just the id stored in the object.
    EXPECT_EQ(fresh.world.find(keptId), fresh.kept);
    EXPECT_EQ(fresh.kept->children().size(), 1u);
}

TEST(IdState, AStateThatDoesNotFitIsRefusedAndChangesNothing) {
    Kept played([](World& w) { churn(w, 5); });
    IdState good;
    played.world.loadSceneNow("S", [&](World& w) { good = w.idState(); });
    // The edits below read `free.front()`, so the state needs free slots; the churned objects left
    // them.
    ASSERT_GE(good.free.size(), 2u);
    // Each edit breaks one rule of a state. `kept` holds two numbers for an object, slot and then
    // generation, which is why dropping one object takes 2 off its size and `kept[1]` is the first
    // object's generation.
    struct Case {
        const char* what;
        std::function<void(IdState&)> edit;
    } cases[] = {
        {"one kept object fewer", [](IdState& s) { s.kept.resize(s.kept.size() - 2); }},
        {"a free slot twice", [](IdState& s) { s.free.push_back(s.free.front()); }},
        {"a free slot past the end", [](IdState& s) { s.free.push_back(uint32_t(s.generations.size())); }},
        {"a kept object on a free slot", [](IdState& s) { s.kept[0] = s.free.front(); }},
        {"a kept object of another generation", [](IdState& s) { s.kept[1] += 1; }},
        {"slot 0 free", [](IdState& s) { s.free.push_back(0); }},
    };
    for (const Case& c : cases) {
        // A new world for each case, so one refusal cannot influence the next.
        Kept fresh([](World&) {});
        const ObjectId before = fresh.kept->id();
        IdState bad = good;
        c.edit(bad);
        // Starts as true so that a callback that never ran would fail the test as well.
        bool took = true;
        fresh.world.loadSceneNow("S", [&](World& w) { took = w.setIdState(bad); });
        EXPECT_FALSE(took) << c.what;
        EXPECT_EQ(fresh.kept->id(), before) << c.what;
        EXPECT_EQ(fresh.world.find(before), fresh.kept) << c.what;
    }
}
