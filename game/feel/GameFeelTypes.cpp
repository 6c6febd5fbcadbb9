/*
 * Registers HitFeel under its scene-file name, after the game flow, render and platform service
 * types it stands on.
 */
#include "game/feel/GameFeelTypes.h"

#include "engine/core/Reflection.h"
#include "engine/render/RenderTypes.h"
#include "game/feel/HitFeel.h"
#include "game/flow/GameFlowTypes.h"
#include "platform/services/PlatformServicesTypes.h"

namespace game {

void RegisterGameFeelTypes() {
    RegisterGameFlowTypes();
    hm::RegisterRenderTypes();
    hm::RegisterPlatformServicesTypes();
    hm::Registry::Register<HitFeel>("HitFeel");
}

}  // namespace game
