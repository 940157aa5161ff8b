#pragma once
// Behaviours: components with the lifecycle of a scene object.
//
// Order, per object in creation order:
//   Awake        once, when the object is first active in the hierarchy (after the scene or the copy
//                of a template is complete, so fields set by the builder are in place)
//   OnEnable     after Awake and whenever the behaviour becomes active and enabled again
//   Start        once, before its first Update (a behaviour created during Update starts next frame)
//   FixedUpdate  each fixed step, before physics;  Update each frame;  LateUpdate after routines
//   OnDisable    when it stops being active and enabled; switching the object off also stops its
//                routines and ends its trigger contacts
//   OnDestroy    at the end of the frame in which Destroy was called (only if Awake ran)
// An object marked for destruction gets no further Update calls.
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/GameObject.hpp"
#include "engine/core/Routine.hpp"

namespace zest {

class Collider2D;
class FieldVisitor;

class Behaviour : public Component {
public:
    Behaviour() = default;
    Behaviour(const Behaviour& o) : Component(o), invokables_(o.invokables_) {}

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnTriggerEnter2D(Collider2D& /*other*/) {}
    virtual void OnTriggerExit2D(Collider2D& /*other*/) {}
    virtual void OnApplicationFocus(bool /*hasFocus*/) {}

    /// How tools show the fields a behaviour names in `fields`: as a controller of the scene, as the
    /// extra fields of a tagged scene object (a fruit's "role"), or not at all.
    enum class Shown { Not, AsController, AsObject };
    virtual Shown shownAs() const { return Shown::Not; }
    /// Lists the fields of a controller for tools; false when the behaviour is not shown as one.
    bool inspect(FieldVisitor& in) const { return show(Shown::AsController, in); }
    /// Lists the extra fields of a tagged scene object for tools; false when it adds none.
    bool inspectObject(FieldVisitor& in) const { return show(Shown::AsObject, in); }

    RoutineId StartCoroutine(Routine r);
    void StopCoroutine(RoutineId id);
    void StopAllCoroutines();

    /// Runs the operation registered under `name` after `delay` seconds of game time.
    void Invoke(std::string_view name, float delay);
    void InvokeRepeating(std::string_view name, float delay, float rate);
    void CancelInvoke();
    void CancelInvoke(std::string_view name);
    bool IsInvoking() const;
    bool IsInvoking(std::string_view name) const;
    /// Runs the registered operation now; false if there is none of that name.
    bool CallByName(std::string_view name);
    bool HasInvokable(std::string_view name) const;

    bool awoken() const { return awoken_; }
    bool started() const { return started_; }

protected:
    /// Makes a member operation callable by name (Invoke, buttons wired by name).
    template <class T>
    void RegisterInvoke(std::string name, void (T::*fn)()) {
        invokables_.emplace_back(std::move(name), [fn](Behaviour& b) { (static_cast<T&>(b).*fn)(); });
    }

private:
    friend class World;
    bool show(Shown as, FieldVisitor& in) const;
    void onActiveChanged(bool nowActive) override;
    bool awoken_ = false;
    bool started_ = false;
    bool listed_ = false;
    std::vector<std::pair<std::string, std::function<void(Behaviour&)>>> invokables_;
};

}  // namespace zest
