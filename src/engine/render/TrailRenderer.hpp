#pragma once
// A trail behind a moving object (the blade's swipe): LateUpdate records the object's world position
// whenever it has moved at least `minVertexDistance` since the last recorded point; points fade out
// `time` seconds after they were recorded. The points live in a ring buffer of fixed capacity (the
// oldest gives way when it is full). `buildStrip` turns them into a triangle strip with width and
// colour over the trail's length, head (t = 0) to tail (t = 1), for the GPU side.
//
// Switching the trail on clears it, so a pooled object never draws a streak from where it was.
#include <vector>

#include "engine/core/Behaviour.hpp"
#include "engine/render/Gradient.hpp"
#include "engine/core/LinearCurve.hpp"
#include "engine/render/RenderRegistry.hpp"

namespace zest {

class Sprite;

class TrailRenderer : public Behaviour {
    ZEST_COMPONENT(TrailRenderer)
public:
    struct Point {
        Vec2 position;  ///< world
        float age;      ///< seconds since it was recorded (0 for the live head)
    };
    struct Vertex {
        Vec2 position;  ///< world
        Vec2 uv;        ///< u along the trail 0 (head) to 1 (tail), v 0 or 1 across it
        Color color;
    };

    float time = 0.3f;               ///< seconds a point lives
    float minVertexDistance = 0.05f;
    float startWidth = 0.2f;         ///< at the head
    float endWidth = 0;              ///< at the tail
    LinearCurve widthCurve{1.0f};    ///< multiplies the start-to-end width over the length
    Gradient colorGradient;          ///< over the length, head to tail
    bool emitting = true;
    bool useUnscaledTime = false;
    int capacity = 64;               ///< ring buffer size; a change takes effect at the next Clear
    const Sprite* sprite = nullptr;  ///< stretched along the trail; null: plain white
    BlendMode blend = BlendMode::Alpha;
    int sortingLayer = 0;
    int sortingOrder = 0;

    /// Forgets every point (and sizes the ring to `capacity`).
    void Clear();
    /// Recorded points plus, while emitting, the live head at the object's position: oldest first.
    int pointCount() const;
    /// Recorded points only, without the live head.
    int recordedCount() const { return count_; }
    Point point(int i) const;
    /// Width and colour at a fraction t of the length (0 head, 1 tail).
    float widthAt(float t) const;
    Color colorAt(float t) const;
    /// Replaces `out` with two vertices per point, head first; allocates nothing once `out` has grown.
    void buildStrip(std::vector<Vertex>& out) const;

    void OnEnable() override;
    void LateUpdate() override;

protected:
    void onAttach() override;
    void onDetach() override;

private:
    struct Stamp {
        Vec2 position;
        double born;
    };
    const Stamp& recorded(int i) const { return ring_[(first_ + i) % ring_.size()]; }
    bool hasHead() const;

    std::vector<Stamp> ring_;
    int first_ = 0, count_ = 0;
    double clock_ = 0;
    Vec2 head_{};
};

}  // namespace zest
