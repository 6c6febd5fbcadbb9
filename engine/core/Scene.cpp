/*
 * Owns a tree of game objects and carries it from building and copying through frames to
 * destruction. New components wait in a list while a build scope is open; when the outermost scope
 * closes, their creation hooks run in execution order, and enabled behaviours on active objects
 * are activated. Behaviours queued for a first frame then join the per-frame hook lists, which the
 * frame function walks between slots of ordered work and resumed routines. Queues and hook lists
 * hold raw pointers, so destruction takes a behaviour out of them before its memory goes. Timed
 * destroys and the closing of gaps in the lists wait for the end of the frame.
 */
#include "engine/core/Scene.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace hm {

namespace {
// Not an owner: a live scene sets it when constructed and clears it when destroyed if it is still
// the one set. Null when no scene is current.
Scene* current = nullptr;

// The cache lines of the object at `p` (the first few of a big one).
void Prefetch(const void* p, std::size_t size) {
    const auto* b = static_cast<const char*>(p);
    // The cap keeps this to eight fetches, 64 bytes apart. A size of 200 gives four, at offsets 0,
    // 64, 128 and 192.
    size = std::min<std::size_t>(size, 512);
    for (std::size_t at = 0; at < size; at += 64) __builtin_prefetch(b + at);
}
}  // namespace

Scene* Scene::Current() {
    return current;
}
void Scene::SetCurrent(Scene* scene) {
    current = scene;
}

namespace {
// While a scene builds or runs it is the current one, so state found through Current() (SceneState) is
// that scene's even when another live scene was made later.
class CurrentWhile {
public:
    // Keeps the scene that was current before, so nested uses unwind one by one: a scene that
    // builds inside another's frame hands back to that other scene when it is done.
    explicit CurrentWhile(Scene* s) : previous_(current) { current = s; }
    ~CurrentWhile() { current = previous_; }
    CurrentWhile(const CurrentWhile&) = delete;
    CurrentWhile& operator=(const CurrentWhile&) = delete;

private:
    Scene* previous_;
};
}  // namespace

// A scene that is not live never makes itself current here, and ComponentAdded, RunCreation and
// ActivationChanged return early for it, so its objects can exist without their creation hooks
// being run.
Scene::Scene(std::string name, bool live) : name_(std::move(name)), live_(live) {
    Rebuilt();
    if (live_) current = this;
}

