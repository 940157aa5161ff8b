/*
 * Gathers input events as they arrive and turns them into one steady state per frame. The queue
 * functions only store; beginFrame then works out button edges, replays touch events in order and
 * fills in the fingers that sent none. A touch that begins and ends within one frame has its end
 * carried over to the next, so event order and the carried list matter. held and hold read out and
 * put back what lasts from frame to frame.
 */
#include "engine/core/Input.hpp"

namespace zest {

void Input::queueTouch(int fingerId, TouchPhase phase, Vec2 pixel) { queued_.push_back({fingerId, phase, pixel}); }

// Press and release have separate flags, so a quick click between two frames keeps both, while
// repeated presses merge into one.
void Input::queueMouseButton(int button, bool down) {
    if (!valid(button)) return;
    if (down)
        mouseQueuedDown_[button] = true;
    else
        mouseQueuedUp_[button] = true;
}

void Input::queueMousePosition(Vec2 pixel) {
    queuedMouse_ = pixel;
    mouseMoved_ = true;
}

// Fingers, held buttons and carried touch ends are left alone: they belong to frames already
// begun.
void Input::dropQueued() {
    queued_.clear();
    for (int b = 0; b < kMouseButtons; ++b) mouseQueuedDown_[b] = mouseQueuedUp_[b] = false;
    mouseMoved_ = false;
    backQueued_ = false;
    navQueuedCount_ = 0;
    typedQueued_.clear();
}

Input::Held Input::held() const {
    Held h;
    for (int i = 0; i < fingerCount_; ++i)
        if (fingers_[i].down) h.fingers.push_back({fingers_[i].id, TouchPhase::Stationary, fingers_[i].pos});
    for (const Event& e : carried_) h.waiting.push_back({e.finger, e.phase, e.pos});
    h.primary = primaryFinger_;
    // One bit per button: 0 and 2 held give 1 + 4 = 5, which hold unpacks the same way.
    for (int b = 0; b < kMouseButtons; ++b)
        if (mouseHeld_[b]) h.mouseButtons |= 1 << b;
    h.mouse = mousePosition_;
    return h;
}

// Fingers beyond kMaxTouches are dropped, and whatever is still queued stays queued.
void Input::hold(const Held& h) {
    fingerCount_ = 0;
    for (const QueuedTouch& f : h.fingers)
        if (fingerCount_ < kMaxTouches) fingers_[fingerCount_++] = {f.finger, f.pixel, true};
    carried_.clear();
    for (const QueuedTouch& e : h.waiting) carried_.push_back({e.finger, e.phase, e.pixel});
    primaryFinger_ = h.primary;
    for (int b = 0; b < kMouseButtons; ++b) mouseHeld_[b] = (h.mouseButtons >> b) & 1;
    mousePosition_ = h.mouse;
}

void Input::beginFrame() {
    // Mouse.
    if (mouseMoved_) mousePosition_ = queuedMouse_;
    mouseMoved_ = false;
    for (int b = 0; b < kMouseButtons; ++b) {
        mouseDown_[b] = mouseQueuedDown_[b] && !mouseHeld_[b];
        // A release counts only if the button was held or went down this very frame. A full click
        // inside one frame therefore reports both down and up and ends not held.
        mouseUp_[b] = mouseQueuedUp_[b] && (mouseHeld_[b] || mouseDown_[b]);
        if (mouseDown_[b]) mouseHeld_[b] = true;
        if (mouseUp_[b]) mouseHeld_[b] = false;
        mouseQueuedDown_[b] = mouseQueuedUp_[b] = false;
    }
    backDown_ = backQueued_;
    backQueued_ = false;
    nav_ = navQueued_;
    navCount_ = navQueuedCount_;
    navQueuedCount_ = 0;
    // The swap hands over the new text and reuses the old buffer, which must be cleared or last
    // frame's text would come back.
    typed_.swap(typedQueued_);
    typedQueued_.clear();

    // Fingers that ended last frame are gone now.
    int kept = 0;
    for (int i = 0; i < fingerCount_; ++i)
        if (fingers_[i].down) fingers_[kept++] = fingers_[i];
    fingerCount_ = kept;

    touchCount_ = 0;
    auto touchOf = [&](int finger) -> Touch* {
        for (int i = 0; i < touchCount_; ++i)
            if (touches_[i].fingerId == finger) return &touches_[i];
        return nullptr;
    };
    auto fingerOf = [&](int finger) -> Finger* {
        for (int i = 0; i < fingerCount_; ++i)
            if (fingers_[i].id == finger) return &fingers_[i];
        return nullptr;
    };

    // Events carried from the last frame come first.
    // (The two buffers trade places each frame and keep their capacity: steady frames allocate nothing.)
    events_.clear();
    // This also leaves carried_ empty, ready for the ends that the loop below puts off.
    events_.swap(carried_);
    events_.insert(events_.end(), queued_.begin(), queued_.end());
    queued_.clear();

    for (const Event& e : events_) {
        Touch* t = touchOf(e.finger);
        Finger* f = fingerOf(e.finger);
        bool ending = e.phase == TouchPhase::Ended || e.phase == TouchPhase::Canceled;
        // For a tap inside one frame, this frame reports Began and the next reports Ended. The
        // finger stays down meanwhile, so it survives the pruning at the start of that frame.
        if (t && ending && t->phase == TouchPhase::Began) {
            carried_.push_back(e);  // seen down for one frame first
            continue;
        }
        if (!f) {
            // A finger not seen before (an end for an unknown finger still reports once).
            if (fingerCount_ >= kMaxTouches) continue;
            fingers_[fingerCount_++] = {e.finger, e.pos, true};
            f = &fingers_[fingerCount_ - 1];
        }
        // A new finger was just stored at this position, so its first movement is zero. Later
        // events add up: x going 10, 12, 15 gives a delta of 5.
        Vec2 prev = f->pos;
        f->pos = e.pos;
        f->down = !ending;
        if (!t) {
            if (touchCount_ >= kMaxTouches) continue;
            t = &touches_[touchCount_++];
            t->fingerId = e.finger;
            t->deltaPosition = {};
            t->phase = e.phase;
        } else if (t->phase != TouchPhase::Began || ending) {
            // Began outlasts later moves in the same frame, so a press is not hidden by a drag;
            // otherwise the latest phase wins.
            t->phase = e.phase;
        }
        t->deltaPosition += e.pos - prev;
        t->position = e.pos;
    }
    // Fingers held without news are stationary.
    for (int i = 0; i < fingerCount_; ++i) {
        const Finger& f = fingers_[i];
        if (!touchOf(f.id) && f.down && touchCount_ < kMaxTouches) {
            touches_[touchCount_++] = Touch{f.id, TouchPhase::Stationary, f.pos, {}};
        }
    }
    // Without multi-touch only the primary finger (the first one down) is reported.
    if (!multiTouchEnabled && touchCount_ > 0) {
        // The same finger is followed as long as it is reported, whatever its place in the list;
        // if it is missing, the first touch takes over.
        Touch* primary = primaryFinger_ >= 0 ? touchOf(primaryFinger_) : nullptr;
        if (!primary) {
            primary = &touches_[0];
            primaryFinger_ = primary->fingerId;
        }
        touches_[0] = *primary;
        touchCount_ = 1;
        // The end is still reported this frame; clearing the id lets another finger become primary
        // in the next.
        if (touches_[0].phase == TouchPhase::Ended || touches_[0].phase == TouchPhase::Canceled) primaryFinger_ = -1;
    } else if (touchCount_ == 0) {
        primaryFinger_ = -1;
    }
}

}  // namespace zest
