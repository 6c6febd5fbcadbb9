/*
 * Turns requests such as "move there" or "fade to that colour" into two closures, a begin step and
 * an apply step, and hands them to the TweenSystem that runs them. Begin reads the starting value
 * into a small block of state shared by both closures; apply takes the eased progress and writes
 * the blended value. Begin therefore has to run before the first apply, or the blend would set out
 * from a value not yet read. TweenValue needs no begin, as it is given both ends.
 */
#include "platform/tween/Tweens.h"

#include <cmath>
#include <memory>
#include <numbers>

#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "platform/tween/TweenSystem.h"

namespace hm {

namespace {

// An empty Tween comes back when there is no system to run in, so callers get a handle either way.
// A null target is legal and leaves hasTarget false.
Tween Start(Object* target, float duration, std::function<void()> begin, std::function<void(float)> apply) {
    TweenSystem* system = TweenSystem::For(target);
    if (!system) {
        Log::Error("tween: no live scene to run in");
        return {};
    }
    auto s = std::make_shared<TweenState>();
    s->target = target;
    s->hasTarget = target != nullptr;
    s->duration = duration;
    s->begin = std::move(begin);
    s->apply = std::move(apply);
    return system->Add(std::move(s));
}

// Start and end of a vector tween, shared by its begin and apply steps.
template <class V>
struct Span {
    V from{};
    V to{};
};

template <class V, class Get, class Set>
Tween VectorTween(Object* owner, Get get, Set set, const V& to, float duration) {
    // Begin and apply are separate closures with their own captures, so the span sits behind a
    // shared_ptr: what begin writes to `from` is what apply reads. It is freed with the last
    // closure holding it.
    auto span = std::make_shared<Span<V>>();
    span->to = to;
    // Linear blend: from 2 to 10, e = 0.25 gives 2 + 8 * 0.25 = 4. e is not clamped here, so a
    // value above 1 carries past `to`.
    return Start(
        owner, duration, [span, get] { span->from = get(); },
        [span, set](float e) { set(span->from + (span->to - span->from) * e); });
}

Tween RotationTween(Transform* target, const glm::quat& to, float duration, bool local) {
    if (!target) return {};
    auto span = std::make_shared<Span<glm::quat>>();
    span->to = to;
    // Both closures use t without a null check, relying on the tween ending with its target.
    Ref<Transform> t(target);
    return Start(
        target, duration, [span, t, local] { span->from = local ? t->LocalRotation() : t->Rotation(); },
        [span, t, local](float e) {
            // Slerp keeps the result a unit quaternion and takes the shorter way round: a target
            // 270 degrees away is reached by turning 90 degrees in the other direction.
            glm::quat q = glm::slerp(span->from, span->to, e);
            if (local)
                t->SetLocalRotation(q);
            else
                t->SetRotation(q);
        });
}

}  // namespace

Tween TweenMove(Transform* target, const glm::vec3& to, float duration) {
    // Null has to be turned away here, because Start would accept it as a tween without a target.
    if (!target) return {};
    Ref<Transform> t(target);
    return VectorTween(
        target, [t] { return t->Position(); }, [t](const glm::vec3& v) { t->SetPosition(v); }, to, duration);
}

Tween TweenLocalMove(Transform* target, const glm::vec3& to, float duration) {
    if (!target) return {};
    Ref<Transform> t(target);
    return VectorTween(
        target, [t] { return t->LocalPosition(); }, [t](const glm::vec3& v) { t->SetLocalPosition(v); }, to,
        duration);
}

Tween TweenRotate(Transform* target, const glm::quat& to, float duration) {
    return RotationTween(target, to, duration, false);
}

Tween TweenLocalRotate(Transform* target, const glm::quat& to, float duration) {
    return RotationTween(target, to, duration, true);
}

Tween TweenScale(Transform* target, const glm::vec3& to, float duration) {
    if (!target) return {};
    Ref<Transform> t(target);
    return VectorTween(
        target, [t] { return t->LocalScale(); }, [t](const glm::vec3& v) { t->SetLocalScale(v); }, to,
        duration);
}

Tween TweenScale(Transform* target, float to, float duration) {
    return TweenScale(target, glm::vec3(to), duration);
}

// Here `target` may be null. `get` and `set` must both be callable, since neither is tested before
// use, unlike the callback of TweenValue.
Tween TweenColor(Object* target, std::function<glm::vec4()> get, std::function<void(const glm::vec4&)> set,
                 const glm::vec4& to, float duration) {
    return VectorTween(target, std::move(get), std::move(set), to, duration);
}

Tween TweenColor(Component* target, const glm::vec4& to, float duration) {
    if (!target) return {};
    const TypeInfo* info = Registry::Of(*target);
    // An unregistered type, a type without the field and a field lacking either accessor all end
    // in the same log line and an empty Tween. The closures keep the bare field pointer, so the
    // type's registration must outlast the tween.
    const FieldInfo* field = info ? info->Field("color") : nullptr;
    if (!field || !field->get || !field->set) {
        Log::Error("tween: " + (info ? info->name : std::string("the component")) +
                   " has no colour to tween");
        return {};
    }
    Ref<Component> c(target);
    return VectorTween(
        target,
        [c, field] {
            // Opaque white is the start if ValueTo leaves v unwritten.
            glm::vec4 v(1);
            ValueTo(field->get(TypeInfo::Self(c.Get())), v);
            return v;
        },
        [c, field](const glm::vec4& v) { field->set(TypeInfo::Self(c.Get()), Value(v)); }, to, duration);
}

Tween TweenFloat(Object* target, std::function<float()> get, std::function<void(float)> set, float to,
                 float duration) {
    return VectorTween(target, std::move(get), std::move(set), to, duration);
}

Tween TweenValue(float from, float to, float duration, std::function<void(float)> onValue, Object* target) {
    return Start(target, duration, nullptr, [from, to, onValue = std::move(onValue)](float e) {
        if (onValue) onValue(from + (to - from) * e);
    });
}

// A sine of `swings` half waves, faded linearly to nothing. With vibrato 2, x = 0.25 gives 1 *
// 0.75 = 0.75 and x = 0.75 gives -1 * 0.25 = -0.25, which elasticity 0.5 halves to -0.125.
float PunchCurve(float x, int vibrato, float elasticity) {
    // Exactly zero at and beyond both ends, so a finished punch leaves the scale at its start
    // without rounding residue.
    if (x <= 0 || x >= 1) return 0;
    const int swings = vibrato < 1 ? 1 : vibrato;
    float v = std::sin(std::numbers::pi_v<float> * static_cast<float>(swings) * x) * (1 - x);
    if (v < 0) v *= std::clamp(elasticity, 0.0f, 1.0f);
    return v;
}

Tween PunchScale(Transform* target, const glm::vec3& punch, float duration, int vibrato, float elasticity) {
    if (!target) return {};
    Ref<Transform> t(target);
    // Seeded with the present scale and read again by begin, as the scale may change before the
    // tween starts.
    auto start = std::make_shared<glm::vec3>(target->LocalScale());
    return Start(
        target, duration, [t, start] { *start = t->LocalScale(); },
        [t, start, punch, vibrato, elasticity](float e) {
            // Offsets the stored start, not the current scale, so updates do not add up: start 1,
            // punch 0.2 and curve 0.75 give 1.15.
            t->SetLocalScale(*start + punch * PunchCurve(e, vibrato, elasticity));
        });
}

int KillTweens(const Object* target, bool complete) {
    // For(nullptr) means the current scene, so null has to stop here.
    if (!target) return 0;
    TweenSystem* system = TweenSystem::For(const_cast<Object*>(target));
    return system ? system->KillOf(target, complete) : 0;
}

}  // namespace hm
