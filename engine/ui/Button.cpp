/*
 * Turns pointer events into clicks, tints and a press squeeze, and also holds the listener
 * dispatch of PointerTrigger. The pointer handlers only record the pressed state and two
 * timestamps, with releasedAt_ at -1 while the press is held. One routine reads those times every
 * frame and writes the scale, so it needs no messages from the handlers once started.
 */
#include "engine/ui/Button.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/PointerTrigger.h"

namespace hm {

void Button::Reflect(TypeBuilder<Button>& t) {
    t.Base<Behaviour>();
    // Goes through the setter, unlike the plain fields below, so that a change made by reflection
    // also retints the graphic.
    t.Property("interactable", &Button::Interactable, &Button::SetInteractable);
    t.Field("targetGraphic", &Button::targetGraphic);
    t.Field("normalColor", &Button::normalColor);
    t.Field("pressedColor", &Button::pressedColor);
    t.Field("disabledColor", &Button::disabledColor);
    t.Field("pressScale", &Button::pressScale);
    t.Field("punchTime", &Button::punchTime);
    t.Field("onClick", &Button::onClick);
    t.Method("Click", &Button::Click);
}

void Button::OnCreate() {
    if (!targetGraphic) targetGraphic = GetComponent<Graphic>();
}

void Button::OnEnable() {
    Tint();
}

void Button::OnDisable() {
    pressed_ = false;
    Tint();
    // The squeeze stops with the object; the size goes back to what it was before the press.
    squeeze_.Stop();
    // The stopped routine never reaches its own EndSqueeze, so the scale is restored here.
    EndSqueeze();
}

void Button::SetInteractable(bool on) {
    interactable = on;
    if (!on) pressed_ = false;
    Tint();
}

void Button::Tint() {
    if (Graphic* g = targetGraphic.Get())
        g->tint = !interactable ? disabledColor : pressed_ ? pressedColor : normalColor;
}

// The state is checked once, before both events: an onClick listener that turns the button off
// does not keep Clicked from being raised.
void Button::Click() {
    if (!interactable || !IsActiveAndEnabled()) return;
    onClick.Invoke();
    Clicked.Raise();
}

void Button::OnPointerDown(PointerEventData&) {
    if (!interactable) return;
    pressed_ = true;
    Tint();
    pressedAt_ = Time::UnscaledTimeSinceStart();
    releasedAt_ = -1;
    // A press during the spring-back reuses the running routine, which picks up the new times.
    // Starting again would take the half-squeezed scale as the base.
    if (pressScale != 1 && !squeezing_) {
        squeezing_ = true;
        squeezeBase_ = squeezeWritten_ = transform()->LocalScale();
        squeeze_ = StartRoutine(Squeeze());
    }
}

void Button::OnPointerUp(PointerEventData&) {
    if (pressed_) releasedAt_ = Time::UnscaledTimeSinceStart();
    pressed_ = false;
    Tint();
}

// A negative sinceRelease means still held. With pressScale 0.9, 0.03 s into the press gives 0.95.
// After a full squeeze and punchTime 0.3, 0.1 s past the release gives u = 1/3, cos(pi) = -1, so
// about 1.067.
float Button::SqueezeAt(double sincePress, double sinceRelease) const {
    constexpr double kDown = 0.06;  // seconds to squeeze fully
    const double held = std::min(1.0, sincePress / kDown);
    if (sinceRelease < 0) return static_cast<float>(1 + (pressScale - 1) * held);
    // From where the squeeze got to, a damped swing back through the full size.
    const double from = (pressScale - 1) * std::min(1.0, (sincePress - sinceRelease) / kDown);
    const double u = std::min(1.0, sinceRelease / std::max(0.01f, punchTime));
    return static_cast<float>(1 + from * std::cos(3 * M_PI * u) * (1 - u));
}

Routine Button::Squeeze() {
    Transform* t = transform();
    for (;;) {
        // Someone else sized it since the last step (a tween): follow them.
        if (t->LocalScale() != squeezeWritten_) squeezeBase_ = t->LocalScale();
        const double now = Time::UnscaledTimeSinceStart();
        if (releasedAt_ >= 0 && now - releasedAt_ >= punchTime) break;
        squeezeWritten_ =
            squeezeBase_ * SqueezeAt(now - pressedAt_, releasedAt_ < 0 ? -1 : now - releasedAt_);
        t->SetLocalScale(squeezeWritten_);
        co_await NextFrame();
    }
    EndSqueeze();
}

// Restores the base only if the scale is still the one last written, so a size set by other code
// stays. The flag makes a repeated call harmless.
void Button::EndSqueeze() {
    if (!squeezing_) return;
    squeezing_ = false;
    if (transform()->LocalScale() == squeezeWritten_) transform()->SetLocalScale(squeezeBase_);
}

void Button::OnPointerClick(PointerEventData&) {
    Click();
}

void PointerTrigger::Reflect(TypeBuilder<PointerTrigger>& t) {
    t.Base<Behaviour>();
    t.Field("triggers", &PointerTrigger::triggers);
}

void PointerTrigger::Add(PointerEventType type, Listener listener) {
    listeners_.emplace_back(type, std::move(listener));
}

bool PointerTrigger::Handles(PointerEventType type) const {
    for (const auto& e : triggers)
        if (e.eventID == type) return true;
    for (const auto& [t, l] : listeners_)
        if (t == type) return true;
    return false;
}

// Works on copies of both lists, so a callback may add or remove entries while they are walked;
// such changes count from the next Raise. The code listeners stop once self no longer refers to
// this trigger.
void PointerTrigger::Raise(PointerEventType type, PointerEventData& e) {
    const Ref<PointerTrigger> self(this);
    const auto entries = triggers;
    for (const auto& entry : entries)
        if (entry.eventID == type) entry.callback.Invoke();
    const auto listeners = listeners_;
    for (const auto& [t, l] : listeners)
        if (self && t == type) l(e);
}

}  // namespace hm
