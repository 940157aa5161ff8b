#pragma once
// 2D physics: body integration and trigger contacts, one fixed step at a time.
//
// A step:
//   1. every simulated body reads its object's world position and rotation, integrates
//      (dynamic: x += v·dt + ½·a·dt², v += a·dt, exact for constant gravity; kinematic: its velocity
//      or its MovePosition target) and writes them back;
//   2. every collider that takes part (enabled, on an active object, its body simulated) takes its
//      world circle; a collider of a kinematic body is swept as a capsule from where it was at the
//      previous step (or where it was switched on) to where it is now, so a fast blade still meets a
//      circle it crossed between two steps;
//   3. broad phase: each circle's box (a swept one's covers the capsule) goes into the cells of a
//      uniform grid it covers (a hash of the cell picks its bucket; a counting sort keeps each
//      bucket in collider order); two colliders are tested only where they share a cell, once, in
//      the first cell of their boxes' overlap. A box that covers very many cells is tested against
//      all the others instead, and a few colliders are simply tested pair by pair. A pair counts
//      when their filters let them meet (category, collidesWith), at least one is a trigger, they
//      belong to different bodies and not both are static;
//   4. pairs that stopped touching give exits, new pairs give enters, in the order a test of every
//      pair (i < j over the colliders taking part) would meet them, so the broad phase changes no
//      event and no serial. The events are collected during the step and delivered after it, exits
//      first, each once per pair. The contacts are a list (its order gives the exits' order) with a
//      map from the pair to its place in the list.
// Events go to the behaviours on each collider's object and, when different, on its body's object:
// enters to the active ones, exits to every behaviour that has woken, whatever its state. A collider
// that is switched off (itself, its object or an ancestor), destroyed or moved back to a pool ends
// its contacts at once, and each side that has seen the enter gets its exit right away, the
// switched-off side included (a contact whose enter was still queued is dropped).
// Nothing is allocated in steady stepping: the contact and event lists keep their capacity.
#include <cstdint>
#include <vector>

#include "engine/core/GameObject.hpp"
#include "engine/core/Math.hpp"

namespace zest {

class World;
class Rigidbody2D;
class Collider2D;

class Physics2D {
public:
    explicit Physics2D(World& world) : world_(world) {}
    Physics2D(const Physics2D&) = delete;
    Physics2D& operator=(const Physics2D&) = delete;

    Vec2 gravity{0, -9.81f};
    /// Sweep kinematic colliders between steps (capsule tests); off: tests at the step positions only.
    bool sweepKinematic = true;

    void step(float dt);

    /// Colliders taking part in physics whose circle overlaps the given circle, now (from the
    /// transforms, not from the last step). Clears `out`; returns the count.
    size_t overlapCircle(Vec2 center, float radius, std::vector<Collider2D*>& out) const;
    /// The first such collider containing the point, or null.
    Collider2D* overlapPoint(Vec2 point) const;

    /// Contacts currently touching (for tools and tests).
    size_t contactCount() const { return contacts_.size(); }
    bool touching(const Collider2D& a, const Collider2D& b) const;
    size_t bodyCount() const { return bodies_.size(); }
    size_t colliderCount() const { return colliders_.size(); }

    // ---- called by the components
    void addBody(Rigidbody2D& b);
    void removeBody(Rigidbody2D& b);
    void addCollider(Collider2D& c);
    void removeCollider(Collider2D& c);
    /// Ends every contact of `c` now, delivering the exits that are due.
    void endContacts(Collider2D& c);

private:
    struct Contact {
        Collider2D* a;
        Collider2D* b;
        ObjectId aObj, bObj;
        uint32_t serial;
        bool touched;   // seen in the current step
        bool enteredA;  // side a has been told of the enter
        bool enteredB;
    };
    enum class EventKind : uint8_t { Enter, Exit };
    struct Event {
        EventKind kind;
        uint32_t serial;  // the contact (enters)
        Collider2D* a;
        Collider2D* b;
        ObjectId aObj, bObj;
        bool toA, toB;    // exits: which sides had seen the enter
    };
    /// Open addressing (linear probing, backward-shift removal) from an unordered pair of
    /// colliders to the contact's index in contacts_. Grows only when it is half full.
    class PairMap {
    public:
        uint32_t find(const Collider2D* a, const Collider2D* b) const;  ///< kNone when absent
        void insert(const Collider2D* a, const Collider2D* b, uint32_t index);
        void erase(const Collider2D* a, const Collider2D* b);
        void reindex(const Collider2D* a, const Collider2D* b, uint32_t index);
        static constexpr uint32_t kNone = ~0u;

    private:
        struct Slot {
            const Collider2D* lo = nullptr;
            const Collider2D* hi = nullptr;
            uint32_t index = kNone;
        };
        size_t home(const Collider2D* lo, const Collider2D* hi) const;
        size_t slotOf(const Collider2D* lo, const Collider2D* hi) const;  ///< occupied or first empty
        void grow();
        std::vector<Slot> slots_;
        size_t used_ = 0;
    };
    struct Box {
        float x0, y0, x1, y1;
        uint32_t category, collidesWith;
    };
    struct CellEntry {
        uint64_t cell;   // packed cell coordinates
        uint32_t index;  // into active_
    };
    void broadPhaseGrid();

    void integrate(float dt);
    void prepareColliders();
    void findContacts();
    void deliverEvents();
    void testPair(uint32_t i, uint32_t j);
    void addContact(uint32_t i, uint32_t j);
    void removeContactAt(size_t index);
    Contact* findContact(const Collider2D* a, const Collider2D* b);
    Contact* findContact(const Event& e);
    bool participates(const Collider2D& c) const;
    static bool bodyTakesPart(const Rigidbody2D* b);
    bool alive(const Collider2D* c, ObjectId id) const;
    /// Calls OnTriggerEnter2D/Exit2D(other) on the behaviours of `self`'s object and of its body's.
    void notify(Collider2D& self, Collider2D& other, EventKind kind);

    World& world_;
    std::vector<Rigidbody2D*> bodies_;
    std::vector<Collider2D*> colliders_;
    std::vector<Collider2D*> active_;  // taking part in this step
    std::vector<Box> boxes_;           // of active_, padded
    std::vector<CellEntry> cells_;     // grid entries, in collider order
    std::vector<CellEntry> buckets_;   // the same, by bucket
    std::vector<uint32_t> bucketStart_;
    std::vector<uint32_t> large_;      // active_ boxes covering too many cells for the grid
    std::vector<uint64_t> newPairs_;   // (i << 32 | j) of pairs that began touching in this step
    std::vector<Contact> contacts_;
    PairMap contactIndex_;
    std::vector<Event> events_;
    uint32_t nextSerial_ = 1;
};

}  // namespace zest
