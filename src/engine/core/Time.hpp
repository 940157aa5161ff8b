#pragma once
// Frame time. `deltaTime` is the real frame time (capped) times `timeScale`; inside a fixed step it
// reads `fixedDeltaTime`. Game time stops at time scale 0; real time never does.
#include <cstdint>

namespace zest {

struct Time {
    float deltaTime = 0;          ///< game time of this frame (or of this fixed step)
    float unscaledDeltaTime = 0;  ///< real time of this frame, capped at maximumDeltaTime
    float timeScale = 1;
    float fixedDeltaTime = 0.02f;
    float maximumDeltaTime = 1.0f / 3.0f;
    double time = 0;              ///< game time since start-up
    double unscaledTime = 0;      ///< real time since start-up (capped per frame)
    double fixedTime = 0;
    int64_t frameCount = 0;
    int targetFrameRate = -1;     ///< frame cap the platform honours (-1: none)
    bool inFixedStep = false;
    bool frameInProgress = false;  ///< between the start and the end of World::frame
    double fixedAccumulator = 0;
};

}  // namespace zest
