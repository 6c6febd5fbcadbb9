/*
 * Plays animator controllers: each frame it moves the playing states on, fires the events they
 * pass, picks transitions and writes the blended result to the animated objects. AnimationSystem
 * calls Advance on the enabled animators; layer by layer that runs AdvanceState, then
 * CheckTransitions unless a cross-fade is under way, and Evaluate follows once for all layers.
 * Ready loads the controller on first need. Event receivers may restart a state or destroy the
 * animator in mid-step, so a layer's serial and a Ref to the animator are checked after they run.
 * Tracks are resolved to bindings once and cached until Rebind.
 */
#include "engine/animation/Animator.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"

namespace hm {

namespace {

// The enabled animators of a scene, evaluated together in the Animation slot.
class AnimationSystem : public SceneExtension {
public:
    explicit AnimationSystem(Scene& scene) : scene_(scene) {
        slot_ = scene_.AddToSlot(FrameSlot::Animation, [this] { Run(); });
    }
    ~AnimationSystem() override { scene_.RemoveFromSlot(slot_); }

    void Add(Animator* a) { animators_.emplace_back(a); }
    // Empties the entry and leaves its removal to the next Run. The copy being walked keeps its
    // own reference, which is why Run also asks IsActiveAndEnabled.
    void Remove(Animator* a) {
        for (auto& r : animators_)
            if (r.Get() == a) r.Reset();
    }

private:
    void Run() {
        std::erase_if(animators_, [](const Ref<Animator>& r) { return !r; });
        // Copied: an animation event may enable or disable animators. The copy keeps its buffer.
        list_.assign(animators_.begin(), animators_.end());
        auto& list = list_;
        const float scaled = Time::DeltaTime();
        const float unscaled = Time::UnscaledDeltaTime();
        for (auto& r : list)
            if (Animator* a = r.Get(); a && a->IsActiveAndEnabled())
                a->Advance(a->unscaledTime ? unscaled : scaled);
    }

    Scene& scene_;
    Scene::SlotToken slot_ = 0;
    std::vector<Ref<Animator>> animators_;
    std::vector<Ref<Animator>> list_;
};

glm::quat ToQuat(const glm::vec4& v) {
    return glm::quat(v.w, v.x, v.y, v.z);
}
glm::vec4 FromQuat(const glm::quat& q) {
    return glm::vec4(q.x, q.y, q.z, q.w);
}

// Moves from a to b by w; the ends return exactly a or b. A flag cannot be mixed and switches at
// the halfway point: w 0.3 keeps a, 0.5 takes b.
glm::vec4 Blend(TrackProperty p, const glm::vec4& a, const glm::vec4& b, float w) {
    if (w <= 0) return a;
    if (w >= 1) return b;
    if (p == TrackProperty::Rotation) return FromQuat(glm::slerp(ToQuat(a), ToQuat(b), w));
    if (p == TrackProperty::Active) return w >= 0.5f ? b : a;
    return glm::mix(a, b, w);
}

// Critically damped approach (the usual smooth-damp), so that a damped parameter never overshoots.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
    smoothTime = std::max(0.0001f, smoothTime);
    if (dt <= 0) return current;
    const float omega = 2.0f / smoothTime;
    const float x = omega * dt;
    // An approximation of exp(-x). From 0 towards 1 at rest, with smoothTime 0.2 and dt 0.1: omega
    // is 10, x is 1, e about 0.368, change and temp are both -1, so the result is 1 - 2 * 0.368,
    // about 0.26.
    const float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const float change = current - target;
    const float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * e;
    float out = target + (change + temp) * e;
    // Catches a step past the target: going from 0 to 1, an out of 1.02 makes both sides true, so
    // the value is pinned to 1 and its speed dropped.
    if ((target - current > 0.0f) == (out > target)) {
        out = target;
        velocity = 0;
    }
    return out;
}

}  // namespace

void Animator::Reflect(TypeBuilder<Animator>& t) {
    t.Base<Behaviour>();
    t.Field("controllerPath", &Animator::controllerPath);
    t.Field("unscaledTime", &Animator::unscaledTime);
    t.Method("SetTrigger", &Animator::SetTriggerByName);
    t.Method("Play", &Animator::PlayByName);
}

