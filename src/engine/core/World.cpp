/*
 * Owns the game objects and drives them through one frame at a time. Objects sit in pooled slots
 * named by index and generation, with a second pool for those made under AsideIds; destroyed
 * objects leave their memory to later copies, whole trees in kept_ and loose parts in spare_.
 * Instantiate and scene builders work inside a BuildScope, so new components wait in pending_ and
 * are attached and woken together when the outermost scope closes. Destroy and LoadScene only
 * record a request, and frame carries both out near its end, after the loops over behaviours_. The
 * id functions record slot states and restore them.
 */
#include "engine/core/World.hpp"

#include <algorithm>

#include "engine/audio/AudioSystem.hpp"
#include "engine/core/Behaviour.hpp"
#include "engine/core/FrameObserver.hpp"
#include "engine/physics/Physics2D.hpp"
#include "engine/core/TweenSystem.hpp"
#include "engine/core/Wiring.hpp"
#include "engine/ui/UISystem.hpp"
#include "platform/Platform.hpp"

namespace zest {

namespace {
constexpr double kTimeEpsilon = 1e-7;  // sums of frame times must not miss a wait by rounding
// With a fixed step of 0.02 s, one frame can run at most 0.16 s of steps; the ninth pass through
// the loop drops what is left.
constexpr int kMaxFixedStepsPerFrame = 8;
}  // namespace

World::World(uint64_t seed)
    : random(seed),
      camera(screen),
      routines_(time, log),
      physics_(std::make_unique<Physics2D>(*this)),
      tweens_(std::make_unique<TweenSystem>(*this)),
      audio_(std::make_unique<AudioSystem>(*this)),
      ui_(std::make_unique<UISystem>(*this)) {
    ownPlatform_ = std::make_unique<Platform>();
    platform = ownPlatform_.get();
    // Kept copies stay where they are while one is filled, each with room for a small copy's objects
    // and components from the start.
    kept_.resize(kMaxKept);
    for (Kept& k : kept_) {
        k.objects.reserve(4);
        k.rooms.reserve(8);
    }
    // Reserved up to the caps that keepSpare enforces, so storing spares never grows these lists.
    spare_.objects.reserve(kMaxSpareObjects);
    spare_.rooms.reserve(kMaxSpareRooms);
}

World::~World() {
    // Tear the scene down with the usual callbacks, kept objects included.
    for (GameObject* r : roots_) r->keepOnLoad_ = false;
    // Works only because the loop above cleared keepOnLoad_: unloadScene passes over roots that
    // carry the flag.
    unloadScene();
    for (auto& s : slots_) s.obj.reset();  // templates
    for (auto& s : asideSlots_) s.obj.reset();
}

// [SECTION] objects

GameObject& World::newObject(std::string name, GameObject* parent, bool isTemplate) {
    // Objects made aside take their slots from the second pool, so they use up no ordinary index
    // and leave the ids of later ordinary objects as they would have been.
    const bool aside = asideDepth_ > 0;
    SlotPool<Slot>& slots = aside ? asideSlots_ : slots_;
    const uint32_t local = slots.acquire();
    Slot& slot = slots[local];
    const uint32_t index = aside ? kAsideIds + local : local;
    // A child of a template is itself a template, whatever the caller asked for.
    slot.obj.reset(new GameObject(*this, std::move(name), isTemplate || (parent && parent->template_)));
    GameObject& obj = *slot.obj;
    obj.id_ = ObjectId{index, slot.generation};
    obj.parent_ = parent;
    (parent ? parent->children_ : roots_).push_back(&obj);
    // Templates are never active in the hierarchy, so activate does not call Awake on their
    // behaviours.
    obj.activeInHierarchy_ = !obj.template_ && (parent ? parent->activeInHierarchy_ : true);
    ++(obj.template_ ? templates_ : live_);
    return obj;
}

GameObject& World::create(std::string name, GameObject* parent) { return newObject(std::move(name), parent, false); }

GameObject& World::createTemplate(std::string name, GameObject* parent) {
    GameObject& t = newObject(std::move(name), parent, true);
    // Templates are kept apart from the scene's roots: they are not part of the tree anyone walks.
    // They belong to the scene that made them and go with it (unloadScene).
    if (!parent) {
        // newObject has just listed it there, as it does with any object that has no parent.
        roots_.erase(std::remove(roots_.begin(), roots_.end(), &t), roots_.end());
        templateRoots_.push_back(&t);
    }
    return t;
}

// Copies depth first: the object, then its components, then its children under the copy. Each pair
// goes into the map so that Instantiate can redirect references once the whole tree exists. A copy
// made under a template stays inactive, because its parent is inactive in the hierarchy.
GameObject& World::copyTree(const GameObject& src, GameObject* parent, CloneMap& map) {
    const bool intoTemplate = parent && parent->template_;
    GameObject* made = nullptr;
    // Spare objects serve only copies outside templates, since reuseObject clears template_ and
    // counts the object as live.
    if (!intoTemplate && !spare_.objects.empty()) {
        std::unique_ptr<GameObject> taken = std::move(spare_.objects.back());
        spare_.objects.pop_back();
        made = &reuseObject(std::move(taken), src, parent, map);
    } else {
        made = &newObject(src.name_, parent, false);
        map.add(&src, made);
        made->tag_ = src.tag_;
        made->activeSelf_ = src.activeSelf_;
        made->activeInHierarchy_ = made->activeSelf_ && (parent ? parent->activeInHierarchy_ : true);
        made->transform_.localPosition = src.transform_.localPosition;
        made->transform_.localRotation = src.transform_.localRotation;
        made->transform_.localScale = src.transform_.localScale;
    }
    GameObject& obj = *made;
    for (auto& c : src.components_) {
        // Storage left by a destroyed component of the very same type is built into again; with
        // none left, the component is cloned into fresh memory.
        void* room = takeSpareRoom(typeid(*c));
        obj.addComponent(room ? std::unique_ptr<Component>(c->cloneInto(room)) : c->cloneComponent());
    }
    for (GameObject* ch : src.children_) copyTree(*ch, &obj, map);
    return obj;
}

// Takes memory from three places in turn: a kept tree of the same original, then spare parts, then
// new allocations. The scope holds back onAttach and Awake until names and references are final.
GameObject& World::Instantiate(const GameObject& original, GameObject* parent) {
    BuildScope scope(*this);
    Reused<CloneMap> map(cloneMaps_);
    // refill makes plain objects only, so a copy going under a template must take the copyTree
    // path.
    Kept* kept = parent && parent->template_ ? nullptr : keptCopyOf(original);
    size_t object = 0, room = 0;
    GameObject& root = kept ? refill(original, parent, *map, *kept, object, room) : copyTree(original, parent, *map);
    if (kept) {
        // Clears the record by hand rather than with release(): the rooms now hold living
        // components, and release() would free their storage.
        kept->original = nullptr;
        kept->objects.clear();
        kept->rooms.clear();
    }
    // Lets keep() find the template again when this copy is destroyed. Copies of ordinary objects
    // carry no such mark and are never kept as whole trees.
    if (original.template_) root.copiedFrom_ = original.id_;
    root.name_ += "(Clone)";
    // Runs after the full copy, because a component may refer to an object further along the tree
    // that had no counterpart yet when the component was cloned.
    for (auto& [from, to] : *map) {
        (void)from;
        for (auto& c : to->components_) c->remap(*map);
    }
    return root;
}

namespace {
/// Whether a tree has the shape of `original` (objects, children and component types, in order),
/// counting its objects and components.
bool sameShape(const GameObject& tree, const GameObject& original, size_t& objects, size_t& components) {
    ++objects;
    components += tree.components().size();
    // Comparing the counts first keeps the index loops below inside both lists. After a false
    // result the totals are partial and mean nothing.
    if (tree.children().size() != original.children().size() || tree.components().size() != original.components().size())
        return false;
    for (size_t i = 0; i < tree.components().size(); ++i)
        if (typeid(*tree.components()[i]) != typeid(*original.components()[i])) return false;
    for (size_t i = 0; i < tree.children().size(); ++i)
        if (!sameShape(*tree.children()[i], *original.children()[i], objects, components)) return false;
    return true;
}
}  // namespace

// The rooms are raw storage whose components were already destructed in keepObject, so the memory
// is handed back without running a destructor.
void World::Kept::release() {
    for (Room& r : rooms) ::operator delete(r.storage);
    rooms.clear();
    objects.clear();
    original = nullptr;
}

// Finds a kept tree that still fits the original. The check walks the original in the order refill
// will use; a record that no longer fits is released, and null sends the caller to copyTree.
World::Kept* World::keptCopyOf(const GameObject& original) {
    for (Kept& k : kept_) {
        if (k.original != &original) continue;
        size_t at = 0, objects = 0;
        bool ok = true;
        // The template may have changed since: its objects and component types must match the rooms.
        auto check = [&](auto& self, const GameObject& o) -> void {
            if (!ok) return;
            if (objects >= k.objects.size()) {
                ok = false;
                return;
            }
            ++objects;
            for (const auto& c : o.components())
                if (at >= k.rooms.size() || *k.rooms[at++].type != typeid(*c)) {
                    ok = false;
                    return;
                }
            for (const GameObject* ch : o.children()) self(self, *ch);
        };
        check(check, original);
        // Both lists must be used up exactly. A template with 2 objects and 3 components needs a
        // record of 2 and 3; had it lost a child since, each single test would pass but parts
        // would be left over.
        if (ok && objects == k.objects.size() && at == k.rooms.size()) return &k;
        k.release();
    }
    return nullptr;
}

GameObject& World::reuseObject(std::unique_ptr<GameObject> taken, const GameObject& src, GameObject* parent,
                               CloneMap& map) {
    // As newObject and copyTree, into an object kept from a destroyed copy.
    const bool aside = asideDepth_ > 0;
    SlotPool<Slot>& slots = aside ? asideSlots_ : slots_;
    const uint32_t local = slots.acquire();
    Slot& slot = slots[local];
    // The object moves into a newly acquired slot and takes that slot's id, so an ObjectId held
    // from its earlier life does not find it.
    slot.obj = std::move(taken);
    GameObject& obj = *slot.obj;
    obj.id_ = ObjectId{aside ? kAsideIds + local : local, slot.generation};
    obj.name_ = src.name_;
    obj.tag_ = src.tag_;
    obj.template_ = false;
    // Destroy may have set this in the object's earlier life; left on, Awake would be skipped and
    // the frame loops would pass over its behaviours.
    obj.destroyPending_ = false;
    obj.keepOnLoad_ = false;
    obj.copiedFrom_ = {};
    obj.parent_ = parent;
    // The list still names the children from its earlier life, which were stored or freed
    // separately.
    obj.children_.clear();
    (parent ? parent->children_ : roots_).push_back(&obj);
    ++live_;
    map.add(&src, &obj);
    obj.activeSelf_ = src.activeSelf_;
    obj.activeInHierarchy_ = obj.activeSelf_ && (parent ? parent->activeInHierarchy_ : true);
    obj.transform_.localPosition = src.transform_.localPosition;
    obj.transform_.localRotation = src.transform_.localRotation;
    obj.transform_.localScale = src.transform_.localScale;
    return obj;
}

// `object` and `room` are cursors shared through the recursion: each call takes the next object,
// then one room per component, in the order destroyNow stored them. keptCopyOf must have approved
// the record first, as nothing here checks bounds or types.
GameObject& World::refill(const GameObject& src, GameObject* parent, CloneMap& map, Kept& kept, size_t& object,
                          size_t& room) {
    GameObject& obj = reuseObject(std::move(kept.objects[object++]), src, parent, map);
    for (auto& c : src.components_) {
        Component* made = c->cloneInto(kept.rooms[room++].storage);
        // The owner must be set before attaching, since activate reads the object through it.
        made->owner_ = &obj;
        obj.components_.emplace_back(made);
        attachComponent(*made);
    }
    for (GameObject* ch : src.children_) refill(*ch, &obj, map, kept, object, room);
    return obj;
}

// Claims a free record for a destroyed copy, or returns null when its template is gone, its shape
// has changed or the records are all in use. Setting `original` is what marks the record as taken;
// the caller then fills it.
World::Kept* World::keep(const GameObject& root, const std::vector<GameObject*>& order) {
    const GameObject* original = find(root.copiedFrom_);
    if (!original) return nullptr;
    size_t objects = 0, components = 0;
    // A copy may have gained or lost children or components while it lived, and its parts would
    // then not line up with what refill expects.
    if (!sameShape(root, *original, objects, components) || objects != order.size()) return nullptr;
    Kept* free = nullptr;
    for (Kept& k : kept_)
        if (!k.original) {
            free = &k;
            break;
        }
    if (!free) return nullptr;
    free->original = original;
    return free;
}

void World::keepObject(Kept& kept, std::unique_ptr<GameObject> obj) {
    // The components go now, as they would with their object; their rooms stay.
    for (auto& c : obj->components_) {
        // Must be read while the component is alive. The type_info itself lasts for the whole
        // program, so keeping its address is fine.
        const std::type_info& type = typeid(*c);
        Component* gone = c.release();
        // Ends the component without freeing its memory, which the room now owns.
        gone->~Component();
        kept.rooms.push_back({gone, &type});
    }
    obj->components_.clear();
    obj->rect_ = nullptr;
    obj->rectScanned_ = 0;
    kept.objects.push_back(std::move(obj));
}

void World::keepSpare(std::unique_ptr<GameObject> obj) {
    // An object is taken with all its components or not at all. When it would pass either cap, the
    // unique_ptr frees it on return.
    if (spare_.objects.size() >= kMaxSpareObjects || spare_.rooms.size() + obj->components_.size() > kMaxSpareRooms)
        return;  // freed as before
    keepObject(spare_, std::move(obj));
}

void* World::takeSpareRoom(const std::type_info& type) {
    std::vector<Kept::Room>& rooms = spare_.rooms;
    // Searches from the newest room back; the test comes before the decrement, so the unsigned
    // index stops at 0.
    for (size_t i = rooms.size(); i-- > 0;) {
        if (*rooms[i].type != type) continue;
        void* storage = rooms[i].storage;
        // The last room fills the gap. Order does not matter among spares, which are looked up by
        // type, whereas a kept tree's rooms are used by position.
        rooms[i] = rooms.back();
        rooms.pop_back();
        return storage;
    }
    return nullptr;
}

// Records name their original by address, so they must go with the template, before that address
// can belong to another object.
void World::dropKept(const GameObject& original) {
    for (Kept& k : kept_)
        if (k.original == &original) k.release();
}

GameObject& World::Instantiate(const GameObject& original, Vec2 position, float rotation, GameObject* parent) {
    // This outer scope keeps the build depth above zero when the inner Instantiate returns, so
    // Awake runs only after position and rotation are set.
    BuildScope scope(*this);
    GameObject& obj = Instantiate(original, parent);
    obj.transform_.setPosition(position);
    obj.transform_.setRotation(rotation);
    return obj;
}

void World::Destroy(GameObject& obj, float delay) {
    // Templates are ignored here; they go through destroyNow when their scene is unloaded. An
    // object already marked is not queued twice.
    if (obj.template_ || obj.destroyPending_) return;
    if (delay > 0) {
        // Remembers the id, not the address, so it does no harm if the object is gone when the
        // time comes. Until then the object is not marked and lives on normally.
        delayedDestroys_.push_back({obj.id_, time.time + delay});
        return;
    }
    Reused<std::vector<GameObject*>> list(objectLists_);
    std::vector<GameObject*>& stack = *list;
    stack.push_back(&obj);
    // Marks the whole subtree at once, so its behaviours get no more frame calls, but queues only
    // the top object: destroyNow takes the rest along.
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        o->destroyPending_ = true;
        for (GameObject* ch : o->children_) stack.push_back(ch);
    }
    destroyQueue_.push_back(&obj);
}

