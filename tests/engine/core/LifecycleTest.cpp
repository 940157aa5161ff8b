// Lifecycle order of behaviours: creation, enable, first frame, switching off mid-frame, destroying
// during an update, copies of templates, scene loads.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Behaviour.hpp"
#include "engine/core/FieldVisitor.hpp"
#include "engine/core/World.hpp"

using namespace zest;

namespace {

// Target of note(). SetUp points it at the running fixture's log and TearDown clears it, so calls
// made while the World member is being destroyed afterwards find null and are dropped.
std::vector<std::string>* gLog = nullptr;

/// Records every lifecycle call as "<object>.<call>".
class Recorder : public Behaviour {
    ZEST_COMPONENT(Recorder)
    std::function<void(Recorder&)> onUpdate;
    // Runs inside OnDestroy after the entry is written, so whatever the hook sets off appears in
    // the log behind "<object>.OnDestroy". onUpdate stands in the same relation to
    // "<object>.Update".
    std::function<void(Recorder&)> onDestroy;
    GameObject* buddy = nullptr;  // a reference into the same template tree, for remap

    void Awake() override { note("Awake"); }
    void OnEnable() override { note("OnEnable"); }
    void Start() override { note("Start"); }
    void Update() override {
        note("Update");
        if (onUpdate) onUpdate(*this);
    }
    void LateUpdate() override { note("LateUpdate"); }
    void OnDisable() override { note("OnDisable"); }
    void OnDestroy() override {
        note("OnDestroy");
        if (onDestroy) onDestroy(*this);
    }
    // Only buddy is handed to the visitor. Going through link() is what lets a copy's buddy lead
    // to the copied object instead of the template's; the two hooks are not shown to the visitor
    // at all.
    void fields(FieldVisitor& in) override { in.link(buddy); }

private:
    // Reads the object's name at the time of the call, so a rename changes later entries. The root
    // of a copy logs as "Name(Clone)", while its children keep the template child's plain name.
    void note(const char* what) {
        if (gLog) gLog->push_back(gameObject().name() + "." + what);
    }
};

// Gives each test its own World and an empty log. Tests move the world on with frame() and compare
// exact call lists, so a missing call, an extra one or a changed order all fail.
class Lifecycle : public ::testing::Test {
protected:
    void SetUp() override { gLog = &log; }
    void TearDown() override { gLog = nullptr; }
    // Swaps the log with an empty vector, so a second take() returns just what was recorded since
    // the first. Tests also call it and drop the result to forget the set-up calls.
    std::vector<std::string> take() {
        std::vector<std::string> out;
        out.swap(log);
        return out;
    }
    using Calls = std::vector<std::string>;
    std::vector<std::string> log;
    // Declared after log and therefore destroyed before it.
    World world;
};

TEST_F(Lifecycle, BuilderFieldsAreSetBeforeAwakeAndStartComesBeforeTheFirstUpdate) {
    {
        // While this scope is open the new objects get no lifecycle calls. Its destructor, at the
        // end of the inner block, releases them, which is why the block must close before the next
        // expectation.
        World::BuildScope scope(world);
        world.create("a").AddComponent<Recorder>();
        world.create("b").AddComponent<Recorder>();
        EXPECT_TRUE(log.empty()) << "Awake must wait for the scene to be complete";
    }
    // The calls go object by object in creation order: a gets both Awake and OnEnable before b
    // gets its Awake.
    EXPECT_EQ(take(), (Calls{"a.Awake", "a.OnEnable", "b.Awake", "b.OnEnable"}));
    // Within a frame the calls go phase by phase instead: all Starts, then all Updates, then all
    // LateUpdates. The second frame below shows that Start does not come again.
    world.frame(1 / 60.0f);
    EXPECT_EQ(take(), (Calls{"a.Start", "b.Start", "a.Update", "b.Update", "a.LateUpdate", "b.LateUpdate"}));
    world.frame(1 / 60.0f);
    EXPECT_EQ(take(), (Calls{"a.Update", "b.Update", "a.LateUpdate", "b.LateUpdate"}));
}

TEST_F(Lifecycle, InactiveObjectAwakesWhenFirstSwitchedOn) {
    GameObject& parent = world.create("p");
    parent.SetActive(false);
    // The component is added under a parent that is already off, so c is itself switched on but
    // not active in the tree. The frame that follows must leave it untouched.
    world.create("c", &parent).AddComponent<Recorder>();
    world.frame(1 / 60.0f);
    EXPECT_TRUE(take().empty());
    // Switching on the parent wakes the child within the SetActive call; no frame lies between
    // this line and the check.
    parent.SetActive(true);
    EXPECT_EQ(take(), (Calls{"c.Awake", "c.OnEnable"}));
    // A second round of off and on gives OnDisable and OnEnable but no Awake, since that comes
    // once in an object's life. Start is missing too, because no frame has run since c awoke.
    parent.SetActive(false);
    parent.SetActive(true);
    EXPECT_EQ(take(), (Calls{"c.OnDisable", "c.OnEnable"}));
}

TEST_F(Lifecycle, SwitchedOffDuringUpdateGetsNoMoreCallsThatFrame) {
    auto& a = world.create("a").AddComponent<Recorder>();
    auto& b = world.create("b").AddComponent<Recorder>();
    world.frame(1 / 60.0f);
    // Forgets Awake to LateUpdate of the first frame, so that the next list holds one frame alone.
    take();
    // a was created first and updates first, so b is switched off before its own turn. OnDisable
    // is logged straight after a.Update, and b gets neither Update nor LateUpdate in that frame.
    a.onUpdate = [&](Recorder&) { b.gameObject().SetActive(false); };
    world.frame(1 / 60.0f);
    EXPECT_EQ(take(), (Calls{"a.Update", "b.OnDisable", "a.LateUpdate"}));
}

TEST_F(Lifecycle, DestroyDuringUpdateRunsOnDestroyAtTheEndOfTheFrameAndStalesTheHandle) {
    auto& a = world.create("a").AddComponent<Recorder>();
    GameObject& bObj = world.create("b");
    bObj.AddComponent<Recorder>();
    world.create("child", &bObj).AddComponent<Recorder>();
    // Taken while b lives. Unlike a reference, the id can still be looked up after the object is
    // gone, and then gives null.
    ObjectId bId = bObj.id();
    world.frame(1 / 60.0f);
    take();
    a.onUpdate = [&](Recorder& self) {
        self.world().Destroy(bObj);
        self.onUpdate = nullptr;
    };
    world.frame(1 / 60.0f);
    // b and its child lose their Update as soon as Destroy is called, but OnDisable and OnDestroy
    // wait until after LateUpdate. The whole tree is disabled, parent first, before the first
    // OnDestroy runs.
    EXPECT_EQ(take(), (Calls{"a.Update", "a.LateUpdate", "b.OnDisable", "child.OnDisable", "b.OnDestroy",
                             "child.OnDestroy"}));
    EXPECT_EQ(world.find(bId), nullptr);
    // The slots are reused by new objects, but the old handle still reads as destroyed.
    GameObject& fresh1 = world.create("fresh1");
    GameObject& fresh2 = world.create("fresh2");
    // b and its child freed two slots and two new objects take them. Which of the two lands in b's
    // slot depends on the order of freeing, so the test picks by index; if neither did, the next
    // check fails.
    GameObject& reused = fresh1.id().index == bId.index ? fresh1 : fresh2;
    EXPECT_EQ(reused.id().index, bId.index);
    EXPECT_EQ(world.find(bId), nullptr);
    // The index is the same as in bId, so it is the generation that tells the two handles apart.
    EXPECT_EQ(world.find(reused.id()), &reused);
}

// Two destroy callbacks make copies, and one of them also destroys a further tree, all while
// objects are already being destroyed. The expected list fixes how these nested requests are
// ordered, and that they all finish in the same frame.
TEST_F(Lifecycle, CallbacksThatDestroyAndCopyWhileObjectsGoAndComeTakeTheirTurn) {
    GameObject& spark = world.createTemplate("Spark");
    spark.AddComponent<Recorder>();
    world.createTemplate("Glow", &spark).AddComponent<Recorder>();
    auto& a = world.create("a").AddComponent<Recorder>();
    GameObject& b = world.create("b");
    // Fires when b goes, which happens through a.onDestroy below. The copy it makes awakes between
    // b.OnDestroy and c.OnDestroy, in the middle of the destruction of b's tree.
    b.AddComponent<Recorder>().onDestroy = [&](Recorder&) { world.Instantiate(spark); };
    world.create("c", &b).AddComponent<Recorder>();
    // Destroy(b) is called before Instantiate, yet the copy's Awake and OnEnable are logged ahead
    // of b.OnDisable: the copy comes to life first and b's tree goes afterwards.
    a.onDestroy = [&](Recorder&) {
        world.Destroy(b);
        world.Instantiate(spark);
    };
    world.frame(1 / 60.0f);
    take();
    // Called between frames, so a gets no Update in the next one; its OnDisable and OnDestroy
    // still wait for that frame's end.
    world.Destroy(a.gameObject());
    world.frame(1 / 60.0f);
    EXPECT_EQ(take(), (Calls{"b.Update", "c.Update", "b.LateUpdate", "c.LateUpdate", "a.OnDisable", "a.OnDestroy", "Spark(Clone).Awake", "Spark(Clone).OnEnable", "Glow.Awake",
                             "Glow.OnEnable", "b.OnDisable", "c.OnDisable", "b.OnDestroy", "Spark(Clone).Awake",
                             "Spark(Clone).OnEnable", "Glow.Awake", "Glow.OnEnable", "c.OnDestroy"}));
    // b was destroyed from within a callback at the end of the frame and is gone in that same
    // frame, not one later.
    EXPECT_EQ(world.findPath("b"), nullptr);
    world.frame(1 / 60.0f);
    // The copies were made after the frame's Start phase, so their Start falls in this frame. Two
    // copies, one from a's callback and one from b's, give two Starts for the root and two for its
    // child.
    const Calls next = take();
    EXPECT_EQ(std::count(next.begin(), next.end(), "Spark(Clone).Start"), 2) << "both copies play on";
    EXPECT_EQ(std::count(next.begin(), next.end(), "Glow.Start"), 2);
}

TEST_F(Lifecycle, DelayedDestroyWaitsInGameTime) {
    GameObject& o = world.create("o");
    ObjectId id = o.id();
    world.Destroy(o, 0.5f);
    // Sixty frames are a full second of real time, twice the delay, but add nothing to game time
    // at scale 0, so the object must survive them.
    world.time.timeScale = 0;
    for (int i = 0; i < 60; ++i) world.frame(1 / 60.0f);
    EXPECT_NE(world.find(id), nullptr);
    world.time.timeScale = 1;
    // 29 frames of 1/60 s make about 0.483 s of game time, just short of the 0.5 s delay. The 30th
    // frame below completes it.
    for (int i = 0; i < 29; ++i) world.frame(1 / 60.0f);
    EXPECT_NE(world.find(id), nullptr);
    world.frame(1 / 60.0f);
    EXPECT_EQ(world.find(id), nullptr);
}

TEST_F(Lifecycle, InstantiateCopiesTheTreeAndRemapsReferencesInsideIt) {
    GameObject& tmpl = world.createTemplate("Fruit");
    tmpl.setTag("fruit");
    GameObject& half = world.createTemplate("Half", &tmpl);
    // The offset shows up again in the copy: the root is placed at (3, 4), so the copied half must
    // stand at (3 + 1, 4 + 2) = (4, 6).
    half.transform().localPosition = {1, 2};
    auto& r = tmpl.AddComponent<Recorder>();
    r.buddy = &half;
    world.frame(1 / 60.0f);
    EXPECT_TRUE(take().empty()) << "templates get no lifecycle calls";

    GameObject& copy = world.Instantiate(tmpl, Vec2{3, 4}, 0);
    EXPECT_EQ(copy.name(), "Fruit(Clone)");
    EXPECT_EQ(copy.tag(), "fruit");
    EXPECT_FALSE(copy.isTemplate());
    EXPECT_EQ(copy.transform().position(), (Vec2{3, 4}));
    GameObject* copiedHalf = copy.find("Half");
    ASSERT_NE(copiedHalf, nullptr);
    EXPECT_EQ(copiedHalf->transform().position(), (Vec2{4, 6}));
    // The reference pointed inside the template's tree, so the copy's must point to the same place
    // in its own tree. The next check makes sure the template's own reference was not redirected
    // as well.
    EXPECT_EQ(copy.GetComponent<Recorder>()->buddy, copiedHalf);
    EXPECT_EQ(r.buddy, &half);
    // Instantiate wakes the copy before it returns. Half has no Recorder, so the root alone is
    // logged.
    EXPECT_EQ(take(), (Calls{"Fruit(Clone).Awake", "Fruit(Clone).OnEnable"}));
}

// Follows copies of one template through reuse: a copy is changed and destroyed, the next is made
// in its objects, then copies of altered shape are destroyed, and finally scene loads replace the
// template. After each destroy step the next copy must match the template and not its predecessor.
TEST_F(Lifecycle, ACopyMadeAfterAnotherWasDestroyedIsAFreshCopyWithTheIdsAFreshOneGets) {
    GameObject& tmpl = world.createTemplate("Splash");
    tmpl.setTag("splash");
    GameObject& drop = world.createTemplate("Drop", &tmpl);
    drop.transform().localPosition = {1, 0};
    tmpl.AddComponent<Recorder>().buddy = &drop;
    drop.AddComponent<Recorder>();
    world.frame(1 / 60.0f);

    // What a copy looks like when made, compared field by field with later copies.
    auto expectFresh = [&](GameObject& copy, const char* what) {
        EXPECT_EQ(copy.name(), "Splash(Clone)") << what;
        EXPECT_EQ(copy.tag(), "splash") << what;
        EXPECT_TRUE(copy.activeSelf()) << what;
        EXPECT_EQ(copy.transform().position(), (Vec2{2, 3})) << what;
        // An ASSERT because child(0) is dereferenced next. It returns from this lambda only; the
        // test goes on after a failure here.
        ASSERT_EQ(copy.childCount(), 1u) << what;
        GameObject& d = *copy.child(0);
        EXPECT_EQ(d.name(), "Drop") << what;
        EXPECT_TRUE(d.activeSelf()) << what;
        EXPECT_EQ(d.transform().localPosition, (Vec2{1, 0})) << what;
        ASSERT_EQ(copy.components().size(), 1u) << what;
        // Must be this copy's own child. A reused copy still pointing at the template's or an
        // older child would fail here.
        EXPECT_EQ(copy.GetComponent<Recorder>()->buddy, &d) << what;
        EXPECT_FALSE(copy.GetComponent<Recorder>()->onUpdate) << what;
        EXPECT_EQ(d.components().size(), 1u) << what;
    };
    GameObject& first = world.Instantiate(tmpl, Vec2{2, 3}, 0);
    expectFresh(first, "the first copy");
    // Saved while the copy lives, to check later that the old handles stay dead and which slots
    // are used again.
    const ObjectId firstId = first.id(), firstDrop = first.child(0)->id();
    // Kept for its address; it is compared after the destroy but not dereferenced.
    const GameObject* firstObject = &first;
    // Play changes the copy, then it goes.
    first.setName("renamed");
    // Every property changed in these lines is one that expectFresh looks at, so anything carried
    // over from the first copy would show in the second.
    first.setTag("other");
    first.child(0)->SetActive(false);
    first.child(0)->transform().localPosition = {9, 9};
    first.GetComponent<Recorder>()->onUpdate = [](Recorder&) {};
    world.frame(1 / 60.0f);
    world.Destroy(first);
    world.frame(1 / 60.0f);
    take();

    GameObject& second = world.Instantiate(tmpl, Vec2{2, 3}, 0);
    expectFresh(second, "a copy after one was destroyed");
    EXPECT_EQ(&second, firstObject) << "made in the destroyed copy's objects";
    EXPECT_EQ(world.find(firstId), nullptr) << "the old handles stay stale";
    EXPECT_EQ(world.find(firstDrop), nullptr);
    // Freed slots are taken last freed first (the root, then its child), each a generation on.
    EXPECT_EQ(second.id().index, firstDrop.index);
    // The root was freed first and its child last, so the new root takes the child's old slot and
    // the new child takes the root's: the two indices trade places.
    EXPECT_EQ(second.child(0)->id().index, firstId.index);
    // The generation belongs to the slot, not to the role in the tree. The new root sits in the
    // old child's slot, so its generation is one above the child's and not the old root's.
    EXPECT_EQ(second.id().generation, firstDrop.generation + 1);
    EXPECT_EQ(take(), (Calls{"Splash(Clone).Awake", "Splash(Clone).OnEnable", "Drop.Awake", "Drop.OnEnable"}));
    world.frame(1 / 60.0f);
    EXPECT_EQ(take(), (Calls{"Splash(Clone).Start", "Drop.Start", "Splash(Clone).Update", "Drop.Update",
                             "Splash(Clone).LateUpdate", "Drop.LateUpdate"}));

    // A copy that gained a component or lost a child is not the template's shape: it is not kept as a
    // copy, its objects and rooms are spares that any next object may take, and the next copy is the
    // template's all the same (nothing of the destroyed components' state comes back).
    second.AddComponent<Recorder>();
    // Made while second is still alive, so it cannot share objects with it. There are now two
    // copies to spoil in different ways.
    GameObject& third = world.Instantiate(tmpl, Vec2{2, 3}, 0);
    GameObject& loose = *third.child(0);
    // Detaching the child leaves third without one. loose becomes a root of its own, so destroying
    // third no longer takes it along and it needs its own Destroy below.
    loose.setParent(nullptr);
    std::vector<Recorder*> recorders;
    for (GameObject* o : {&second, second.child(0), &third, &loose}) o->GetComponents(recorders);
    // Marks the collected recorders with a hook. If component state outlived its destruction, the
    // checks on fourth or on "Bare" would find the hook set.
    for (Recorder* r : recorders) r->onUpdate = [](Recorder&) {};
    world.Destroy(second);
    world.Destroy(third);
    world.Destroy(loose);
    world.frame(1 / 60.0f);
    GameObject& fourth = world.Instantiate(tmpl, Vec2{2, 3}, 0);
    expectFresh(fourth, "after copies of another shape");
    EXPECT_FALSE(world.create("Bare").AddComponent<Recorder>().onUpdate) << "an added component starts afresh";

    // A scene load takes the templates, and the copies kept for them, away.
    world.Destroy(fourth);
    world.frame(1 / 60.0f);
    // This scene's "Spark" has a Recorder, while the one in "again" has none. Should anything kept
    // for the earlier template be used for the later one, the last check would find a component.
    world.registerScene("next", [](World& w) { w.createTemplate("Spark").AddComponent<Recorder>(); });
    world.loadSceneNow("next");
    take();
    GameObject* spark = nullptr;
    world.registerScene("again", [&](World& w) { spark = &w.createTemplate("Spark"); });
    world.loadSceneNow("again");
    // spark was filled in by the builder, which loadSceneNow runs before it returns.
    GameObject& copy = world.Instantiate(*spark);
    EXPECT_EQ(copy.name(), "Spark(Clone)");
    EXPECT_TRUE(copy.components().empty()) << "the template's own parts, no kept ones";
}

TEST_F(Lifecycle, SceneLoadRebuildsAllButKeptObjects) {
    int builds = 0;
    world.registerScene("Game", [&](World& w) {
        ++builds;
        w.create("Scene").AddComponent<Recorder>();
    });
    world.loadSceneNow("Game");
    GameObject& kept = world.create("Kept");
    kept.AddComponent<Recorder>();
    // Exempts this object from the load below. "Scene" is not marked, so it is destroyed once and
    // built anew, while "Kept" must see no OnDestroy.
    world.DontDestroyOnLoad(kept);
    world.frame(1 / 60.0f);
    take();
    // Only asks for the load. The builder runs during the next frame(), unlike loadSceneNow above,
    // which built at once.
    world.LoadScene("Game");
    EXPECT_EQ(builds, 1) << "the load waits for the end of the frame";
    world.frame(1 / 60.0f);
    EXPECT_EQ(builds, 2);
    Calls calls = take();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "Scene.OnDestroy"), 1);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "Kept.OnDestroy"), 0);
    EXPECT_NE(world.findPath("Kept"), nullptr);
    // The old "Scene" has had its OnDestroy, so this finds the one made by the second build.
    EXPECT_NE(world.findPath("Scene"), nullptr);
}

