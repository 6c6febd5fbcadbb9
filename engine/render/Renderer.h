#pragma once
#include <algorithm>
#include <memory>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Bounds.h"
#include "engine/render/Material.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/RenderCodecs.h"

namespace hm {

class RenderSystem;
class LODGroup;

// Something the cameras draw: the materials and shadow flags shared by mesh, skinned mesh and line
// renderers. Drawn while enabled and active; culled by layer, LOD group and view frustum.
class Renderer : public Behaviour {
public:
    // One material per submesh; the last one repeats for submeshes beyond the list.
    std::vector<std::shared_ptr<Material>> sharedMaterials;
    bool castShadows = true;
    bool receiveShadows = true;

    std::shared_ptr<Material> SharedMaterial() const {
        return sharedMaterials.empty() ? nullptr : sharedMaterials[0];
    }
    void SetSharedMaterial(std::shared_ptr<Material> m);
    // This renderer's own copy of its first material, made on first call; later changes to the shared
    // material no longer reach it.
    Material* GetMaterial();
    // Own copies of every material.
    std::vector<std::shared_ptr<Material>>& GetMaterials();
    const Material* MaterialFor(int submesh) const;

    // In world space. Mesh renderers keep them until their transform or mesh changes.
    virtual Bounds WorldBounds() const = 0;
    // True when some camera drew it during the last frame.
    bool IsVisible() const { return visible_; }

    static void Reflect(TypeBuilder<Renderer>& t);

protected:
    void OnEnable() override;
    void OnDisable() override;
    friend class RenderSystem;
    // Once per frame before any camera, for work that does not depend on the camera: skinning palettes,
    // and this frame's mesh draw items through KeepItems and PutItem.
    virtual void Prepare() {}
    // Once per frame, after Prepare and before the first view that draws it (the shadow pass counts) hands
    // its items to the backend: for work only a drawn renderer needs. Not called in frames that draw none.
    virtual void PrepareDrawn() {}
    // Camera-facing geometry (particles, lines) for a camera that sees this renderer.
    virtual void CollectDynamic(const glm::vec3& cameraPosition, ViewDraws& out) {}
    // False for renderers that draw only through their mesh items and change only through them and their
    // bounds: the views keep their culling while those stand still. Others (CollectDynamic's camera-facing
    // geometry) are culled and collected again every frame. Read when the renderer is enabled.
    virtual bool DrawsDynamic() const { return true; }

    // This renderer draws `count` mesh items (one per submesh) this frame.
    void KeepItems(std::size_t count);
    // Sets item `index` of this frame; transparent ones are ordered by the distance of `sortPoint`.
    void PutItem(std::size_t index, const DrawItem& d, const glm::vec3& sortPoint);
    // True when item `index` holds that submesh of `mesh` with material `m`, palette `bones` and this
    // renderer's shadow setting, and `m` still sorts as it did: under an unchanged matrix, putting it again
    // changes nothing.
    bool HoldsItem(std::size_t index, const Mesh* mesh, const Material* m,
                   const glm::mat4* bones = nullptr) const;

private:
    friend class LODGroup;
    // A mesh item with what places it in the sorted lists, so that a change there is noticed.
    struct Item {
        DrawItem draw;
        glm::vec3 sortPoint{0};
        int queue = 0;
        bool transparent = false;
    };
    std::vector<Item> items_;
    bool orderChanged_ = true;  // an item came, went or moved in the draw order since the lists were sorted
    bool itemsChanged_ = true;  // an item came, went or was put since the views last took them
    // WorldBounds() for this frame's cameras, as the culling reads it.
    glm::vec3 frameCenter_{0}, frameExtents_{0};
    bool frameEmpty_ = true;
    // What the views' culling read when it last tested this renderer: a change sends it through again.
    int culledLayer_ = 0;
    bool culledCastShadows_ = false;
    std::uint32_t culledLodMask_ = 0;
    bool dynamic_ = false;          // DrawsDynamic() when enabled
    std::uint64_t drawnFrame_ = 0;  // the frame PrepareDrawn() last ran for
    bool ownsMaterials_ = false;
    bool visible_ = false;
    std::size_t slot_ = static_cast<std::size_t>(-1);
    Ref<LODGroup> lodGroup_;
    std::uint32_t lodMask_ = 0;  // the levels of its group it belongs to
};

// Inline: read for every submesh of every renderer every frame, mostly to find nothing changed.
inline const Material* Renderer::MaterialFor(int submesh) const {
    if (sharedMaterials.empty()) return nullptr;
    const std::size_t i =
        std::min<std::size_t>(static_cast<std::size_t>(submesh), sharedMaterials.size() - 1);
    return sharedMaterials[i].get();
}

inline bool Renderer::HoldsItem(std::size_t index, const Mesh* mesh, const Material* m,
                                const glm::mat4* bones) const {
    const Item& it = items_[index];
    return it.draw.mesh == mesh && it.draw.bones == bones && it.draw.submesh == static_cast<int>(index) &&
           it.draw.material == m && it.draw.receiveShadows == receiveShadows && it.queue == m->renderQueue &&
           it.transparent == m->IsTransparent();
}

}  // namespace hm
