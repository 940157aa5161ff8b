/*
 * Keeps a reference to its world, which must therefore outlive it.
 */
#pragma once

namespace zest {

class World;

class AudioSystem {
public:
    explicit AudioSystem(World& world) : world_(world) {}
    void update(float realDelta);

private:
    World& world_;
};

}  // namespace zest