Scene::~Scene() {
    // Components first (their OnDestroy may still talk to extensions), then routines, then extensions.
    while (!roots_.empty()) DestroyObjectNow(roots_.back().get());
    // Stopped only after the loop above, because OnDestroy hooks run there and may still start or
    // stop routines.
    routines_.StopAll();
    while (!extensions_.empty()) extensions_.pop_back();
    if (current == this) current = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Building

Scene::BuildScope::BuildScope(Scene& s) : scene_(s) {
    // Scopes nest, and the depth counts them. A copy made by a field setter during another copy
    // takes it from 1 to 2 and back, and nothing is created until it reaches 0.
    ++scene_.buildDepth_;
}

Scene::BuildScope::~BuildScope() {
    if (--scene_.buildDepth_ > 0) return;
    // Taken out first: a creation hook may build again and fill the list anew.
    std::vector<Creation> list;
    list.swap(scene_.awaitingCreation_);
    // The depth is already 0 here, so a component that a hook adds outside any new scope is
    // created at once instead of joining this list.
    scene_.RunCreation(list.data(), list.size());
    if (scene_.awaitingCreation_.empty()) {
        list.clear();
        scene_.awaitingCreation_.swap(list);  // its capacity serves the next build
    }
}

GameObject* Scene::NewObject(std::string name, GameObject* parent) {
    auto obj = std::unique_ptr<GameObject>(new GameObject(this, std::move(name)));
    GameObject* raw = obj.get();
    // Taken from the parent before adoption, so that components added later already find the right
    // state when RunCreation checks it.
    raw->activeInHierarchy_ = parent ? parent->activeInHierarchy_ : true;
    Adopt(std::move(obj), parent);
    return raw;
}

GameObject* Scene::CreateObject(std::string name, Transform* parent) {
    GameObject* p = parent ? parent->gameObject() : nullptr;
    // The parent's scene wins over the one the call was made on, so a child always starts in the
    // same scene as its parent.
    Scene* s = p ? p->scene() : this;
    GameObject* obj = s->NewObject(std::move(name), p);
    if (p)
        for (const auto& c : p->Components())
            if (c->Created()) c->OnChildrenChanged();
    return obj;
}

// Gives the scene a new stamp. The constructor, Adopt and ComponentAdded call it, so a stamp
// remembered from before an object or component was added no longer matches.
void Scene::Rebuilt() {
    // One counter for all scenes, so that a scene made where an old one lay never repeats its stamps.
    static std::uint64_t last = 0;
    buildStamp_ = ++last;
}

// Takes ownership and places the object among its new siblings. With three siblings, index 1 puts
// it between the first and second, while -1, 3 or 7 puts it at the end.
void Scene::Adopt(std::unique_ptr<GameObject> obj, GameObject* parent, int index) {
    Rebuilt();
    obj->parent_ = parent;
    obj->scene_ = this;
    auto& list = parent ? parent->children_ : roots_;
    if (index < 0 || index > static_cast<int>(list.size()))
        list.push_back(std::move(obj));
    else
        list.insert(list.begin() + index, std::move(obj));
}

// Takes the object out of its parent's list, or out of the roots, and hands ownership to the
// caller; dropping the result frees the object and what it owns. Null if the list does not hold
// it.
std::unique_ptr<GameObject> Scene::Release(GameObject* obj) {
    auto& list = obj->parent_ ? obj->parent_->children_ : obj->scene_->roots_;
    // From the back: clearing a scene or a level releases its last objects first.
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        if (it->get() == obj) {
            auto owned = std::move(*it);
            // A reverse iterator's base lies one past its element, hence the step. For the last of
            // three, it.base() is position 3 (the end) and std::next(it).base() is position 2, the
            // element itself.
            list.erase(std::next(it).base());
            owned->parent_ = nullptr;
            return owned;
        }
    }
    return nullptr;
}

// Outside a build the creation hook runs before this returns; inside one the component is listed
// with its execution order and waits for the outermost scope to close.
void Scene::ComponentAdded(Component* c) {
    Rebuilt();
    if (!live_) return;
    if (buildDepth_ > 0) {
        awaitingCreation_.emplace_back(c, c->ExecutionOrder());
        return;
    }
    Creation entry(c, c->ExecutionOrder());
    RunCreation(&entry, 1);
}

void Scene::RunCreation(Creation* list, std::size_t count) {
    if (!live_) return;
    CurrentWhile building(this);
    // Most types keep the default order, so the list is usually in order already and nothing moves.
    auto byOrder = [](const Creation& a, const Creation& b) { return a.order < b.order; };
    // The stable sort keeps the order of adding among equals: orders 0, -5, 0 become -5 and then
    // the two zeros as they were listed.
    if (!std::is_sorted(list, list + count, byOrder)) std::stable_sort(list, list + count, byOrder);
    // Each step re-checks: an earlier hook may have destroyed or deactivated a later object.
    constexpr std::size_t ahead = 8;
    for (std::size_t i = 0; i < count; ++i) {
        // The raw pointer may be stale by now, which is harmless because a prefetch never faults.
        // The step below goes through Get() instead, which gives null for a component that is
        // gone.
        if (i + ahead < count) Prefetch(list[i + ahead].component, 128);
        Component* c = list[i].Get();
        // A component can be listed twice, once when added and again when its object is activated
        // in the same build. The created_ check makes the second entry do nothing.
        if (!c || c->destroyed_ || c->created_) continue;
        GameObject* go = c->owner_;
        if (!go->activeInHierarchy_) continue;  // created when first activated
        // Set before the hook, so that a hook which leads back here, for instance by switching its
        // object off and on, does not create the component a second time.
        c->created_ = true;
        c->OnCreate();
        if (c->IsBehaviour() && list[i].Get()) {  // its hook may have destroyed it
            auto* b = static_cast<Behaviour*>(c);
            // Activation follows a behaviour's own creation directly, not after the whole list:
            // with A and B listed, A is created and activated before B is created. A hook may also
            // have disabled it or its object, hence the checks.
            if (b->enabled_ && go->activeInHierarchy_ && !b->destroyed_) b->Activate();
        }
    }
}