void Animator::OnEnable() {
    if (Scene* s = scene(); s && s->Live()) s->Extension<AnimationSystem>().Add(this);
}

void Animator::OnDisable() {
    if (Scene* s = scene(); s) {
        if (auto* sys = s->FindExtension<AnimationSystem>()) sys->Remove(this);
    }
}

void Animator::WarnOnce(const std::string& text) {
    if (warned_.insert(text).second) Log::Warning(text);
}

// Starts over with the given controller: parameters at their defaults, each layer in its default
// state. Marking the path as tried keeps Ready from loading controllerPath over it, also when null
// is passed to leave the animator without a controller. params_ follows the order of Parameters(),
// so one index fits both.
void Animator::SetController(std::shared_ptr<const AnimatorController> controller) {
    controller_ = std::move(controller);
    triedPath_ = true;
    overrides_.reset();
    layers_.clear();
    params_.clear();
    if (!controller_) return;
    for (const auto& p : controller_->Parameters()) {
        Param v;
        v.f = p.type == ParameterType::Int ? static_cast<float>(p.defaultInt) : p.defaultFloat;
        v.i = p.defaultInt;
        v.b = p.defaultBool;
        if (p.type == ParameterType::Trigger) v.b = false;
        params_.push_back(v);
    }
    for (const auto& l : controller_->Layers()) {
        LayerRun run;
        run.weight = l.weight;
        StartState(run, l.defaultState, 0);
        layers_.push_back(run);
    }
}

// A new base restarts the layers; the same base leaves states and parameters running and changes
// just the clips. Null returns to the controller's own clips. overrides_ is assigned last because
// SetController clears it.
void Animator::SetOverrideController(std::shared_ptr<const AnimatorOverrideController> overrides) {
    if (overrides && overrides->Base() != controller_) SetController(overrides->Base());
    overrides_ = std::move(overrides);
    overridesVersion_ = overrides_ ? overrides_->Version() : 0;
}

// Loads controllerPath on the first call that needs it. The attempt is marked before it is made,
// so a bad path costs one try instead of one per frame. A later change of controllerPath is
// therefore ignored and needs SetController.
bool Animator::Ready() {
    if (!controller_ && !triedPath_ && !controllerPath.empty()) {
        triedPath_ = true;
        // A scene names the path: it is looked up in the content (AnimatorController::Load confines a
        // relative one), never taken as a file anywhere else.
        if (std::filesystem::path(controllerPath).is_absolute())
            Log::Error("Animator on \"" + gameObject()->Name() + "\": controller path \"" + controllerPath +
                       "\" is absolute; controller paths are relative to the content");
        else if (auto c = AnimatorController::LoadCached(controllerPath))
            SetController(c);
    }
    return controller_ != nullptr;
}

const AnimatorController* Animator::Controller() {
    Ready();
    return controller_.get();
}

int Animator::ParamIndex(std::string_view name, ParameterType type) {
    if (!Ready()) return -1;
    const int i = controller_->FindParameter(name);
    const std::string who = "Animator on \"" + gameObject()->Name() + "\": ";
    if (i < 0) {
        WarnOnce(who + "no parameter \"" + std::string(name) + "\"");
        return -1;
    }
    const ParameterType have = controller_->Parameters()[i].type;
    // One-way: the Bool calls also work on a trigger, but SetTrigger on a plain Bool is refused.
    const bool compatible = have == type || (type == ParameterType::Bool && have == ParameterType::Trigger);
    if (!compatible) {
        WarnOnce(who + "parameter \"" + std::string(name) + "\" is of another type");
        return -1;
    }
    return i;
}

void Animator::SetFloat(std::string_view name, float value) {
    if (int i = ParamIndex(name, ParameterType::Float); i >= 0) {
        params_[i].f = value;
        // A jump leaves no speed behind, so a later damped call starts from rest.
        params_[i].velocity = 0;
    }
}

