#pragma once
// A widget's list of actions (a button's press, a toggle's change). Two kinds of entries, run in the
// order they were added:
//   - code actions, `add(fn)`: any callable taking the event's arguments, or taking none. They belong
//     to the widget they were added to: a copy of the widget (Instantiate) starts without them, so an
//     action never runs with pointers into the template it was copied from.
//   - named calls, `addCall(behaviour, "Operation")`: run an operation registered with
//     RegisterInvoke. They are copied with the widget and follow the copy (a call aimed inside the
//     copied tree is aimed at the copy), like wiring made in the scene.
// Actions may add or remove actions while the list runs: new ones run from the next time on, removed
// ones do not run again.
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>

#include "engine/core/Behaviour.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/World.hpp"

namespace zest {

template <class... Args>
class UIEvent {
public:
    using Handle = uint32_t;

    UIEvent() = default;
    /// Copies the named calls only (see above).
    UIEvent(const UIEvent& o) : lastHandle_(o.lastHandle_) {
        for (const Entry& e : o.entries_)
            if (!e.dead && !e.fn) entries_.push_back(e);
    }
    UIEvent& operator=(const UIEvent&) = delete;

    /// Adds a code action; `fn` takes (Args...) or nothing. Returns a handle for `remove`.
    template <class F>
    Handle add(F&& fn) {
        Entry e;
        e.handle = ++lastHandle_;
        if constexpr (std::is_invocable_v<F&, Args...>) {
            e.fn = std::function<void(Args...)>(std::forward<F>(fn));
        } else {
            static_assert(std::is_invocable_v<F&>, "an action takes the event's arguments or none");
            e.fn = [f = std::forward<F>(fn)](Args...) mutable { f(); };
        }
        entries_.push_back(std::move(e));
        return entries_.back().handle;
    }

    /// Adds a named call: `target.CallByName(operation)` on each press.
    Handle addCall(Behaviour& target, std::string operation) {
        Entry e;
        e.handle = ++lastHandle_;
        e.world = &target.world();
        e.target = target.objectId();
        const auto& comps = target.gameObject().components();
        for (size_t i = 0; i < comps.size(); ++i)
            if (comps[i].get() == &target) e.componentIndex = uint32_t(i);
        e.operation = std::move(operation);
        entries_.push_back(std::move(e));
        return entries_.back().handle;
    }

    void remove(Handle h) {
        for (Entry& e : entries_)
            if (e.handle == h) e.dead = true;
        compact();
    }
    void clear() {
        for (Entry& e : entries_) e.dead = true;
        compact();
    }
    /// Number of live actions of both kinds.
    size_t count() const {
        size_t n = 0;
        for (const Entry& e : entries_) n += e.dead ? 0 : 1;
        return n;
    }

    /// Runs every live action in order.
    void invoke(Args... args) {
        ++running_;
        for (size_t i = 0, n = entries_.size(); i < n; ++i) {
            Entry& e = entries_[i];  // deque: stays in place while actions add more
            if (e.dead) continue;
            if (e.fn) {
                e.fn(args...);
            } else if (GameObject* o = e.world->find(e.target)) {
                const auto& comps = o->components();
                if (e.componentIndex < comps.size())
                    if (auto* b = dynamic_cast<Behaviour*>(comps[e.componentIndex].get())) b->CallByName(e.operation);
            }
        }
        --running_;
        compact();
    }

    /// Points named calls aimed inside a copied tree at the copy.
    void remap(const CloneMap& map) {
        for (Entry& e : entries_) {
            if (e.fn || e.dead) continue;
            GameObject* original = e.world->find(e.target);
            if (!original) continue;
            auto it = map.find(original);
            if (it != map.end()) e.target = it->second->id();
        }
    }

private:
    struct Entry {
        Handle handle = 0;
        bool dead = false;
        std::function<void(Args...)> fn;  // empty for a named call
        World* world = nullptr;
        ObjectId target{};
        uint32_t componentIndex = 0;
        std::string operation;
    };
    void compact() {
        if (running_ > 0) return;
        for (auto it = entries_.begin(); it != entries_.end();)
            it = it->dead ? entries_.erase(it) : it + 1;
    }
    std::deque<Entry> entries_;
    Handle lastHandle_ = 0;
    int running_ = 0;
};

}  // namespace zest
