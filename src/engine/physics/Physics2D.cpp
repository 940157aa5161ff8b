#include "engine/physics/Physics2D.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/Behaviour.hpp"
#include "engine/physics/Collider2D.hpp"
#include "engine/physics/Rigidbody2D.hpp"
#include "engine/core/World.hpp"

namespace zest {

namespace {

float sqrDistancePointSegment(Vec2 p, Vec2 a, Vec2 b) {
    Vec2 ab = b - a;
    float len2 = ab.sqrLength();
    float t = len2 > 0 ? std::clamp(Vec2::dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
    return (p - (a + ab * t)).sqrLength();
}

float cross(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }

/// Squared distance between segments p0-p1 and q0-q1 (either may be a point).
float sqrDistanceSegments(Vec2 p0, Vec2 p1, Vec2 q0, Vec2 q1) {
    Vec2 d1 = p1 - p0, d2 = q1 - q0;
    if (d1.sqrLength() > 0 && d2.sqrLength() > 0) {
        float denom = cross(d1, d2);
        if (denom != 0) {
            float s = cross(q0 - p0, d2) / denom, t = cross(q0 - p0, d1) / denom;
            if (s >= 0 && s <= 1 && t >= 0 && t <= 1) return 0;  // they cross
        }
    }
    return std::min({sqrDistancePointSegment(p0, q0, q1), sqrDistancePointSegment(p1, q0, q1),
                     sqrDistancePointSegment(q0, p0, p1), sqrDistancePointSegment(q1, p0, p1)});
}

bool isStatic(const Collider2D& c) {
    const Rigidbody2D* b = c.attachedRigidbody();
    return !b || b->bodyType == BodyType::Static;
}

}  // namespace

// [SECTION] registration

void Physics2D::addBody(Rigidbody2D& b) { bodies_.push_back(&b); }

void Physics2D::removeBody(Rigidbody2D& b) {
    bodies_.erase(std::remove(bodies_.begin(), bodies_.end(), &b), bodies_.end());
    for (Collider2D* c : colliders_)
        if (c->body_ == &b) c->body_ = nullptr;
}

void Physics2D::addCollider(Collider2D& c) {
    c.body_ = c.findRigidbody();
    colliders_.push_back(&c);
}

void Physics2D::removeCollider(Collider2D& c) {
    endContacts(c);
    colliders_.erase(std::remove(colliders_.begin(), colliders_.end(), &c), colliders_.end());
    active_.erase(std::remove(active_.begin(), active_.end(), &c), active_.end());
    for (Event& e : events_)
        if (e.a == &c || e.b == &c) e.a = e.b = nullptr;  // never delivered
}

// [SECTION] the step

void Physics2D::step(float dt) {
    if (dt <= 0) return;
    integrate(dt);
    prepareColliders();
    findContacts();
    deliverEvents();
}

void Physics2D::integrate(float dt) {
    const float halfDt2 = 0.5f * dt * dt;
    for (Rigidbody2D* b : bodies_) {
        if (!b->simulated || !b->isActiveAndEnabled() || b->bodyType == BodyType::Static) {
            b->force_ = {};
            b->torque_ = 0;
            b->hasMoveTarget_ = b->hasRotationTarget_ = false;
            continue;
        }
        Transform& t = b->transform();
        const Vec2 p0 = t.position();
        const float r0 = t.rotation();
        Vec2 p = p0;
        float r = r0;
        if (b->bodyType == BodyType::Dynamic) {
            const float invMass = b->mass > 0 ? 1.0f / b->mass : 0.0f;
            const Vec2 a = gravity * b->gravityScale + b->force_ * invMass;
            b->applyConstraints();
            if (b->hasMoveTarget_) {
                p = b->moveTarget_;
            } else {
                if (!b->freezePositionX) p.x += b->velocity.x * dt + a.x * halfDt2;
                if (!b->freezePositionY) p.y += b->velocity.y * dt + a.y * halfDt2;
            }
            b->velocity += a * dt;
            const float alpha = b->inertia() > 0 ? b->torque_ / b->inertia() * kRad2Deg : 0.0f;
            if (b->hasRotationTarget_)
                r = b->rotationTarget_;
            else if (!b->freezeRotation)
                r += b->angularVelocity * dt + alpha * halfDt2;
            b->angularVelocity += alpha * dt;
            b->applyConstraints();
        } else {  // kinematic
            p = b->hasMoveTarget_ ? b->moveTarget_ : p + b->velocity * dt;
            r = b->hasRotationTarget_ ? b->rotationTarget_ : r + b->angularVelocity * dt;
        }
        b->force_ = {};
        b->torque_ = 0;
        b->hasMoveTarget_ = b->hasRotationTarget_ = false;
        if (p != p0) t.setPosition(p);
        if (r != r0) t.setRotation(r);
    }
}

bool Physics2D::participates(const Collider2D& c) const {
    return c.isActiveAndEnabled() && bodyTakesPart(c.findRigidbody());
}

bool Physics2D::bodyTakesPart(const Rigidbody2D* b) { return !b || (b->simulated && b->isActiveAndEnabled()); }

void Physics2D::prepareColliders() {
    active_.clear();
    for (Collider2D* c : colliders_) {
        c->inStep_ = c->isActiveAndEnabled();
        if (c->inStep_) {
            c->body_ = c->findRigidbody();  // the tree may have changed since the last step
            c->inStep_ = bodyTakesPart(c->body_);
        }
        if (!c->inStep_) {
            c->fresh_ = true;
            continue;
        }
        c->shape_ = c->worldCircle();
        if (c->fresh_) {
            c->sweepFrom_ = c->shape_.center;
            c->fresh_ = false;
        }
        c->swept_ = sweepKinematic && c->body_ && c->body_->bodyType == BodyType::Kinematic &&
                    !(c->sweepFrom_ == c->shape_.center);
        active_.push_back(c);
    }
}

Physics2D::Contact* Physics2D::findContact(const Collider2D* a, const Collider2D* b) {
    for (Contact& k : contacts_)
        if ((k.a == a && k.b == b) || (k.a == b && k.b == a)) return &k;
    return nullptr;
}

Physics2D::Contact* Physics2D::findContact(uint32_t serial) {
    for (Contact& k : contacts_)
        if (k.serial == serial) return &k;
    return nullptr;
}

bool Physics2D::touching(const Collider2D& a, const Collider2D& b) const {
    return const_cast<Physics2D*>(this)->findContact(&a, &b) != nullptr;
}

void Physics2D::findContacts() {
    for (Contact& k : contacts_) k.touched = false;
    const size_t n = active_.size();
    for (size_t i = 0; i < n; ++i) {
        Collider2D* a = active_[i];
        for (size_t j = i + 1; j < n; ++j) {
            Collider2D* b = active_[j];
            if (!a->isTrigger && !b->isTrigger) continue;
            if (a->body_ == b->body_) continue;  // one body, or both without one
            if (isStatic(*a) && isStatic(*b)) continue;
            const float r = a->shape_.radius + b->shape_.radius;
            const Vec2 a0 = a->swept_ ? a->sweepFrom_ : a->shape_.center;
            const Vec2 b0 = b->swept_ ? b->sweepFrom_ : b->shape_.center;
            if (sqrDistanceSegments(a0, a->shape_.center, b0, b->shape_.center) > r * r) continue;
            if (Contact* k = findContact(a, b)) {
                k->touched = true;
                continue;
            }
            uint32_t serial = nextSerial_++;
            if (nextSerial_ == 0) nextSerial_ = 1;
            contacts_.push_back({a, b, a->objectId(), b->objectId(), serial, true, false, false});
            events_.push_back({EventKind::Enter, serial, a, b, a->objectId(), b->objectId(), true, true});
        }
    }
    // Pairs no longer touching: their exits go first.
    size_t enters = events_.size();
    for (size_t i = 0; i < contacts_.size();) {
        Contact& k = contacts_[i];
        if (k.touched) {
            ++i;
            continue;
        }
        events_.push_back({EventKind::Exit, k.serial, k.a, k.b, k.aObj, k.bObj, k.enteredA, k.enteredB});
        k = contacts_.back();
        contacts_.pop_back();
    }
    std::rotate(events_.begin(), events_.begin() + long(enters), events_.end());
    for (Collider2D* c : active_) c->sweepFrom_ = c->shape_.center;
}

// [SECTION] events

bool Physics2D::alive(const Collider2D* c, ObjectId id) const { return c && world_.find(id) == &c->gameObject(); }

void Physics2D::notify(Collider2D& self, Collider2D& other, EventKind kind) {
    GameObject* targets[2] = {&self.gameObject(), nullptr};
    if (Rigidbody2D* b = self.attachedRigidbody(); b && &b->gameObject() != targets[0]) targets[1] = &b->gameObject();
    const ObjectId otherId = other.objectId();
    for (GameObject* o : targets) {
        if (!o) continue;
        const ObjectId id = o->id();
        for (size_t i = 0; i < o->components().size(); ++i) {
            auto* beh = dynamic_cast<Behaviour*>(o->components()[i].get());
            if (!beh || !beh->awoken() || !beh->isActiveAndEnabled()) continue;
            if (kind == EventKind::Enter)
                beh->OnTriggerEnter2D(other);
            else
                beh->OnTriggerExit2D(other);
            if (world_.find(id) != o || !world_.find(otherId)) return;
        }
    }
}

void Physics2D::deliverEvents() {
    // Handlers may switch objects off (ending contacts at once) or create new colliders; the list is
    // walked by index and every event re-checks its contact.
    for (size_t i = 0; i < events_.size(); ++i) {
        const Event e = events_[i];
        if (!alive(e.a, e.aObj) || !alive(e.b, e.bObj)) continue;
        if (e.kind == EventKind::Exit) {
            if (e.toA) notify(*e.a, *e.b, EventKind::Exit);
            if (e.toB && alive(e.a, e.aObj) && alive(e.b, e.bObj)) notify(*e.b, *e.a, EventKind::Exit);
            continue;
        }
        if (Contact* k = findContact(e.serial)) {
            k->enteredA = true;
            notify(*e.a, *e.b, EventKind::Enter);
        }
        if (Contact* k = findContact(e.serial)) {  // still touching after side a's handlers
            k->enteredB = true;
            notify(*e.b, *e.a, EventKind::Enter);
        }
    }
    events_.clear();
}

void Physics2D::endContacts(Collider2D& c) {
    for (;;) {
        auto it = std::find_if(contacts_.begin(), contacts_.end(), [&c](const Contact& k) { return k.a == &c || k.b == &c; });
        if (it == contacts_.end()) return;
        const Contact k = *it;
        *it = contacts_.back();
        contacts_.pop_back();
        if (k.enteredA && alive(k.a, k.aObj) && alive(k.b, k.bObj)) notify(*k.a, *k.b, EventKind::Exit);
        if (k.enteredB && alive(k.a, k.aObj) && alive(k.b, k.bObj)) notify(*k.b, *k.a, EventKind::Exit);
    }
}

// [SECTION] queries

size_t Physics2D::overlapCircle(Vec2 center, float radius, std::vector<Collider2D*>& out) const {
    out.clear();
    for (Collider2D* c : colliders_) {
        if (!participates(*c)) continue;
        WorldCircle s = c->worldCircle();
        float r = s.radius + radius;
        if ((s.center - center).sqrLength() <= r * r) out.push_back(c);
    }
    return out.size();
}

Collider2D* Physics2D::overlapPoint(Vec2 point) const {
    for (Collider2D* c : colliders_) {
        if (!participates(*c)) continue;
        WorldCircle s = c->worldCircle();
        if ((s.center - point).sqrLength() <= s.radius * s.radius) return c;
    }
    return nullptr;
}

}  // namespace zest
