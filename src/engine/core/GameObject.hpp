#pragma once
// The object tree: game objects with names, tags, an active switch, a transform, ordered children and
// a list of components. Objects are owned by the World; code holds raw pointers to objects of its own
// scene (they live as long as the scene) and ObjectId handles to anything that may be destroyed first:
// a stale handle reads as destroyed, never as another object.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/Math.hpp"

namespace zest {

class World;
class GameObject;
class Component;
class FieldVisitor;

/// Generational handle of a game object. Index 0 is never used, so a default handle is invalid.
struct ObjectId {
    uint32_t index = 0;
    uint32_t generation = 0;
    constexpr explicit operator bool() const { return index != 0; }
    constexpr bool operator==(const ObjectId&) const = default;
};

/// Maps objects of a template tree to their copies while `Instantiate` copies it, in copying order.
/// A flat list: trees are small, and the world reuses one list for every copy.
class CloneMap {
public:
    using Entry = std::pair<const GameObject*, GameObject*>;
    using const_iterator = std::vector<Entry>::const_iterator;
    const_iterator find(const GameObject* from) const {
        return std::find_if(entries_.begin(), entries_.end(), [from](const Entry& e) { return e.first == from; });
    }
    const_iterator begin() const { return entries_.begin(); }
    const_iterator end() const { return entries_.end(); }
    void add(const GameObject* from, GameObject* to) { entries_.emplace_back(from, to); }
    void clear() { entries_.clear(); }

private:
    std::vector<Entry> entries_;
};

/// Position, rotation (degrees, counter-clockwise) and scale relative to the parent.
class Transform {
public:
    Vec2 localPosition{};
    float localRotation = 0;
    Vec2 localScale{1, 1};

    Vec2 position() const;  ///< world position
    void setPosition(Vec2 world);
    float rotation() const;  ///< world rotation in degrees
    void setRotation(float worldDegrees);
    Vec2 lossyScale() const;
    /// World point of a point given in this transform's local space.
    Vec2 transformPoint(Vec2 local) const;
    Vec2 inverseTransformPoint(Vec2 world) const;
    GameObject& gameObject() const { return *owner_; }
    void translate(Vec2 d) { localPosition += d; }
    void rotate(float degrees) { localRotation += degrees; }

private:
    friend class GameObject;
    GameObject* owner_ = nullptr;
};

/// Base of everything attached to an object. Copyable: `Instantiate` clones components through
/// `cloneComponent` (declared by ZEST_COMPONENT) and then re-aims the references each names in
/// `fields` (`remap`).
class Component {
public:
    Component() = default;
    Component(const Component& o) : enabled_(o.enabled_) {}
    Component& operator=(const Component&) = delete;
    virtual ~Component() = default;

    GameObject& gameObject() const { return *owner_; }
    Transform& transform() const;
    World& world() const;
    ObjectId objectId() const;

    bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    /// Enabled and on an object that is active in the hierarchy.
    bool isActiveAndEnabled() const;