TEST_F(Lifecycle, ASceneLoadFreesTheTemplatesOfTheSceneBefore) {
    std::vector<ObjectId> templates;
    world.registerScene("Game", [&](World& w) {
        GameObject& fruit = w.createTemplate("Fruit");
        fruit.AddComponent<Recorder>();
        GameObject& half = w.createTemplate("Half", &fruit);
        half.AddComponent<Recorder>();
        // Each build overwrites the list, so the ids of the first load have to be copied before
        // the scene is loaded again.
        templates = {fruit.id(), half.id()};
        w.Instantiate(fruit, nullptr);
    });
    world.loadSceneNow("Game");
    world.frame(1 / 60.0f);
    const std::vector<ObjectId> first = templates;
    // Baseline after one load. Three reloads later the count must be the same; a template or copy
    // left behind by a load would raise it.
    const size_t objects = world.objectCount();
    take();
    for (int i = 0; i < 3; ++i) {
        world.LoadScene("Game");
        world.frame(1 / 60.0f);
    }
    for (ObjectId id : first) EXPECT_EQ(world.find(id), nullptr) << "a template of an unloaded scene is freed";
    for (ObjectId id : templates) EXPECT_NE(world.find(id), nullptr) << "the new scene's templates stay";
    EXPECT_EQ(world.objectCount(), objects);
    // The child template counts as well: "Fruit" and "Half" make two.
    EXPECT_EQ(world.templateCount(), 2u);
    Calls calls = take();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "Fruit.OnDestroy"), 0) << "a template never woke";
    // Each of the three loads destroys the copy of the scene before it. The copy made by the last
    // load is still alive and not counted.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "Fruit(Clone).OnDestroy"), 3);
}