// Handles the components of this one object, not those of its children. An object under
// destruction is left out because DisableSubtree deactivates its behaviours itself.
void Scene::ActivationChanged(GameObject* obj, bool nowActive) {
    if (!live_ || obj->destroying_) return;
    if (nowActive) {
        if (buildDepth_ > 0) {
            // In a build the missing creations join the shared list, so they are sorted with
            // everything else being built. Outside a build they go to the local list and run once
            // the loop below has ended.
            for (const auto& c : obj->components_)
                if (!c->created_) awaitingCreation_.emplace_back(c.get(), c->ExecutionOrder());
        }
        std::vector<Creation> fresh;
        for (const auto& c : obj->components_) {
            if (!c->created_) {
                if (buildDepth_ == 0) fresh.emplace_back(c.get(), c->ExecutionOrder());
            } else if (c->IsBehaviour()) {
                auto* b = static_cast<Behaviour*>(c.get());
                if (b->enabled_) b->Activate();
            }
        }
        if (!fresh.empty()) RunCreation(fresh.data(), fresh.size());
    } else {
        for (const auto& c : obj->components_) {
            if (!c->IsBehaviour()) continue;
            auto* b = static_cast<Behaviour*>(c.get());
            b->Deactivate();
            // Routines are stopped, not paused, so activating the object again does not take them
            // up where they were.
            b->StopAllRoutines();
        }
    }
}

// The walk of a copy: every object and component of the tree made, in tree order, and linked to its source.
// Fields wait until every target of a reference exists; the components are listed for that.
GameObject* Scene::CloneTree(const GameObject& src, GameObject* parent, CopyContext& ctx,
                             const glm::vec3* position, const glm::quat* rotation,
                             std::vector<CopiedComponent>& copied) {
    // A template's parts lie wherever they were made. Each fetch is asked for as soon as its address is
    // known and used only after other work, so the waits overlap instead of adding up.
    __builtin_prefetch(src.components_.data());
    __builtin_prefetch(src.children_.data());
    __builtin_prefetch(src.transform_);
    auto owned = std::unique_ptr<GameObject>(new GameObject(this, src.name_, src.components_.size()));
    GameObject* dst = owned.get();
    dst->children_.reserve(src.children_.size());
    dst->tag_ = src.tag_;
    dst->layer_ = src.layer_;
    dst->activeSelf_ = src.activeSelf_;
    // The parent's copy is finished before its children are visited, so its state can be read
    // here. A part that is itself switched on still counts as inactive below a copied parent that
    // is switched off.
    dst->activeInHierarchy_ = src.activeSelf_ && (parent ? parent->activeInHierarchy_ : true);
    Adopt(std::move(owned), parent);
    for (const auto& ch : src.children_) __builtin_prefetch(ch.get());
    for (const auto& c : src.components_) __builtin_prefetch(c.get());
    ctx.Map(&src, dst);
    // The new object already has its transform, so that one is mapped and filled by hand, and the
    // component loop below skips it.
    ctx.Map(src.transform_, dst->transform_);
    Transform* t = dst->transform_;
    t->localPosition_ = src.transform_->localPosition_;
    t->localRotation_ = src.transform_->localRotation_;
    t->localScale_ = src.transform_->localScale_;
    // Placed before anything hangs below it, so that no subtree is walked for it; every transform of the
    // copy counts as moved.
    if (position)
        t->SetPositionAndRotation(*position, *rotation);
    else
        t->MarkMoved();
    for (const auto& c : src.components_) {
        if (c.get() == src.transform_ || c->destroyed_) continue;
        const TypeInfo* type = c->Type();
        if (!type || !type->create) {
            // The rest of the tree is still copied; the result simply lacks this component.
            Log::Error("cannot copy a component of \"" + src.name_ + "\": its type is not registered");
            continue;
        }
        auto* copy = static_cast<Component*>(type->create().release());
        copy->type_ = type;
        // Mapped and listed before its fields are filled, so that a reference to it from anywhere
        // in the tree can be re-pointed in the later pass.
        ctx.Map(c.get(), copy);
        copied.push_back({c.get(), copy, type});
        dst->Attach(std::unique_ptr<Component>(copy));
    }
    // Children get no placement of their own: they keep their copied local values and follow the
    // root.
    for (const auto& ch : src.children_) CloneTree(*ch, dst, ctx, nullptr, nullptr, copied);
    return dst;
}

