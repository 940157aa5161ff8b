/*
 * Moves the bodies and reports trigger contacts between circle colliders. A step integrates the
 * bodies, gathers the colliders taking part into active_, narrows them to candidate pairs by
 * padded boxes, tests those exactly, and then delivers the exits and enters it queued. Contacts
 * last from step to step in contacts_, while contactIndex_ maps a pair of colliders to its
 * position there, so the two must change together. Handlers run game code that can end contacts
 * during delivery, so events carry object ids and a contact serial to check against.
 */
#include "engine/physics/Physics2D.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/Behaviour.hpp"
#include "engine/physics/Collider2D.hpp"
#include "engine/physics/Rigidbody2D.hpp"
#include "engine/core/World.hpp"

namespace zest {

namespace {

// Projects p onto the line and clamps to the segment's ends; a segment of no length counts as the
// point a. For p (3,4), a (0,0), b (2,0), t is 6/4, clamped to 1, so the result is measured from
// (2,0): 1 + 16 = 17.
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
        // Solves p0 + s*d1 = q0 + t*d2. Parallel segments give zero and have no single crossing
        // point, so they fall through to the end point distances.
        if (denom != 0) {
            float s = cross(q0 - p0, d2) / denom, t = cross(q0 - p0, d1) / denom;
            if (s >= 0 && s <= 1 && t >= 0 && t <= 1) return 0;  // they cross
        }
    }
    // Segments that do not cross are nearest at an end point of one of them, so four point tests
    // are enough.
    return std::min({sqrDistancePointSegment(p0, q0, q1), sqrDistancePointSegment(p1, q0, q1),
                     sqrDistancePointSegment(q0, p0, p1), sqrDistancePointSegment(q1, p0, p1)});
}

bool isStatic(const Collider2D& c) {
    const Rigidbody2D* b = c.attachedRigidbody();
    return !b || b->bodyType == BodyType::Static;
}

// The grid's cell, in world units (a fruit's circle covers up to four), and the most cells one box
// may cover before it is tested against every other box instead.
constexpr float kCellSize = 1.0f;
constexpr float kInvCellSize = 1.0f / kCellSize;
constexpr int64_t kMaxCellsPerBox = 64;
// Up to this many colliders taking part, every pair is tested (cheaper than building the grid).
constexpr uint32_t kPairByPairLimit = 48;

// Floor puts -0.5 in cell -1, not in 0 with 0.5. The clamp comes before the cast because
// converting a float beyond the range of int32_t is undefined.
int32_t cellCoord(float v) {
    const float c = std::floor(v * kInvCellSize);
    return int32_t(std::clamp(c, -1.0e9f, 1.0e9f));
}

// The casts through uint32_t keep a negative y from spilling its sign bits into x's half: (1, -1)
// becomes 0x00000001FFFFFFFF.
uint64_t packCell(int32_t x, int32_t y) { return uint64_t(uint32_t(x)) << 32 | uint32_t(y); }

bool overlaps(float a0, float a1, float b0, float b1) { return a0 <= b1 && b0 <= a1; }

// Folds high bits down because the caller keeps only the low ones. Different cells may still share
// a bucket, so entries must also be compared by cell.
size_t bucketOf(uint64_t cell) {
    cell *= 0x9E3779B97F4A7C15ull;
    return size_t(cell ^ (cell >> 29));
}

template <class B>
bool filtersMeet(const B& a, const B& b) {
    return (a.category & b.collidesWith) != 0 && (b.category & a.collidesWith) != 0;
}

}  // namespace

// [SECTION] the contact map

size_t Physics2D::PairMap::home(const Collider2D* lo, const Collider2D* hi) const {
    // The hash depends on the order of the two pointers, so callers sort the pair first. The final
    // mask needs a table whose size is a power of two and not zero.
    uint64_t h = uint64_t(reinterpret_cast<uintptr_t>(lo)) * 0x9E3779B97F4A7C15ull;
    h ^= uint64_t(reinterpret_cast<uintptr_t>(hi)) + 0x632BE59BD9B4E019ull + (h << 6) + (h >> 2);
    h ^= h >> 29;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 32;
    return size_t(h) & (slots_.size() - 1);
}

