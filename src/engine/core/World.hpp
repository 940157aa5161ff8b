#pragma once
// The world: every object of the running scene and of its templates, the runtime's systems, and the
// frame. One frame, in order:
//   1. input: queued touches, mouse, back key and focus changes become the input state; focus changes
//      call OnApplicationFocus on every active behaviour; the interface handles its pointers
//   2. fixed steps: game time accumulates, each step runs FixedUpdate, then physics and trigger events
//   3. Start for behaviours that have not had it, then Update in creation order
//   4. routines whose wait is over, then operations scheduled by name (Invoke), then tweens
//   5. LateUpdate, due delayed destroys, deferred destroys, a deferred scene load
// Rendering and the audio mix are the caller's (App) step 6.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "engine/render/Camera.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/IdState.hpp"
#include "engine/core/Input.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/SlotPool.hpp"
#include "engine/core/Random.hpp"
#include "engine/render/RenderRegistry.hpp"
#include "engine/core/Routine.hpp"
#include "engine/core/Time.hpp"
#include "engine/core/Trace.hpp"

namespace zest {

class Behaviour;
class Physics2D;
class TweenSystem;
class AudioSystem;
class UISystem;
class Platform;
class FrameObserver;

class World {
public:
    explicit World(uint64_t seed = 1);
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // ---- objects
    /// A new scene object (active), optionally under a parent.
    GameObject& create(std::string name, GameObject* parent = nullptr);
    /// A new template root or template child: never active, never updated, only copied.
    GameObject& createTemplate(std::string name, GameObject* parent = nullptr);
    /// Deep copy of a template (or of any object) into the scene, named "<name>(Clone)" for a root.
    /// Awake/OnEnable run once the whole copy is complete.
    GameObject& Instantiate(const GameObject& original, GameObject* parent = nullptr);
    GameObject& Instantiate(const GameObject& original, Vec2 position, float rotation, GameObject* parent = nullptr);
    /// Destroys at the end of this frame, or after `delay` seconds of game time.
    void Destroy(GameObject& obj, float delay = 0);
    void DontDestroyOnLoad(GameObject& obj);
    GameObject* find(ObjectId id) const;
    /// Finds an active or inactive scene object by a path of names from a root ("Canvas/HUD/Score").
    GameObject* findPath(std::string_view path) const;
    const std::vector<GameObject*>& roots() const { return roots_; }
    size_t objectCount() const { return live_; }
    /// Template objects held (those of the loaded scene, and any kept across loads).
    size_t templateCount() const { return templates_; }

    // ---- scenes
    using SceneBuilder = std::function<void(World&)>;
    void registerScene(std::string name, SceneBuilder builder);
    bool hasScene(std::string_view name) const;
    /// Reloads at the end of the frame: every object not kept by DontDestroyOnLoad is destroyed, then
    /// the scene's builder runs. `entry` names the way into the new build, which its objects read
    /// (`sceneEntry`); "" is the scene's own start.
    void LoadScene(std::string_view name, std::string_view entry = {});
    /// Loads at once (start-up). `beforeBuild` runs once the old scene is gone, before the builder.
    void loadSceneNow(std::string_view name, const SceneBuilder& beforeBuild = {}, std::string_view entry = {});
    const std::string& sceneName() const { return sceneName_; }
    /// The way the loaded scene was entered ("" its own start).
    const std::string& sceneEntry() const { return sceneEntry_; }
    /// The game asks to end the application; front ends close once they see `quitRequested`.
    void Quit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }

    /// While a scope lives, new objects and components wait: Awake/OnEnable run when it closes, in
    /// creation order (so builders can set fields first).
    class BuildScope {
    public:
        explicit BuildScope(World& w);
        ~BuildScope();
        BuildScope(const BuildScope&) = delete;
        BuildScope& operator=(const BuildScope&) = delete;
    private:
        World& w_;
    };

    /// While one lives, new objects take their ids from a range of their own (from kAsideIds up), so
    /// that objects added to a scene leave the ids of all the others as they were, those made later
    /// in play included: recorded sessions and their hashes name objects by id.
    class AsideIds {
    public:
        explicit AsideIds(World& w);
        ~AsideIds();
        AsideIds(const AsideIds&) = delete;
        AsideIds& operator=(const AsideIds&) = delete;
    private:
        World& w_;
    };
    static constexpr uint32_t kAsideIds = 1u << 31;

