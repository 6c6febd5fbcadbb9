#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"

namespace hm {

// Places in the frame where engine areas plug their work in (see Scene::Frame).
enum class FrameSlot { Input, PhysicsTweens, Physics, FrameTweens, Animation, Render };

// Per-scene state of an engine area (the physics world, the renderer's lists, ...).
class SceneExtension {
public:
    virtual ~SceneExtension() = default;
};

// Owns a tree of game objects and runs their frame. A scene that is not live (template storage) never
// runs hooks; templates are copied out of it by Instantiate.
class Scene {
public:
    explicit Scene(std::string name = "Scene", bool live = true);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // The scene that Instantiate and CreateObject use when given no parent: the last live scene made.
    static Scene* Current();
    static void SetCurrent(Scene* scene);

    const std::string& Name() const { return name_; }
    bool Live() const { return live_; }

    GameObject* CreateObject(std::string name = "GameObject", Transform* parent = nullptr);
    // Deep copy of `original` (from any scene) under `parent`, keeping its local pose. References inside the
    // copied tree point at the copies; creation hooks run once the copy is complete.
    GameObject* Instantiate(const GameObject& original, Transform* parent = nullptr);
    GameObject* Instantiate(const GameObject& original, const glm::vec3& position, const glm::quat& rotation,
                            Transform* parent = nullptr);

    // At the end of the frame (or after `delaySeconds` of scaled time). Game objects and components.
    void Destroy(Object* target, float delaySeconds = 0);
    void DestroyImmediate(Object* target);

