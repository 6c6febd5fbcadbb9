#include "engine/render/MeshRenderer.h"

#include "engine/core/GameObject.h"
#include "engine/render/RenderBackend.h"

namespace hm {

void MeshRenderer::Reflect(TypeBuilder<MeshRenderer>& t) {
    t.Base<Renderer>();
    t.Field("mesh", &MeshRenderer::mesh);
}

Bounds MeshRenderer::WorldBounds() const {
    if (!mesh) return {};
    return mesh->GetBounds().Transformed(transform()->LocalToWorld());
}

void MeshRenderer::Collect(const glm::vec3& cameraPosition, ViewDraws& out, bool shadowPass) {
    if (!mesh) return;
    const glm::mat4& model = transform()->LocalToWorld();
    const bool fallback = mesh->name == "missing";
    const float dist = glm::length(glm::vec3(model[3]) - cameraPosition);
    for (int s = 0; s < mesh->SubMeshCount(); ++s) {
        const Material* m = fallback ? Material::Fallback().get() : MaterialFor(s);
        if (!m) m = Material::Fallback().get();
        DrawItem d{mesh.get(), s, m, model, nullptr, 0, receiveShadows, dist};
        if (shadowPass) {
            if (!m->IsTransparent()) out.shadowCasters.push_back(d);
        } else {
            (m->IsTransparent() ? out.transparent : out.opaque).push_back(d);
        }
    }
}

}  // namespace hm
