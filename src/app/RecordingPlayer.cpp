/*
 * Replays a recorded game by feeding its inputs and frame times back into a world. A recording of
 * a first build is started with `prepare`, one of a later build with `rebuild`; each does nothing
 * for the other kind. After that `step` is called again and again: it hands over the inputs
 * stamped with the next frame's number, then runs that frame with its recorded time. `next_` and
 * `input_` only move forward, so one player plays its recording once.
 */
#include "app/RecordingPlayer.hpp"

#include "ads/AdManager.hpp"
#include "engine/audio/AudioSystem.hpp"
#include "engine/core/World.hpp"
#include "engine/ui/UISystem.hpp"

namespace zest {

// The world and the recording are kept by reference, so both must outlive the player.
RecordingPlayer::RecordingPlayer(World& w, const Recording& r, std::function<void(float)> frame,
                                 std::function<void(const std::string&)> ad, std::function<void(int, int)> resize)
    : w_(w), r_(r), frame_(std::move(frame)), ad_(std::move(ad)), resize_(std::move(resize)) {}

namespace {

void startFrom(World& w, const Recording& r) {
    w.random.setState(r.random[0], r.random[1]);
    Time& t = w.time;
    t.time = r.time;
    t.unscaledTime = r.unscaledTime;
    t.fixedTime = r.fixedTime;
    t.fixedAccumulator = r.fixedAccumulator;
    t.timeScale = r.timeScale;
    t.fixedDeltaTime = r.fixedDeltaTime;
    t.frameCount = r.frameCount;
}

}  // namespace

void RecordingPlayer::prepare(World& w, const Recording& r) {
    if (!r.rebuilt) startFrom(w, r);
}

bool RecordingPlayer::rebuild(World& w, const Recording& r, std::string& error) {
    if (!r.rebuilt) return true;
    if (!AdManager::instance || !AdManager::instance->resume(r.ads)) return error = "no ad manager to take its flags", false;
    w.audio().setPaused(r.soundPaused);
    bool fits = true;
    w.loadSceneNow("Game", [&](World& world) {
        fits = world.setIdState(r.ids);
        startFrom(world, r);
        world.time.frameInProgress = r.builtInFrame;
        world.input.hold(r.held);
    }, r.entry);
    if (r.builtInFrame) {
        // The recorded build ended its frame.
        ++w.time.frameCount;
        w.time.frameInProgress = false;
    }
    // The ids are set during the load, so a misfit is reported only here, when the scene load has
    // already been asked for; false does not mean the world is unchanged.
    if (!fits) return error = "the objects kept across scene loads are not where the recording has them", false;
    return true;
}

bool RecordingPlayer::step() {
    if (done()) return false;
    // Needs the inputs in frame order, since the first one that does not match ends the loop. With
    // inputs at frames 0, 0 and 3, the first step takes two, the next two steps none and the
    // fourth the last.
    for (; input_ < r_.inputs.size() && r_.inputs[input_].frame == next_; ++input_) {
        const RecordedInput& in = r_.inputs[input_];
        switch (in.kind) {
            case RecordedInput::Touch: w_.input.queueTouch(int(in.a), TouchPhase(in.b), in.at); break;
            case RecordedInput::MouseButton: w_.input.queueMouseButton(int(in.a), in.b == 1); break;
            case RecordedInput::MouseMove: w_.input.queueMousePosition(in.at); break;
            case RecordedInput::Back: w_.input.queueBackKey(); break;
            case RecordedInput::Nav: w_.input.queueNavKey(NavKey(in.a)); break;
            case RecordedInput::Focus: w_.queueFocus(in.a == 1); break;
            case RecordedInput::Press: {
                // A world made as the recording's gives the button the same id; the path finds it
                // where ids differ. A button that is not there now is pressed by nobody.
                GameObject* button = w_.find(ObjectId{uint32_t(in.a), uint32_t(in.b)});
                if (!button || button->path() != in.text) button = w_.findPath(in.text);
                if (button) w_.ui().press(*button);
                break;
            }
            case RecordedInput::Ad:
                if (ad_) ad_(in.text);
                break;
            case RecordedInput::Screen:
                if (resize_) resize_(int(in.a), int(in.b));
                else w_.screen.resize(int(in.a), int(in.b));
                break;
        }
    }
    // Runs after the inputs, so that the frame sees them. The index is in range because `done()`
    // was false above.
    frame_(r_.frameTimes[size_t(next_)]);
    ++next_;
    return true;
}

}  // namespace zest
