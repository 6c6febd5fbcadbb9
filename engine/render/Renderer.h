#pragma once
#include <memory>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Bounds.h"
#include "engine/render/Material.h"
#include "engine/render/RenderCodecs.h"

namespace hm {

class RenderSystem;
class LODGroup;
struct ViewDraws;

// Something the cameras draw: the materials and shadow flags shared by mesh, skinned mesh and line
// renderers. Drawn while enabled and active; culled by layer, LOD group and view frustum.
class Renderer : public Behaviour {
public:
    // One material per submesh; the last one repeats for submeshes beyond the list.
    std::vector<std::shared_ptr<Material>> sharedMaterials;
    bool castShadows = true;
    bool receiveShadows = true;

    std::shared_ptr<Material> SharedMaterial() const { return sharedMaterials.empty() ? nullptr : sharedMaterials[0]; }
    void SetSharedMaterial(std::shared_ptr<Material> m);
    // This renderer's own copy of its first material, made on first call; later changes to the shared
    // material no longer reach it.
    Material* GetMaterial();
    // Own copies of every material.
    std::vector<std::shared_ptr<Material>>& GetMaterials();
    const Material* MaterialFor(int submesh) const;

    // In world space, as last computed for drawing.
    virtual Bounds WorldBounds() const = 0;
    // True when some camera drew it during the last frame.
    bool IsVisible() const { return visible_; }

    static void Reflect(TypeBuilder<Renderer>& t);

protected:
    void OnEnable() override;
    void OnDisable() override;
    // Adds this renderer's draw items for a camera; called only after culling passed.
    friend class RenderSystem;
    virtual void Collect(const glm::vec3& cameraPosition, ViewDraws& out, bool shadowPass) = 0;
    // Once per frame before any camera, for work that does not depend on the camera (skinning palettes).
    virtual void Prepare() {}

private:
    friend class LODGroup;
    bool ownsMaterials_ = false;
    bool visible_ = false;
    std::size_t slot_ = static_cast<std::size_t>(-1);
    Ref<LODGroup> lodGroup_;
    std::uint32_t lodMask_ = 0;  // the levels of its group it belongs to
};

}  // namespace hm