// Linear probing: returns the pair's slot, or the empty slot where it would go. The loop ends
// because insert keeps at least half of the table empty.
size_t Physics2D::PairMap::slotOf(const Collider2D* lo, const Collider2D* hi) const {
    const size_t mask = slots_.size() - 1;
    size_t i = home(lo, hi);
    while (slots_[i].index != kNone && (slots_[i].lo != lo || slots_[i].hi != hi)) i = (i + 1) & mask;
    return i;
}

uint32_t Physics2D::PairMap::find(const Collider2D* a, const Collider2D* b) const {
    if (slots_.empty()) return kNone;
    // std::less orders unrelated pointers consistently, which the built-in < does not promise.
    // Sorting makes (a, b) and (b, a) the same key.
    if (std::less<>{}(b, a)) std::swap(a, b);
    return slots_[slotOf(a, b)].index;
}

void Physics2D::PairMap::insert(const Collider2D* a, const Collider2D* b, uint32_t index) {
    // Grows before the slot is looked up, since growing moves the entries. A table of 64 takes 32
    // pairs; the 33rd gives 66 > 64 and doubles it.
    if ((used_ + 1) * 2 > slots_.size()) grow();
    if (std::less<>{}(b, a)) std::swap(a, b);
    Slot& s = slots_[slotOf(a, b)];
    if (s.index == kNone) ++used_;
    s = {a, b, index};
}

// The pair must already be in the map: this changes only the index and neither writes the key nor
// counts an entry.
void Physics2D::PairMap::reindex(const Collider2D* a, const Collider2D* b, uint32_t index) {
    if (std::less<>{}(b, a)) std::swap(a, b);
    slots_[slotOf(a, b)].index = index;
}

void Physics2D::PairMap::erase(const Collider2D* a, const Collider2D* b) {
    if (slots_.empty()) return;
    if (std::less<>{}(b, a)) std::swap(a, b);
    const size_t mask = slots_.size() - 1;
    size_t hole = slotOf(a, b);
    if (slots_[hole].index == kNone) return;
    --used_;
    // Backward shift: move up every later entry of the run that may live in the hole.
    for (size_t i = (hole + 1) & mask; slots_[i].index != kNone; i = (i + 1) & mask) {
        const size_t want = home(slots_[i].lo, slots_[i].hi);
        // An entry may fill the hole only if its home is not after the hole, counted around the
        // table; otherwise lookups would start past it. With the hole at 5 and an entry at 7, home
        // 5 gives 2 >= 2 and moves, home 6 gives 1 >= 2 and stays. Leaving the hole unfilled would
        // cut later entries off from their lookups.
        if (((i - want) & mask) >= ((i - hole) & mask)) {
            slots_[hole] = slots_[i];
            hole = i;
        }
    }
    slots_[hole] = Slot{};
}

void Physics2D::PairMap::grow() {
    std::vector<Slot> old = std::move(slots_);
    // Doubling from 64 keeps the size a power of two, as home's mask requires. Homes change with
    // the size, so the entries are placed anew.
    slots_.assign(old.empty() ? 64 : old.size() * 2, Slot{});
    used_ = 0;
    for (const Slot& s : old)
        if (s.index != kNone) {
            slots_[slotOf(s.lo, s.hi)] = s;
            ++used_;
        }
}

// [SECTION] registration

void Physics2D::addBody(Rigidbody2D& b) { bodies_.push_back(&b); }

// Clears the colliders' pointers to the body so that none outlives it; the next step looks for an
// owner again.
void Physics2D::removeBody(Rigidbody2D& b) {
    bodies_.erase(std::remove(bodies_.begin(), bodies_.end(), &b), bodies_.end());
    for (Collider2D* c : colliders_)
        if (c->body_ == &b) c->body_ = nullptr;
}

void Physics2D::addCollider(Collider2D& c) {
    // Set now so that attachedRigidbody answers before the first step; prepareColliders refreshes
    // it later.
    c.body_ = c.findRigidbody();
    colliders_.push_back(&c);
}

void Physics2D::removeCollider(Collider2D& c) {
    // Comes first, while the collider is still registered, so that listeners hear their exits.
    endContacts(c);
    colliders_.erase(std::remove(colliders_.begin(), colliders_.end(), &c), colliders_.end());
    active_.erase(std::remove(active_.begin(), active_.end(), &c), active_.end());
    // Entries are blanked rather than erased because deliverEvents may be walking this list by
    // index.
    for (Event& e : events_)
        if (e.a == &c || e.b == &c) e.a = e.b = nullptr;  // never delivered
}