    virtual const char* typeName() const = 0;
    virtual std::unique_ptr<Component> cloneComponent() const = 0;
    /// The same copy made in `storage`, the room a component of this very type had (see World's kept
    /// copies).
    virtual Component* cloneInto(void* storage) const = 0;
    /// Names each field once for every reader (FieldVisitor.hpp): values and references for tools,
    /// the references the wiring check expects set, the references a copy re-aims. Readers that only
    /// look never write through the references they are handed.
    virtual void fields(FieldVisitor&) {}
    /// After a copy of a template tree: points the references named in `fields` into the copied tree
    /// (see CloneMap), then lets the copy settle (`copied`).
    void remap(const CloneMap& map);

protected:
    /// The component has joined the live scene (not a template): register with systems here.
    virtual void onAttach() {}
    /// The component is leaving the scene for good.
    virtual void onDetach() {}
    /// `isActiveAndEnabled` changed.
    virtual void onActiveChanged(bool /*nowActive*/) {}
    /// The component is a copy made by `Instantiate`, its references already re-aimed.
    virtual void copied(const CloneMap&) {}

private:
    friend class GameObject;
    friend class World;
    GameObject* owner_ = nullptr;
    bool enabled_ = true;
    bool attached_ = false;
    bool wasActive_ = false;
};

/// Declares the type name and the copy operation of a component class.
#define ZEST_COMPONENT(T)                                                                    \
public:                                                                                      \
    static constexpr const char* kTypeName = #T;                                             \
    const char* typeName() const override { return #T; }                                     \
    std::unique_ptr<::zest::Component> cloneComponent() const override {                     \
        return std::make_unique<T>(*this);                                                   \
    }                                                                                        \
    ::zest::Component* cloneInto(void* storage) const override { return new (storage) T(*this); }

/// Remaps one object pointer through a CloneMap (unchanged if it points outside the copied tree).
template <class T>
void remapPointer(T*& p, const CloneMap& map) {
    if (!p) return;
    if constexpr (std::is_base_of_v<GameObject, T>) {
        auto it = map.find(p);
        if (it != map.end()) p = it->second;
    } else {
        auto it = map.find(&p->gameObject());
        if (it != map.end()) p = it->second->template GetComponent<std::remove_const_t<T>>();
    }
}

class GameObject {
public:
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;
    ~GameObject();

    const std::string& name() const { return name_; }
    void setName(std::string n) { name_ = std::move(n); }
    const std::string& tag() const { return tag_; }
    void setTag(std::string t) { tag_ = std::move(t); }
    bool CompareTag(std::string_view t) const { return tag_ == t; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    /// Switching off calls OnDisable down the subtree, stops the routines of its behaviours and ends
    /// trigger contacts; switching on calls Awake (first time) and OnEnable.
    void SetActive(bool on);

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    GameObject* parent() const { return parent_; }
    /// Re-parents; the local transform is kept unless `keepWorldPosition`.
    void setParent(GameObject* newParent, bool keepWorldPosition = false);
    size_t childCount() const { return children_.size(); }
    GameObject* child(size_t i) const { return i < children_.size() ? children_[i] : nullptr; }
    const std::vector<GameObject*>& children() const { return children_; }
    /// Finds a descendant by a path of child names ("Panel/Button/Text"); null if missing. Among
    /// siblings of one name (copies of a template), "Name[k]" is the k-th from 0 when no child is
    /// named so exactly ("List/Item(Clone)[2]" is the third copy).
    GameObject* find(std::string_view path) const;
    int siblingIndex() const;
    void setSiblingIndex(int i);
    /// Path of names from the root ("Canvas/HUD/Score").
    std::string path() const;

    ObjectId id() const { return id_; }
    World& world() const { return *world_; }
    bool isTemplate() const { return template_; }
    /// Marked by Destroy; still readable until the end of the frame.
    bool destroyed() const { return destroyPending_; }

    template <class T, class... Args>
    T& AddComponent(Args&&... args) {
        // In the room of a destroyed component of the same type when the world keeps one.
        void* room = spareRoom(typeid(T));
        std::unique_ptr<T> c(room ? new (room) T(std::forward<Args>(args)...) : new T(std::forward<Args>(args)...));
        T& ref = *c;
        addComponent(std::move(c));
        return ref;
    }
    template <class T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    void GetComponents(std::vector<T*>& out) const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    }
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_ && !template_) return nullptr;
        if (auto* t = GetComponent<T>()) return t;
        for (auto* ch : children_)
            if (auto* t = ch->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_ && !template_) return;
        GetComponents(out);
        for (auto* ch : children_) ch->GetComponentsInChildren(out, includeInactive);
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

private:
    friend class World;
    friend class Transform;
    friend class RectTransform;
    GameObject(World& w, std::string name, bool isTemplate);
    void addComponent(std::unique_ptr<Component> c);
    void* spareRoom(const std::type_info& type);
    void refreshActive(bool parentActive);
    void updateComponentsActive();

    World* world_;
    std::string name_;
    std::string tag_;
    ObjectId id_{};
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool template_ = false;
    bool destroyPending_ = false;
    bool keepOnLoad_ = false;
    Transform transform_;
    GameObject* parent_ = nullptr;
    std::vector<GameObject*> children_;
    std::vector<std::unique_ptr<Component>> components_;
    // The interface rectangle among the components, as RectTransform::find found it among the first
    // `rectScanned_` (components are only ever added, so only newer ones need a look).
    mutable Component* rect_ = nullptr;
    mutable size_t rectScanned_ = 0;
    ObjectId copiedFrom_{};  // the template this root is a copy of
};

inline Transform& Component::transform() const { return owner_->transform(); }
inline World& Component::world() const { return owner_->world(); }
inline ObjectId Component::objectId() const { return owner_->id(); }

}  // namespace zest
