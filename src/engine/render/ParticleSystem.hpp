#pragma once
// A particle effect: emits particles over time and in bursts from a shape, moves them under gravity,
// fades and sizes them over their life. Settings are grouped as in a common engine (main, emission,
// shape, colour and size over lifetime, renderer); the simulation runs in Update on game time (or
// real time with `main.useUnscaledTime`).
//
// Particles live in a fixed-capacity array reserved when the system wakes (`main.maxParticles`), so
// playing allocates nothing. Dead particles are swapped out, so order is not stable. Randomness comes
// from the system's own generator, seeded from its object's handle when it wakes: the same scene
// plays the same effects, and effects never shift the game's own random draws.
//
// States: playing (emitting), finished (a non-looping system past its duration; still "playing" while
// particles remain), stopped. Switching the object off stops the system and clears its particles;
// switching it on plays it again when `main.playOnAwake`.
#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/core/Behaviour.hpp"
#include "engine/render/Gradient.hpp"
#include "engine/core/LinearCurve.hpp"
#include "engine/core/Random.hpp"
#include "engine/render/RenderRegistry.hpp"

namespace zest {

class Sprite;

class ParticleSystem : public Behaviour {
    ZEST_COMPONENT(ParticleSystem)
public:
    /// A value drawn uniformly between min and max (both included) for each particle.
    struct MinMax {
        float min = 0, max = 0;
        constexpr MinMax() = default;
        constexpr MinMax(float v) : min(v), max(v) {}
        constexpr MinMax(float a, float b) : min(a), max(b) {}
    };
    /// One start colour, or a random blend between two.
    struct StartColor {
        Color a = Color::white(), b = Color::white();
        bool randomBetween = false;
        constexpr StartColor() = default;
        constexpr StartColor(Color c) : a(c), b(c) {}
        constexpr StartColor(Color from, Color to) : a(from), b(to), randomBetween(true) {}
    };
    enum class SimulationSpace : uint8_t {
        Local,  ///< particles move with the object
        World,  ///< particles stay where they were emitted
    };
    /// What happens to the object once the system has stopped and its last particle has died.
    enum class StopAction : uint8_t { None, Disable, Destroy };
    enum class ShapeType : uint8_t {
        Circle,  ///< from inside a circle (or its edge), outwards
        Cone,    ///< from a disc of `radius` across local up, within `angle` of up
        Edge,    ///< from a line of length 2 × `radius` along local x, upwards
    };

    struct Main {
        float duration = 5;  ///< seconds of one emission cycle
        bool looping = true;
        MinMax startLifetime{5};
        MinMax startSpeed{5};
        MinMax startSize{1};               ///< world units
        MinMax startRotation{0};           ///< degrees
        MinMax startAngularVelocity{0};    ///< degrees per second
        StartColor startColor;
        float gravityModifier = 0;         ///< times 9.81 units/s² downwards in world space
        SimulationSpace simulationSpace = SimulationSpace::Local;
        int maxParticles = 1000;           ///< capacity, reserved when the system wakes
        bool playOnAwake = true;
        bool useUnscaledTime = false;
        StopAction stopAction = StopAction::None;
    };
    struct Burst {
        float time = 0;  ///< seconds into the cycle
        int count = 0;
    };
    /// Up to 32 bursts, held in the system itself, so a copy of a system allocates nothing for them.
    class Bursts {
    public:
        static constexpr size_t kMax = 32;
        Bursts() = default;
        /// The first kMax of `list`.
        Bursts& operator=(std::span<const Burst> list) {
            count_ = std::min(list.size(), kMax);
            std::copy_n(list.begin(), count_, items_);
            return *this;
        }
        size_t size() const { return count_; }
        const Burst& operator[](size_t i) const { return items_[i]; }
        /// Sets burst `index` (below kMax), adding empty bursts before it when needed.
        void set(size_t index, Burst b);

    private:
        Burst items_[kMax]{};
        size_t count_ = 0;
    };
    struct Emission {
        bool enabled = true;
        float rateOverTime = 10;     ///< particles per second while playing
        Bursts bursts;
        /// Sets burst `index`, adding empty bursts before it when needed.
        void setBurst(size_t index, Burst b);
    };
    struct Shape {
        bool enabled = true;
        ShapeType type = ShapeType::Cone;
        float radius = 1;
        float angle = 25;         ///< cone: half-angle in degrees
        bool emitFromEdge = false;  ///< circle: only on its rim
        float rotation = 0;       ///< degrees, turns the shape about the object's origin
        Vec2 offset{};
    };
    struct ColorOverLifetime {
        bool enabled = false;
        Gradient color;  ///< multiplies the start colour
    };
    struct SizeOverLifetime {
        bool enabled = false;
        LinearCurve size;  ///< multiplies the start size
    };
    struct Renderer {
        const Sprite* sprite = nullptr;  ///< null: a plain white square
        BlendMode blend = BlendMode::Alpha;
        int sortingLayer = 0;
        int sortingOrder = 0;
    };

    using Particle = zest::Particle;

    Main main;
    Emission emission;
    Shape shape;
    ColorOverLifetime colorOverLifetime;
    SizeOverLifetime sizeOverLifetime;
    Renderer renderer;

    /// Starts emitting from the beginning of a cycle; a system already emitting is left as it is.
    void Play();
    /// Stops emitting; live particles finish their lives unless `clear`.
    void Stop(bool clear = false);
    /// Removes every live particle.
    void Clear();
    /// Emits `count` particles now, whether playing or not.
    void Emit(int count);
    /// Emitting, or a finished non-looping system whose particles still live.
    bool isPlaying() const { return state_ != State::Stopped; }
    bool isEmitting() const { return state_ == State::Playing; }
    bool isStopped() const { return state_ == State::Stopped; }
    /// Particles remain or more will come.
    bool isAlive() const { return !particles_.empty() || state_ == State::Playing; }
    /// Seconds into the current cycle.
    float time() const { return time_; }

    int particleCount() const { return int(particles_.size()); }
    std::span<const Particle> particles() const { return particles_; }
    /// Where a particle is in the world (local-space particles go through the object's transform).
    Vec2 worldPosition(const Particle& p) const;

    /// Advances by `dt` seconds (called by Update with the frame's game or real time).
    void Simulate(float dt);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

protected:
    void onAttach() override;
    void onDetach() override;

private:
    enum class State : uint8_t { Stopped, Playing, Finished };
    void emitOne();
    void fireBursts();
    void reserve();

    std::vector<Particle> particles_;
    Random rng_;
    State state_ = State::Stopped;
    float time_ = 0;
    float rateCarry_ = 0;
    uint32_t burstsFired_ = 0;
    bool wasAlive_ = false;
};

}  // namespace zest