// Takes one damped step towards value and keeps the speed in the parameter, so it has to be called
// repeatedly, with the time passed since the last call, to arrive.
void Animator::SetFloat(std::string_view name, float value, float dampTime, float deltaTime) {
    if (int i = ParamIndex(name, ParameterType::Float); i >= 0)
        params_[i].f = SmoothDamp(params_[i].f, value, params_[i].velocity, dampTime, deltaTime);
}

float Animator::GetFloat(std::string_view name) {
    int i = ParamIndex(name, ParameterType::Float);
    return i >= 0 ? params_[i].f : 0.0f;
}

void Animator::SetInteger(std::string_view name, int value) {
    if (int i = ParamIndex(name, ParameterType::Int); i >= 0) params_[i].i = value;
}

int Animator::GetInteger(std::string_view name) {
    int i = ParamIndex(name, ParameterType::Int);
    return i >= 0 ? params_[i].i : 0;
}

void Animator::SetBool(std::string_view name, bool value) {
    if (int i = ParamIndex(name, ParameterType::Bool); i >= 0) params_[i].b = value;
}

bool Animator::GetBool(std::string_view name) {
    int i = ParamIndex(name, ParameterType::Bool);
    return i >= 0 && params_[i].b;
}

// Stays set across frames; CheckTransitions clears it when it takes a transition that tests it.
void Animator::SetTrigger(std::string_view name) {
    if (int i = ParamIndex(name, ParameterType::Trigger); i >= 0) params_[i].b = true;
}

void Animator::ResetTrigger(std::string_view name) {
    if (int i = ParamIndex(name, ParameterType::Trigger); i >= 0) params_[i].b = false;
}

std::shared_ptr<const AnimationClip> Animator::StateClip(int layer, int state) const {
    const AnimatorState& st = controller_->Layers()[layer].states[state];
    if (st.clip.empty()) return nullptr;
    return overrides_ ? overrides_->Clip(st.clip) : controller_->Clip(st.clip);
}

// Falls back to 1 second for a missing or zero-length clip, so dividing by it stays defined and
// such a state still has a normalized time.
float Animator::StateLength(int layer, int state) const {
    auto clip = StateClip(layer, state);
    return clip && clip->length > 0 ? clip->length : 1.0f;
}

float Animator::StateSpeed(int layer, int state) {
    const AnimatorState& st = controller_->Layers()[layer].states[state];
    float s = st.speed;
    if (st.speedParameter >= 0) s *= params_[st.speedParameter].f;
    return s;
}

void Animator::StartState(LayerRun& run, int state, float normalizedTime) {
    run.current.state = state;
    run.current.time = 0;
    run.fading = false;
    // Tells AdvanceState and FireEvents, if an event receiver called from there led here, that the
    // layer has been sent elsewhere.
    ++run.serial;
    if (controller_ && state >= 0) {
        const int layer = static_cast<int>(&run - layers_.data());
        const float len =
            (layer >= 0 && layer < static_cast<int>(layers_.size())) ? StateLength(layer, state) : 1.0f;
        // From normalized to seconds: 0.25 in a clip of 2 seconds starts at 0.5.
        run.current.time = static_cast<double>(normalizedTime) * len;
    }
}

AnimatorStateInfo Animator::StateInfo(int layer, bool next) {
    AnimatorStateInfo info;
    if (!Ready() || layer < 0 || layer >= static_cast<int>(layers_.size())) return info;
    const LayerRun& run = layers_[layer];
    if (next && !run.fading) return info;
    const auto& playing = next ? run.next : run.current;
    const AnimatorState& st = controller_->Layers()[layer].states[playing.state];
    info.name = st.name;
    info.loop = st.loop;
    info.length = StateLength(layer, playing.state);
    // Not wrapped: 5 seconds into a looping 2-second clip gives 2.5, two full loops and a half.
    info.normalizedTime = static_cast<float>(playing.time / info.length);
    return info;
}

AnimatorStateInfo Animator::GetCurrentStateInfo(int layer) {
    return StateInfo(layer, false);
}

AnimatorStateInfo Animator::GetNextStateInfo(int layer) {
    return StateInfo(layer, true);
}

