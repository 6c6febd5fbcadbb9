#pragma once
#include <memory>

#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"

namespace hm {

// Draws a mesh at its object's transform, one material per submesh.
class MeshRenderer : public Renderer {
public:
    std::shared_ptr<Mesh> mesh;

    Bounds WorldBounds() const override;
    static void Reflect(TypeBuilder<MeshRenderer>& t);

protected:
    void Prepare() override;
    bool DrawsDynamic() const override { return false; }

private:
    // WorldBounds() as last worked out, and the transform stamp and mesh version it was worked out for.
    mutable Bounds worldBounds_;
    mutable std::uint64_t boundsStamp_ = 0, boundsVersion_ = 0;
    mutable const Mesh* boundsMesh_ = nullptr;
    // The transform's stamp and the mesh's version when the items were last put.
    std::uint64_t itemsStamp_ = 0, itemsVersion_ = 0;
};

}  // namespace hm