GameObject* Scene::Copy(const GameObject& original, Transform* parent, const glm::vec3* position,
                        const glm::quat* rotation) {
    GameObject* p = parent ? parent->gameObject() : nullptr;
    Scene& target = p ? *p->scene() : *this;
    GameObject* copy;
    {
        // Declared first so that it closes last in this block. Creation hooks therefore run when
        // all fields are copied, and before the parent's components hear of the new child below.
        BuildScope scope(target);
        CopyContext ctx;
        std::vector<CopiedComponent> copied;
        copied.swap(target.copyScratch_);  // a copy made by a field setter gets a list of its own
        copy = target.CloneTree(original, p, ctx, position, rotation, copied);
        // Fields copied with references re-pointed, in one pass over the list.
        constexpr std::size_t ahead = 8;
        // A second pass is needed because references may point forward: a component on the root
        // can refer to one on a grandchild, whose copy did not exist when the root was made.
        for (std::size_t i = 0; i < copied.size(); ++i) {
            if (i + ahead < copied.size()) {
                const CopiedComponent& next = copied[i + ahead];
                Prefetch(next.source, next.type->size);
                Prefetch(next.copy, next.type->size);
            }
            const CopiedComponent& c = copied[i];
            void* dst = TypeInfo::Self(static_cast<Object*>(c.copy));
            const void* src = TypeInfo::Self(static_cast<const Object*>(c.source));
            for (const auto& f : c.type->fields) f.copy(dst, src, ctx);
        }
        copied.clear();
        // The emptied list goes back for its capacity. A nested copy may have put its own there
        // already; the swap replaces it with this one.
        if (target.copyScratch_.empty()) target.copyScratch_.swap(copied);
    }
    if (p)
        for (const auto& c : p->Components())
            if (c->Created()) c->OnChildrenChanged();
    return copy;
}

GameObject* Scene::Instantiate(const GameObject& original, Transform* parent) {
    return Copy(original, parent, nullptr, nullptr);
}

GameObject* Scene::Instantiate(const GameObject& original, const glm::vec3& position,
                               const glm::quat& rotation, Transform* parent) {
    return Copy(original, parent, &position, &rotation);
}

// ---------------------------------------------------------------------------------------------
// Finding

std::vector<GameObject*> Scene::Roots() const {
    std::vector<GameObject*> out;
    for (const auto& r : roots_) out.push_back(r.get());
    return out;
}

// Matches the part before the first slash against the roots and leaves the rest to the transform:
// "a/b/c" looks for "b/c" below a root "a". If that fails, a later root of the same name is tried.
// Inactive roots are matched too.
GameObject* Scene::Find(std::string_view path) const {
    auto slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    for (const auto& r : roots_) {
        if (r->Name() != first) continue;
        if (slash == std::string_view::npos) return r.get();
        if (Transform* t = r->transform()->Find(path.substr(slash + 1))) return t->gameObject();
    }
    return nullptr;
}

namespace {
void CollectTagged(GameObject* g, std::string_view tag, std::vector<GameObject*>& out, bool firstOnly) {
    // An inactive object ends the walk here, so neither it nor anything below it is found.
    // Otherwise a parent comes before its children in the result.
    if (!g->ActiveInHierarchy()) return;
    if (g->CompareTag(tag)) {
        out.push_back(g);
        if (firstOnly) return;
    }
    for (const auto& ch : g->Children()) {
        CollectTagged(ch.get(), tag, out, firstOnly);
        if (firstOnly && !out.empty()) return;
    }
}
}  // namespace

GameObject* Scene::FindWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    for (const auto& r : roots_) {
        CollectTagged(r.get(), tag, out, true);
        if (!out.empty()) return out.front();
    }
    return nullptr;
}

std::vector<GameObject*> Scene::FindAllWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    for (const auto& r : roots_) CollectTagged(r.get(), tag, out, false);
    return out;
}

