#include "game/world/ILift.h"

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneState.h"

namespace game {

ILift* ILift::Current() {
    return hm::SceneSingleton<ILift>::Get();
}

void ILift::SetCurrent(ILift* lift) {
    // The registration belongs to the lift's own scene, whichever scene is current.
    auto* component = dynamic_cast<hm::Component*>(hm::AsObject(lift));
    hm::SceneSingleton<ILift>::Set(lift, component ? component->scene() : hm::Scene::Current());
}

}  // namespace game
