#pragma once
// The headless GPU: a drawable of a given size that draws nothing.
#include "platform/Gpu.hpp"

namespace zest {

class NullGpu : public Gpu {
public:
    explicit NullGpu(int width = 1920, int height = 1080) : width_(width), height_(height) {}
    void render(World&) override { ++frames_; }
    int width() const override { return width_; }
    int height() const override { return height_; }
    void resize(int width, int height) {
        width_ = width;
        height_ = height;
    }
    /// Frames the app asked to render.
    long frames() const { return frames_; }

private:
    int width_, height_;
    long frames_ = 0;
};

}  // namespace zest