// ---------------------------------------------------------------------------------------------
// Destroying

void Scene::Destroy(Object* target, float delaySeconds) {
    // Nothing is destroyed yet: ProcessDestroys does it at the end of a frame. At time 10 a delay
    // of 2 is due at 12, and a negative delay counts as 0.
    if (!target || !target->Alive()) return;
    destroys_.push_back({target, Time::TimeSinceStart() + std::max(0.0f, delaySeconds)});
}

void Scene::DestroyImmediate(Object* target) {
    if (!target || !target->Alive()) return;
    if (auto* go = dynamic_cast<GameObject*>(target)) return DestroyObjectNow(go);
    if (auto* c = dynamic_cast<Component*>(target)) {
        if (dynamic_cast<Transform*>(c)) {
            Log::Error("a transform cannot be destroyed on its own; destroy its game object");
            return;
        }
        return DestroyComponentNow(c);
    }
}

// Runs over the whole tree before any OnDestroy, so every behaviour in it is deactivated by then.
// The mark goes up first, so that a hook which destroys or reactivates the object finds it already
// under way.
void Scene::DisableSubtree(GameObject* obj) {
    obj->destroying_ = true;
    for (const auto& c : obj->components_) {
        if (!c->IsBehaviour()) continue;
        auto* b = static_cast<Behaviour*>(c.get());
        b->Deactivate();
        b->StopAllRoutines();
    }
    for (const auto& ch : obj->children_) DisableSubtree(ch.get());
}

void Scene::DestroyHooks(GameObject* obj) {
    for (const auto& c : obj->components_) {
        if (c->destroyed_) continue;
        // Marked before the hook, so that destroying the same component from inside OnDestroy does
        // nothing. A component that was never created gets no OnDestroy.
        c->destroyed_ = true;
        if (c->created_) c->OnDestroy();
    }
    for (const auto& ch : obj->children_) DestroyHooks(ch.get());
}

// Takes a behaviour out of the started count, the hook lists and the first-frame queue. It can be
// called again without harm: forgotten_ guards the count, and each list entry is compared with the
// behaviour before it is cleared.
void Scene::Forget(Behaviour* b) {
    if (b->started_ && !b->forgotten_) {
        b->forgotten_ = true;
        --started_;
    }
    for (int k = 0; k < kHookKinds; ++k) DropHook(b, k);
    if (b->queued_) {
        auto& list = b->inBatch_ ? firstFrameBatch_ : pending_;
        // Cleared, not erased, so that the queueIndex_ of the others stays right. With A, B, C
        // pending, destroying B leaves a gap; destroying C then trims the end back to just A.
        if (b->queueIndex_ < list.size() && list[b->queueIndex_] == b) list[b->queueIndex_] = nullptr;
        // Objects made and destroyed before they ever ran leave no trail in the queue.
        if (!b->inBatch_)
            while (!pending_.empty() && !pending_.back()) pending_.pop_back();
        b->queued_ = false;
    }
}

void Scene::DropHook(Behaviour* b, int kind) {
    HookList& list = hooks_[kind];
    std::size_t i = b->hookIndex_[kind];
    if (i < list.items.size() && list.items[i] == b) {
        // The gap keeps every other behaviour's hookIndex_ valid until Compact closes it at the
        // end of the frame.
        list.items[i] = nullptr;
        list.active[i] = 0;
        list.holes = true;
    }
}

void Scene::ForgetTree(GameObject* obj) {
    for (const auto& c : obj->components_)
        if (c->IsBehaviour()) Forget(static_cast<Behaviour*>(c.get()));
    for (const auto& ch : obj->children_) ForgetTree(ch.get());
}

void Scene::DestroyObjectNow(GameObject* obj) {
    if (obj->destroying_) return;
    // Read now because Release clears the link, and the parent's components are told only after
    // the tree is gone.
    GameObject* parent = obj->parent_;
    DisableSubtree(obj);
    DestroyHooks(obj);
    // Must come before the tree is freed, since the queues and hook lists hold plain pointers to
    // its behaviours.
    ForgetTree(obj);
    auto owned = Release(obj);
    owned.reset();
    if (parent && parent->Alive() && !parent->destroying_)
        for (const auto& c : parent->components_)
            if (c->created_ && !c->destroyed_) c->OnChildrenChanged();
}