struct Focus : Behaviour {
    ZEST_COMPONENT(Focus)
    std::vector<bool> seen;
    // Stores each value received, so the test sees the number of calls as well as their content.
    void OnApplicationFocus(bool f) override { seen.push_back(f); }
};

TEST_F(Lifecycle, FocusChangesReachEveryActiveBehaviour) {
    auto& on = world.create("on").AddComponent<Focus>();
    GameObject& offObj = world.create("off");
    auto& off = offObj.AddComponent<Focus>();
    // off was created active and then switched off, so it is being inactive, not never having been
    // awake, that keeps the focus call from it.
    offObj.SetActive(false);
    world.queueFocus(false);
    world.frame(1 / 60.0f);
    // One queued change gives exactly one call, delivered by the time the frame has ended.
    EXPECT_EQ(on.seen, (std::vector<bool>{false}));
    EXPECT_TRUE(off.seen.empty());
}

TEST(ObjectTree, PathsPickTheKthOfSiblingsWithOneName) {
    World world;
    GameObject& list = world.create("List");
    GameObject& item = world.createTemplate("Item");
    GameObject& first = world.Instantiate(item, &list);
    GameObject& second = world.Instantiate(item, &list);
    GameObject& third = world.Instantiate(item, &list);
    // A real name that ends in "[1]". The lookup must accept the exact name, although no sibling
    // called "Odd" exists, and must not treat "Odd[0]" as another way to reach it.
    GameObject& exact = world.create("Odd[1]", &list);
    // Without an index the first match is taken, the same as "[0]". An index past the last
    // sibling, an empty one and one that is not a number all give null instead of falling back to
    // the first.
    struct Case {
        const char* path;
        GameObject* want;
    } cases[] = {
        {"List/Item(Clone)", &first}, {"List/Item(Clone)[0]", &first}, {"List/Item(Clone)[1]", &second},
        {"List/Item(Clone)[2]", &third}, {"List/Item(Clone)[3]", nullptr}, {"List/Item(Clone)[]", nullptr},
        {"List/Item(Clone)[x]", nullptr}, {"List/Odd[1]", &exact}, {"List/Odd[0]", nullptr},
    };
    for (const Case& c : cases) EXPECT_EQ(world.findPath(c.path), c.want) << c.path;
    world.Destroy(second);
    world.frame(1 / 60.0f);
    // The index counts the siblings that are still there: with second gone, third moves from [2]
    // to [1].
    EXPECT_EQ(world.findPath("List/Item(Clone)[1]"), &third);
}