// [SECTION] the step

void Physics2D::step(float dt) {
    // With no time to pass nothing is consumed: forces and move targets wait for the next real
    // step.
    if (dt <= 0) return;
    integrate(dt);
    prepareColliders();
    findContacts();
    deliverEvents();
}

void Physics2D::integrate(float dt) {
    const float halfDt2 = 0.5f * dt * dt;
    for (Rigidbody2D* b : bodies_) {
        // Bodies that do not move drop their forces and targets, so nothing saved up is applied
        // when they start moving again.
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
            // A mass of zero or less makes the body ignore forces, while gravity still acts on it.
            const float invMass = b->mass > 0 ? 1.0f / b->mass : 0.0f;
            const Vec2 a = gravity * b->gravityScale + b->force_ * invMass;
            b->applyConstraints();
            // A move target replaces the motion from velocity for this step and is not held back
            // by the freeze flags.
            if (b->hasMoveTarget_) {
                p = b->moveTarget_;
            } else {
                if (!b->freezePositionX) p.x += b->velocity.x * dt + a.x * halfDt2;
                if (!b->freezePositionY) p.y += b->velocity.y * dt + a.y * halfDt2;
            }
            // Position used the old velocity plus half the acceleration term, which is exact for
            // constant acceleration. From rest with a = -10 and dt = 0.02, the first step moves
            // -0.002 and leaves velocity -0.2; the second moves -0.006, in total the -0.008 of
            // half a t squared.
            b->velocity += a * dt;
            // The torque gives radians, converted because rotation and angular velocity are in
            // degrees.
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

// Looks the body up in the tree now instead of using body_ or inStep_, so queries between steps
// see current state.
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
            // Forgets the old centre, so a collider that comes back does not sweep across the gap
            // from where it left.
            c->fresh_ = true;
            continue;
        }
        c->shape_ = c->worldCircle();
        if (c->fresh_) {
            c->sweepFrom_ = c->shape_.center;
            c->fresh_ = false;
        }
        // Only colliders on kinematic bodies that moved are swept; the rest are tested at their
        // end position alone.
        c->swept_ = sweepKinematic && c->body_ && c->body_->bodyType == BodyType::Kinematic &&
                    !(c->sweepFrom_ == c->shape_.center);
        // active_ keeps registration order, and its indices decide the order in which new contacts
        // are reported.
        active_.push_back(c);
    }
}

// The pointer goes into contacts_, so it must not be used after a contact is added or removed,
// which includes after calling a handler.
Physics2D::Contact* Physics2D::findContact(const Collider2D* a, const Collider2D* b) {
    const uint32_t i = contactIndex_.find(a, b);
    return i == PairMap::kNone ? nullptr : &contacts_[i];
}

Physics2D::Contact* Physics2D::findContact(const Event& e) {
    // Contacts begin only in findContacts, so the pair's contact is this event's while it lasts.
    Contact* k = findContact(e.a, e.b);
    return k && k->serial == e.serial ? k : nullptr;
}

void Physics2D::addContact(uint32_t i, uint32_t j) {
    Collider2D* a = active_[i];
    Collider2D* b = active_[j];
    uint32_t serial = nextSerial_++;
    // Skips 0 when the counter wraps.
    if (nextSerial_ == 0) nextSerial_ = 1;
    // The index is the size before the push, which is the place the new contact is about to take.
    contactIndex_.insert(a, b, uint32_t(contacts_.size()));
    // The entered flags start false and are set at delivery, so a side that never heard the enter
    // is not sent an exit.
    contacts_.push_back({a, b, a->objectId(), b->objectId(), serial, true, false, false});
    ++a->contacts_;
    ++b->contacts_;
    events_.push_back({EventKind::Enter, serial, a, b, a->objectId(), b->objectId(), true, true});
}

void Physics2D::removeContactAt(size_t index) {
    Contact& k = contacts_[index];
    // Must come before the slot is overwritten, as it needs the old pair. The last contact then
    // fills the gap: removing 1 of 5 moves contact 4 to position 1 and reindexes it, so a caller
    // looping by index must look at the same position again.
    contactIndex_.erase(k.a, k.b);
    --k.a->contacts_;
    --k.b->contacts_;
    if (index + 1 != contacts_.size()) {
        k = contacts_.back();
        contactIndex_.reindex(k.a, k.b, uint32_t(index));
    }
    contacts_.pop_back();
}

