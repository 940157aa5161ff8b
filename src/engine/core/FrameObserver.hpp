#pragma once
// Something outside the game that watches the world's frames without taking part in them: it reads
// what a frame is given (its real time, the queued input) and what came of it, and changes nothing,
// so a game runs the same with or without one. The game's recorder is one.
#include <string_view>

namespace zest {

class GameObject;
class World;

class FrameObserver {
public:
    virtual ~FrameObserver() = default;
    /// A frame of `realDelta` seconds begins; its input is still queued.
    virtual void beforeFrame(World& w, float realDelta) = 0;
    /// The frame ended (the frame count has moved on).
    virtual void afterFrame(World& w) = 0;
    /// A scene is about to be built (the previous one is gone; nothing of the new one exists yet).
    virtual void sceneBuilding(World& w, std::string_view name) = 0;
    /// A tool pressed an interface button directly (`UISystem::press`), between frames.
    virtual void pressed(World& w, const GameObject& button) = 0;
};

}  // namespace zest