void World::DontDestroyOnLoad(GameObject& obj) {
    // Only roots are tested for keepOnLoad_ when a scene is unloaded, so the object has to become
    // one for the flag to count.
    if (obj.parent_) obj.setParent(nullptr, true);
    obj.keepOnLoad_ = true;
}

// Indices from kAsideIds up belong to the second pool: kAsideIds + 3 is its slot 3. Index 0 is the
// null id. A slot used again has another generation, so an old id gives null instead of the new
// occupant.
GameObject* World::find(ObjectId id) const {
    const bool aside = id.index >= kAsideIds;
    const SlotPool<Slot>& slots = aside ? asideSlots_ : slots_;
    const uint32_t local = aside ? id.index - kAsideIds : id.index;
    if (id.index == 0 || local >= slots.size()) return nullptr;
    const Slot& s = slots[local];
    if (!s.obj || s.generation != id.generation) return nullptr;
    return s.obj.get();
}

// For "A/B/C" the root must be named "A" and its own find gets "B/C". Several roots may share a
// name: when one lacks the rest of the path, the next is tried.
GameObject* World::findPath(std::string_view path) const {
    size_t slash = path.find('/');
    std::string_view head = path.substr(0, slash);
    for (GameObject* r : roots_) {
        if (r->name_ != head || r->destroyPending_) continue;
        if (slash == std::string_view::npos) return r;
        if (GameObject* found = r->find(path.substr(slash + 1))) return found;
    }
    return nullptr;
}

