#include "game/world/ICharacter.h"

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneState.h"

namespace game {

ICharacter* ICharacter::Current() {
    return hm::SceneSingleton<ICharacter>::Get();
}

void ICharacter::SetCurrent(ICharacter* character) {
    // The registration belongs to the character's own scene, whichever scene is current.
    auto* component = dynamic_cast<hm::Component*>(hm::AsObject(character));
    hm::SceneSingleton<ICharacter>::Set(character, component ? component->scene() : hm::Scene::Current());
}

}  // namespace game
