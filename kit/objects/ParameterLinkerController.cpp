/*
 * Owns a list of links and decides when they are resolved and when they copy. The first frame
 * finds the optional custom entry point and then resolves the links; a change of parent resolves
 * them again, and each late frame runs them in order. The entry point itself is looked up only
 * once and reused after a move.
 */
#include "kit/objects/ParameterLinkerController.h"

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace hm {

void ParameterLinkerController::OnFirstFrame() {
    // Must come before the links, whose Init receives the transform found here.
    FindCustomEntryPoint();
    for (ParameterLink& link : Links) link.Init(transform(), customEntryPoint.Get());
    started_ = true;
}

void ParameterLinkerController::OnParentChanged() {
    // Before the first frame the links are not resolved yet; they will be from where the object is then.
    if (!started_) return;
    for (ParameterLink& link : Links) link.Init(transform(), customEntryPoint.Get());
}

void ParameterLinkerController::OnLateFrame() {
    for (ParameterLink& link : Links) link.Update();
}

void ParameterLinkerController::FindCustomEntryPoint() {
    // Each early return below leaves this null, and links that start at the custom entry point
    // then report that they have none.
    customEntryPoint = nullptr;
    Object* holder = CustomEntryComponent.Get();
    if (!holder) return;
    const std::string who = "ParameterLinkerController on \"" + gameObject()->Name() + "\": ";
    const TypeInfo* type = Registry::Of(*holder);
    const FieldInfo* member = type ? type->Field(CustomEntryParameter) : nullptr;
    if (!member || !member->get) {
        Log::Error(who + "the custom entry component has no member \"" + CustomEntryParameter + "\"");
        return;
    }
    const Value v = member->get(TypeInfo::Self(holder));
    // A value of another kind gives null here, and a null object stays null through the cast, so
    // both end in the error below.
    auto* held = std::get_if<Object*>(&v);
    auto* component = held ? dynamic_cast<Component*>(*held) : nullptr;
    if (!component) {
        Log::Error(who + "the custom entry member \"" + CustomEntryParameter + "\" holds no component");
        return;
    }
    customEntryPoint = component->transform();
}

void ParameterLinkerController::Reflect(TypeBuilder<ParameterLinkerController>& t) {
    t.Base<Behaviour>();
    t.Field("CustomEntryComponent", &ParameterLinkerController::CustomEntryComponent);
    t.Field("CustomEntryParameter", &ParameterLinkerController::CustomEntryParameter);
    t.Field("Links", &ParameterLinkerController::Links);
}

}  // namespace hm