// While a build is going on the component only joins pending_, and flushPending does the rest
// later. Otherwise it is listed, attached and activated at once.
void World::attachComponent(Component& c) {
    if (buildDepth_ > 0) {
        pending_.push_back(&c);
        return;
    }
    c.attached_ = true;
    if (auto* b = dynamic_cast<Behaviour*>(&c)) {
        b->listed_ = true;
        behaviours_.push_back(b);
    }
    c.onAttach();
    activate(c);
}

// Brings a component in line with its object's state. Awake runs once, the first time the object
// is active in the hierarchy, even if the component itself is disabled; onActiveChanged is called
// only when the combined state differs from the last one reported.
void World::activate(Component& c) {
    if (!c.attached_) return;
    GameObject& o = *c.owner_;
    auto* b = dynamic_cast<Behaviour*>(&c);
    if (b && !b->awoken_ && o.activeInHierarchy_ && !o.destroyPending_) {
        // Set before the call, so that a nested activate from inside Awake cannot run it a second
        // time.
        b->awoken_ = true;
        b->Awake();
    }
    // Worked out after Awake, which may have switched the component or its object.
    bool now = c.enabled_ && o.activeInHierarchy_;
    if (now != c.wasActive_) {
        c.wasActive_ = now;
        c.onActiveChanged(now);
    }
}

