/*
 * Connects a behaviour to the World's services and to its own table of named operations. Routine
 * and timer calls are forwarded to the World, most with this object as the owner, while calls by
 * name search the table directly.
 */
#include "engine/core/Behaviour.hpp"

#include "engine/core/World.hpp"

namespace zest {

bool Behaviour::show(Shown as, FieldVisitor& in) const {
    if (shownAs() != as) return false;
    // The one field list hands out its references writable for the copy; a reader only looks.
    const_cast<Behaviour*>(this)->fields(in);
    return true;
}

void Behaviour::onActiveChanged(bool nowActive) {
    if (nowActive)
        OnEnable();
    else
        OnDisable();
}

RoutineId Behaviour::StartCoroutine(Routine r) { return world().routines().start(*this, std::move(r)); }
void Behaviour::StopCoroutine(RoutineId id) { world().routines().stop(id); }
void Behaviour::StopAllCoroutines() { world().routines().stopAll(*this); }

void Behaviour::Invoke(std::string_view name, float delay) { world().schedule(*this, name, delay, 0); }
void Behaviour::InvokeRepeating(std::string_view name, float delay, float rate) {
    // A zero, negative or NaN rate becomes 0, the value Invoke passes.
    world().schedule(*this, name, delay, rate > 0 ? rate : 0);
}
void Behaviour::CancelInvoke() { world().cancelScheduled(*this, {}); }
void Behaviour::CancelInvoke(std::string_view name) {
    // An empty name is what the overload without arguments passes to cancel everything, so it is
    // stopped here.
    if (!name.empty()) world().cancelScheduled(*this, name);
}
bool Behaviour::IsInvoking() const { return world().isScheduled(*this, {}); }
bool Behaviour::IsInvoking(std::string_view name) const { return !name.empty() && world().isScheduled(*this, name); }

bool Behaviour::HasInvokable(std::string_view name) const {
    for (auto& [n, fn] : invokables_)
        if (n == name) return true;
    return false;
}

bool Behaviour::CallByName(std::string_view name) {
    for (auto& [n, fn] : invokables_)
        if (n == name) {
            // The first match in registration order wins; a later duplicate name is never reached.
            fn(*this);
            return true;
        }
    return false;
}

}  // namespace zest
