/*
 * Steps small worlds by hand and compares the 2D physics with values worked out independently:
 * first motion under gravity, forces and locks, then trigger contacts and queries, and last a
 * random crowd checked pair by pair. The trigger tests build a Scene, whose TriggerLog components
 * append one line per callback to a shared vector, so order and number of callbacks are compared
 * as plain text. New contacts are found by a physics step, while switching off or destroying one
 * side ends its contacts without waiting for the next step.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Behaviour.hpp"
#include "engine/physics/CircleCollider2D.hpp"
#include "engine/physics/Physics2D.hpp"
#include "engine/physics/Rigidbody2D.hpp"
#include "engine/core/Random.hpp"
#include "engine/core/World.hpp"

using namespace zest;

namespace {

// Step length in seconds. The frame test counts on a frame of this length running exactly one
// fixed step.
constexpr float kDt = 0.02f;

/// Records trigger events as "enter:<other>" / "exit:<other>" into a shared log, prefixed by owner.
class TriggerLog : public Behaviour {
    ZEST_COMPONENT(TriggerLog)
public:
    // Owned by the test and set before the first step, because both handlers dereference it
    // without a check.
    std::vector<std::string>* log = nullptr;
    // Optional hook, run after the enter line is written. An exit caused inside the hook therefore
    // lands behind its own enter in the log.
    std::function<void(Collider2D&)> onEnter;
    void OnTriggerEnter2D(Collider2D& other) override {
        log->push_back(gameObject().name() + " enter " + other.gameObject().name());
        if (onEnter) onEnter(other);
    }
    void OnTriggerExit2D(Collider2D& other) override {
        log->push_back(gameObject().name() + " exit " + other.gameObject().name());
    }
};

struct Scene {
    std::vector<std::string> log;  // outlives the world, whose teardown still reports exits
    World w;

    // Gravity is off so that a body stays where it was put unless the test moves it. The circle
    // keeps its default trigger setting, and the tests that expect enters depend on that.
    GameObject& body(const char* name, Vec2 at, BodyType type, float radius, bool withLog = true) {
        GameObject& o = w.create(name);
        o.transform().localPosition = at;
        auto& rb = o.AddComponent<Rigidbody2D>();
        rb.bodyType = type;
        rb.gravityScale = 0;
        o.AddComponent<CircleCollider2D>(radius);
        if (withLog) o.AddComponent<TriggerLog>().log = &log;
        return o;
    }
    // Runs physics alone, without a frame. Destroyed objects go at the end of a frame, so tests
    // that destroy something call w.frame as well.
    void step(int n = 1) {
        for (int i = 0; i < n; ++i) w.physics().step(kDt);
    }
    int count(const std::string& line) const { return int(std::count(log.begin(), log.end(), line)); }
};

}  // namespace

// [SECTION] integration

TEST(Physics2D, BallisticArcMatchesClosedForm) {
    struct Case { Vec2 v0; float gravityScale; int steps; };
    const Case cases[] = {{{0, 11}, 1, 50}, {{0.7f, 8}, 0.7f, 120}, {{-2, 0}, 0.2f, 75}, {{3, -1}, 0, 40}};
    for (const Case& c : cases) {
        World w;
        GameObject& o = w.create("fruit");
        o.transform().localPosition = {1, -5};
        auto& rb = o.AddComponent<Rigidbody2D>();
        rb.gravityScale = c.gravityScale;
        // The mass keeps its default, and the expected values read the impulse directly as the
        // starting velocity, which holds for a mass of 1.
        rb.AddForce(c.v0, ForceMode2D::Impulse);
        for (int i = 0; i < c.steps; ++i) w.physics().step(kDt);
        const float t = kDt * c.steps, g = -9.81f * c.gravityScale;
        // For the first case t = 50 × 0.02 = 1, so y = -5 + 11 - 4.905 = 1.095. The tolerance
        // demands the half g t² term in each step: adding gravity to the velocity first and then
        // moving by the full new velocity would be off by about 0.098 here.
        const Vec2 expected{1 + c.v0.x * t, -5 + c.v0.y * t + 0.5f * g * t * t};
        SCOPED_TRACE(testing::Message() << "v0 (" << c.v0.x << "," << c.v0.y << ") scale " << c.gravityScale);
        EXPECT_NEAR(o.transform().position().x, expected.x, 1e-3f);
        EXPECT_NEAR(o.transform().position().y, expected.y, 1e-3f);
        EXPECT_NEAR(rb.velocity.y, c.v0.y + g * t, 1e-3f);
    }
}

TEST(Physics2D, FixedStepsOfTheFrameMoveBodies) {
    World w;
    GameObject& o = w.create("fruit");
    auto& rb = o.AddComponent<Rigidbody2D>();
    rb.velocity = {0, 10};
    for (int i = 0; i < 10; ++i) w.frame(kDt);  // one fixed step each
    const float t = 10 * kDt;
    // With t = 0.2 this is 2 - 0.1962 = 1.8038, the same arc as above but driven through whole
    // frames.
    EXPECT_NEAR(o.transform().position().y, 10 * t - 0.5f * 9.81f * t * t, 1e-4f);
    w.time.timeScale = 0;
    Vec2 before = o.transform().position();
    for (int i = 0; i < 10; ++i) w.frame(kDt);
    EXPECT_EQ(o.transform().position(), before);  // paused game time: no steps
}

TEST(Physics2D, ImpulsesTorquesAndLocks) {
    struct Case {
        const char* name;
        float mass;
        Vec2 impulse;
        float torque;
        bool lockX, lockY, lockRotation;
        Vec2 velocity;      // after the impulse (no gravity)
        float spin;         // degrees per second
    };
    // Velocity is impulse over mass and spin is torque over mass, turned into degrees. In the
    // heavy row (2, 4) / 2 gives (1, 2), and 3 / 2 = 1.5 radians gives about 85.9 degrees per
    // second. A lock zeroes its own component and leaves the others alone.
    const Case cases[] = {
        {"free", 1, {2, 4}, 3, false, false, false, {2, 4}, 3 * kRad2Deg},
        {"heavy", 2, {2, 4}, 3, false, false, false, {1, 2}, 1.5f * kRad2Deg},
        {"frozen", 1, {2, 4}, 3, true, true, true, {0, 0}, 0},
        {"lock x", 1, {2, 4}, 3, true, false, false, {0, 4}, 3 * kRad2Deg},
        {"lock rotation", 1, {2, 4}, 3, false, false, true, {2, 4}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        GameObject& o = w.create("o");
        auto& rb = o.AddComponent<Rigidbody2D>();
        rb.gravityScale = 0;
        rb.mass = c.mass;
        // The locks go on before the impulse because the velocity is checked before any step: a
        // locked axis has to drop its share at once, not merely fail to move later.
        rb.freezePositionX = c.lockX;
        rb.freezePositionY = c.lockY;
        rb.freezeRotation = c.lockRotation;
        rb.AddForce(c.impulse, ForceMode2D::Impulse);
        rb.AddTorque(c.torque, ForceMode2D::Impulse);
        EXPECT_NEAR(rb.velocity.x, c.velocity.x, 1e-5f);
        EXPECT_NEAR(rb.velocity.y, c.velocity.y, 1e-5f);
        EXPECT_NEAR(rb.angularVelocity, c.spin, 1e-3f);
        // A single step turns the velocity into a displacement. The heavy body moves by (0.02,
        // 0.04) and turns by about 1.72 degrees.
        w.physics().step(kDt);
        EXPECT_NEAR(o.transform().position().x, c.velocity.x * kDt, 1e-5f);
        EXPECT_NEAR(o.transform().position().y, c.velocity.y * kDt, 1e-5f);
        EXPECT_NEAR(o.transform().rotation(), c.spin * kDt, 1e-3f);
    }
}

TEST(Physics2D, LockedBodyIgnoresGravityAndKeepsItsPlace) {
    World w;
    GameObject& o = w.create("start fruit");
    o.transform().localPosition = {1, 2};
    auto& rb = o.AddComponent<Rigidbody2D>();
    // The body is given speed and spin before it is locked, so the lock has to stop existing
    // motion as well as gravity.
    rb.velocity = {3, 3};
    rb.angularVelocity = 90;
    rb.freezeAll(true);
    for (int i = 0; i < 20; ++i) w.physics().step(kDt);
    EXPECT_EQ(o.transform().position(), Vec2(1, 2));
    EXPECT_EQ(o.transform().rotation(), 0);
    rb.freezeAll(false);  // made free: falls from rest
    w.physics().step(kDt);
    // The exact x shows that the speed from before the lock is gone. Had it survived, this one
    // step would have given 1 + 3 × 0.02 = 1.06.
    EXPECT_EQ(o.transform().position().x, 1);
    EXPECT_LT(o.transform().position().y, 2);
}

TEST(Physics2D, ContinuousForceAndGravityScale) {
    World w;
    GameObject& o = w.create("o");
    auto& rb = o.AddComponent<Rigidbody2D>();
    rb.gravityScale = 0.5f;
    rb.mass = 2;
    rb.AddForce({4, 0});  // a = 2 for one step only
    w.physics().step(kDt);
    EXPECT_NEAR(rb.velocity.x, 2 * kDt, 1e-6f);
    // Gravity is scaled by gravityScale but not divided by the mass of 2, unlike the force: -9.81
    // × 0.5 × 0.02 = -0.0981.
    EXPECT_NEAR(rb.velocity.y, -9.81f * 0.5f * kDt, 1e-6f);
    // Half of a t²: 0.5 × 2 × 0.0004 = 0.0004, so a force moves the body within the very step that
    // uses it.
    EXPECT_NEAR(o.transform().position().x, 0.5f * 2 * kDt * kDt, 1e-7f);
    w.physics().step(kDt);
    EXPECT_NEAR(rb.velocity.x, 2 * kDt, 1e-6f);  // the force was not kept
}

TEST(Physics2D, UnsimulatedAndStaticBodiesStayPut) {
    World w;
    GameObject& a = w.create("a");
    auto& ra = a.AddComponent<Rigidbody2D>();
    // Being unsimulated and being static are separate reasons not to move. Both bodies carry a
    // velocity, so one that was moved by mistake would show up at (0.02, 0.02).
    ra.simulated = false;
    ra.velocity = {1, 1};
    GameObject& b = w.create("b");
    auto& rbb = b.AddComponent<Rigidbody2D>();
    rbb.bodyType = BodyType::Static;
    rbb.velocity = {1, 1};
    w.physics().step(kDt);
    EXPECT_EQ(a.transform().position(), Vec2());
    EXPECT_EQ(b.transform().position(), Vec2());
}

TEST(Physics2D, KinematicBodiesMoveByVelocityOrMovePosition) {
    World w;
    GameObject& o = w.create("blade");
    auto& rb = o.AddComponent<Rigidbody2D>();
    rb.bodyType = BodyType::Kinematic;
    rb.velocity = {1, 0};
    rb.AddForce({0, 100}, ForceMode2D::Impulse);  // no effect on a kinematic body
    w.physics().step(kDt);
    EXPECT_NEAR(o.transform().position().x, kDt, 1e-6f);
    EXPECT_EQ(o.transform().position().y, 0);  // no gravity
    // The velocity is cleared so that the exact comparisons below see the effect of the target
    // position alone.
    rb.velocity = {};
    rb.MovePosition({3, 4});
    EXPECT_NE(o.transform().position(), Vec2(3, 4));  // only at the next step
    w.physics().step(kDt);
    EXPECT_EQ(o.transform().position(), Vec2(3, 4));
    w.physics().step(kDt);
    EXPECT_EQ(o.transform().position(), Vec2(3, 4));  // the target is used once
}

TEST(Physics2D, SettingTheTransformTeleportsABody) {
    World w;
    GameObject& o = w.create("o");
    auto& rb = o.AddComponent<Rigidbody2D>();
    rb.gravityScale = 0;
    rb.velocity = {1, 0};
    w.physics().step(kDt);
    // The body has already reached x = 0.02. The next step must start from the new transform
    // position, not from one remembered by the physics, and the velocity survives the jump, which
    // gives 10.02.
    o.transform().setPosition({10, 10});
    w.physics().step(kDt);
    EXPECT_NEAR(o.transform().position().x, 10 + kDt, 1e-5f);
    EXPECT_EQ(o.transform().position().y, 10);
}

/// Throws its body when switched on, like a pooled fruit's spin.
class SpinOnEnable : public Behaviour {
    ZEST_COMPONENT(SpinOnEnable)
public:
    void OnEnable() override {
        // The body is looked up on each enable, and an object without one is left alone.
        if (auto* rb = gameObject().GetComponent<Rigidbody2D>()) rb->AddTorque(1, ForceMode2D::Impulse);
    }
};

TEST(Physics2D, BodySwitchedOnAgainStartsAtRest) {
    World w;
    GameObject* o;
    Rigidbody2D* rb;
    {
        // Both components must be in place before OnEnable runs. If it ran as soon as SpinOnEnable
        // was added, it would find no body and the first spin check would fail.
        World::BuildScope scope(w);
        o = &w.create("pooled");
        o->AddComponent<SpinOnEnable>();  // before the body: hears the change first
        rb = &o->AddComponent<Rigidbody2D>();
    }
    EXPECT_NEAR(rb->angularVelocity, kRad2Deg, 1e-3f);
    rb->velocity = {2, 5};
    // The old motion has to be cleared before the handler throws the body again, although the
    // handler hears the change first. Without clearing, the spin would add up to 2 radians, about
    // 114.6 degrees per second; clearing after the handler would leave 0.
    o->SetActive(false);
    o->SetActive(true);
    EXPECT_EQ(rb->velocity, Vec2());
    EXPECT_NEAR(rb->angularVelocity, kRad2Deg, 1e-3f);  // only the new spin
}

// [SECTION] triggers

TEST(Physics2DTriggers, EnterAndExitOncePerPairOnBothSides) {
    Scene s;
    GameObject& fruit = s.body("fruit", {-2, 0}, BodyType::Dynamic, 0.5f);
    s.body("bomb", {0, 0}, BodyType::Dynamic, 0.5f);
    fruit.GetComponent<Rigidbody2D>()->velocity = {5, 0};  // crosses the bomb over ~20 steps
    // The fruit moves 0.1 per step and the radii add up to 1, so contact starts after about 10
    // steps and ends after about 30. The remaining steps would reveal a repeated report.
    s.step(60);
    EXPECT_EQ(s.log, (std::vector<std::string>{"fruit enter bomb", "bomb enter fruit", "fruit exit bomb",
                                               "bomb exit fruit"}));
}

TEST(Physics2DTriggers, PairsThatNeverReport) {
    // A type is used only where the matching body flag is set; otherwise the object is a bare
    // collider.
    struct Case { const char* name; bool bodyA, bodyB; BodyType typeA, typeB; bool triggerA, triggerB; };
    const Case cases[] = {
        {"two static colliders", false, false, BodyType::Dynamic, BodyType::Dynamic, true, true},
        {"two static bodies", true, true, BodyType::Static, BodyType::Static, true, true},
        {"static body and static collider", true, false, BodyType::Static, BodyType::Dynamic, true, true},
        {"no trigger", true, true, BodyType::Dynamic, BodyType::Dynamic, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene s;
        GameObject& a = s.w.create("a");
        GameObject& b = s.w.create("b");
        if (c.bodyA) a.AddComponent<Rigidbody2D>().bodyType = c.typeA;
        if (c.bodyB) b.AddComponent<Rigidbody2D>().bodyType = c.typeB;
        // Both circles have radius 1 and share the origin, so silence can only come from the
        // pairing rules and never from distance.
        a.AddComponent<CircleCollider2D>(1, c.triggerA);
        b.AddComponent<CircleCollider2D>(1, c.triggerB);
        a.AddComponent<TriggerLog>().log = &s.log;
        b.AddComponent<TriggerLog>().log = &s.log;
        s.step(3);
        EXPECT_TRUE(s.log.empty());
    }
}

TEST(Physics2DTriggers, StaticColliderAndBodyReport) {
    Scene s;
    GameObject& wall = s.w.create("wall");
    // The wall has no Rigidbody2D. A body on the other side is enough for the pair to report, and
    // the wall, created first, hears it first.
    wall.AddComponent<CircleCollider2D>(1);
    wall.AddComponent<TriggerLog>().log = &s.log;
    s.body("fruit", {0.5f, 0}, BodyType::Dynamic, 0.5f);
    s.step();
    EXPECT_EQ(s.log, (std::vector<std::string>{"wall enter fruit", "fruit enter wall"}));
}

TEST(Physics2DTriggers, ChildColliderMovesWithItsBodyAndReportsToBoth) {
    Scene s;
    GameObject& bomb = s.body("bomb", {5, 0}, BodyType::Dynamic, 0.2f);
    GameObject& area = s.w.create("area", &bomb);
    area.transform().localScale = {2, 0.5f};  // radius 0.5 × 2
    area.AddComponent<CircleCollider2D>(0.5f);
    area.AddComponent<TriggerLog>().log = &s.log;
    // While the bomb is at x = 5 the area reaches only to x = 4, far from the fruit. With the bomb
    // at 0 the gap between centres is 1.05, within the scaled reach of 1 + 0.1 but beyond both the
    // unscaled 0.5 + 0.1 and the bomb's own 0.2 + 0.1.
    s.body("fruit", {1.05f, 0}, BodyType::Kinematic, 0.1f);
    s.step();
    EXPECT_TRUE(s.log.empty());
    bomb.transform().localPosition = {0, 0};  // the scaled area (radius 1) reaches the fruit; 0.5 would not
    s.step();
    EXPECT_EQ(s.count("area enter fruit"), 1);
    EXPECT_EQ(s.count("bomb enter fruit"), 1);  // the body's object hears its child's contact
    // The fruit is told of the collider it met, so it names the child and not the object that
    // holds the body.
    EXPECT_EQ(s.count("fruit enter area"), 1);
    EXPECT_EQ(s.count("fruit enter bomb"), 0);  // the bomb's own circle (0.2) does not reach
    EXPECT_EQ(area.GetComponent<CircleCollider2D>()->attachedRigidbody(), bomb.GetComponent<Rigidbody2D>());
}

TEST(Physics2DTriggers, SwitchingOffEndsContactAtOnce) {
    enum class How { SetInactive, DisableCollider, Destroy };
    for (How how : {How::SetInactive, How::DisableCollider, How::Destroy}) {
        SCOPED_TRACE(int(how));
        Scene s;
        GameObject& fruit = s.body("fruit", {0, 0}, BodyType::Dynamic, 0.5f);
        GameObject& area = s.body("area", {0.5f, 0}, BodyType::Kinematic, 0.5f);
        s.step();
        ASSERT_EQ(s.log.size(), 2u);
        // Dropping the two enters leaves only what switching off causes, and lets the later count
        // of 1 prove a fresh enter.
        s.log.clear();
        if (how == How::SetInactive) fruit.SetActive(false);
        if (how == How::DisableCollider) fruit.GetComponent<CircleCollider2D>()->setEnabled(false);
        if (how == How::Destroy) {
            s.w.Destroy(fruit);
            s.w.frame(0.001f);  // destroyed at the end of the frame, no fixed step yet
        }
        // Both sides hear the exit right away, the switched-off or destroyed fruit included.
        const std::vector<std::string> expected{"fruit exit area", "area exit fruit"};
        // No step has run since the contact began. TriggerLog reads the other object's name, so in
        // the Destroy case the fruit must still be readable while the area hears the exit.
        EXPECT_EQ(s.log, expected);
        EXPECT_EQ(s.w.physics().contactCount(), 0u);
        s.step(3);
        EXPECT_EQ(s.log, expected);  // exactly once
        if (how == How::SetInactive) {
            fruit.SetActive(true);
            s.step();
            EXPECT_EQ(s.count("area enter fruit"), 1);  // touching again
        }
        (void)area;
    }
}

TEST(Physics2DTriggers, LeavingPlayEndsEveryTouchOnBothSidesWhateverTheState) {
    // A bomb (its critical-strike area on a child) with a fruit in the area, and a blade inside a
    // second fruit. However one of them leaves play, each touch it was in ends at once and every
    // side hears its exit once: the side leaving too, and a listener that is switched off itself.
    enum class How { SwitchOff, Destroy, PoolSwitchedOff, ListenerDisabledThenSwitchOff };
    struct Case {
        const char* leaving;
        How how;
        std::vector<std::string> exits;  // sorted
    };
    // One contact gives three lines: the area hears it, the bomb hears it as the owner of the
    // body, and the fruit hears it once, naming the area. The lists are in alphabetical order
    // because the log is sorted before comparing, so this test does not fix the order between the
    // sides.
    const std::vector<std::string> bombExits{"area exit fruit", "bomb exit fruit", "fruit exit area"};
    const std::vector<std::string> bladeExits{"blade exit fruit2", "fruit2 exit blade"};
    const Case cases[] = {
        {"bomb", How::SwitchOff, bombExits},
        {"bomb", How::Destroy, bombExits},
        {"bomb", How::PoolSwitchedOff, bombExits},
        {"bomb", How::ListenerDisabledThenSwitchOff, bombExits},
        {"fruit", How::SwitchOff, bombExits},
        {"fruit", How::Destroy, bombExits},
        {"blade", How::SwitchOff, bladeExits},
        {"blade", How::Destroy, bladeExits},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.leaving << " how " << int(c.how));
        Scene s;
        GameObject& pool = s.w.create("pool");
        GameObject& bomb = s.body("bomb", {0, 0}, BodyType::Dynamic, 0.2f);
        bomb.setParent(&pool, true);
        GameObject& area = s.w.create("area", &bomb);
        area.AddComponent<CircleCollider2D>(1.0f);
        area.AddComponent<TriggerLog>().log = &s.log;
        s.body("fruit", {0.8f, 0}, BodyType::Dynamic, 0.3f);
        s.body("blade", {5, 0}, BodyType::Kinematic, 0.2f);
        s.body("fruit2", {5.2f, 0}, BodyType::Dynamic, 0.3f);
        // The fruit is 0.8 from the bomb: inside the area's reach of 1.0 + 0.3, outside the bomb's
        // own 0.2 + 0.3. The blade and fruit2 are 0.2 apart with a reach of 0.5. The bomb's circle
        // and its area overlap too, but they belong to one body and do not count as a contact.
        s.step();
        ASSERT_EQ(s.w.physics().contactCount(), 2u) << "area-fruit and blade-fruit2";
        s.log.clear();

        // The bomb is a child of the pool, so it is taken by pointer; the other candidates have no
        // parent and are found by name.
        GameObject* target = std::string(c.leaving) == "bomb" ? &bomb : s.w.findPath(c.leaving);
        ASSERT_NE(target, nullptr);
        switch (c.how) {
        case How::SwitchOff: target->SetActive(false); break;
        case How::PoolSwitchedOff: pool.SetActive(false); break;
        case How::ListenerDisabledThenSwitchOff:
            // The disabled log is still expected to write its exit line, so delivery of an exit
            // must not depend on the listener being enabled.
            area.GetComponent<TriggerLog>()->setEnabled(false);
            target->SetActive(false);
            break;
        case How::Destroy:
            s.w.Destroy(*target);
            s.w.frame(0.001f);  // destroyed at the end of the frame, before any fixed step
            break;
        }
        std::vector<std::string> heard = s.log;
        std::sort(heard.begin(), heard.end());
        EXPECT_EQ(heard, c.exits);
        EXPECT_EQ(s.w.physics().contactCount(), 1u) << "the other touch goes on";
        // Nothing moves in these steps, so the surviving contact adds no line and any extra line
        // would be a repeated exit.
        s.step(3);
        std::sort(s.log.begin(), s.log.end());
        EXPECT_EQ(s.log, c.exits) << "each exit exactly once";
    }
}

TEST(Physics2DTriggers, HandlerSwitchingAColliderOffDuringDeliveryIsSafe) {
    // The blade's contact cuts the fruit, which switches its own collider off at once; a second
    // fruit whose enter is queued behind it is switched off by the same handler and never enters.
    Scene s;
    GameObject& blade = s.body("blade", {0, 0}, BodyType::Kinematic, 0.5f);
    GameObject& f1 = s.body("f1", {0.5f, 0}, BodyType::Dynamic, 0.2f);
    GameObject& f2 = s.body("f2", {-0.5f, 0}, BodyType::Dynamic, 0.2f);
    // The blade meets both fruits in the same step, f1 first because it was created first. Four
    // enters are due, and the handler for the first one cancels the other three while they wait.
    blade.GetComponent<TriggerLog>()->onEnter = [&](Collider2D& other) {
        if (&other.gameObject() == &f1) {
            f1.GetComponent<CircleCollider2D>()->setEnabled(false);
            f2.SetActive(false);
        }
    };
    // The second step would bring out an enter or exit that was merely postponed instead of
    // dropped.
    s.step(2);
    EXPECT_EQ(s.count("blade enter f1"), 1);
    EXPECT_EQ(s.count("blade exit f1"), 1);   // right away, inside the handler
    EXPECT_EQ(s.count("f1 enter blade"), 0);  // its enter was never delivered, so no exit either
    EXPECT_EQ(s.count("f1 exit blade"), 0);
    EXPECT_EQ(s.count("blade enter f2"), 0);
    EXPECT_EQ(s.count("f2 enter blade"), 0);
    EXPECT_EQ(s.w.physics().contactCount(), 0u);
}

TEST(Physics2DTriggers, SweptBladeMeetsACircleItCrossedBetweenSteps) {
    for (bool sweep : {true, false}) {
        SCOPED_TRACE(sweep ? "sweep on" : "sweep off");
        Scene s;
        s.w.physics().sweepKinematic = sweep;
        GameObject& blade = s.body("blade", {-3, 0.2f}, BodyType::Kinematic, 0.1f);
        s.body("fruit", {0, 0}, BodyType::Dynamic, 0.5f);
        // This step fixes the start of the path. The line from (-3, 0.2) to (3, -0.2) runs through
        // the fruit's centre, while both ends are about 3 away and the radii add up to only 0.6.
        s.step();
        blade.transform().setPosition({3, -0.2f});  // jumps across the fruit in one frame
        s.step();
        // Neither end position touches the fruit; only the path between them does.
        EXPECT_EQ(s.count("blade enter fruit"), sweep ? 1 : 0);
        EXPECT_EQ(s.count("fruit enter blade"), sweep ? 1 : 0);
        // The blade has not moved since, so its path shrinks to a point out of reach and the
        // contact ends.
        s.step();
        EXPECT_EQ(s.count("blade exit fruit"), sweep ? 1 : 0);
        EXPECT_EQ(s.count("fruit exit blade"), sweep ? 1 : 0);
    }
}

TEST(Physics2DTriggers, SweepByMovePositionAndNotAcrossTheJumpWhileOff) {
    Scene s;
    GameObject& blade = s.body("blade", {-3, 0}, BodyType::Kinematic, 0.1f);
    s.body("fruit", {0, 0}, BodyType::Dynamic, 0.5f);
    auto& circle = *blade.GetComponent<CircleCollider2D>();
    auto& rb = *blade.GetComponent<Rigidbody2D>();
    s.step();
    rb.MovePosition({3, 0});
    s.step();
    EXPECT_EQ(s.count("blade enter fruit"), 1);
    // Ends the first contact, so that a second crossing would be logged as a new enter.
    s.step();
    // Jumping back across while the circle is off, then switching it on, sweeps nothing.
    circle.setEnabled(false);
    blade.transform().setPosition({-3, 0});
    // Switching on has to restart the path at (-3, 0). If the place from before, (3, 0), were
    // kept, the next step would sweep back over the fruit and the count would become 2.
    circle.setEnabled(true);
    s.step(2);
    EXPECT_EQ(s.count("blade enter fruit"), 1);
}

TEST(Physics2D, OverlapCircleFindsTakingPartColliders) {
    Scene s;
    s.body("near", {1, 0}, BodyType::Dynamic, 0.5f, false);
    s.body("far", {5, 0}, BodyType::Dynamic, 0.5f, false);
    GameObject& off = s.body("off", {0, 1}, BodyType::Dynamic, 0.5f, false);
    // This circle is as far from the query point as "near" is, at distance 1 against a reach of
    // 0.6 + 0.5, so only being disabled keeps it out of the result.
    off.GetComponent<CircleCollider2D>()->setEnabled(false);
    std::vector<Collider2D*> found;
    // No step has run yet, so the query must work from the current transforms.
    EXPECT_EQ(s.w.physics().overlapCircle({0, 0}, 0.6f, found), 1u);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]->gameObject().name(), "near");
    EXPECT_EQ(s.w.physics().overlapPoint({5.2f, 0}), s.w.findPath("far")->GetComponent<CircleCollider2D>());
    EXPECT_EQ(s.w.physics().overlapPoint({3, 0}), nullptr);
}

TEST(Physics2D, InstantiatedTemplateBodiesAndCollidersJoin) {
    Scene s;
    GameObject& tpl = s.w.createTemplate("FruitTemplate");
    tpl.AddComponent<Rigidbody2D>().gravityScale = 0.7f;
    tpl.AddComponent<CircleCollider2D>(0.5f);
    EXPECT_EQ(s.w.physics().bodyCount(), 0u);  // templates never take part
    // The copy has to join on creation, since the counts are read before any step or frame.
    GameObject& copy = s.w.Instantiate(tpl, Vec2{0, 0}, 0);
    EXPECT_EQ(s.w.physics().bodyCount(), 1u);
    EXPECT_EQ(s.w.physics().colliderCount(), 1u);
    EXPECT_FLOAT_EQ(copy.GetComponent<Rigidbody2D>()->gravityScale, 0.7f);
    s.w.Destroy(copy);
    s.w.frame(0.001f);
    EXPECT_EQ(s.w.physics().bodyCount(), 0u);
    EXPECT_EQ(s.w.physics().colliderCount(), 0u);
}

// [SECTION] many colliders: the broad phase misses no pair and keeps the order of a test of every pair

namespace {

// Squared distance from p to the nearest point of the segment a to b. Clamping t keeps that point
// on the segment: for p (3, 4), a (0, 0), b (2, 0), t = 6 / 4 becomes 1 and the result is 1 + 16 =
// 17. If a equals b, t is 0, which avoids dividing by zero and measures to a.
float sqrDistanceToSegment(Vec2 p, Vec2 a, Vec2 b) {
    const Vec2 ab = b - a;
    const float len2 = ab.sqrLength();
    const float t = len2 > 0 ? std::clamp(Vec2::dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
    return (p - (a + ab * t)).sqrLength();
}

}  // namespace

TEST(Physics2DTriggers, ManyCollidersReportEveryTouchingPairInPairOrder) {
    struct Case { const char* name; uint64_t seed; int count; float spread, maxRadius, bladeJump; bool wall, filtered; };
    const Case cases[] = {
        {"a few, pair by pair", 5, 20, 2, 0.6f, 2, false, false},
        {"crowded", 1, 160, 6, 0.6f, 2, false, false},
        {"spread with small circles", 2, 200, 40, 0.3f, 5, false, false},
        {"large circles across many cells", 3, 60, 10, 6, 1, false, false},
        {"a blade sweeping far and a static wall over everything", 4, 120, 12, 0.5f, 30, true, false},
        {"even ones do not meet even ones", 6, 160, 6, 0.6f, 2, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene s;
        // A fixed seed per case makes a failing layout repeatable.
        Random rnd(c.seed);
        std::vector<GameObject*> objs;
        std::vector<float> radius;
        for (int i = 0; i < c.count; ++i) {
            const std::string name = "c" + std::to_string(i);
            radius.push_back(rnd.Range(0.05f, c.maxRadius));
            objs.push_back(&s.body(name.c_str(), {0, 0}, BodyType::Dynamic, radius.back()));
            // Even circles get category 2 and a mask with just that bit cleared, so two of them
            // ignore each other while an even and an odd one can still meet.
            if (c.filtered && i % 2 == 0) {
                auto* collider = objs.back()->GetComponent<CircleCollider2D>();
                collider->category = 2;
                collider->collidesWith = ~2u;
            }
        }
        // Created after all the circles, the blade is the later side of each pair with them, which
        // matches its index c.count.
        GameObject& blade = s.body("blade", {0, 0}, BodyType::Kinematic, 0.25f);
        if (c.wall) {
            GameObject& wall = s.w.create("wall");
            // The radius of 100 covers the whole area in which circles and blade are placed, so
            // the wall stays in contact with them throughout.
            wall.AddComponent<CircleCollider2D>(100.0f);
            wall.AddComponent<TriggerLog>().log = &s.log;
        }
        Vec2 bladeFrom{};  // the blade sweeps from where it was switched on
        // Flat square table, kept from step to step, of the pairs that touched last time. It has
        // one extra row and column for the blade.
        std::vector<char> touching(size_t(c.count + 1) * size_t(c.count + 1), 0);
        auto pairIndex = [&](int i, int j) { return size_t(i) * size_t(c.count + 1) + size_t(j); };
        for (int step = 0; step < 12; ++step) {
            // Circles are placed anew without a sweep. They have neither gravity nor speed, so
            // they are still in these places when the expected pairs are computed after the step.
            for (GameObject* o : objs) o->transform().localPosition = {rnd.Range(-c.spread, c.spread), rnd.Range(-c.spread, c.spread)};
            const Vec2 bladeTo{rnd.Range(-c.bladeJump, c.bladeJump), rnd.Range(-c.bladeJump, c.bladeJump)};
            blade.transform().localPosition = bladeTo;
            s.log.clear();
            s.step();
            // The pairs touching now, by circles (the blade: a capsule from its last place).
            std::vector<std::pair<int, int>> expectedEnters;
            for (int i = 0; i < c.count; ++i) {
                const Vec2 pi = objs[size_t(i)]->transform().position();
                for (int j = i + 1; j <= c.count; ++j) {
                    bool now;
                    // The blade is tested apart from the circles: it sweeps a path, and it has no
                    // filter even though its index, 160 in the filtered case, is even.
                    if (j == c.count) {
                        const float r = radius[size_t(i)] + 0.25f;
                        now = sqrDistanceToSegment(pi, bladeFrom, bladeTo) <= r * r;
                    } else {
                        const float r = radius[size_t(i)] + radius[size_t(j)];
                        now = (pi - objs[size_t(j)]->transform().position()).sqrLength() <= r * r &&
                              !(c.filtered && i % 2 == 0 && j % 2 == 0);
                    }
                    const Collider2D& a = *objs[size_t(i)]->GetComponent<CircleCollider2D>();
                    const Collider2D& b = *(j == c.count ? blade : *objs[size_t(j)]).GetComponent<CircleCollider2D>();
                    // Each pair is asked for directly, so a missed or invented contact is caught
                    // even when it would cause no new log line.
                    ASSERT_EQ(s.w.physics().touching(a, b), now) << "step " << step << ": c" << i << " and " << j;
                    // Only a change from apart to touching is an enter. As i and then j rise, this
                    // list comes out in pair order by itself.
                    if (now && !touching[pairIndex(i, j)]) expectedEnters.emplace_back(i, j);
                    touching[pairIndex(i, j)] = now;
                }
            }
            bladeFrom = bladeTo;
            // Enters as side a hears them (a is the earlier collider), in pair order.
            std::vector<std::pair<int, int>> enters;
            for (const std::string& line : s.log) {
                const size_t at = line.find(" enter ");
                if (at == std::string::npos) continue;
                auto index = [&](const std::string& n) {
                    return n == "blade" ? c.count : n == "wall" ? -1 : std::stoi(n.substr(1));
                };
                // The separator is 7 characters long. In "c3 enter c12" it starts at 2, so the
                // names are "c3" and, from position 9, "c12", giving 3 and 12.
                const int i = index(line.substr(0, at)), j = index(line.substr(at + 7));
                // Each contact is logged by both sides; i < j keeps the earlier side's line, and
                // the index -1 drops the lines about the wall.
                if (i >= 0 && j >= 0 && i < j) enters.emplace_back(i, j);
            }
            // Neither list is sorted, so the order of delivery is checked along with the pairs.
            EXPECT_EQ(enters, expectedEnters) << "step " << step;
            if (c.wall && step == 0) EXPECT_EQ(s.count("wall enter c0"), 1);  // a box over many cells
        }
    }
}