// Counted rather than a flag, so scopes can nest and the pool changes back only when the outermost
// one ends.
World::AsideIds::AsideIds(World& w) : w_(w) { ++w_.asideDepth_; }
World::AsideIds::~AsideIds() { --w_.asideDepth_; }

World::BuildScope::BuildScope(World& w) : w_(w) { ++w_.buildDepth_; }
World::BuildScope::~BuildScope() {
    // The depth is already 0 while the flush runs, so a component added from an Awake is attached
    // immediately instead of waiting in pending_.
    if (--w_.buildDepth_ == 0) w_.flushPending();
}

// Works in two passes: the first lists and attaches each component, the second wakes them. An
// Awake can therefore reach any other object of the same build and find its components attached.
void World::flushPending() {
    Reused<std::vector<Component*>> taken(componentLists_);
    std::vector<Component*>& list = *taken;
    // Emptied by the swap, so an Instantiate called from an Awake collects and flushes its own
    // components without touching this list.
    list.swap(pending_);
    for (Component* c : list) {
        c->attached_ = true;
        if (auto* b = dynamic_cast<Behaviour*>(c)) {
            b->listed_ = true;
            behaviours_.push_back(b);
        }
        c->onAttach();
    }
    // An earlier Awake in this loop may have destroyed the object; its remaining components are
    // then not woken.
    for (Component* c : list)
        if (!c->owner_->destroyPending_) activate(*c);
}

