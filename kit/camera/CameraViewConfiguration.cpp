/*
 * Finds camera modes by name and copies the chosen one into the view controller below the avatar.
 * SelectInCycle and ReturnToCycle both end in SetActiveMode, which settles the name and raises the
 * event only if it changed. The cycle keeps its own index apart from ActiveMode, so a mode
 * selected by name leaves the place in the cycle intact.
 */
#include "kit/camera/CameraViewConfiguration.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "kit/camera/CameraViewController.h"
#include "kit/objects/FieldMarker.h"
#include "kit/objects/MinMaxField.h"

namespace hm {

const CameraConfiguration* CameraViewConfiguration::operator[](std::string_view key) const {
    for (const Entry& e : Configurations)
        if (e.key == key) return &e.value;
    return nullptr;
}

void CameraViewConfiguration::SetActiveMode(const std::string& mode) {
    // Searched anew on each call, so a rig replaced since the last change still gets the mode.
    camController = GetComponentInChildren<CameraViewController>(true);
    CameraViewController* controller = camController.Get();
    if (!controller) return;
    std::string chosen = mode;
    // With modes A and B and B active, asking for an unknown X applies B again and raises nothing.
    if (!(*this)[chosen]) {
        if ((*this)[ActiveMode]) {
            chosen = ActiveMode;
        } else if (!Configurations.empty()) {
            chosen = Configurations.front().key;
        } else {
            Log::Error("CameraViewConfiguration on \"" + gameObject()->Name() + "\" has no modes");
            return;
        }
    }
    // Each branch above leaves a key that has an entry, so the lookup is not null here. The copy
    // happens even for an unchanged name, which carries edited settings to the controller.
    controller->Mode = *(*this)[chosen];
    if (chosen == ActiveMode) return;
    // Stored before the event, so that listeners already read the new name.
    ActiveMode = chosen;
    RaiseModeSwitched(chosen);
}

void CameraViewConfiguration::SelectInCycle(bool scrollForward) {
    const int count = static_cast<int>(Configurations.size());
    auto inCycle = [&](int i) { return i >= 0 && i < count && Configurations[i].value.IsInSelectionCycle; };
    // Starting from a cycle mode guarantees that the loop below ends, at the latest back at the
    // start, and that count is not zero in the modulo.
    if (!inCycle(cycleActiveMode)) return;
    const int start = cycleActiveMode;
    int i = start;
    do {
        // Adding count - 1 steps back without going negative: with 3 modes, 0 goes to (0 + 2) % 3
        // = 2.
        i = scrollForward ? (i + 1) % count : (i + count - 1) % count;
    } while (!inCycle(i) && i != start);
    cycleActiveMode = i;
    SetActiveMode(Configurations[i].key);
}

void CameraViewConfiguration::ReturnToCycle() {
    const int i = cycleActiveMode;
    if (i >= 0 && i < static_cast<int>(Configurations.size()) && Configurations[i].value.IsInSelectionCycle)
        SetActiveMode(Configurations[i].key);
}

void CameraViewConfiguration::Reflect(TypeBuilder<CameraViewConfiguration>& t) {
    t.Base<ComponentBaseConfiguration>();
    t.Field("Configurations", &CameraViewConfiguration::Configurations)
        .Field("camController", &CameraViewConfiguration::camController)
        .Field("cycleActiveMode", &CameraViewConfiguration::cycleActiveMode);
    t.Method("SelectInCycle", &CameraViewConfiguration::SelectInCycle)
        .Method("ReturnToCycle", &CameraViewConfiguration::ReturnToCycle);
}

void CameraConfiguration::Reflect(TypeBuilder<CameraConfiguration>& t) {
    t.Field("IsInSelectionCycle", &CameraConfiguration::IsInSelectionCycle)
        .Field("Origin", &CameraConfiguration::Origin)
        .Field("OriginUpSource", &CameraConfiguration::OriginUpSource)
        .Field("OriginForwardSource", &CameraConfiguration::OriginForwardSource)
        .Field("OriginSlerp", &CameraConfiguration::OriginSlerp)
        .Field("Distance", &CameraConfiguration::Distance)
        .Field("FocusDistance", &CameraConfiguration::FocusDistance)
        .Field("DistanceLerp", &CameraConfiguration::DistanceLerp)
        .Field("Autofollow", &CameraConfiguration::Autofollow)
        .Field("AutofollowLerp", &CameraConfiguration::AutofollowLerp)
        .Field("AutofollowTimeout", &CameraConfiguration::AutofollowTimeout);
    // The range reaches -180..180, the pair the view controller takes as a free axis.
    MarkField(t.Field("XLimit", &CameraConfiguration::XLimit), MinMaxField(-180, 180));
    MarkField(t.Field("YLimit", &CameraConfiguration::YLimit), MinMaxField(-180, 180));
    t.Field("FOV", &CameraConfiguration::FOV).Field("FOVLerp", &CameraConfiguration::FOVLerp);
}

}  // namespace hm
