/*
 * Turns local transforms into world ones by walking the parent links, and keeps each object's
 * cached active state in step with its own switch and its parent's state. SetActive and setParent
 * both end in refreshActive, which carries a change down the subtree and hands the components to
 * World::activate. Sibling order is the order of one vector: the parent's child list, or the
 * world's root list for an object without a parent, so parent_ and those lists must change
 * together. Templates use the same tree, but refreshActive keeps them inactive and addComponent
 * does not attach their components.
 */
#include "engine/core/GameObject.hpp"

#include <algorithm>

#include "engine/core/Behaviour.hpp"
#include "engine/core/FieldVisitor.hpp"
#include "engine/core/World.hpp"

namespace zest {

// [SECTION] Transform

namespace {
// The columns (a, b) and (c, d) are where the x and y axes land. In a product the right-hand side
// acts first, so a parent has to be multiplied in from the left.
struct Affine {  // world = R*S*local + t, composed down the tree
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    Affine operator*(const Affine& o) const {
        return {a * o.a + c * o.b, b * o.a + d * o.b, a * o.c + c * o.d, b * o.c + d * o.d,
                a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }
};
// With rotation 90 and scale (2, 1) the columns are about (0, 2) and (-1, 0): local (1, 0) lands 2
// above localPosition.
Affine localMatrix(const Transform& t) {
    float r = t.localRotation * kDeg2Rad, cs = std::cos(r), sn = std::sin(r);
    return {cs * t.localScale.x, sn * t.localScale.x, -sn * t.localScale.y, cs * t.localScale.y, t.localPosition.x,
            t.localPosition.y};
}
Affine worldMatrix(const Transform& t) {
    Affine m = localMatrix(t);
    for (GameObject* p = t.gameObject().parent(); p; p = p->parent()) m = localMatrix(p->transform()) * m;
    return m;
}
}  // namespace

// Carries the object's origin up through each ancestor's scale, rotation and offset; its own
// rotation and scale cannot move that origin. Local (1, 0) under a parent at (10, 0) with scale 2
// and rotation 90 becomes (2, 0), then (0, 2), then (10, 2).
Vec2 Transform::position() const {
    Vec2 p = localPosition;
    for (GameObject* par = owner_->parent(); par; par = par->parent()) {
        const Transform& pt = par->transform();
        p = zest::rotate({p.x * pt.localScale.x, p.y * pt.localScale.y}, pt.localRotation) + pt.localPosition;
    }
    return p;
}

void Transform::setPosition(Vec2 world) {
    GameObject* par = owner_->parent();
    localPosition = par ? par->transform().inverseTransformPoint(world) : world;
}

// A plain sum that is not wrapped to one turn: 270 under a parent at 180 reads as 450.
float Transform::rotation() const {
    float r = localRotation;
    for (GameObject* par = owner_->parent(); par; par = par->parent()) r += par->transform().localRotation;
    return r;
}

void Transform::setRotation(float worldDegrees) {
    GameObject* par = owner_->parent();
    localRotation = par ? worldDegrees - par->transform().rotation() : worldDegrees;
}

// Multiplies axis by axis and leaves rotation out, so it is only approximate when a rotated object
// sits under an unevenly scaled parent.
Vec2 Transform::lossyScale() const {
    Vec2 s = localScale;
    for (GameObject* par = owner_->parent(); par; par = par->parent()) {
        s.x *= par->transform().localScale.x;
        s.y *= par->transform().localScale.y;
    }
    return s;
}

Vec2 Transform::transformPoint(Vec2 local) const { return worldMatrix(*this).apply(local); }

Vec2 Transform::inverseTransformPoint(Vec2 world) const {
    Affine m = worldMatrix(*this);
    float det = m.a * m.d - m.b * m.c;
    // A zero scale on the chain flattens the plane and leaves nothing to invert. The result is
    // then (0, 0), so setPosition under such a parent puts the object at the parent's origin.
    if (std::fabs(det) < 1e-20f) return {};
    Vec2 p = world - Vec2{m.tx, m.ty};
    return {(m.d * p.x - m.c * p.y) / det, (-m.b * p.x + m.a * p.y) / det};
}

// [SECTION] Component

void Component::setEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    // Before the component is attached only the flag is stored. Afterwards the world is told of
    // both switching on and switching off.
    if (owner_ && attached_) owner_->world().activate(*this);
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && owner_ && owner_->activeInHierarchy() && !owner_->isTemplate();
}

namespace {

/// Re-aims every reference a component names into the copied tree; values are not its business.
class Remapper final : public SelectiveFieldVisitor {
public:
    explicit Remapper(const CloneMap& map) : map_(map) {}
    // A handle passes its object by value, with no slot to write back to, so there is nothing to
    // re-aim.
    void handle(const char*, const GameObject*) override {}

protected:
    void onReference(const char*, const Reference& r) override { r.remap(map_); }
    void onLink(const Reference& r) override { r.remap(map_); }

private:
    const CloneMap& map_;
};

}  // namespace

void Component::remap(const CloneMap& map) {
    Remapper remapper(map);
    fields(remapper);
    copied(map);
}

// [SECTION] GameObject

GameObject::GameObject(World& w, std::string name, bool isTemplate) : world_(&w), name_(std::move(name)), template_(isTemplate) {
    // Every world-space query reaches the parents through this pointer, so it must be set before
    // the transform is used.
    transform_.owner_ = this;
}

GameObject::~GameObject() = default;

void GameObject::addComponent(std::unique_ptr<Component> c) {
    c->owner_ = this;
    // Taken before the move empties `c`. It stays valid when the vector grows, because the vector
    // holds pointers and the component itself does not move.
    Component& ref = *c;
    components_.push_back(std::move(c));
    if (!template_) world_->attachComponent(ref);
}

void* GameObject::spareRoom(const std::type_info& type) { return world_->takeSpareRoom(type); }

void GameObject::SetActive(bool on) {
    if (activeSelf_ == on) return;
    activeSelf_ = on;
    if (template_) return;
    // Under an inactive parent the switch is only remembered: refreshActive finds the combined
    // state unchanged and returns. A root counts as having an active parent.
    refreshActive(parent_ ? parent_->activeInHierarchy_ : true);
}

void GameObject::refreshActive(bool parentActive) {
    bool now = parentActive && activeSelf_ && !template_;
    // Children depend on this object only through its combined state, so when that is unchanged
    // the whole subtree can be skipped.
    if (now == activeInHierarchy_) return;
    // Stored before any component is notified, because isActiveAndEnabled reads it.
    activeInHierarchy_ = now;
    if (!now) {
        // Switching off stops the routines of every behaviour in the subtree.
        for (size_t i = 0; i < components_.size(); ++i)
            if (auto* b = dynamic_cast<Behaviour*>(components_[i].get())) world_->routines().stopAll(*b);
    }
    updateComponentsActive();
    for (size_t i = 0; i < children_.size(); ++i) children_[i]->refreshActive(activeInHierarchy_);
}

void GameObject::updateComponentsActive() {
    // Indexing with a fresh size() each time keeps the loop valid if activation adds components to
    // this object; iterators would dangle when the vector grows.
    for (size_t i = 0; i < components_.size(); ++i) world_->activate(*components_[i]);
}

void GameObject::setParent(GameObject* newParent, bool keepWorldPosition) {
    if (newParent == parent_ || newParent == this) return;
    for (GameObject* p = newParent; p; p = p->parent_)
        if (p == this) return;  // would make a cycle
    // Both values must be read while the old parent is still linked, since they are worked out
    // through parent_.
    Vec2 worldPos = transform_.position();
    float worldRot = transform_.rotation();
    auto& from = parent_ ? parent_->children_ : world_->roots_;
    from.erase(std::remove(from.begin(), from.end(), this), from.end());
    parent_ = newParent;
    (parent_ ? parent_->children_ : world_->roots_).push_back(this);
    // Only position and rotation are restored; localScale stays, so the world scale can change
    // with the new parent.
    if (keepWorldPosition) {
        transform_.setPosition(worldPos);
        transform_.setRotation(worldRot);
    }
    if (!template_) refreshActive(parent_ ? parent_->activeInHierarchy_ : true);
}

namespace {

// "Name[k]": the k-th child (from 0) among the live children named "Name", or null.
const GameObject* nthNamedChild(const GameObject& parent, std::string_view part) {
    if (part.size() < 4 || part.back() != ']') return nullptr;
    size_t open = part.rfind('[');
    // Needs a name before the bracket and at least one character inside: "Item[]" and "[12]" both
    // fail here.
    if (open == std::string_view::npos || open == 0 || open + 2 > part.size() - 1) return nullptr;
    int k = 0;
    for (char c : part.substr(open + 1, part.size() - open - 2)) {
        // The bound on k stops a long run of digits before the next multiplication could overflow
        // an int.
        if (c < '0' || c > '9' || k > 100000) return nullptr;
        k = k * 10 + (c - '0');
    }
    std::string_view name = part.substr(0, open);
    for (GameObject* ch : parent.children())
        if (ch->name() == name && !ch->destroyed() && k-- == 0) return ch;
    return nullptr;
}

}  // namespace

// An empty path gives this object, and one trailing slash is harmless: "Panel/" finds Panel.
// Objects marked for destruction are passed over at each step.
GameObject* GameObject::find(std::string_view path) const {
    const GameObject* cur = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const GameObject* next = nullptr;
        for (GameObject* ch : cur->children_)
            if (ch->name_ == part && !ch->destroyPending_) {
                next = ch;
                break;
            }
        if (!next) next = nthNamedChild(*cur, part);
        if (!next) return nullptr;
        cur = next;
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return const_cast<GameObject*>(cur);
}

int GameObject::siblingIndex() const {
    const auto& list = parent_ ? parent_->children_ : world_->roots_;
    auto it = std::find(list.begin(), list.end(), this);
    return it == list.end() ? -1 : int(it - list.begin());
}

// The index counts positions after the object has been taken out: in A, B, C, moving A to 1 gives
// B, A, C. Values out of range go to the nearest end.
void GameObject::setSiblingIndex(int i) {
    auto& list = parent_ ? parent_->children_ : world_->roots_;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    i = std::clamp(i, 0, int(list.size()));
    list.insert(list.begin() + i, this);
}

// Starts with the root's own name, whereas find expects a path that starts at a child, so the
// first part must be dropped before searching from that root.
std::string GameObject::path() const {
    std::string p = name_;
    for (GameObject* par = parent_; par; par = par->parent_) p = par->name_ + "/" + p;
    return p;
}

}  // namespace zest