// Takes a whole subtree out of the world in stages, each finished for the subtree before the next
// begins: switch off, OnDestroy, detach, unlink, give back slots and memory.
void World::destroyNow(GameObject& root) {
    if (find(root.id_) != &root) return;
    // Switch the subtree off (OnDisable, routines, trigger exits), then OnDestroy, then free it (or
    // keep a template's copy for its next copy).
    root.activeSelf_ = false;
    root.refreshActive(false);
    Reused<std::vector<GameObject*>> orderList(objectLists_), stackList(objectLists_);
    std::vector<GameObject*>& order = *orderList;
    std::vector<GameObject*>& stack = *stackList;
    stack.push_back(&root);
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        order.push_back(o);
        // Pushed in reverse so that `order` lists a parent, then its first child with that child's
        // subtree, then the next. refill relies on this order when a kept tree is used again.
        for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it) stack.push_back(*it);
    }
    for (GameObject* o : order)
        for (size_t i = 0; i < o->components_.size(); ++i)
            if (auto* b = dynamic_cast<Behaviour*>(o->components_[i].get()))
                if (b->awoken_) b->OnDestroy();
    // A separate pass, so that during OnDestroy the components of the subtree are still attached
    // and can be reached.
    for (GameObject* o : order) {
        for (auto& c : o->components_) {
            if (auto* b = dynamic_cast<Behaviour*>(c.get())) {
                // Routines and scheduled operations must stop before their owner is freed. Its
                // entry in behaviours_ becomes null instead of being erased, because a loop may be
                // walking that list by index; compact removes it later.
                routines_.stopAll(*b);
                cancelScheduled(*b, {});
                std::replace(behaviours_.begin(), behaviours_.end(), b, static_cast<Behaviour*>(nullptr));
            }
            if (c->attached_) c->onDetach();
            c->attached_ = false;
        }
    }
    auto& list = root.parent_ ? root.parent_->children_ : roots_;
    list.erase(std::remove(list.begin(), list.end(), &root), list.end());
    // Has to come before the loop below, which takes components and objects apart and so destroys
    // the shape being compared.
    Kept* kept = keep(root, order);
    for (GameObject* o : order) {
        // A component whose build has not been flushed yet is still queued here, and the flush
        // would reach it after it was freed.
        pending_.erase(std::remove_if(pending_.begin(), pending_.end(), [o](Component* c) { return c->owner_ == o; }),
                       pending_.end());
        if (o->template_) dropKept(*o);
        const bool aside = o->id_.index >= kAsideIds;
        const uint32_t local = aside ? o->id_.index - kAsideIds : o->id_.index;
        SlotPool<Slot>& slots = aside ? asideSlots_ : slots_;
        // A template's slot is retired, not used again: the objects made after it keep the ids they
        // always had, so recorded games reach the hashes they always reached. Only its slot entry
        // stays (16 bytes); the object and its components go.
        if (o->template_)
            slots.retire(local);
        else
            slots.release(local);
        --(o->template_ ? templates_ : live_);
        if (kept) keepObject(*kept, std::move(slots[local].obj));
        else keepSpare(std::move(slots[local].obj));
    }
}

void World::runDestroys() {
    for (size_t i = 0; i < delayedDestroys_.size();) {
        if (delayedDestroys_[i].due <= time.time + kTimeEpsilon) {
            if (GameObject* o = find(delayedDestroys_[i].id)) Destroy(*o);
            // The last entry takes this place and `i` stays put, so the moved entry is tested
            // next.
            delayedDestroys_[i] = delayedDestroys_.back();
            delayedDestroys_.pop_back();
        } else {
            ++i;
        }
    }
    destroyQueued();
}

void World::destroyQueued() {
    // Repeats because an OnDestroy may destroy further objects; those land in the emptied queue
    // and go in the next round of the same call.
    while (!destroyQueue_.empty()) {
        Reused<std::vector<GameObject*>> taken(objectLists_);
        std::vector<GameObject*>& batch = *taken;
        batch.swap(destroyQueue_);
        for (GameObject* o : batch) destroyNow(*o);
    }
}