void Physics2D::broadPhaseGrid() {
    const uint32_t n = uint32_t(active_.size());
    // One entry per box and cell covered, in collider order.
    cells_.clear();
    large_.clear();
    for (uint32_t i = 0; i < n; ++i) {
        const Box& b = boxes_[i];
        const int32_t cx0 = cellCoord(b.x0), cx1 = cellCoord(b.x1), cy0 = cellCoord(b.y0), cy1 = cellCoord(b.y1);
        // Boxes that are not finite or cover too many cells skip the grid. The count is done in 64
        // bits: clamped coordinates allow about 2e9 cells a side, and the product of 4e18 still
        // fits.
        if (!(std::isfinite(b.x0) && std::isfinite(b.x1) && std::isfinite(b.y0) && std::isfinite(b.y1)) ||
            (int64_t(cx1) - cx0 + 1) * (int64_t(cy1) - cy0 + 1) > kMaxCellsPerBox) {
            large_.push_back(i);
            continue;
        }
        for (int32_t y = cy0; y <= cy1; ++y)
            for (int32_t x = cx0; x <= cx1; ++x) cells_.push_back({packCell(x, y), i});
    }
    // Counting sort into buckets; each bucket keeps collider order.
    size_t bucketCount = 64;
    while (bucketCount < 2 * cells_.size()) bucketCount *= 2;
    const size_t mask = bucketCount - 1;
    bucketStart_.assign(bucketCount + 1, 0);
    // Counts go one place ahead so that the running sum yields starts: counts 2, 0, 3 give 0, 2,
    // 2, 5. Placing the entries then moves each start on to its bucket's end.
    for (const CellEntry& e : cells_) ++bucketStart_[(bucketOf(e.cell) & mask) + 1];
    for (size_t k = 1; k <= bucketCount; ++k) bucketStart_[k] += bucketStart_[k - 1];
    buckets_.resize(cells_.size());
    for (const CellEntry& e : cells_) buckets_[bucketStart_[bucketOf(e.cell) & mask]++] = e;
    // bucketStart_[k] is now the end of bucket k, the start of bucket k + 1.
    size_t begin = 0;
    for (size_t k = 0; k < bucketCount; ++k) {
        const size_t end = bucketStart_[k];
        for (size_t p = begin; p + 1 < end; ++p) {
            const CellEntry& ep = buckets_[p];
            const Box& bi = boxes_[ep.index];
            for (size_t q = p + 1; q < end; ++q) {
                const CellEntry& eq = buckets_[q];
                const Box& bj = boxes_[eq.index];
                if (eq.cell != ep.cell || !filtersMeet(bi, bj)) continue;
                if (!overlaps(bi.x0, bi.x1, bj.x0, bj.x1) || !overlaps(bi.y0, bi.y1, bj.y0, bj.y1)) continue;
                // Tested in the first cell of the boxes' overlap only.
                if (packCell(cellCoord(std::max(bi.x0, bj.x0)), cellCoord(std::max(bi.y0, bj.y0))) != ep.cell) continue;
                // Boxes spanning x 0.2 to 2.1 and 1.5 to 3.2 in one row share cells 1 and 2. Their
                // overlap starts at 1.5, so only cell 1 gets here and the pair is not queued
                // twice.
                testPair(ep.index, eq.index);  // in collider order within a bucket
            }
        }
        begin = end;
    }
    for (size_t l = 0; l < large_.size(); ++l) {
        const uint32_t i = large_[l];
        const Box& bi = boxes_[i];
        // One infinite or NaN edge makes the sum not finite, opposite infinities included, since
        // they add up to NaN.
        const bool finiteI = std::isfinite(bi.x0 + bi.x1 + bi.y0 + bi.y1);
        for (uint32_t j = 0; j < n; ++j) {
            const Box& bj = boxes_[j];
            if (j == i || !filtersMeet(bi, bj)) continue;
            // A pair of two large boxes is tested once, from the earlier of them.
            if (std::find(large_.begin(), large_.begin() + long(l), j) != large_.begin() + long(l)) continue;
            // Boxes that do not overlap cannot touch (a box that is not finite may: test it).
            if (finiteI && std::isfinite(bj.x0 + bj.x1 + bj.y0 + bj.y1) &&
                !(overlaps(bi.x0, bi.x1, bj.x0, bj.x1) && overlaps(bi.y0, bi.y1, bj.y0, bj.y1)))
                continue;
            // The smaller index goes first, as in the pair by pair test, so the sort order and the
            // choice of side a do not depend on the path taken.
            testPair(std::min(i, j), std::max(i, j));
        }
    }
}

