/*
 * Turns a held pointer into a moving cutting circle and passes what it touches on to fruit, bombs
 * and coin bags. Update starts or ends a press and, while one lasts, calls BladeCanCut, which
 * measures the move, switches the circle and then moves the blade. Contacts arrive in
 * OnTriggerEnter2D, either from physics or from cutAlongPendingPath, which makes the same call for
 * moves no step has seen. pathFrom_ and pathPending_ describe that unseen stretch: FixedUpdate
 * restarts it before each step, moveTo marks it and setCircle opens or closes it.
 */
#include "play/BladeManager.hpp"

#include <algorithm>
#include <cmath>

#include "engine/physics/CircleCollider2D.hpp"
#include "engine/core/FieldVisitor.hpp"
#include "engine/physics/Physics2D.hpp"
#include "engine/physics/Rigidbody2D.hpp"
#include "engine/ui/UISystem.hpp"
#include "engine/core/World.hpp"
#include "play/Bomb.hpp"
#include "play/BombSpawner.hpp"
#include "play/CoinBag.hpp"
#include "play/Fruit.hpp"
#include "play/Referee.hpp"
#include "platform/Platform.hpp"

namespace zest {

namespace {
// A shorter move has no usable direction, and dividing by its length is avoided.
constexpr float kZeroLength = 0.00001f;
constexpr int kLeftButton = 0;
// Bounds the work for one long stretch; beyond it the samples simply lie further apart.
constexpr int kMaxPathSamples = 400;

bool endsTouch(TouchPhase p) { return p == TouchPhase::Ended || p == TouchPhase::Canceled; }
}  // namespace

void BladeManager::Awake() {
    circleCollider = gameObject().GetComponent<CircleCollider2D>();
    body_ = gameObject().GetComponent<Rigidbody2D>();
    if (circleCollider) circleCollider->setEnabled(false);  // nothing is cut before the first move
}

void BladeManager::Start() {
    world().input.multiTouchEnabled = false;
    circleCollider = gameObject().GetComponent<CircleCollider2D>();
    body_ = gameObject().GetComponent<Rigidbody2D>();
    world().physics().sweepKinematic = world().platform->settings.getBool("sweptBlade");
}

// Drops a press, and its trail, left over from before the blade was disabled.
void BladeManager::OnEnable() { TouchEnded(); }

void BladeManager::FixedUpdate() {
    // The physics step that follows sweeps the circle up to here.
    if (circleCollider) pathFrom_ = circleCollider->worldCircle().center;
    pathPending_ = false;
}

void BladeManager::setCircle(bool on) {
    // Returning early when nothing changes keeps pathFrom_ at the start of the stretch over
    // several fast frames in a row.
    if (!circleCollider || circleCollider->enabled() == on) return;
    if (on) {
        pathFrom_ = circleCollider->worldCircle().center;
        pathPending_ = false;
    } else {
        cutAlongPendingPath();
    }
    circleCollider->setEnabled(on);
}

void BladeManager::moveTo(Vec2 p) {
    transform().setPosition(p);
    if (circleCollider && circleCollider->enabled()) pathPending_ = true;
}

void BladeManager::cutAlongPendingPath() {
    // The circle goes off before a physics step has seen its last moves (frames at 60 per second,
    // steps at 50): test that stretch of the path here, so the sweep misses nothing.
    if (!pathPending_ || !world().physics().sweepKinematic || !circleCollider) return;
    // Cleared before the cuts run, so a cut that leads back to setCircle finds nothing pending and
    // does not start this again.
    pathPending_ = false;
    const WorldCircle now = circleCollider->worldCircle();
    const Vec2 from = pathFrom_;
    const float length = Vec2::distance(from, now.center);
    // Samples lie at most a quarter radius apart unless the cap is reached, and the 0.01 floor
    // keeps a tiny circle from asking for endless ones. With radius 0.5 and length 1 the spacing
    // is 0.125, so samples is 1 + 8 = 9 and the loop tests 10 points, both ends included.
    const float spacing = std::max(now.radius * 0.25f, 0.01f);
    const int samples = std::min(1 + int(std::ceil(length / spacing)), kMaxPathSamples);
    // Hits are gathered first and cut in a second loop, in the order the path meets them; a
    // collider found by several samples is kept once.
    pathHits_.clear();
    for (int i = 0; i <= samples; ++i) {
        Vec2 at = Vec2::lerp(from, now.center, float(i) / float(samples));
        world().physics().overlapCircle(at, now.radius, overlap_);
        for (Collider2D* c : overlap_) {
            if (c == circleCollider || c->findRigidbody() == body_) continue;
            if (world().physics().touching(*circleCollider, *c)) continue;  // its enter came already
            if (std::find(pathHits_.begin(), pathHits_.end(), c) == pathHits_.end()) pathHits_.push_back(c);
        }
    }
    // The cuts go along that stretch, whatever this frame's slower move was.
    const Vec2 frameDir = sliceDir;
    if (length > kZeroLength) sliceDir = (now.center - from) / length;
    for (size_t i = 0; i < pathHits_.size(); ++i) {
        Collider2D* c = pathHits_[i];
        // An earlier cut may have switched this one off (a fruit cut switches its own area off).
        if (c->isActiveAndEnabled()) OnTriggerEnter2D(*c);
    }
    sliceDir = frameDir;
    pathHits_.clear();
}

// The id is kept instead of a pointer, and the effect is looked up at each use; callers must check
// for null.
GameObject* BladeManager::trail() const { return world().find(localBladeFX); }

Vec2 BladeManager::pointerWorld() {
    // The pointer stays where it was last seen: a finger lifted during a pause leaves it there.
    const Input& in = world().input;
    // A press begun with the mouse keeps following the mouse even if a finger comes down;
    // otherwise a touch goes first.
    if (in.touchCount() > 0 && !mousePress_)
        pointerPixel_ = in.GetTouch(0).position;
    else if (mousePress_ || in.GetMouseButton(kLeftButton) || in.GetMouseButtonDown(kLeftButton))
        pointerPixel_ = in.mousePosition();
    return world().camera.ScreenToWorldPoint(pointerPixel_);
}

void BladeManager::Update() {
    // Runs before the pause check, so canInteract stays up to date while the game is paused.
    CheckUI();
    if (Referee::current().paused() || !canInteract) return;

    const Input& in = world().input;
    bool touchDown = in.touchCount() > 0 && in.GetTouch(0).phase == TouchPhase::Began;
    bool touchUp = in.touchCount() > 0 && endsTouch(in.GetTouch(0).phase);
    bool mouseDown = in.GetMouseButtonDown(kLeftButton);
    bool mouseUp = in.GetMouseButtonUp(kLeftButton);

    if (touchDown || mouseDown) {
        // Must be set before TouchStarted, which already asks pointerWorld where the press begins.
        // If both start in one frame, the touch wins.
        mousePress_ = mouseDown && !touchDown;
        TouchStarted();
        // A click shorter than a frame: the press ends in the frame it began.
        if (mousePress_ && mouseUp) TouchEnded();
    } else if (touchUp || mouseUp) {
        TouchEnded();
    } else if (pressing && mousePress_ && !in.GetMouseButton(kLeftButton)) {
        // The button went up while the game was paused: that release was never seen.
        TouchEnded();
    }
    // Also runs in the frame a press begins. The move is then 0, because TouchStarted has just set
    // oldBladePosition to the pointer.
    if (pressing) BladeCanCut();
}

void BladeManager::CheckUI() {
    const Input& in = world().input;
    // canInteract comes back only in a frame without touches, so a finger that went down on the
    // interface cuts nothing until it has lifted, even if it slides off the button.
    if (in.touchCount() == 0) {
        canInteract = true;
        return;
    }
    for (int i = 0; i < in.touchCount(); ++i) {
        const Touch& t = in.GetTouch(i);
        if (t.phase == TouchPhase::Began && world().ui().IsPointerOverGameObject(t.fingerId)) {
            canInteract = false;
            return;
        }
    }
}

void BladeManager::TouchStarted() {
    pressing = true;
    if (!trail() && bladeFXPref) {
        GameObject& fx = world().Instantiate(*bladeFXPref, transform().position(), 0, &gameObject());
        fx.SetActive(true);
        localBladeFX = fx.id();
    }
    StartCoroutine(ComboSliceTimer());
    // The circle is off while the blade jumps from where the last press left it to the new pointer
    // position, so nothing in between is cut.
    setCircle(false);
    oldBladePosition = pointerWorld();
}

void BladeManager::BladeCanCut() {
    newBladePosition = pointerWorld();
    Vec2 move = newBladePosition - oldBladePosition;
    bladeVelocity = move.length();
    sliceDir = bladeVelocity > kZeroLength ? move / bladeVelocity : Vec2{};
    // With the default 0.001, a move of 0.002 switches the circle on and one of 0.0005 switches it
    // off; a move equal to the limit leaves it as it was. The test for 0 keeps a resting blade
    // from cutting even if the limit is set to 0.
    if (bladeVelocity > minSliceVelocity)
        setCircle(true);
    else if (bladeVelocity == 0 || bladeVelocity < minSliceVelocity)
        setCircle(false);
    oldBladePosition = newBladePosition;
    // Comes after setCircle on purpose: switching on records the old position as the start of the
    // path, so the first fast move is swept as well. Moving first would lose that stretch.
    moveTo(newBladePosition);
}

void BladeManager::TouchEnded() {
    pressing = false;
    mousePress_ = false;
    FruitCutInASlash = 0;
    if (GameObject* fx = trail()) {
        fx->setParent(nullptr, true);
        setCircle(false);
        world().Destroy(*fx);
        localBladeFX = {};
    }
}

Routine BladeManager::ComboSliceTimer() {
    FruitComboCutter = true;
    co_await WaitForSeconds{kComboWindow};
    FruitComboCutter = false;
    FruitCutInASlash = 0;
}

void BladeManager::OnTriggerEnter2D(Collider2D& other) {
    GameObject& obj = other.gameObject();
    if (obj.CompareTag("fruit")) {
        int n = FruitCutInASlash;
        // Counts only while the combo window is open: the third fruit in it raises n from 2 to 3
        // and reports 3. The timer sets the count back to 0 when the window closes, so a later cut
        // in the same press reports 0.
        if (FruitComboCutter) FruitCutInASlash = ++n;
        Referee::current().fruitsCutInOneSlashUpdate(n, transform().position());
        if (auto* fruit = obj.GetComponent<Fruit>()) fruit->FruitSliced(sliceDir, bladeVelocity);
    }
    if (obj.CompareTag("bomb")) {
        // The bomb's thrower is its nearest ancestor carrying one.
        Bomb* bomb = obj.GetComponent<Bomb>();
        // Without a Bomb component the loop does not run, and a bomb with no thrower above it is
        // left alone.
        for (GameObject* p = obj.parent(); p && bomb; p = p->parent()) {
            if (auto* thrower = p->GetComponent<BombSpawner>()) {
                thrower->activateExplosion(*bomb);
                break;
            }
        }
    }
    if (obj.CompareTag("coinBag"))
        if (auto* bag = obj.GetComponent<CoinBag>()) bag->CoinBagSliced();
}

void BladeManager::fields(FieldVisitor& in) {
    in.field("pressing", pressing);
    in.field("FruitComboCutter", FruitComboCutter);
    in.ref("bladeFXPref", bladeFXPref);
    in.field("bladeVelocity", bladeVelocity);
    in.field("minSliceVelocity", minSliceVelocity);
    in.field("FruitCutInASlash", FruitCutInASlash);
    in.field("canInteract", canInteract);
}

}  // namespace zest