// Shifts the entries of behaviours_, so it must not run while a loop is indexing them; frame calls
// it after its last one.
void World::compact() {
    if (std::find(behaviours_.begin(), behaviours_.end(), nullptr) == behaviours_.end()) return;
    behaviours_.erase(std::remove(behaviours_.begin(), behaviours_.end(), nullptr), behaviours_.end());
}

// [SECTION] scenes

void World::registerScene(std::string name, SceneBuilder builder) {
    // Registering a name again replaces its builder and keeps its place.
    for (auto& s : scenes_)
        if (s.first == name) {
            s.second = std::move(builder);
            return;
        }
    scenes_.emplace_back(std::move(name), std::move(builder));
}

bool World::hasScene(std::string_view name) const {
    for (auto& s : scenes_)
        if (s.first == name) return true;
    return false;
}

// Only notes the request, copying both names since the views may not outlive the call. A second
// call in the same frame replaces the first.
void World::LoadScene(std::string_view name, std::string_view entry) {
    pendingScene_ = std::string(name);
    pendingEntry_ = std::string(entry);
    scenePending_ = true;
}

void World::unloadScene() {
    // Collected first, because destroying a root erases it from roots_.
    std::vector<GameObject*> doomed;
    for (GameObject* r : roots_)
        if (!r->keepOnLoad_) doomed.push_back(r);
    // Marks each doomed tree before any is freed, so an OnDestroy in one sees the others already
    // pending.
    for (GameObject* r : doomed) Destroy(*r);
    destroyQueued();
    routines_.settle();
    // The scene's templates go with it; the next build makes its own.
    std::vector<GameObject*> templates;
    // Templates go after the objects copied from them: those copies may just have been stored in
    // kept_, and destroying the template releases such records.
    templates.swap(templateRoots_);
    for (GameObject* t : templates) {
        if (t->keepOnLoad_) templateRoots_.push_back(t);
        else destroyNow(*t);
    }
    delayedDestroys_.clear();
    compact();
}

// The old scene is unloaded only once the name is found; an unknown name logs an error and leaves
// the current scene running.
void World::loadSceneNow(std::string_view name, const SceneBuilder& beforeBuild, std::string_view entry) {
    for (auto& s : scenes_) {
        if (s.first != name) continue;
        unloadScene();
        sceneName_ = s.first;
        sceneEntry_ = std::string(entry);
        if (beforeBuild) beforeBuild(*this);
        if (observer) observer->sceneBuilding(*this, sceneName_);
        {
            // The scope ends with this block, so attaching and Awake are done before the wiring is
            // checked, and a reference filled in by an Awake counts as set.
            BuildScope scope(*this);
            // A copy, because the builder may call registerScene, which could replace or move the
            // stored function while it runs.
            SceneBuilder builder = s.second;
            builder(*this);
        }
        // The wiring is checked once, when the scene is built: a reference left unset is named here.
        reportMissingReferences(*this, sceneName_.c_str());
        return;
    }
    log.error("No scene named " + std::string(name));
}

// [SECTION] ids

namespace {

// Records the generation of each slot and the free indices, which together describe the ids the
// pool has given out.
template <class Pool>
void readIds(const Pool& pool, std::vector<uint32_t>& generations, std::vector<uint32_t>& free) {
    generations.clear();
    for (uint32_t i = 0; i < pool.size(); ++i) generations.push_back(pool[i].generation);
    free = pool.freeIndices();
}

// False when a free index is out of range or listed twice: with 4 slots, {4} and {2, 2} both fail.
// On success isFree tells for each slot whether it is free.
bool freeFits(const std::vector<uint32_t>& generations, const std::vector<uint32_t>& free, std::vector<bool>& isFree) {
    isFree.assign(generations.size(), false);
    for (uint32_t f : free) {
        if (f >= generations.size() || isFree[f]) return false;
        isFree[f] = true;
    }
    return true;
}

template <class Pool>
void writeIds(Pool& pool, const std::vector<uint32_t>& generations, const std::vector<uint32_t>& free) {
    // Comes first because it is given the slot count, and the loop below then writes one
    // generation for each slot.
    pool.setFree(uint32_t(generations.size()), free);
    for (uint32_t i = 0; i < pool.size(); ++i) pool[i].generation = generations[i];
}

}  // namespace

// Lists kept roots in roots_ order, each followed by its subtree, parents first. idState and
// setIdState match objects by position in this list, so the order must stay the same in both.
std::vector<GameObject*> World::keptObjects() const {
    std::vector<GameObject*> kept;
    std::vector<GameObject*> stack;
    for (auto it = roots_.rbegin(); it != roots_.rend(); ++it)
        if ((*it)->keepOnLoad_) stack.push_back(*it);
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        kept.push_back(o);
        for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it) stack.push_back(*it);
    }
    return kept;
}