bool Animator::IsInTransition(int layer) {
    return Ready() && layer >= 0 && layer < static_cast<int>(layers_.size()) && layers_[layer].fading;
}

// A negative layer searches the layers in order and starts the state on the first that has it,
// leaving the others alone. The change is immediate, without a cross-fade, and ends one that is
// running.
void Animator::Play(std::string_view state, int layer, float normalizedTime) {
    if (!Ready()) return;
    const auto& layers = controller_->Layers();
    for (int l = 0; l < static_cast<int>(layers.size()); ++l) {
        if (layer >= 0 && l != layer) continue;
        const int s = layers[l].FindState(state);
        if (s < 0) continue;
        StartState(layers_[l], s, normalizedTime);
        return;
    }
    WarnOnce("Animator on \"" + gameObject()->Name() + "\": no state \"" + std::string(state) + "\"" +
             (layer >= 0 ? " on layer " + std::to_string(layer) : ""));
}

int Animator::LayerCount() {
    return Ready() ? static_cast<int>(layers_.size()) : 0;
}

float Animator::GetLayerWeight(int layer) {
    if (!Ready() || layer < 0 || layer >= static_cast<int>(layers_.size())) return 0;
    // The base layer counts as full weight here and in Evaluate, so a weight set on layer 0 has no
    // effect.
    return layer == 0 ? 1.0f : layers_[layer].weight;
}

void Animator::SetLayerWeight(int layer, float weight) {
    if (!Ready() || layer < 0 || layer >= static_cast<int>(layers_.size())) return;
    layers_[layer].weight = std::clamp(weight, 0.0f, 1.0f);
}

// prevTime is the layer's time before this step. run has to be an element of layers_, as its index
// is taken from its address. Exit time and conditions must hold together; a transition with
// neither holds at once.
bool Animator::ConditionsHold(const AnimatorTransition& t, const LayerRun& run, double prevTime) {
    if (t.hasExitTime) {
        const int layer = static_cast<int>(&run - layers_.data());
        const double len = StateLength(layer, run.current.state);
        const double before = prevTime / len, now = run.current.time / len;
        const bool loop = controller_->Layers()[layer].states[run.current.state].loop;
        if (loop) {
            // Once per loop: the exit point of some loop was passed during this step.
            const double k = std::ceil(before - t.exitTime);
            // k counts the loops to the next exit point. With exitTime 0.8 and a step from 1.75 to
            // 1.85, k is ceil(0.95) = 1 and the point 1.8 lies inside the step. An exitTime of 2.5
            // gives a negative k early on; the floor at 0 keeps the point at 2.5 instead of an
            // earlier loop.
            const double point = t.exitTime + std::max(0.0, k);
            if (!(point > before - 1e-9 && point <= now)) return false;
        } else if (now < t.exitTime) {
            // The time of a state that does not loop runs on past its clip's end, so the exit
            // stays open once reached and may lie beyond 1.
            return false;
        }
    }
    for (const auto& c : t.conditions) {
        const Param& p = params_[c.parameter];
        const ParameterType type = controller_->Parameters()[c.parameter].type;
        const float v = type == ParameterType::Int ? static_cast<float>(p.i) : p.f;
        bool ok = false;
        switch (c.mode) {
            case ConditionMode::If:
                ok = p.b;
                break;
            case ConditionMode::IfNot:
                ok = !p.b;
                break;
            case ConditionMode::Greater:
                ok = v > c.threshold;
                break;
            case ConditionMode::Less:
                ok = v < c.threshold;
                break;
            case ConditionMode::Equals:
                ok = p.i == static_cast<int>(c.threshold);
                break;
            case ConditionMode::NotEqual:
                ok = p.i != static_cast<int>(c.threshold);
                break;
        }
        if (!ok) return false;
    }
    return true;
}

