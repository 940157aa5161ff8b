#pragma once
// Plays a game recording into a running world, frame by frame: before each frame the inputs the
// recorded frame was given, then the frame with its recorded real time. Started on a world made as
// the recording's was (`prepare` before its first scene is built, the recorded record and settings
// in its store, the recorded screen size), it plays the same game. Headless it runs as fast as the
// caller steps it (verification); in a game it is stepped once per displayed frame ("watch").
#include <cstdint>
#include <functional>
#include <string>

#include "game/GameRecorder.hpp"

namespace zest {

class World;

class RecordingPlayer {
public:
    /// `frame` runs one frame of the given real time (the App's frame); `ad` gives an ad outcome the
    /// recording holds (without one they are skipped); `resize` gives the screen the size the
    /// recorded one took (without one the world's screen is resized).
    RecordingPlayer(World& w, const Recording& r, std::function<void(float)> frame,
                    std::function<void(const std::string&)> ad = {}, std::function<void(int, int)> resize = {});

    /// Puts the recorded start in a world whose scene is not built yet (its random generator, its clock).
    static void prepare(World& w, const Recording& r);
    /// For a recording of a later build of the game scene: once the world's first scene is built,
    /// gives the world what the recorded launch had made before that build (which ids new objects
    /// take, the ad manager's flags, the sound muted) and builds the game scene again from the recorded
    /// start. False with the reason when this world cannot take it. Nothing to do for a first build.
    static bool rebuild(World& w, const Recording& r, std::string& error);

    /// Plays the next recorded frame; false when the recording's frames up to its game over are done.
    bool step();
    /// Frames played.
    int64_t frame() const { return next_; }
    /// The last frame to play: the one in which the recorded game reported its score.
    int64_t lastFrame() const { return r_.endFrame; }
    bool done() const { return next_ > r_.endFrame || next_ >= int64_t(r_.frameTimes.size()); }

private:
    World& w_;
    const Recording& r_;
    std::function<void(float)> frame_;
    std::function<void(const std::string&)> ad_;
    std::function<void(int, int)> resize_;
    int64_t next_ = 0;
    size_t input_ = 0;
};

}  // namespace zest
