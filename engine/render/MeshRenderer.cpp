#include "engine/render/MeshRenderer.h"

#include <string_view>

#include "engine/core/GameObject.h"
#include "engine/render/RenderBackend.h"

namespace hm {

void MeshRenderer::Reflect(TypeBuilder<MeshRenderer>& t) {
    t.Base<Renderer>();
    t.Field("mesh", &MeshRenderer::mesh);
}

Bounds MeshRenderer::WorldBounds() const {
    if (!mesh) return {};
    const Transform* t = transform();
    // The pointer alone would miss an edit of the same mesh, which the version catches.
    if (boundsMesh_ != mesh.get() || boundsVersion_ != mesh->Version() || boundsStamp_ != t->ChangeStamp()) {
        worldBounds_ = mesh->GetBounds().Transformed(t->LocalToWorld());
        boundsMesh_ = mesh.get();
        boundsVersion_ = mesh->Version();
        boundsStamp_ = t->ChangeStamp();
    }
    return worldBounds_;
}

void MeshRenderer::Prepare() {
    if (!mesh) return KeepItems(0);
    const Transform* t = transform();
    const glm::mat4& model = t->LocalToWorld();
    // Most of a level stands still: an item whose matrix, mesh and material are the ones it holds is
    // left as it is.
    // A mesh edited in place puts them again too: what it draws (its triangles) is theirs to tell.
    const bool still = itemsStamp_ == t->ChangeStamp() && itemsVersion_ == mesh->Version();
    itemsStamp_ = t->ChangeStamp();
    itemsVersion_ = mesh->Version();
    const bool fallback = std::string_view(mesh->name) == "missing";
    const auto count = static_cast<std::size_t>(mesh->SubMeshCount());
    KeepItems(count);
    for (std::size_t s = 0; s < count; ++s) {
        const Material* m = fallback ? Material::Fallback().get() : MaterialFor(static_cast<int>(s));
        if (!m) m = Material::Fallback().get();
        if (still && HoldsItem(s, mesh.get(), m)) continue;
        PutItem(s, DrawItem{mesh.get(), static_cast<int>(s), m, model, nullptr, 0, receiveShadows, 0},
                glm::vec3(model[3]));
    }
}

}  // namespace hm
