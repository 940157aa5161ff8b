/*
 * Simulates one emitter. Each Simulate() call first ages and moves the live particles, then spends
 * the same time step on emission, so new particles start at age 0 and first move on the next call.
 * Bursts and the rate over time both go through Emit(), which makes room with reserve() and adds
 * particles through emitOne(). The cycle clock, the fractional rate carry and the mask of fired
 * bursts belong together and restart in Play().
 */
#include "engine/render/ParticleSystem.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/World.hpp"

namespace zest {

namespace {
constexpr float kGravity = 9.81f;
}  // namespace

void ParticleSystem::Bursts::set(size_t index, Burst b) {
    if (index >= kMax) return;
    // Blanks the skipped slots, which may still hold entries of a longer list assigned earlier.
    // Setting index 3 with one burst present clears 1 to 3, then fills 3.
    for (; count_ <= index; ++count_) items_[count_] = Burst{};
    items_[index] = b;
}

void ParticleSystem::Emission::setBurst(size_t index, Burst b) { bursts.set(index, b); }

void ParticleSystem::onAttach() { world().renderables().add(*this); }
void ParticleSystem::onDetach() {
    world().renderables().remove(this);
    // Gives the particle buffer back to the registry, where reserve() looks for a spare one.
    world().renderables().keepParticles(std::move(particles_));
}

void ParticleSystem::Awake() {
    ObjectId id = objectId();
    rng_.setSeed((uint64_t(id.index) << 32) ^ id.generation ^ 0x5EEDu);
    reserve();
}

void ParticleSystem::reserve() {
    main.maxParticles = std::max(main.maxParticles, 0);
    const size_t wanted = size_t(main.maxParticles);
    // Capacity never shrinks here, so it can exceed maxParticles; Emit() therefore checks the
    // limit itself.
    if (particles_.capacity() >= wanted) return;
    // A spare buffer is taken only when there are no live particles, as it would replace them.
    if (particles_.empty()) particles_ = world().renderables().spareParticles(wanted);
    if (particles_.capacity() < wanted) particles_.reserve(wanted);
}

void ParticleSystem::OnEnable() {
    if (main.playOnAwake) Play();
}

void ParticleSystem::OnDisable() {
    state_ = State::Stopped;
    particles_.clear();
    // Forgets the earlier run, so the stop action is not triggered by it after the object is
    // switched on again.
    wasAlive_ = false;
}

void ParticleSystem::Update() {
    Simulate(main.useUnscaledTime ? world().time.unscaledDeltaTime : world().time.deltaTime);
}

void ParticleSystem::Play() {
    // A finished system passes this check and starts a new cycle, keeping particles that are still
    // alive.
    if (state_ == State::Playing) return;
    reserve();
    state_ = State::Playing;
    time_ = 0;
    rateCarry_ = 0;
    burstsFired_ = 0;
}

void ParticleSystem::Stop(bool clear) {
    state_ = State::Stopped;
    if (clear) Clear();
}

void ParticleSystem::Clear() { particles_.clear(); }

void ParticleSystem::Emit(int count) {
    reserve();
    for (int i = 0; i < count && particles_.size() < size_t(main.maxParticles); ++i) emitOne();
}

Vec2 ParticleSystem::worldPosition(const Particle& p) const {
    return main.simulationSpace == SimulationSpace::Local ? transform().transformPoint(p.position) : p.position;
}

void ParticleSystem::emitOne() {
    if (particles_.size() >= particles_.capacity()) return;  // never grow while playing
    auto draw = [this](MinMax m) { return m.min == m.max ? m.min : rng_.Range(m.min, m.max); };

    // A point and a direction in the shape's frame (up is +y).
    Vec2 pos{}, dir{0, 1};
    if (shape.enabled) {
        switch (shape.type) {
            case ShapeType::Circle: {
                float a = rng_.Range(0.0f, 360.0f);
                dir = rotate({1, 0}, a);
                // The square root spreads particles evenly by area: a draw of 0.25 gives half the
                // radius, and that inner disc holds a quarter of the area.
                float r = shape.emitFromEdge ? shape.radius : shape.radius * std::sqrt(rng_.value());
                pos = dir * r;
                break;
            }
            case ShapeType::Cone: {
                float across = rng_.Range(-1.0f, 1.0f);
                pos = {across * shape.radius, 0};
                // Particles from the rim lean out by the full angle, those at the centre go straight up.
                dir = rotate({0, 1}, -across * shape.angle);
                break;
            }
            case ShapeType::Edge:
                pos = {rng_.Range(-shape.radius, shape.radius), 0};
                break;
        }
        // The offset is added after the turn, so shape.rotation does not swing it around.
        pos = rotate(pos, shape.rotation) + shape.offset;
        dir = rotate(dir, shape.rotation);
    } else {
        dir = rotate({1, 0}, rng_.Range(0.0f, 360.0f));
    }

    Particle p{};
    p.velocity = dir * draw(main.startSpeed);
    p.position = pos;
    if (main.simulationSpace == SimulationSpace::World) {
        p.position = transform().transformPoint(pos);
        // Velocity is only turned, not put through the whole transform, so the object's position
        // does not leak into it.
        p.velocity = zest::rotate(p.velocity, transform().rotation());
    }
    // The floor keeps age / lifetime in Simulate() from dividing by zero.
    p.lifetime = std::max(draw(main.startLifetime), 1e-4f);
    p.startSize = p.size = draw(main.startSize);
    p.rotation = draw(main.startRotation);
    p.angularVelocity = draw(main.startAngularVelocity);
    const StartColor& sc = main.startColor;
    p.startColor = sc.randomBetween ? Color::lerp(sc.a, sc.b, rng_.value()) : sc.a;
    p.color = p.startColor;
    // Applies the curves at 0 now, because the particle is not updated until the next Simulate().
    if (colorOverLifetime.enabled) p.color = p.startColor * colorOverLifetime.color.evaluate(0);
    if (sizeOverLifetime.enabled) p.size = p.startSize * sizeOverLifetime.size.evaluate(0);
    particles_.push_back(p);
}

void ParticleSystem::fireBursts() {
    for (size_t i = 0; i < emission.bursts.size(); ++i) {
        const Burst& b = emission.bursts[i];
        // One bit per burst, which is why Bursts stops at 32. A burst timed past the duration
        // never fires, as time_ goes no further.
        if ((burstsFired_ >> i) & 1u || time_ < b.time) continue;
        burstsFired_ |= 1u << i;
        const float density = world().renderables().particleDensity;
        // Density below 1 thins a burst but leaves at least one particle: 10 at 0.25 gives 3, and
        // 1 at 0.25 still gives 1.
        Emit(density >= 1 || b.count <= 0 ? b.count : std::max(1, int(std::lround(float(b.count) * density))));
    }
}

void ParticleSystem::Simulate(float dt) {
    if (dt < 0) dt = 0;
    // Age and move the living.
    Vec2 gravity{0, -kGravity * main.gravityModifier};
    // Turned back by the object's rotation, so that gravity still points down once local positions
    // are transformed to the world.
    if (main.simulationSpace == SimulationSpace::Local) gravity = zest::rotate(gravity, -transform().rotation());
    const bool colorOn = colorOverLifetime.enabled, sizeOn = sizeOverLifetime.enabled;
    for (size_t i = 0; i < particles_.size();) {
        Particle& p = particles_[i];
        p.age += dt;
        if (p.age >= p.lifetime) {
            // The last particle fills the gap and i stays put, so the moved one is still updated
            // in this step.
            p = particles_.back();
            particles_.pop_back();
            continue;
        }
        p.velocity += gravity * dt;
        p.position += p.velocity * dt;
        p.rotation += p.angularVelocity * dt;
        float t = p.age / p.lifetime;
        p.color = colorOn ? p.startColor * colorOverLifetime.color.evaluate(t) : p.startColor;
        p.size = sizeOn ? p.startSize * sizeOverLifetime.size.evaluate(t) : p.startSize;
        ++i;
    }

    // Emit: bursts due in this cycle, then the rate over time.
    if (state_ == State::Playing) {
        // A looping cycle of no length would never use up the remaining time, and the loop below
        // would not end.
        const float duration = std::max(main.duration, 1e-3f);
        if (emission.enabled) fireBursts();  // bursts at time 0 come out on the first step
        float remaining = dt;
        // Splits dt at cycle ends. With duration 5, time 4.9 and dt 0.3, the first pass spends 0.1
        // and wraps, the second spends 0.2.
        while (state_ == State::Playing) {
            float step = duration - time_;
            if (remaining < step) {
                step = remaining;
                time_ += step;
            } else {
                // Assigned rather than added, so rounding cannot leave the clock just short of the
                // end.
                time_ = duration;
            }
            remaining -= step;
            if (emission.enabled) {
                rateCarry_ += emission.rateOverTime * step * world().renderables().particleDensity;
                int n = int(rateCarry_);
                // Keeps the fraction for later steps: rate 10 at 0.016 s and full density adds
                // 0.16 a step, so the seventh reaches 1.12, emits one and keeps 0.12.
                rateCarry_ -= float(n);
                Emit(n);
                fireBursts();
            }
            if (time_ < duration) break;
            if (main.looping) {
                time_ = 0;
                burstsFired_ = 0;
                if (emission.enabled) fireBursts();
                if (remaining <= 0) break;
            } else {
                time_ = duration;
                state_ = State::Finished;
            }
        }
    }
    if (state_ == State::Finished && particles_.empty()) state_ = State::Stopped;

    const bool alive = isAlive();
    // Acts only on the change from alive to not alive, so the stop action runs once per run and
    // not on each idle frame.
    if (wasAlive_ && !alive) {
        if (main.stopAction == StopAction::Disable) gameObject().SetActive(false);
        if (main.stopAction == StopAction::Destroy) world().Destroy(gameObject());
    }
    wasAlive_ = alive;
}

}  // namespace zest
