#pragma once
// Input state of one frame. The platform queues raw events (pixel positions, origin at the bottom
// left of the screen) between frames; step 1 of the frame turns them into this state.
//
// Touches: one entry per finger and frame. A finger with no new event stays as Stationary while it is
// down; an Ended or Canceled finger is gone the frame after. When a finger's Began and Ended arrive in
// the same frame, Ended is kept for the next frame, so every touch is seen down for one frame.
// Mouse: a press and release inside one frame give GetMouseButtonDown and GetMouseButtonUp both true.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.hpp"

namespace zest {

enum class TouchPhase : uint8_t { Began, Moved, Stationary, Ended, Canceled };

/// Keys that drive the interface without a pointer: arrows, Tab and Shift+Tab, Enter (or space).
enum class NavKey : uint8_t { Up, Down, Left, Right, Next, Previous, Submit };

struct Touch {
    int fingerId = 0;
    TouchPhase phase = TouchPhase::Began;
    Vec2 position{};       ///< pixels
    Vec2 deltaPosition{};  ///< pixels moved since the last frame
};

class Input {
public:
    static constexpr int kMaxTouches = 10;
    static constexpr int kMouseButtons = 3;

    // ---- queued by the platform
    void queueTouch(int fingerId, TouchPhase phase, Vec2 pixel);
    void queueMouseButton(int button, bool down);
    void queueMousePosition(Vec2 pixel);
    void queueBackKey() { backQueued_ = true; }
    /// A navigation key for the next frame (a few per frame are kept, the rest dropped).
    void queueNavKey(NavKey k) {
        if (navQueuedCount_ < kMaxNavKeys) navQueued_[navQueuedCount_++] = k;
    }
    /// Text typed on a keyboard for the next frame, as UTF-8 ('\b' for Backspace). Platforms send it
    /// only while `textWanted`; a few dozen bytes a frame are kept, the rest dropped.
    void queueTyped(std::string_view utf8) {
        for (char c : utf8)
            if (typedQueued_.size() < kMaxTyped) typedQueued_ += c;
    }
    /// Set by the interface while one of its text fields takes the keys: the platforms then send
    /// what is typed (queueTyped), and space and Backspace type instead of pressing or going back.
    bool textWanted = false;
    /// Applies everything queued: called once at the start of a frame.
    void beginFrame();
    /// Forgets everything queued since the last frame (input meant for nothing this world shows).
    void dropQueued();

    /// What is queued for the next frame, for an observer that records a game's input (read before
    /// `beginFrame`; reading changes nothing).
    struct QueuedTouch {
        int finger;
        TouchPhase phase;
        Vec2 pixel;
    };
    template <class Fn>
    void forEachQueuedTouch(Fn&& fn) const {
        for (const Event& e : queued_) fn(QueuedTouch{e.finger, e.phase, e.pos});
    }
    /// What input carries from one frame into the next: the fingers held down, ends that wait a
    /// frame behind their start, the primary finger, the mouse buttons held and the mouse's place.
    /// A scene built at the end of a frame inherits it; a replay of that build is given it (`hold`).
    struct Held {
        std::vector<QueuedTouch> fingers;  ///< held down (phase unused)
        std::vector<QueuedTouch> waiting;  ///< ends to report next frame
        int primary = -1;
        int mouseButtons = 0;  ///< bit b: button b held
        Vec2 mouse{};
        bool none() const {
            return fingers.empty() && waiting.empty() && primary < 0 && mouseButtons == 0 && mouse == Vec2{};
        }
    };
    Held held() const;
    /// Takes what another input held (nothing queued for the next frame is touched).
    void hold(const Held& h);
    bool mouseQueuedDown(int b) const { return valid(b) && mouseQueuedDown_[b]; }
    bool mouseQueuedUp(int b) const { return valid(b) && mouseQueuedUp_[b]; }
    /// The queued mouse position, when the mouse moved since the last frame.
    bool mouseQueuedMove(Vec2& pixel) const {
        pixel = queuedMouse_;
        return mouseMoved_;
    }
    bool backKeyQueued() const { return backQueued_; }
    int navKeysQueued() const { return navQueuedCount_; }
    NavKey navKeyQueued(int i) const { return navQueued_[static_cast<size_t>(i)]; }

    // ---- read by the game
    int touchCount() const { return touchCount_; }
    const Touch& GetTouch(int i) const { return touches_[static_cast<size_t>(i)]; }
    bool GetMouseButtonDown(int b) const { return valid(b) && mouseDown_[b]; }
    bool GetMouseButton(int b) const { return valid(b) && mouseHeld_[b]; }
    bool GetMouseButtonUp(int b) const { return valid(b) && mouseUp_[b]; }
    Vec2 mousePosition() const { return mousePosition_; }
    /// The back key (Escape on desktop) went down this frame.
    bool backKeyDown() const { return backDown_; }
    /// The navigation keys that went down this frame, in order.
    int navKeyCount() const { return navCount_; }
    NavKey navKey(int i) const { return nav_[static_cast<size_t>(i)]; }
    /// What was typed since the last frame (UTF-8, '\b' for Backspace).
    const std::string& typed() const { return typed_; }
    /// With multi-touch off only the first finger down is reported.
    bool multiTouchEnabled = true;

private:
    static bool valid(int b) { return b >= 0 && b < kMouseButtons; }
    struct Event {
        int finger;
        TouchPhase phase;
        Vec2 pos;
    };
    std::vector<Event> queued_;
    std::vector<Event> carried_;
    std::vector<Event> events_;  // this frame's events, reused
    std::array<Touch, kMaxTouches> touches_{};
    int touchCount_ = 0;
    struct Finger {
        int id;
        Vec2 pos;
        bool down;
    };
    std::array<Finger, kMaxTouches> fingers_{};
    int fingerCount_ = 0;
    int primaryFinger_ = -1;

    bool mouseQueuedDown_[kMouseButtons]{};
    bool mouseQueuedUp_[kMouseButtons]{};
    bool mouseDown_[kMouseButtons]{};
    bool mouseUp_[kMouseButtons]{};
    bool mouseHeld_[kMouseButtons]{};
    Vec2 mousePosition_{};
    Vec2 queuedMouse_{};
    bool mouseMoved_ = false;
    bool backQueued_ = false;
    static constexpr int kMaxNavKeys = 8;
    std::array<NavKey, kMaxNavKeys> navQueued_{};
    std::array<NavKey, kMaxNavKeys> nav_{};
    int navQueuedCount_ = 0;
    int navCount_ = 0;
    bool backDown_ = false;
    static constexpr size_t kMaxTyped = 64;
    std::string typedQueued_;
    std::string typed_;
};

}  // namespace zest