void Scene::DestroyComponentNow(Component* c) {
    if (c->destroyed_) return;
    GameObject* go = c->owner_;
    if (c->IsBehaviour()) {
        auto* b = static_cast<Behaviour*>(c);
        b->Deactivate();
        b->StopAllRoutines();
        Forget(b);
    }
    c->destroyed_ = true;
    if (c->created_) c->OnDestroy();
    auto& list = go->components_;
    // Searched for only after OnDestroy has run, because that hook may have changed the object's
    // component list.
    for (auto it = list.begin(); it != list.end(); ++it)
        if (it->get() == c) {
            list.erase(it);
            break;
        }
}

void Scene::ProcessDestroys(bool all) {
    if (destroys_.empty()) return;
    const double now = Time::TimeSinceStart();
    std::vector<PendingDestroy> due;
    std::vector<PendingDestroy> later;
    for (auto& d : destroys_) {
        if (all || d.at <= now + 1e-9)
            due.push_back(std::move(d));
        else
            later.push_back(std::move(d));
    }
    // Put back before anything is destroyed, so that a Destroy called from one of the hooks is
    // added to this list and waits for the next pass.
    destroys_ = std::move(later);
    for (auto& d : due)
        if (Object* o = d.target.Get()) DestroyImmediate(o);
}

// ---------------------------------------------------------------------------------------------
// The frame

void Scene::QueueFirstFrame(Behaviour* b) {
    // Queued at most once at a time, and not again after it has started. The index noted below
    // lets Forget find the entry without a search.
    if (b->queued_ || b->started_) return;
    b->queued_ = true;
    b->inBatch_ = false;
    b->queueIndex_ = pending_.size();
    pending_.push_back(b);
}

void Scene::RunFirstFrames() {
    if (pending_.empty()) return;
    // Kept as a member so that a destroy during one of these hooks can take later entries out.
    firstFrameBatch_ = std::move(pending_);
    pending_.clear();
    // Gaps go before the sort because its comparison reads each entry. Behaviours queued by the
    // hooks below land in the emptied pending_ and wait for the next call.
    std::erase(firstFrameBatch_, nullptr);
    std::stable_sort(firstFrameBatch_.begin(), firstFrameBatch_.end(),
                     [](Behaviour* a, Behaviour* b) { return a->ExecutionOrder() < b->ExecutionOrder(); });
    for (std::size_t i = 0; i < firstFrameBatch_.size(); ++i) {
        // Sorting moved the entries, so each index is written anew; the flag tells Forget to look
        // in this batch and not in pending_.
        firstFrameBatch_[i]->inBatch_ = true;
        firstFrameBatch_[i]->queueIndex_ = i;
    }
    for (std::size_t i = 0; i < firstFrameBatch_.size(); ++i) {
        Behaviour* b = firstFrameBatch_[i];
        if (!b) continue;
        b->queued_ = false;
        b->inBatch_ = false;
        // Disabled before its first frame: it waits for its next enable.
        if (!b->active_) continue;
        b->started_ = true;
        ++started_;
        // Added to the hook lists before OnFirstFrame, so that a behaviour destroyed by its own
        // hook has entries for Forget to clear.
        for (int k = 0; k < kHookKinds; ++k) {
            b->hookIndex_[k] = hooks_[k].items.size();
            hooks_[k].items.push_back(b);
            hooks_[k].active.push_back(1);
        }
        b->OnFirstFrame();
    }
    firstFrameBatch_.clear();
}

Scene::SlotToken Scene::AddToSlot(FrameSlot slot, std::function<void()> work, int order) {
    SlotWork w{++lastSlot_, slot, order, std::move(work)};
    // Keeps the work sorted by slot, then by order, with equals in the order they were added: a
    // new 0 among orders 0, 0, 5 goes third.
    auto pos = std::upper_bound(slots_.begin(), slots_.end(), w, [](const SlotWork& a, const SlotWork& b) {
        return a.slot != b.slot ? a.slot < b.slot : a.order < b.order;
    });
    slots_.insert(pos, std::move(w));
    return lastSlot_;
}

