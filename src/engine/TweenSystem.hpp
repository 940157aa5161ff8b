/*
 * Takes game and real time steps separately; its world must outlive it.
 */
#pragma once

namespace zest {

class World;

class TweenSystem {
public:
    explicit TweenSystem(World& world) : world_(world) {}
    void update(float gameDelta, float realDelta);

private:
    World& world_;
};

}  // namespace zest