void Physics2D::testPair(uint32_t i, uint32_t j) {
    Collider2D* a = active_[i];
    Collider2D* b = active_[j];
    if (!a->isTrigger && !b->isTrigger) return;
    if (a->body_ == b->body_) return;  // one body, or both without one
    if (isStatic(*a) && isStatic(*b)) return;
    const float r = a->shape_.radius + b->shape_.radius;
    const Vec2 a0 = a->swept_ ? a->sweepFrom_ : a->shape_.center;
    const Vec2 b0 = b->swept_ ? b->sweepFrom_ : b->shape_.center;
    // Compares the distance between the centres' paths with the summed radii, both squared; exact
    // touching counts. A circle of radius 0.5 swept from (0,0) to (5,0) meets one of radius 0.5
    // resting at (2,0.8), as 0.64 <= 1, though its end position is far past it.
    if (sqrDistanceSegments(a0, a->shape_.center, b0, b->shape_.center) > r * r) return;
    if (Contact* k = findContact(a, b)) {
        k->touched = true;
        return;
    }
    // With i in the high half, sorting the plain integers orders by i and then j: (1,7) comes
    // before (2,3).
    newPairs_.push_back(uint64_t(i) << 32 | j);
}

bool Physics2D::touching(const Collider2D& a, const Collider2D& b) const {
    return const_cast<Physics2D*>(this)->findContact(&a, &b) != nullptr;
}

void Physics2D::findContacts() {
    // A contact that testPair does not mark again ends below, whether the two moved apart, one
    // left the step or their filters no longer meet.
    for (Contact& k : contacts_) k.touched = false;
    newPairs_.clear();
    const uint32_t n = uint32_t(active_.size());
    // Boxes, padded so that rounding in the exact test can never find a pair the boxes miss.
    boxes_.resize(n);
    for (uint32_t i = 0; i < n; ++i) {
        const Collider2D* c = active_[i];
        const Vec2 p1 = c->shape_.center;
        const Vec2 p0 = c->swept_ ? c->sweepFrom_ : p1;
        // Grows with the coordinates because float spacing does: about 0.0001 near the origin and
        // 0.1 at 1000.
        const float pad = 1e-4f * (1.0f + std::max({std::fabs(p0.x), std::fabs(p0.y), std::fabs(p1.x), std::fabs(p1.y)}));
        const float r = c->shape_.radius + pad;
        boxes_[i] = {std::min(p0.x, p1.x) - r, std::min(p0.y, p1.y) - r, std::max(p0.x, p1.x) + r,
                     std::max(p0.y, p1.y) + r, c->category, c->collidesWith};
    }
    if (n <= kPairByPairLimit) {
        for (uint32_t i = 0; i < n; ++i)
            for (uint32_t j = i + 1; j < n; ++j)
                if (filtersMeet(boxes_[i], boxes_[j])) testPair(i, j);
    } else {
        broadPhaseGrid();
    }
    // New contacts in the order of a test of every pair: by i, then j.
    std::sort(newPairs_.begin(), newPairs_.end());
    for (uint64_t pair : newPairs_) addContact(uint32_t(pair >> 32), uint32_t(pair));
    // Pairs no longer touching: their exits go first.
    size_t enters = events_.size();
    // No advance after a removal, because the last contact has just moved into position i.
    for (size_t i = 0; i < contacts_.size();) {
        Contact& k = contacts_[i];
        if (k.touched) {
            ++i;
            continue;
        }
        // Copied out of the contact before removeContactAt overwrites it.
        events_.push_back({EventKind::Exit, k.serial, k.a, k.b, k.aObj, k.bObj, k.enteredA, k.enteredB});
        removeContactAt(i);
    }
    // Enters E1, E2 followed by exit X1 become X1, E1, E2; order within each group is kept.
    std::rotate(events_.begin(), events_.begin() + long(enters), events_.end());
    // Must follow the tests, which still need the previous centres.
    for (Collider2D* c : active_) c->sweepFrom_ = c->shape_.center;
}

