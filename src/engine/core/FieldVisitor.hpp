#pragma once
// Field descriptions: each component names its fields once, in `Component::fields`, and that one list
// serves every reader: tools show the values and references (the simulator's state snapshot), the
// wiring check looks for references left unset, and a copy of a template re-aims the references into
// the copied tree.
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/GameObject.hpp"
#include "engine/core/Math.hpp"

namespace zest {

/// One reference field of a component, whatever the type it points to: the object it names, and how a
/// copy of a template re-aims it.
class Reference {
public:
    template <class T>
    explicit Reference(T*& slot) : slot_(&slot), object_(&objectOf<T>), remap_(&remapOf<T>) {}
    /// A part that holds references of its own (an event's listeners): it re-aims them itself and
    /// names no single object.
    template <class P>
    static Reference part(P& p) {
        return Reference(&p, nullptr, [](void* s, const CloneMap& map) { static_cast<P*>(s)->remap(map); });
    }

    /// The object referred to, or null.
    const GameObject* object() const { return object_ ? object_(slot_) : nullptr; }
    /// Points the reference at the copy of its object when that object was copied along.
    void remap(const CloneMap& map) const { remap_(slot_, map); }

private:
    using ObjectFn = const GameObject* (*)(void*);
    using RemapFn = void (*)(void*, const CloneMap&);
    Reference(void* slot, ObjectFn object, RemapFn remap) : slot_(slot), object_(object), remap_(remap) {}
    template <class T>
    static const GameObject* objectOf(void* slot) {
        const T* p = *static_cast<T**>(slot);
        if constexpr (std::is_base_of_v<GameObject, std::remove_const_t<T>>)
            return p;
        else
            return p ? &p->gameObject() : nullptr;
    }
    template <class T>
    static void remapOf(void* slot, const CloneMap& map) {
        remapPointer(*static_cast<T**>(slot), map);
    }

    void* slot_;
    ObjectFn object_;
    RemapFn remap_;
};

class FieldVisitor {
public:
    virtual ~FieldVisitor() = default;
    virtual void field(const char* name, bool v) = 0;
    virtual void field(const char* name, int64_t v) = 0;
    virtual void field(const char* name, double v) = 0;
    virtual void field(const char* name, std::string_view v) = 0;
    virtual void field(const char* name, Vec2 v) = 0;
    virtual void field(const char* name, const std::vector<int>& v) = 0;
    virtual void field(const char* name, const std::vector<std::string>& v) = 0;
    /// An object reference: its name, or null. A reference the scene wires is expected to be set
    /// once the scene is built (the wiring check names it when it is not).
    virtual void field(const char* name, const GameObject* v) = 0;
    /// A handle to an object that comes and goes (the last bomb thrown): shown as a reference, and
    /// null whenever there is none.
    virtual void handle(const char* name, const GameObject* v) { field(name, v); }
    void field(const char* name, int v) { field(name, static_cast<int64_t>(v)); }
    void field(const char* name, float v) { field(name, static_cast<double>(v)); }
    void field(const char* name, const std::string& v) { field(name, std::string_view(v)); }
    void field(const char* name, const char* v) { field(name, std::string_view(v)); }

    /// A reference field the scene wires: shown as a reference (`field` above), expected set once the
    /// scene is built, and re-aimed into a copy of a template.
    template <class T>
    void ref(const char* name, T*& slot) {
        onReference(name, Reference(slot));
    }
    /// A reference field that only a copy of a template re-aims; tools do not show it.
    template <class T>
    void link(T*& slot) {
        onLink(Reference(slot));
    }
    template <class T>
    void links(std::vector<T*>& slots) {
        for (T*& s : slots) link(s);
    }
    /// A part holding references of its own (an event's listeners), re-aimed by a copy.
    template <class P>
    void part(P& p) {
        onLink(Reference::part(p));
    }

protected:
    virtual void onReference(const char* name, const Reference& r) { field(name, r.object()); }
    virtual void onLink(const Reference&) {}
};

/// A visitor that reads only some kinds of field: every kind it does not override is passed over.
class SelectiveFieldVisitor : public FieldVisitor {
public:
    void field(const char*, bool) override {}
    void field(const char*, int64_t) override {}
    void field(const char*, double) override {}
    void field(const char*, std::string_view) override {}
    void field(const char*, Vec2) override {}
    void field(const char*, const std::vector<int>&) override {}
    void field(const char*, const std::vector<std::string>&) override {}
    void field(const char*, const GameObject*) override {}
    using FieldVisitor::field;
};

}  // namespace zest
