#pragma once
// The controller of the "Demo" scene, a small scene of the engine's parts that the simulator's own
// tests and benchmarks play. A ball is thrown up from below the screen; a blade follows the finger and
// slices it; a trigger ring counts the ball's passes; it is thrown again once sliced or fallen. The
// controller counts what happened so tools can see that input, physics and triggers work together.
#include "engine/core/Behaviour.hpp"
#include "engine/core/Math.hpp"

namespace zest {

class Rigidbody2D;
class Text;

class DemoController : public Behaviour {
    ZEST_COMPONENT(DemoController)
public:
    DemoController() { RegisterInvoke("Throw", &DemoController::Throw); }

    // ---- set by the scene
    Rigidbody2D* ball = nullptr;
    Text* counts = nullptr;  ///< shows throws and slices
    float fallOutY = -7;

    // ---- read by tools
    int throws = 0;  ///< by the controller and by the button
    int slices = 0;
    int gatePasses = 0;
    int touchesBegan = 0;
    int touchesEnded = 0;
    int backPresses = 0;
    int focusChanges = 0;
    bool hasFocus = true;
    Vec2 lastTouch{};  ///< world position of the latest touch

    /// Throws the ball up (again) from a random place below the screen.
    void Throw();
    /// Hides the ball and throws it again half a second later.
    void BallSliced();
    void BallPassedGate() { ++gatePasses; }

    void Start() override;
    void Update() override;
    void OnApplicationFocus(bool focus) override;
    Shown shownAs() const override { return Shown::AsController; }
    void fields(FieldVisitor& in) override;

private:
    void showCounts();
    int shownThrows_ = -1, shownSlices_ = -1;
};

}  // namespace zest
