/*
 * Keeps the scene's list of lights in step with which lights are enabled, and names the fields for
 * reflection.
 */
#include "engine/render/Light.h"

#include "engine/core/GameObject.h"
#include "engine/render/RenderSystem.h"

namespace hm {

void Light::Reflect(TypeBuilder<Light>& t) {
    t.Base<Behaviour>();
    t.Field("color", &Light::color);
    t.Field("intensity", &Light::intensity);
    t.Field("shadows", &Light::shadows);
    t.Field("shadowStrength", &Light::shadowStrength).Mark("range", "0 1");
    t.Field("shadowDistance", &Light::shadowDistance);
    t.Field("shadowBias", &Light::shadowBias);
}

void Light::OnEnable() {
    RenderSystem::AddTo(RenderSystem::Of(*scene()).lights_, this);
}
// Looks the render system up without insisting on it: where the scene has none, there is no list
// to leave.
void Light::OnDisable() {
    if (auto* rs = scene()->FindExtension<RenderSystem>()) RenderSystem::RemoveFrom(rs->lights_, this);
}

}  // namespace hm