IdState World::idState() const {
    IdState s;
    readIds(slots_, s.generations, s.free);
    readIds(asideSlots_, s.asideGenerations, s.asideFree);
    // Each kept object adds two numbers: ids (3, 1) and (5, 2) are stored as 3, 1, 5, 2.
    for (GameObject* o : keptObjects()) s.kept.insert(s.kept.end(), {o->id_.index, o->id_.generation});
    return s;
}

// Tests the whole record before changing anything, so false leaves the world as it was. Only kept
// objects may be alive at the call, and they must be as many, in the same order, as when the
// record was made.
bool World::setIdState(const IdState& s) {
    const std::vector<GameObject*> kept = keptObjects();
    std::vector<bool> isFree, isAsideFree;
    // The recorded pools may be larger than the present ones but not smaller, and slot 0 of the
    // main pool must exist and not be free, as its index is the null id.
    if (s.generations.empty() || kept.size() != live_ || s.kept.size() != 2 * kept.size() ||
        s.generations.size() < slots_.size() || s.asideGenerations.size() < asideSlots_.size() ||
        !freeFits(s.generations, s.free, isFree) ||
        !freeFits(s.asideGenerations, s.asideFree, isAsideFree) || isFree[0])
        return false;
    std::vector<bool> taken(s.generations.size(), false), asideTaken(s.asideGenerations.size(), false);
    for (size_t i = 0; i < s.kept.size(); i += 2) {
        const bool aside = s.kept[i] >= kAsideIds;
        const uint32_t local = aside ? s.kept[i] - kAsideIds : s.kept[i];
        const std::vector<uint32_t>& generations = aside ? s.asideGenerations : s.generations;
        std::vector<bool>& used = aside ? asideTaken : taken;
        // A recorded id must name an existing slot that is not free, not claimed by an earlier
        // entry, and of the same generation.
        if (local >= generations.size() || (!aside && local == 0) || (aside ? isAsideFree : isFree)[local] || used[local] ||
            generations[local] != s.kept[i + 1])
            return false;
        used[local] = true;
    }
    // The kept objects leave their slots, the pools take the recorded state, and each kept object
    // takes the slot its counterpart held.
    std::vector<std::unique_ptr<GameObject>> held;
    // All objects are lifted out before any is put back, since one may be due for a slot another
    // still holds, as when slots 3 and 5 trade places.
    for (GameObject* o : kept) {
        const bool aside = o->id_.index >= kAsideIds;
        held.push_back(std::move((aside ? asideSlots_ : slots_)[aside ? o->id_.index - kAsideIds : o->id_.index].obj));
    }
    writeIds(slots_, s.generations, s.free);
    writeIds(asideSlots_, s.asideGenerations, s.asideFree);
    for (size_t i = 0; i < held.size(); ++i) {
        const bool aside = s.kept[2 * i] >= kAsideIds;
        held[i]->id_ = ObjectId{s.kept[2 * i], s.kept[2 * i + 1]};
        (aside ? asideSlots_ : slots_)[aside ? s.kept[2 * i] - kAsideIds : s.kept[2 * i]].obj = std::move(held[i]);
    }
    return true;
}

// [SECTION] scheduled operations

void World::schedule(Behaviour& owner, std::string_view name, float delay, float repeat) {
    // A wrong name is reported here, at the call that made the mistake, rather than when the
    // operation falls due.
    if (!owner.HasInvokable(name)) {
        log.error("Invoke: " + std::string(owner.typeName()) + " has no operation named " + std::string(name));
        return;
    }
    invokes_.push_back({&owner, owner.objectId(), std::string(name), time.time + delay, repeat, false});
}

// An empty name cancels everything the owner has scheduled. Entries are only marked, because
// runInvokes may be going through the list; it erases them when it finishes.
void World::cancelScheduled(const Behaviour& owner, std::string_view name) {
    for (auto& e : invokes_)
        if (e.owner == &owner && (name.empty() || e.name == name)) e.cancelled = true;
}

bool World::isScheduled(const Behaviour& owner, std::string_view name) const {
    for (auto& e : invokes_)
        if (!e.cancelled && e.owner == &owner && (name.empty() || e.name == name)) return true;
    return false;
}

void World::runInvokes() {
    // Fixed up front: an operation scheduled by another one is first looked at in the next frame.
    size_t n = invokes_.size();
    for (size_t i = 0; i < n; ++i) {
        InvokeEntry& e = invokes_[i];
        if (e.cancelled || e.due > time.time + kTimeEpsilon) continue;
        // The id is checked before the owner pointer is used, as the pointer alone cannot tell
        // whether the object still exists.
        if (!find(e.ownerId)) {
            e.cancelled = true;
            continue;
        }
        Behaviour* owner = e.owner;
        std::string name = e.name;  // the entry may move while the operation runs
        // Counts from the due time, not from now, so repeats do not drift: due at 1.0 with repeat
        // 0.5 and run at 1.02, the next is due at 1.5. Done before the call, so an operation that
        // cancels itself stays cancelled.
        if (e.repeat > 0)
            e.due += e.repeat;
        else
            e.cancelled = true;
        owner->CallByName(name);
    }
    invokes_.erase(std::remove_if(invokes_.begin(), invokes_.end(), [](const InvokeEntry& e) { return e.cancelled; }),
                   invokes_.end());
}