// Takes at most one transition per step, the first in the controller's order that fits, so that
// order is the priority.
void Animator::CheckTransitions(int layer, double prevTime) {
    LayerRun& run = layers_[layer];
    if (run.fading) return;  // a cross-fade runs to its end before the next transition
    const AnimatorLayer& def = controller_->Layers()[layer];
    for (const auto& t : def.transitions) {
        // A negative from matches whichever state is current. Without the self test below, such a
        // transition would keep re-entering its own target while its conditions hold.
        if (t.from >= 0 && t.from != run.current.state) continue;
        if (t.from < 0 && t.to == run.current.state && !t.canTransitionToSelf) continue;
        if (!ConditionsHold(t, run, prevTime)) continue;
        // Triggers are used up once their transition is accepted; a failed check leaves them set.
        // Layers share params_ and run in order, so a trigger taken by layer 0 is gone when layer
        // 1 looks.
        for (const auto& c : t.conditions)
            if (controller_->Parameters()[c.parameter].type == ParameterType::Trigger)
                params_[c.parameter].b = false;
        if (t.duration <= 0) {
            StartState(run, t.to, t.offset);
        } else {
            run.fading = true;
            run.fadeElapsed = 0;
            run.fadeDuration = t.duration;
            run.next.state = t.to;
            // offset is a fraction of the target's length, while duration is in seconds.
            run.next.time = static_cast<double>(t.offset) * StateLength(layer, t.to);
        }
        return;
    }
}

// Returns false when an event receiver destroyed the animator or restarted this layer; the caller
// must then leave the layer alone for this step. The time is moved before the events fire, so a
// receiver asking for the state info sees the new position.
bool Animator::AdvanceState(int layer, StatePlay& play, float dt) {
    const double from = play.time;
    play.time += static_cast<double>(dt) * StateSpeed(layer, play.state);
    const unsigned serial = layers_[layer].serial;
    Ref<Animator> self(this);
    FireEvents(layer, play.state, from, play.time);
    return self && layers_.size() > static_cast<std::size_t>(layer) && layers_[layer].serial == serial;
}

void Animator::FireEvents(int layer, int state, double from, double to) {
    if (to <= from) return;
    // Holding the clip here keeps the event pointers in due valid while receivers run.
    auto clip = StateClip(layer, state);
    if (!clip || clip->events.empty()) return;
    const bool loop = controller_->Layers()[layer].states[state].loop;
    const double len = clip->length > 0 ? clip->length : 1.0;
    struct Due {
        double at;
        const AnimationEvent* ev;
    };
    std::vector<Due> due;
    // Each step covers [from, to): an event at 0 fires as the state starts, and none fires twice.
    const long firstLoop = loop ? static_cast<long>(std::floor(from / len)) : 0;
    // A step may cross several loops: from 0.5 to 4.5 in a 2-second clip, k runs from 0 to 2 and
    // an event at 1 is due at 1 and 3.
    const long lastLoop = loop ? static_cast<long>(std::floor(to / len)) : 0;
    for (long k = firstLoop; k <= lastLoop; ++k)
        for (const auto& e : clip->events) {
            const double at = static_cast<double>(k) * len + e.time;
            if (at >= from && at < to) due.push_back({at, &e});
        }
    if (due.empty()) return;
    std::stable_sort(due.begin(), due.end(), [](const Due& a, const Due& b) { return a.at < b.at; });
    Ref<Animator> self(this);
    const unsigned serial = layers_[layer].serial;
    GameObject* owner = gameObject();
    for (const auto& d : due) {
        const AnimationEvent& e = *d.ev;
        Value arg = e.argument;
        if (!e.objectPath.empty()) {
            Transform* t = transform()->Find(e.objectPath);
            arg = t ? Value(static_cast<Object*>(t->gameObject())) : Value(static_cast<Object*>(nullptr));
        }
        // Collected first: a receiver may add or remove components.
        std::vector<Ref<Component>> receivers;
        for (const auto& c : owner->Components()) {
            const TypeInfo* info = Registry::Of(*c);
            if (info && info->Method(e.function)) receivers.emplace_back(c.get());
        }
        if (receivers.empty())
            WarnOnce("Animator on \"" + owner->Name() + "\": no receiver for animation event \"" +
                     e.function + "\"");
        for (auto& r : receivers)
            if (r) InvokeMethod(r.Get(), e.function, arg);
        if (!self || layers_[layer].serial != serial) return;  // destroyed or sent elsewhere by a receiver
    }
}

