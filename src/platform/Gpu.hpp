#pragma once

namespace zest {

class World;

/// Draws the world each frame. The headless backend has one that draws nothing.
class Gpu {
public:
    virtual ~Gpu() = default;
    virtual void render(World& world) = 0;
    /// Drawable size in pixels.
    virtual int width() const = 0;
    virtual int height() const = 0;
};

}  // namespace zest