    std::vector<GameObject*> Roots() const;
    // "Root/Child/Grandchild" from the top of the scene.
    GameObject* Find(std::string_view path) const;
    GameObject* FindWithTag(std::string_view tag) const;
    std::vector<GameObject*> FindAllWithTag(std::string_view tag) const;
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        for (const auto& r : roots_) {
            auto part = r->GetComponentsInChildren<T>(includeInactive);
            out.insert(out.end(), part.begin(), part.end());
        }
        return out;
    }
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const {
        for (const auto& r : roots_)
            if (T* t = r->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }

    // One whole frame, in this order:
    //  1. first-frame hooks of new behaviours; Input slot (input polling, pointer events)
    //  2. per physics step: OnPhysicsStep, PhysicsTweens slot, Physics slot (simulation and
    //     notifications), routines waiting for the physics step
    //  3. first-frame hooks of behaviours made in step 2; OnFrame; routines waiting for frames, seconds
    //     and conditions; FrameTweens slot; Animation slot; OnLateFrame
    //  4. Render slot; routines waiting for the end of the frame; deferred destroys
    void Frame(float unscaledDelta);

    // Tells every active behaviour that the application was paused or resumed, or lost or gained focus.
    void ApplicationPause(bool paused);
    void ApplicationFocus(bool focused);

    using SlotToken = std::uint64_t;
    SlotToken AddToSlot(FrameSlot slot, std::function<void()> work, int order = 0);
    void RemoveFromSlot(SlotToken token);

    template <class T>
    T& Extension() {
        for (auto& [type, ext] : extensions_)
            if (type == std::type_index(typeid(T))) return static_cast<T&>(*ext);
        auto ext = std::make_unique<T>(*this);
        T& ref = *ext;
        extensions_.emplace_back(std::type_index(typeid(T)), std::move(ext));
        return ref;
    }
    template <class T>
    T* FindExtension() const {
        for (auto& [type, ext] : extensions_)
            if (type == std::type_index(typeid(T))) return static_cast<T*>(ext.get());
        return nullptr;
    }

    RoutineScheduler& Routines() { return routines_; }

    // While a scope lives, new objects and components wait for their creation hooks; they run, ordered
    // by execution order, when the outermost scope ends. Loaders build whole files inside one.
    class BuildScope {
    public:
        explicit BuildScope(Scene& s);
        ~BuildScope();
        BuildScope(const BuildScope&) = delete;
        BuildScope& operator=(const BuildScope&) = delete;

    private:
        Scene& scene_;
    };

    // Changes whenever an object or a component joins the scene or an object is put under another parent,
    // and differs between scenes. While it stays the same, a list gathered from the scene (inactive objects
    // included) still holds everything that a new search would find, in the same order; only what was
    // destroyed or deactivated since has to be skipped. Callers that look every frame keep their lists by it.
    std::uint64_t BuildStamp() const { return buildStamp_; }

private:
    friend class GameObject;
    friend class Behaviour;
    friend class Transform;

    GameObject* NewObject(std::string name, GameObject* parent);
    void Adopt(std::unique_ptr<GameObject> obj, GameObject* parent, int index = -1);
    std::unique_ptr<GameObject> Release(GameObject* obj);
    GameObject* Copy(const GameObject& original, Transform* parent, const glm::vec3* position,
                     const glm::quat* rotation);
    struct CopiedComponent {
        const Component* source;
        Component* copy;
        const TypeInfo* type;
    };
    GameObject* CloneTree(const GameObject& src, GameObject* parent, CopyContext& ctx,
                          const glm::vec3* position, const glm::quat* rotation,
                          std::vector<CopiedComponent>& copied);

    // A component waiting for its creation hook, with the execution order it is run by.
    struct Creation {
        Creation(Component* c, int o) : component(c), handle(ObjectHandle::Of(*c)), order(o) {}
        Component* Get() const { return handle.Alive() ? component : nullptr; }
        Component* component;
        ObjectHandle handle;
        int order;
    };
    void ComponentAdded(Component* c);
    void RunCreation(Creation* list, std::size_t count);
    void ActivationChanged(GameObject* obj, bool nowActive);
    void QueueFirstFrame(Behaviour* b);
    void RunFirstFrames();
    void Forget(Behaviour* b);
    void DropHook(Behaviour* b, int kind);
    void SetRunActive(Behaviour* b, bool active) {
        for (int k = 0; k < kHookKinds; ++k) {
            HookList& list = hooks_[k];
            std::size_t i = b->hookIndex_[k];
            if (i < list.items.size() && list.items[i] == b) list.active[i] = active;
        }
    }
    void ForgetTree(GameObject* obj);
    void DestroyObjectNow(GameObject* obj);
    void DestroyComponentNow(Component* c);
    void DisableSubtree(GameObject* obj);
    void DestroyHooks(GameObject* obj);
    void RunSlot(FrameSlot slot);
    void ProcessDestroys(bool all);
    void Compact();

    // One list per frame hook. A behaviour whose class does not override a hook is dropped from that
    // hook's list the first time the empty base version runs, so it costs nothing afterwards.
    enum HookKind { kPhysicsHook, kFrameHook, kLateHook, kHookKinds };
    struct HookList {
        std::vector<Behaviour*> items;     // null where destroyed or dropped, until compacted
        std::vector<std::uint8_t> active;  // beside items: the dispatch test without touching the object
        bool holes = false;
    };

    // Behaviours live all over the heap; fetching a few ahead hides most of the memory latency.
    template <class Hook>
    void Dispatch(HookKind kind, Hook hook) {
        constexpr std::size_t ahead = 8;
        HookList& list = hooks_[kind];
        const std::size_t n = list.items.size();
        for (std::size_t i = 0; i < n; ++i) {
            if (i + ahead < n) __builtin_prefetch(list.items[i + ahead]);
            if (list.active[i]) hook(list.items[i]);
        }
    }

    std::string name_;
    bool live_;
    std::vector<std::unique_ptr<GameObject>> roots_;
    HookList hooks_[kHookKinds];
    std::size_t started_ = 0;
    std::vector<Behaviour*> pending_;  // waiting for OnFirstFrame
    std::vector<Behaviour*> firstFrameBatch_;
    int buildDepth_ = 0;
    std::uint64_t buildStamp_ = 0;
    void Rebuilt();
    std::vector<Creation> awaitingCreation_;
    std::vector<CopiedComponent> copyScratch_;  // kept for its capacity between copies

    struct SlotWork {
        SlotToken token;
        FrameSlot slot;
        int order;
        std::function<void()> work;
    };
    std::vector<SlotWork> slots_;
    SlotToken lastSlot_ = 0;

    struct PendingDestroy {
        Ref<Object> target;
        double at;
    };
    std::vector<PendingDestroy> destroys_;
    double physicsAccumulator_ = 0;

    RoutineScheduler routines_;
    std::vector<std::pair<std::type_index, std::unique_ptr<SceneExtension>>> extensions_;
};

// The usual calls, on the target's own scene.
void Destroy(Object* target, float delaySeconds = 0);
void DestroyImmediate(Object* target);
GameObject* Instantiate(const GameObject& original, Transform* parent = nullptr);
GameObject* Instantiate(const GameObject& original, const glm::vec3& position, const glm::quat& rotation,
                        Transform* parent = nullptr);
// The copy of `original`'s counterpart in the new tree.
template <class T>
T* Instantiate(const T& original, Transform* parent = nullptr) {
    const GameObject* src = original.gameObject();
    GameObject* copy = Instantiate(*src, parent);
    return copy ? copy->GetComponent<T>() : nullptr;
}

}  // namespace hm