void Animator::Advance(float deltaTime) {
    if (!Ready()) return;
    if (overrides_ && overrides_->Version() != overridesVersion_) overridesVersion_ = overrides_->Version();
    Ref<Animator> self(this);
    for (int l = 0; l < static_cast<int>(layers_.size()); ++l) {
        LayerRun& run = layers_[l];
        const double prev = run.current.time;
        // On false the layer skips its fade and transitions for this frame; the other layers go
        // on, and Evaluate still poses the new state. If the animator itself is gone, no member
        // may be touched.
        if (!AdvanceState(l, run.current, deltaTime)) {
            if (!self) return;
            continue;
        }
        if (run.fading) {
            if (!AdvanceState(l, run.next, deltaTime)) {
                if (!self) return;
                continue;
            }
            run.fadeElapsed += deltaTime;
            if (run.fadeElapsed >= run.fadeDuration) {
                // The next state keeps the time it reached while fading in, so its clip runs on
                // without a jump. With a duration of 0.25 and steps of 0.1 this happens on the
                // third step.
                run.current = run.next;
                run.fading = false;
                ++run.serial;
            }
        } else {
            CheckTransitions(l, prev);
        }
    }
    Evaluate();
}

// Needed after objects below the animator were added, moved or renamed, because lookups are
// cached, failed ones included. The three are cleared together, as both maps lead to indices into
// bindings_; the next Evaluate fills them again.
void Animator::Rebind() {
    bindings_.clear();
    bindingIndex_.clear();
    clipBindings_.clear();
}

// Resolves a track to an index in bindings_, or -1, and remembers either result so that a failed
// search is not repeated. Clips that drive the same property at the same path get the same index,
// which is what lets states and layers blend into one value. The key for the rotation of
// "Hips/Spine" is that path, 1 and two empty parts, split by newlines.
int Animator::Bind(const AnimationTrack& track) {
    std::string key = track.path + "\n" + std::to_string(static_cast<int>(track.property)) + "\n" +
                      track.component + "\n" + track.field;
    auto it = bindingIndex_.find(key);
    if (it != bindingIndex_.end()) return it->second;
    Binding b;
    b.property = track.property;
    Transform* t = track.path.empty() ? transform() : transform()->Find(track.path);
    if (!t && !track.path.empty()) {
        // Rigs imported under another root: fall back to the bone's own name.
        const std::string last = track.path.substr(track.path.rfind('/') + 1);
        // Children are pushed last to first, so the walk goes down the hierarchy in child order
        // and the first match wins when names repeat.
        std::vector<Transform*> stack{transform()};
        while (!stack.empty() && !t) {
            Transform* x = stack.back();
            stack.pop_back();
            if (x != transform() && x->gameObject()->Name() == last) t = x;
            for (int i = x->ChildCount() - 1; i >= 0; --i) stack.push_back(x->GetChild(i));
        }
    }
    int index = -1;
    if (!t) {
        WarnOnce("Animator on \"" + gameObject()->Name() + "\": nothing at \"" + track.path +
                 "\" to animate");
    } else {
        b.transform = t;
        b.object = t->gameObject();
        bool ok = true;
        if (track.property == TrackProperty::Field) {
            ok = false;
            for (const auto& c : t->gameObject()->Components()) {
                const TypeInfo* info = Registry::Of(*c);
                if (!info || info->name != track.component) continue;
                const FieldInfo* f = info->Field(track.field);
                // The search ends at the first component of the type, even if that one lacks a
                // readable and writable field.
                if (!f || !f->get || !f->set) break;
                b.component = c.get();
                b.field = f;
                const Value v = f->get(TypeInfo::Self(c.get()));
                b.intField = std::holds_alternative<int>(v);
                b.boolField = std::holds_alternative<bool>(v);
                ok = true;
                break;
            }
            if (!ok)
                WarnOnce("Animator on \"" + gameObject()->Name() + "\": no field " + track.component + "." +
                         track.field + " at \"" + track.path + "\"");
        }
        if (ok) {
            index = static_cast<int>(bindings_.size());
            if (track.property == TrackProperty::Position || track.property == TrackProperty::Rotation) {
                const auto other = track.property == TrackProperty::Position ? TrackProperty::Rotation
                                                                             : TrackProperty::Position;
                // Whichever of position and rotation is bound second finds the first and links
                // both ways; index is the place push_back is about to give b.
                const auto o =
                    bindingIndex_.find(track.path + "\n" + std::to_string(static_cast<int>(other)) + "\n" +
                                       track.component + "\n" + track.field);
                if (o != bindingIndex_.end() && o->second >= 0) {
                    b.pose = o->second;
                    bindings_[o->second].pose = index;
                }
            }
            bindings_.push_back(b);
        }
    }
    bindingIndex_[key] = index;
    return index;
}

