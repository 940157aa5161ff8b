/*
 * Holds its world by reference, so the world must live longer.
 */
#pragma once

namespace zest {

class World;

class UISystem {
public:
    explicit UISystem(World& world) : world_(world) {}
    void processInput();

private:
    World& world_;
};

}  // namespace zest