TEST(ObjectTree, FindsByPathAndSiblingIndexAndComputesWorldTransforms) {
    World world;
    GameObject& root = world.create("Canvas");
    GameObject& panel = world.create("Panel", &root);
    world.create("A", &panel);
    GameObject& b = world.create("B", &panel);
    EXPECT_EQ(world.findPath("Canvas/Panel/B"), &b);
    EXPECT_EQ(world.findPath("Canvas/Panel/C"), nullptr);
    EXPECT_EQ(b.siblingIndex(), 1);
    // Moves B ahead of A; the path is made of names and stays the same.
    b.setSiblingIndex(0);
    EXPECT_EQ(panel.child(0), &b);
    EXPECT_EQ(b.path(), "Canvas/Panel/B");

    panel.transform().localPosition = {10, 0};
    panel.transform().localRotation = 90;
    panel.transform().localScale = {2, 2};
    // World position goes scale, rotation, then translation: (1, 0) doubled is (2, 0), turned by
    // 90 degrees is (0, 2), and moved by the panel's (10, 0) is (10, 2).
    b.transform().localPosition = {1, 0};
    Vec2 p = b.transform().position();
    EXPECT_NEAR(p.x, 10, 1e-5);
    EXPECT_NEAR(p.y, 2, 1e-5);
    // Needs the inverse of the parent's transform: (0, 0) minus (10, 0) is (-10, 0), turned back
    // is (0, 10), halved gives a local position of (0, 5). Reading the position back must return
    // to the origin.
    b.transform().setPosition({0, 0});
    EXPECT_NEAR(b.transform().position().x, 0, 1e-5);
    EXPECT_NEAR(b.transform().position().y, 0, 1e-5);
}

}  // namespace