// One entry per track of the clip, in track order, with -1 for a track that has no target.
// Evaluate relies on that to walk both lists with one counter.
const Animator::ClipBindings& Animator::BindingsFor(const std::shared_ptr<const AnimationClip>& clip) {
    auto it = clipBindings_.find(clip.get());
    if (it != clipBindings_.end() && it->second.clip == clip) return it->second;
    ClipBindings cb;
    cb.clip = clip;
    for (const auto& track : clip->tracks) cb.bindings.push_back(Bind(track));
    return clipBindings_[clip.get()] = std::move(cb);
}

glm::vec4 Animator::Read(const Binding& b) const {
    Transform* t = b.transform.Get();
    if (!t) return glm::vec4(0);
    switch (b.property) {
        case TrackProperty::Position:
            return glm::vec4(t->LocalPosition(), 0);
        case TrackProperty::Rotation:
            return FromQuat(t->LocalRotation());
        case TrackProperty::Scale:
            return glm::vec4(t->LocalScale(), 0);
        case TrackProperty::Active:
            return glm::vec4(t->gameObject()->ActiveSelf() ? 1.0f : 0.0f, 0, 0, 0);
        case TrackProperty::Field: {
            float f = 0;
            if (Component* c = b.component.Get()) ValueTo(b.field->get(TypeInfo::Self(c)), f);
            return glm::vec4(f, 0, 0, 0);
        }
    }
    return glm::vec4(0);
}

// The setters of the transform and the active flag are called just when the value differs, so a
// pose that holds still does not touch them. Fields are set each time.
void Animator::Write(Binding& b, const glm::vec4& v) {
    Transform* t = b.transform.Get();
    if (!t) return;
    switch (b.property) {
        case TrackProperty::Position:
            if (t->LocalPosition() != glm::vec3(v)) t->SetLocalPosition(glm::vec3(v));
            break;
        case TrackProperty::Rotation: {
            glm::quat q = glm::normalize(ToQuat(v));
            if (t->LocalRotation() != q) t->SetLocalRotation(q);
            break;
        }
        case TrackProperty::Scale:
            if (t->LocalScale() != glm::vec3(v)) t->SetLocalScale(glm::vec3(v));
            break;
        case TrackProperty::Active: {
            const bool on = v.x >= 0.5f;
            if (t->gameObject()->ActiveSelf() != on) t->gameObject()->SetActive(on);
            break;
        }
        case TrackProperty::Field:
            if (Component* c = b.component.Get()) {
                // An int field gets the nearest whole number, 2.6 becoming 3, and a flag splits at
                // one half.
                Value val = b.intField    ? Value(static_cast<int>(std::lround(v.x)))
                            : b.boolField ? Value(v.x >= 0.5f)
                                          : Value(v.x);
                b.field->set(TypeInfo::Self(c), val);
            }
            break;
    }
}

// A bone's position and rotation in one move of its transform: its subtree is marked once.
void Animator::WritePose(Binding& position, Binding& rotation) {
    Transform* t = position.transform.Get();
    if (!t) return;
    const glm::vec3 p(position.value);
    const glm::quat q = glm::normalize(ToQuat(rotation.value));
    const bool moved = t->LocalPosition() != p, turned = t->LocalRotation() != q;
    if (moved && turned)
        t->SetLocalPose(p, q);
    else if (moved)
        t->SetLocalPosition(p);
    else if (turned)
        t->SetLocalRotation(q);
}

