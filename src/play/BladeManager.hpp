#pragma once
// The blade: follows the primary pointer (first finger or left mouse button) while it is held,
// carries a copy of the trail effect, and switches its cutting circle on only in frames where the
// pointer moved more than `minSliceVelocity` world units (a distance per frame: the game runs capped
// at 60 frames per second). Each press opens a 0.6 s combo window; contacts are handed to fruits,
// bombs and coin bags by their tags.
//
// The blade is a kinematic body placed by position. Physics sweeps its circle along the path from
// one fixed step to the next, so a fast swipe cuts every fruit it crosses even when the finger
// jumps past a fruit between two steps. Frames come at 60 per second and steps at 50, so the circle
// can go off (the finger stops or lifts) before any step has seen its last moves: the blade then
// tests that stretch itself, against the same colliders. The setting "sweptBlade" (default on)
// switches both off: the circle is then tested only where it stands at each physics step.
//
// The mouse gets two extra rules that touches do not need: a click shorter than a frame begins and
// ends a press in that frame, and a press still held after a pause while the button is up ends.
#include <vector>

#include "engine/core/Behaviour.hpp"
#include "engine/core/Math.hpp"

namespace zest {

class CircleCollider2D;
class Rigidbody2D;

class BladeManager : public Behaviour {
    ZEST_COMPONENT(BladeManager)
public:
    static constexpr float kComboWindow = 0.6f;

    bool pressing = false;
    bool FruitComboCutter = false;  ///< the combo window is open
    GameObject* bladeFXPref = nullptr;  ///< trail effect template; the blade shop replaces it
    float bladeVelocity = 0;  ///< world units moved since the previous frame
    float minSliceVelocity = 0.001f;

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void FixedUpdate() override;
    void Update() override;
    void OnTriggerEnter2D(Collider2D& other) override;

    void TouchStarted();
    void TouchEnded();
    void BladeCanCut();
    void CheckUI();

    // Read by tools and tests.
    int fruitCutInASlash() const { return FruitCutInASlash; }
    bool interactive() const { return canInteract; }
    Vec2 direction() const { return sliceDir; }
    GameObject* trail() const;
    CircleCollider2D* cuttingCircle() const { return circleCollider; }

    Shown shownAs() const override { return Shown::AsController; }
    void fields(FieldVisitor& in) override;

private:
    Routine ComboSliceTimer();
    Vec2 pointerWorld();
    void setCircle(bool on);
    void moveTo(Vec2 p);
    void cutAlongPendingPath();

    ObjectId localBladeFX{};
    CircleCollider2D* circleCollider = nullptr;
    Rigidbody2D* body_ = nullptr;
    Vec2 newBladePosition{};
    Vec2 oldBladePosition{};
    Vec2 sliceDir{};
    int FruitCutInASlash = 0;
    bool canInteract = false;
    bool mousePress_ = false;  // the press under way came from the mouse
    Vec2 pointerPixel_{};      // where the primary pointer was last seen
    // The stretch of path the circle has moved along, switched on, since the last physics step.
    Vec2 pathFrom_{};
    bool pathPending_ = false;
    std::vector<Collider2D*> overlap_, pathHits_;
};

}  // namespace zest
