/*
 * Bound at construction to one world, which has to outlive it.
 */
#pragma once

namespace zest {

class World;

class Physics2D {
public:
    explicit Physics2D(World& world) : world_(world) {}
    void step(float dt);

private:
    World& world_;
};

}  // namespace zest