    /// Which ids new objects take.
    IdState idState() const;
    /// Between scenes (only kept objects live): the kept objects take the ids `state` gives the kept
    /// objects of its world, in tree order, and new objects take their ids as they would there.
    /// Refused (false, nothing changed) unless both worlds keep the same number of objects, `state`
    /// names each free slot once and no kept object's slot is free or of another generation.
    bool setIdState(const IdState& state);

    // ---- the frame
    /// Steps 1–5 of a frame of `realDelta` seconds.
    void frame(float realDelta);
    void queueFocus(bool hasFocus) { focusQueue_.push_back(hasFocus); }
    /// Focus changes queued for the next frame, in order.
    const std::vector<bool>& queuedFocus() const { return focusQueue_; }
    /// Watches frames, scene builds and tool presses without changing them (the game's recorder);
    /// may be null.
    FrameObserver* observer = nullptr;

    // ---- systems
    Time time;
    Random random;
    Log log;
    Trace trace;
    Input input;
    Screen screen;
    Camera camera;
    RoutineScheduler& routines() { return routines_; }
    Physics2D& physics() { return *physics_; }
    TweenSystem& tweens() { return *tweens_; }
    AudioSystem& audio() { return *audio_; }
    UISystem& ui() { return *ui_; }
    /// Sprite renderers, particle systems and trails for the GPU side, and the atlas they draw from.
    RenderRegistry& renderables() { return renderables_; }
    const RenderRegistry& renderables() const { return renderables_; }
    /// Platform services for controllers (store, http, vibration, clock, online services); may be null.
    /// The outside world; a platform with nothing behind it (the world's own) until a front end sets one.
    Platform* platform = nullptr;

    // ---- scheduled operations: what a behaviour's Invoke, InvokeRepeating, CancelInvoke and IsInvoking do
    void schedule(Behaviour& owner, std::string_view name, float delay, float repeat);
    void cancelScheduled(const Behaviour& owner, std::string_view name);  ///< empty name: all
    bool isScheduled(const Behaviour& owner, std::string_view name) const;

    /// Calls fn(behaviour) for every behaviour of the scene, in creation order.
    template <class Fn>
    void forEachBehaviour(Fn&& fn) const {
        for (Behaviour* b : behaviours_)
            if (b) fn(*b);
    }
    /// The first live behaviour of type T in the scene, or null.
    template <class T>
    T* findFirst() const {
        for (Behaviour* b : behaviours_)
            if (b)
                if (auto* t = dynamic_cast<T*>(b)) return t;
        return nullptr;
    }

private:
    friend class GameObject;
    friend class Component;
    friend class Behaviour;

    GameObject& newObject(std::string name, GameObject* parent, bool isTemplate);
    GameObject& copyTree(const GameObject& src, GameObject* parent, CloneMap& map);
    struct Kept;
    /// A kept copy of `original` whose objects and component rooms match it now, or null.
    Kept* keptCopyOf(const GameObject& original);
    /// Places `taken`, an object kept from a destroyed copy, as copyTree's fresh copy of `src` (without
    /// its components and children).
    GameObject& reuseObject(std::unique_ptr<GameObject> taken, const GameObject& src, GameObject* parent,
                            CloneMap& map);
    /// copyTree into a kept copy's objects and rooms (taken in the order copyTree makes them).
    GameObject& refill(const GameObject& src, GameObject* parent, CloneMap& map, Kept& kept, size_t& object,
                       size_t& room);
    /// Where a destroyed copy of a living template is kept for the template's next copy, when it
    /// still has the template's shape (`order`: its objects in copying order), or null.
    Kept* keep(const GameObject& root, const std::vector<GameObject*>& order);
    /// Keeps a destroyed object of such a copy, its components destroyed and their rooms kept.
    void keepObject(Kept& kept, std::unique_ptr<GameObject> obj);
    /// Keeps a destroyed object that is no part of a kept copy among the spares, while they have room.
    void keepSpare(std::unique_ptr<GameObject> obj);
    /// A spare room of a component of `type`, taken, or null.
    void* takeSpareRoom(const std::type_info& type);
    void dropKept(const GameObject& original);
    void attachComponent(Component& c);
    void activate(Component& c);
    void flushPending();
    void destroyNow(GameObject& obj);
    void unloadScene();
    std::vector<GameObject*> keptObjects() const;
    void runDestroys();
    /// Destroys the queued objects now, and those their callbacks queue.
    void destroyQueued();
    void runInvokes();
    void compact();