// [SECTION] the frame

void World::frame(float realDelta) {
    if (observer) observer->beforeFrame(*this, realDelta);
    // With a maximum of 0.1 and a time scale of 0.5, a real delta of 0.5 gives an unscaled delta
    // of 0.1 and a game delta of 0.05. A negative delta counts as 0.
    float u = std::clamp(realDelta, 0.0f, time.maximumDeltaTime);
    time.unscaledDeltaTime = u;
    time.deltaTime = u * time.timeScale;
    time.time += time.deltaTime;
    time.unscaledTime += u;
    time.frameInProgress = true;

    auto live = [](Behaviour* b) { return b && b->wasActive_ && !b->owner_->destroyPending_; };
    auto runStarts = [&] {
        // The count is taken before the loop, as in the other loops of the frame, because
        // callbacks may append behaviours. Those wait for the next runStarts, and until then
        // started_ keeps them out of the update loops.
        for (size_t i = 0, n = behaviours_.size(); i < n; ++i) {
            Behaviour* b = behaviours_[i];
            if (live(b) && !b->started_) {
                b->started_ = true;
                b->Start();
            }
        }
    };

    // 1. input and focus
    input.beginFrame();
    if (!focusQueue_.empty()) {
        std::vector<bool> focus;
        // Changes queued by a focus callback go into the emptied queue and wait for the next
        // frame.
        focus.swap(focusQueue_);
        for (bool f : focus)
            for (size_t i = 0, n = behaviours_.size(); i < n; ++i)
                if (live(behaviours_[i])) behaviours_[i]->OnApplicationFocus(f);
    }
    ui_->processInput();

    // 2. fixed steps
    runStarts();
    time.fixedAccumulator += time.deltaTime;
    int steps = 0;
    // Steps run while a full one is saved up: a frame of 0.05 with steps of 0.02 runs two and
    // carries 0.01 over. A fixedDeltaTime of 0 or less runs none instead of looping forever.
    while (time.fixedDeltaTime > 0 && time.fixedAccumulator + kTimeEpsilon >= time.fixedDeltaTime) {
        if (++steps > kMaxFixedStepsPerFrame) {
            time.fixedAccumulator = 0;  // far behind: drop the rest rather than spiral
            break;
        }
        time.fixedAccumulator -= time.fixedDeltaTime;
        float frameDelta = time.deltaTime;
        time.inFixedStep = true;
        // During a step deltaTime reads as the step length, so code that uses it in FixedUpdate
        // moves by the right amount; the frame's value is put back afterwards.
        time.deltaTime = time.fixedDeltaTime;
        for (size_t i = 0, n = behaviours_.size(); i < n; ++i)
            if (live(behaviours_[i]) && behaviours_[i]->started_) behaviours_[i]->FixedUpdate();
        physics_->step(time.fixedDeltaTime);
        time.fixedTime += time.fixedDeltaTime;
        time.inFixedStep = false;
        time.deltaTime = frameDelta;
    }
    // The tolerance in the loop can start a step slightly early, which leaves a tiny negative
    // remainder.
    if (time.fixedAccumulator < 0) time.fixedAccumulator = 0;

    // 3. Start, Update
    runStarts();
    inUpdate_ = true;
    for (size_t i = 0, n = behaviours_.size(); i < n; ++i)
        if (live(behaviours_[i]) && behaviours_[i]->started_) behaviours_[i]->Update();
    inUpdate_ = false;

    // 4. routines, scheduled operations, tweens
    routines_.update();
    runInvokes();
    tweens_->update(time.deltaTime, time.unscaledDeltaTime);

    // 5. LateUpdate, destroys, scene load
    for (size_t i = 0, n = behaviours_.size(); i < n; ++i)
        if (live(behaviours_[i]) && behaviours_[i]->started_) behaviours_[i]->LateUpdate();
    // Uses real time, so audio keeps advancing when the time scale is 0.
    audio_->update(time.unscaledDeltaTime);
    runDestroys();
    compact();
    if (scenePending_) {
        // Cleared, and the names swapped out, before loading, so a LoadScene called by the new
        // scene's builder is kept for the next frame.
        scenePending_ = false;
        std::string name, entry;
        name.swap(pendingScene_);
        entry.swap(pendingEntry_);
        loadSceneNow(name, {}, entry);
    }
    ++time.frameCount;
    time.frameInProgress = false;
    if (observer) observer->afterFrame(*this);
}

}  // namespace zest
