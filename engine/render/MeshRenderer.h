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
    void Collect(const glm::vec3& cameraPosition, ViewDraws& out, bool shadowPass) override;
};

}  // namespace hm
