#include "kit/camera/PlayerCameraController.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/physics/ConstantForce.h"
#include "kit/camera/CameraCollisionController.h"
#include "kit/camera/CameraViewConfiguration.h"
#include "kit/camera/CameraViewController.h"
#include "kit/objects/FieldMarker.h"
#include "kit/objects/ReadOnlyField.h"

namespace hm {

void PlayerCameraController::OnCreate() {
    camController = GetComponent<CameraViewController>();
    Attach();
}

void PlayerCameraController::Attach() {
    // The outermost avatar on the rig or above it: a rig nested in a part of an avatar drives the whole.
    AvatarOverallInput* avatar = nullptr;
    for (GameObject* g = gameObject(); g; g = g->Parent())
        if (auto* a = g->GetComponent<AvatarOverallInput>()) avatar = a;
    if (!avatar) {
        Log::Error("PlayerCameraController on \"" + gameObject()->Name() +
                   "\": no AvatarOverallInput on it or above");
        return;
    }
    AvatarOverallInput* previous = ControllableAvatar.Get();
    if (avatar == previous) return;

    if (GameObject* old = lastAvatarLayout.Get()) {
        old->SetActive(false);
        Destroy(old);
    }
    lastAvatarLayout = nullptr;
    if (GameObject* layout = avatar->AvatarLayout.Get()) {
        GameObject* shown = Instantiate(*layout, AvatarLayoutParent.Get());
        // A template kept in the scene is usually switched off; the copy is what the player sees.
        shown->SetActive(true);
        lastAvatarLayout = shown;
    }

    // The mode travels by name: an avatar without that mode keeps its own (or takes its first).
    const CameraViewConfiguration* before =
        previous ? previous->GetComponent<CameraViewConfiguration>() : nullptr;
    const std::string mode = before ? before->activeMode() : std::string();
    if (auto* config = avatar->GetComponent<CameraViewConfiguration>()) config->SetActiveMode(mode);

    if (!camController) camController = GetComponent<CameraViewController>();
    if (CameraViewController* view = camController.Get()) {
        CameraCollisionController* collision = avatar->GetComponentInParent<CameraCollisionController>(true);
        view->Collision = collision;
        view->constantForce = collision ? collision->GetComponent<ConstantForce>() : nullptr;
    }

    if (previous) previous->SetHasPlayer(false);
    avatar->SetHasPlayer(true);
    ControllableAvatar = avatar;
}

void PlayerCameraController::Reflect(TypeBuilder<PlayerCameraController>& t) {
    t.Base<Behaviour>();
    MarkField(t.Field("ControllableAvatar", &PlayerCameraController::ControllableAvatar),
              ReadOnlyField(false));
    t.Field("AvatarLayoutParent", &PlayerCameraController::AvatarLayoutParent)
        .Field("PlayerIndex", &PlayerCameraController::PlayerIndex)
        .Field("lastAvatarLayout", &PlayerCameraController::lastAvatarLayout)
        .Field("camController", &PlayerCameraController::camController);
}

}  // namespace hm