// Works in three stages: each layer samples its states into layerValue_, the result is blended by
// weight into the values of the bindings, and after the last layer those are written to the
// objects. Nothing is written earlier, so Read sees the objects as they were before this pass.
void Animator::Evaluate() {
    ++stamp_;
    std::vector<int>& touched = touched_;
    touched.clear();
    auto touch = [&](int i) {
        Binding& b = bindings_[i];
        // The first touch in a pass loads the object's present value, the ground a partly weighted
        // layer blends over.
        if (b.stamp != stamp_) {
            b.stamp = stamp_;
            b.value = Read(b);
            touched.push_back(i);
        }
    };
    std::vector<glm::vec4>& layerValue = layerValue_;
    std::vector<unsigned>& layerStamp = layerStamp_;
    // Marks only grow, so stamps left from earlier frames never match.
    unsigned& layerMark = layerMark_;
    for (int l = 0; l < static_cast<int>(layers_.size()); ++l) {
        const LayerRun& run = layers_[l];
        const float weight = l == 0 ? 1.0f : run.weight;
        if (weight <= 0) continue;
        ++layerMark;
        std::vector<int>& layerTouched = layerTouched_;
        layerTouched.clear();
        auto sampleInto = [&](int state, double time, float w) {
            auto clip = StateClip(l, state);
            if (!clip) return;
            const ClipBindings& cb = BindingsFor(clip);
            const bool loop = controller_->Layers()[l].states[state].loop;
            const double len = clip->length;
            // fmod keeps the sign, so a 2-second loop running backwards gives -0.5 here, which is
            // lifted to 1.5 below.
            float at = static_cast<float>(len > 0 ? (loop ? std::fmod(time, len) : std::clamp(time, 0.0, len))
                                                  : 0.0);
            if (loop && at < 0) at += static_cast<float>(len);
            // BindingsFor may just have added bindings, and the arrays must cover their indices.
            layerValue.resize(bindings_.size());
            layerStamp.resize(bindings_.size(), 0);
            for (std::size_t k = 0; k < clip->tracks.size(); ++k) {
                const int i = cb.bindings[k];
                if (i < 0) continue;
                touch(i);
                const glm::vec4 s = clip->tracks[k].Sample(at);
                // A layer starts from the value left by the layers below. A track found in just
                // the next state thus fades in from there, while one found in just the current
                // state keeps its full value until the fade ends.
                if (layerStamp[i] != layerMark) {
                    layerStamp[i] = layerMark;
                    layerValue[i] = bindings_[i].value;
                    layerTouched.push_back(i);
                }
                layerValue[i] = Blend(bindings_[i].property, layerValue[i], s, w);
            }
        };
        sampleInto(run.current.state, run.current.time, 1.0f);
        if (run.fading)
            sampleInto(
                run.next.state, run.next.time,
                run.fadeDuration > 0 ? std::clamp(run.fadeElapsed / run.fadeDuration, 0.0f, 1.0f) : 1.0f);
        // With 2 from below, 6 from this layer and a weight of 0.25, the value becomes 3, which
        // the next layer builds on.
        for (int i : layerTouched)
            bindings_[i].value = Blend(bindings_[i].property, bindings_[i].value, layerValue[i], weight);
    }
    for (int i : touched) {
        Binding& b = bindings_[i];
        if (b.written == stamp_) continue;  // with its transform's other binding
        // The partner counts if it was touched in this pass; otherwise its value is left from an
        // earlier one and must not be written.
        if (b.pose >= 0 && bindings_[b.pose].stamp == stamp_) {
            Binding& other = bindings_[b.pose];
            if (b.property == TrackProperty::Position)
                WritePose(b, other);
            else
                WritePose(other, b);
            other.written = stamp_;
            continue;
        }
        Write(b, b.value);
    }
}

}  // namespace hm
