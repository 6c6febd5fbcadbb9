/*
 * Keeps one index into a list of states and raises events when it changes. The name setter and
 * both stepping methods only work out an index and hand it to SetStateIndex, which alone clamps
 * it, stores it and raises the events. A repeated selection ends there without an event.
 */
#include "kit/objects/ObjectStateController.h"

#include <algorithm>

#include "kit/objects/FieldMarker.h"
#include "kit/objects/ReadOnlyField.h"

namespace hm {

void ObjectStateController::State::Reflect(TypeBuilder<State>& t) {
    t.Field("name", &State::name);
    t.Field("OnSelect", &State::OnSelect);
}

void ObjectStateController::SetStateIndex(int index) {
    if (States.empty()) return;
    // With three states, 7 becomes 2 and -1 becomes 0, so wrapping has to be done by the callers
    // before this point.
    const int v = std::clamp(index, 0, static_cast<int>(States.size()) - 1);
    if (v == stateIndex) return;
    // Raised before the index is stored, so listeners still read the state being left.
    OnBeforeStateChange.Invoke();
    stateIndex = v;
    // A listener of the change may have shortened the list.
    if (stateIndex < static_cast<int>(States.size())) States[stateIndex].OnSelect.Invoke();
}

std::string ObjectStateController::StateName() const {
    // Nothing adjusts stateIndex when States shrinks, so it can lie past the end here.
    if (stateIndex < 0 || stateIndex >= static_cast<int>(States.size())) return {};
    return States[stateIndex].name;
}

void ObjectStateController::SetStateName(const std::string& name) {
    for (std::size_t i = 0; i < States.size(); ++i)
        if (States[i].name == name) return SetStateIndex(static_cast<int>(i));
}

void ObjectStateController::SelectNext() {
    if (States.empty()) return;
    // With three states, 2 gives (2 + 1) % 3 = 0.
    SetStateIndex((stateIndex + 1) % static_cast<int>(States.size()));
}

void ObjectStateController::SelectPrevious() {
    if (States.empty()) return;
    // Index 0 is handled apart, because -1 would be clamped back to 0 instead of wrapping.
    SetStateIndex(stateIndex == 0 ? static_cast<int>(States.size()) - 1 : stateIndex - 1);
}

void ObjectStateController::Reflect(TypeBuilder<ObjectStateController>& t) {
    t.Base<Behaviour>();
    MarkField(t.Field("stateIndex", &ObjectStateController::stateIndex), ReadOnlyField(false));
    t.Field("OnBeforeStateChange", &ObjectStateController::OnBeforeStateChange);
    t.Field("States", &ObjectStateController::States);
    t.Property("StateIndex", &ObjectStateController::StateIndex, &ObjectStateController::SetStateIndex);
    t.Property("StateName", &ObjectStateController::StateName, &ObjectStateController::SetStateName);
    t.Method("SetStateIndex", &ObjectStateController::SetStateIndex);
    t.Method("SetStateName", &ObjectStateController::SetStateName);
    t.Method("SelectNext", &ObjectStateController::SelectNext);
    t.Method("SelectPrevious", &ObjectStateController::SelectPrevious);
}

}  // namespace hm