void Scene::RemoveFromSlot(SlotToken token) {
    std::erase_if(slots_, [token](const SlotWork& w) { return w.token == token; });
}

void Scene::RunSlot(FrameSlot slot) {
    // Walked by index with the size read each round, since work that adds a slot may move the
    // vector's storage.
    for (std::size_t i = 0; i < slots_.size(); ++i)
        if (slots_[i].slot == slot) {
            auto work = slots_[i].work;  // a slot may add or remove slots while it runs
            work();
        }
}

void Scene::Compact() {
    for (int k = 0; k < kHookKinds; ++k) {
        HookList& list = hooks_[k];
        if (!list.holes) continue;
        std::size_t out = 0;
        for (std::size_t i = 0; i < list.items.size(); ++i) {
            if (!list.items[i]) continue;
            // Done in place and in order, since out never passes i: A, gap, C becomes A, C, and
            // C's hookIndex_ goes from 2 to 1.
            list.items[out] = list.items[i];
            list.active[out] = list.active[i];
            list.items[out]->hookIndex_[k] = out;
            ++out;
        }
        list.items.resize(out);
        list.active.resize(out);
        list.holes = false;
    }
}

void Scene::Frame(float unscaledDelta) {
    CurrentWhile running(this);
    Time::BeginFrame(unscaledDelta);

    RunFirstFrames();
    RunSlot(FrameSlot::Input);

    // Time left over is carried to the next frame. With a step of 0.02, a frame of 0.05 runs two
    // steps and keeps 0.01. The small slack below stops rounding from putting off a step that is
    // due.
    physicsAccumulator_ += Time::DeltaTime();
    const double step = Time::FixedDeltaTime();
    while (physicsAccumulator_ + 1e-7 >= step) {
        physicsAccumulator_ -= step;
        Time::BeginPhysicsStep();
        Dispatch(kPhysicsHook, [](Behaviour* b) { b->OnPhysicsStep(); });
        RunSlot(FrameSlot::PhysicsTweens);
        RunSlot(FrameSlot::Physics);
        routines_.ResumePhysicsStep();
        Time::EndPhysicsStep();
    }

    // A second round, so that behaviours queued by the first round, by input or by physics have
    // their first frame before this frame's OnFrame.
    RunFirstFrames();
    Dispatch(kFrameHook, [](Behaviour* b) { b->OnFrame(); });
    routines_.ResumeFrame();
    RunSlot(FrameSlot::FrameTweens);
    RunSlot(FrameSlot::Animation);
    Dispatch(kLateHook, [](Behaviour* b) { b->OnLateFrame(); });

    RunSlot(FrameSlot::Render);
    routines_.ResumeEndOfFrame();
    // After rendering, so an object destroyed with no delay during the frame is still there for
    // its later slots. Compact comes last and also closes the gaps these destroys leave.
    ProcessDestroys(false);
    Compact();
}

// ---------------------------------------------------------------------------------------------

namespace {
// Null for a null pointer and for an object that is neither a game object nor a component, in
// which case the two functions below do nothing.
Scene* SceneOf(Object* o) {
    if (auto* go = dynamic_cast<GameObject*>(o)) return go->scene();
    if (auto* c = dynamic_cast<Component*>(o)) return c->scene();
    return nullptr;
}
}  // namespace

void Destroy(Object* target, float delaySeconds) {
    if (Scene* s = SceneOf(target)) s->Destroy(target, delaySeconds);
}

void DestroyImmediate(Object* target) {
    if (Scene* s = SceneOf(target)) s->DestroyImmediate(target);
}

GameObject* Instantiate(const GameObject& original, Transform* parent) {
    // The parent's scene comes first, then the current one, and the original's own only when no
    // scene is current. A template kept in a scene of its own is thus copied into the current
    // scene.
    Scene* s = parent ? parent->scene() : Scene::Current();
    if (!s) s = original.scene();
    return s->Instantiate(original, parent);
}

GameObject* Instantiate(const GameObject& original, const glm::vec3& position, const glm::quat& rotation,
                        Transform* parent) {
    Scene* s = parent ? parent->scene() : Scene::Current();
    if (!s) s = original.scene();
    return s->Instantiate(original, position, rotation, parent);
}

}  // namespace hm
