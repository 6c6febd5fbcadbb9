#include "game/combat/IPlayerCharacter.h"

#include "engine/core/Ref.h"
#include "engine/core/SceneState.h"
#include "game/combat/Human.h"

namespace game {
namespace {

struct PlayerSlot {
    hm::Ref<Human> body;
};

}  // namespace

Human* IPlayerCharacter::Active(hm::Scene* scene) {
    return hm::SceneState<PlayerSlot>(scene ? scene : hm::Scene::Current()).body.Get();
}

void IPlayerCharacter::SetActive(Human* body) {
    // The registration belongs to the body's own scene, whichever scene is current.
    hm::SceneState<PlayerSlot>(body ? body->scene() : hm::Scene::Current()).body = body;
}

}  // namespace game
