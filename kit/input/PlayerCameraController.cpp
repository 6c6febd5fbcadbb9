#include "kit/input/PlayerCameraController.h"

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "kit/objects/FieldMarker.h"
#include "kit/objects/ReadOnlyField.h"

namespace hm {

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
        .Field("lastAvatarLayout", &PlayerCameraController::lastAvatarLayout);
}

}  // namespace hm