// [SECTION] events

bool Physics2D::alive(const Collider2D* c, ObjectId id) const { return c && world_.find(id) == &c->gameObject(); }

void Physics2D::notify(Collider2D& self, Collider2D& other, EventKind kind) {
    GameObject* targets[2] = {&self.gameObject(), nullptr};
    if (Rigidbody2D* b = self.attachedRigidbody(); b && &b->gameObject() != targets[0]) targets[1] = &b->gameObject();
    // Taken before a handler runs, since the other object may be gone when it returns.
    const ObjectId otherId = other.objectId();
    for (GameObject* o : targets) {
        if (!o) continue;
        const ObjectId id = o->id();
        // The size is read again on every pass because a handler may add or remove components.
        for (size_t i = 0; i < o->components().size(); ++i) {
            auto* beh = dynamic_cast<Behaviour*>(o->components()[i].get());
            if (!beh || !beh->awoken()) continue;
            // An exit ends a touch whatever state the listener is in: a behaviour on an object being
            // switched off or destroyed must still hear it, or it keeps what the enter set.
            if (kind == EventKind::Enter && !beh->isActiveAndEnabled()) continue;
            if (kind == EventKind::Enter)
                beh->OnTriggerEnter2D(other);
            else
                beh->OnTriggerExit2D(other);
            // Stops once the listener's or the other object is gone, as both are used by the next
            // call.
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
        // The contact has already left contacts_, so the event itself says which sides had heard
        // the enter.
        if (e.kind == EventKind::Exit) {
            if (e.toA) notify(*e.a, *e.b, EventKind::Exit);
            if (e.toB && alive(e.a, e.aObj) && alive(e.b, e.bObj)) notify(*e.b, *e.a, EventKind::Exit);
            continue;
        }
        if (Contact* k = findContact(e)) {
            // Set before the call, so that if the handler switches a collider off, endContacts
            // sends this side its exit. The contact is then looked up again for side b, as k may
            // no longer be valid.
            k->enteredA = true;
            notify(*e.a, *e.b, EventKind::Enter);
        }
        if (Contact* k = findContact(e)) {  // still touching after side a's handlers
            k->enteredB = true;
            notify(*e.b, *e.a, EventKind::Enter);
        }
    }
    events_.clear();
}

void Physics2D::endContacts(Collider2D& c) {
    while (c.contacts_ > 0) {
        // Searched afresh each time, because handlers may have changed contacts_ since the last
        // pass.
        auto it = std::find_if(contacts_.begin(), contacts_.end(), [&c](const Contact& k) { return k.a == &c || k.b == &c; });
        if (it == contacts_.end()) return;
        // Copied and removed before anyone is told, so a handler that comes back in here cannot
        // end the same contact twice.
        const Contact k = *it;
        removeContactAt(size_t(it - contacts_.begin()));
        if (k.enteredA && alive(k.a, k.aObj) && alive(k.b, k.bObj)) notify(*k.a, *k.b, EventKind::Exit);
        if (k.enteredB && alive(k.a, k.aObj) && alive(k.b, k.bObj)) notify(*k.b, *k.a, EventKind::Exit);
    }
}

// [SECTION] queries

size_t Physics2D::overlapCircle(Vec2 center, float radius, std::vector<Collider2D*>& out) const {
    out.clear();
    for (Collider2D* c : colliders_) {
        if (!participates(*c)) continue;
        // Uses the transform as it is now, not the last step's shape. Category filters and the
        // trigger flag play no part.
        WorldCircle s = c->worldCircle();
        float r = s.radius + radius;
        if ((s.center - center).sqrLength() <= r * r) out.push_back(c);
    }
    return out.size();
}

// Returns the first match in registration order, not the nearest, or null when no circle contains
// the point; the edge counts as inside.
Collider2D* Physics2D::overlapPoint(Vec2 point) const {
    for (Collider2D* c : colliders_) {
        if (!participates(*c)) continue;
        WorldCircle s = c->worldCircle();
        if ((s.center - point).sqrLength() <= s.radius * s.radius) return c;
    }
    return nullptr;
}

}  // namespace zest
