/*
 * Keeps a renderer's materials and draw items, and tells the scene's RenderSystem when they
 * change. KeepItems sizes the item list and PutItem fills it; orderChanged_ makes the system sort
 * again, itemsChanged_ makes the views that take this renderer rebuild their lists.
 */
#include "engine/render/Renderer.h"

#include "engine/core/GameObject.h"
#include "engine/render/RenderSystem.h"

namespace hm {

void Renderer::Reflect(TypeBuilder<Renderer>& t) {
    t.Base<Behaviour>();
    t.Field("materials", &Renderer::sharedMaterials);
    t.Field("castShadows", &Renderer::castShadows);
    t.Field("receiveShadows", &Renderer::receiveShadows);
}

void Renderer::OnEnable() {
    RenderSystem::Of(*scene()).Add(this);
}
void Renderer::OnDisable() {
    // Looked up without creating one, so disabling never makes a render system just to leave it.
    if (auto* rs = scene()->FindExtension<RenderSystem>()) rs->Remove(this);
    visible_ = false;
}

void Renderer::SetSharedMaterial(std::shared_ptr<Material> m) {
    if (sharedMaterials.empty())
        sharedMaterials.push_back(std::move(m));
    else
        sharedMaterials[0] = std::move(m);
    // The new material is shared, so the next GetMaterials clones the whole list again.
    ownsMaterials_ = false;
}

std::vector<std::shared_ptr<Material>>& Renderer::GetMaterials() {
    if (!ownsMaterials_) {
        // GetMaterial takes front(), so an empty list gets one default material.
        if (sharedMaterials.empty()) sharedMaterials.push_back(std::make_shared<Material>());
        for (auto& m : sharedMaterials) m = m ? m->Clone() : std::make_shared<Material>();
        ownsMaterials_ = true;
    }
    return sharedMaterials;
}

Material* Renderer::GetMaterial() {
    return GetMaterials().front().get();
}

void Renderer::KeepItems(std::size_t count) {
    if (items_.size() == count) return;
    items_.resize(count);
    orderChanged_ = true;
    itemsChanged_ = true;
}

void Renderer::PutItem(std::size_t index, const DrawItem& d, const glm::vec3& sortPoint) {
    Item& it = items_[index];
    // The material must not be null here.
    const int queue = d.material->renderQueue;
    const bool transparent = d.material->IsTransparent();
    // Everything the sorted lists compare; the matrices and palettes change every frame without moving it.
    if (it.draw.mesh != d.mesh || it.draw.submesh != d.submesh || it.draw.material != d.material ||
        it.draw.receiveShadows != d.receiveShadows || (it.draw.bones != nullptr) != (d.bones != nullptr) ||
        it.queue != queue || it.transparent != transparent)
        orderChanged_ = true;
    // Set even when the order holds: views keep copies of the draws, and a new matrix must reach
    // them.
    itemsChanged_ = true;
    it.draw = d;
    it.sortPoint = sortPoint;
    it.queue = queue;
    it.transparent = transparent;
}

}  // namespace hm