    struct Slot {
        std::unique_ptr<GameObject> obj;
        uint32_t generation = 1;
    };
    SlotPool<Slot> slots_{true};        // index 0 is never a live object
    SlotPool<Slot> asideSlots_{false};  // ids from kAsideIds
    int asideDepth_ = 0;
    std::vector<GameObject*> roots_;
    std::vector<GameObject*> templateRoots_;  // of the loaded scene: freed when it unloads
    std::vector<Behaviour*> behaviours_;  // creation order; null where destroyed (compacted later)
    std::vector<Component*> pending_;     // waiting for a BuildScope to close
    std::vector<GameObject*> destroyQueue_;
    /// Lists the frame's work fills and empties again, kept with their room so steady frames allocate
    /// nothing; one is lent out at a time (`Reused`), so callbacks that come back in get another.
    template <class List>
    class Reused {
    public:
        explicit Reused(std::vector<std::unique_ptr<List>>& spare) : spare_(spare) {
            if (spare_.empty()) {
                list_ = std::make_unique<List>();
            } else {
                list_ = std::move(spare_.back());
                spare_.pop_back();
            }
        }
        ~Reused() {
            list_->clear();
            spare_.push_back(std::move(list_));
        }
        Reused(const Reused&) = delete;
        Reused& operator=(const Reused&) = delete;
        List& operator*() { return *list_; }
        List* operator->() { return list_.get(); }

    private:
        std::vector<std::unique_ptr<List>>& spare_;
        std::unique_ptr<List> list_;
    };
    std::vector<std::unique_ptr<std::vector<GameObject*>>> objectLists_;
    std::vector<std::unique_ptr<std::vector<Component*>>> componentLists_;
    std::vector<std::unique_ptr<CloneMap>> cloneMaps_;
    /// Destroyed copies of templates, kept for the next copy of the same template: the objects, and
    /// the rooms their components had (destroyed when the copy was, built again by `cloneInto`), so a
    /// cut's effects and messages come and go without allocating. A copy takes its ids exactly as a
    /// fresh one does. At most kMaxKept; entries with no original are free (and keep their room).
    struct Kept {
        const GameObject* original = nullptr;
        std::vector<std::unique_ptr<GameObject>> objects;
        struct Room {
            void* storage;
            const std::type_info* type;
        };
        std::vector<Room> rooms;
        Kept() = default;
        Kept(Kept&&) noexcept = default;
        Kept& operator=(Kept&&) noexcept = default;
        ~Kept() { release(); }
        void release();
    };
    static constexpr size_t kMaxKept = 64;
    std::vector<Kept> kept_;
    /// Objects and component rooms of destroyed objects that were no whole copy of a living template
    /// (a cut coin bag's burst leaves its bag and goes on its own), for copyTree's next objects and
    /// components of the same type: bounded, never tied to a template.
    static constexpr size_t kMaxSpareObjects = 128, kMaxSpareRooms = 256;
    Kept spare_;
    struct DelayedDestroy { ObjectId id; double due; };
    std::vector<DelayedDestroy> delayedDestroys_;
    struct InvokeEntry {
        Behaviour* owner;
        ObjectId ownerId;
        std::string name;
        double due;
        float repeat;
        bool cancelled;
    };
    std::vector<InvokeEntry> invokes_;
    std::vector<bool> focusQueue_;
    std::vector<std::pair<std::string, SceneBuilder>> scenes_;
    std::string sceneName_;
    bool quitRequested_ = false;
    std::string pendingScene_;
    std::string pendingEntry_;
    std::string sceneEntry_;
    bool scenePending_ = false;
    int buildDepth_ = 0;
    bool inUpdate_ = false;
    size_t live_ = 0;
    size_t templates_ = 0;

    RoutineScheduler routines_;
    std::unique_ptr<Platform> ownPlatform_;  // nothing behind it: `platform` until a front end sets one
    std::unique_ptr<Physics2D> physics_;
    std::unique_ptr<TweenSystem> tweens_;
    std::unique_ptr<AudioSystem> audio_;
    std::unique_ptr<UISystem> ui_;
    RenderRegistry renderables_;
};

}  // namespace zest
