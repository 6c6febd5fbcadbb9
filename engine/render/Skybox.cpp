/*
 * Enabling puts the sky on the list of its scene's RenderSystem and disabling takes it off again,
 * doing nothing when the scene has no RenderSystem.
 */
#include "engine/render/Skybox.h"

#include "engine/core/GameObject.h"
#include "engine/render/RenderSystem.h"

namespace hm {

void Skybox::Reflect(TypeBuilder<Skybox>& t) {
    t.Base<Behaviour>();
    t.Field("material", &Skybox::material);
    t.Field("ambientColor", &Skybox::ambientColor);
}

void Skybox::OnEnable() {
    RenderSystem::AddTo(RenderSystem::Of(*scene()).skies_, this);
}
void Skybox::OnDisable() {
    if (auto* rs = scene()->FindExtension<RenderSystem>()) RenderSystem::RemoveFrom(rs->skies_, this);
}

}  // namespace hm
