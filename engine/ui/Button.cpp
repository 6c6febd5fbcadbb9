#include "engine/ui/Button.h"

#include "engine/core/GameObject.h"
#include "engine/ui/PointerTrigger.h"

namespace hm {

void Button::Reflect(TypeBuilder<Button>& t) {
    t.Base<Behaviour>();
    t.Property("interactable", &Button::Interactable, &Button::SetInteractable);
    t.Field("targetGraphic", &Button::targetGraphic);
    t.Field("normalColor", &Button::normalColor);
    t.Field("pressedColor", &Button::pressedColor);
    t.Field("disabledColor", &Button::disabledColor);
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

void Button::Click() {
    if (!interactable || !IsActiveAndEnabled()) return;
    onClick.Invoke();
    Clicked.Raise();
}

void Button::OnPointerDown(PointerEventData&) {
    if (!interactable) return;
    pressed_ = true;
    Tint();
}

void Button::OnPointerUp(PointerEventData&) {
    pressed_ = false;
    Tint();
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
