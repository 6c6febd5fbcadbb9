/*
 * Keeps the current mode and announces it only when it really changes, so repeated requests for
 * the same mode stay silent.
 */
#include "kit/objects/ComponentBaseConfiguration.h"

#include "kit/objects/FieldMarker.h"
#include "kit/objects/ReadOnlyField.h"

namespace hm {

void ComponentBaseConfiguration::SetActiveMode(const std::string& mode) {
    if (mode == mode_) return;
    // Stored before the event is raised, so a listener that sets the same mode again returns early
    // instead of recursing.
    mode_ = mode;
    RaiseModeSwitched(mode_);
}

void ComponentBaseConfiguration::Reflect(TypeBuilder<ComponentBaseConfiguration>& t) {
    t.Base<Behaviour>();
    t.Field("OnActiveModeSwitched", &ComponentBaseConfiguration::OnActiveModeSwitched);
    MarkField(t.Field("ActiveMode", &ComponentBaseConfiguration::ActiveMode), ReadOnlyField(false));
    t.Method("SetActiveMode", &ComponentBaseConfiguration::SetActiveMode);
}

}  // namespace hm
