#pragma once
// The screen in pixels and the main orthographic camera. The camera shows a half-height of
// `orthographicSize` world units; the half-width follows the aspect. A screen corner maps exactly to
// (±size × aspect, ±size) when the camera is at the origin.
#include "engine/core/Math.hpp"

namespace zest {

struct Screen {
    int width = 1920;
    int height = 1080;
    float dpi = 160;
    /// Area free of notches and rounded corners, in pixels (defaults to the whole screen).
    Rect safeArea{0, 0, 1920, 1080};
    void resize(int w, int h) {
        width = w;
        height = h;
        safeArea = Rect{0, 0, float(w), float(h)};
    }
};

class Camera {
public:
    explicit Camera(const Screen& screen) : screen_(&screen) {}
    float orthographicSize = 5;
    Vec2 position{};
    /// Moves only what is drawn (an effect's jolt); conversions and play use `position` alone.
    Vec2 viewOffset{};
    Color backgroundColor{0, 0, 0, 1};

    float aspect() const { return float(screen_->width) / float(screen_->height); }
    /// Half the visible world size: (size × aspect, size).
    Vec2 halfExtents() const { return {orthographicSize * aspect(), orthographicSize}; }
    Vec2 ScreenToWorldPoint(Vec2 pixel) const {
        float nx = pixel.x / float(screen_->width) * 2.0f - 1.0f;
        float ny = pixel.y / float(screen_->height) * 2.0f - 1.0f;
        return {position.x + nx * orthographicSize * aspect(), position.y + ny * orthographicSize};
    }
    Vec2 WorldToScreenPoint(Vec2 world) const {
        float nx = (world.x - position.x) / (orthographicSize * aspect());
        float ny = (world.y - position.y) / orthographicSize;
        return {(nx + 1.0f) * 0.5f * float(screen_->width), (ny + 1.0f) * 0.5f * float(screen_->height)};
    }
    const Screen& screen() const { return *screen_; }

private:
    const Screen* screen_;
};

}  // namespace zest
