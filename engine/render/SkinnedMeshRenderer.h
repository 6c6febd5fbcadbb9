#pragma once
#include <memory>
#include <vector>

#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"

namespace hm {

// Draws a mesh bent by a skeleton of scene transforms, skinned on the GPU. bones[i] goes with the
// mesh's bindPoses[i]; bounds follow the root bone (or this object when it has none).
class SkinnedMeshRenderer : public Renderer {
public:
    std::shared_ptr<Mesh> sharedMesh;
    std::vector<Ref<Transform>> bones;
    Ref<Transform> rootBone;
    // Room around the bind-pose bounds for limbs that swing out of them.
    float boundsPadding = 0.5f;

    Bounds WorldBounds() const override;
    // World-from-mesh matrices of the last frame, one per bone.
    const std::vector<glm::mat4>& Palette() const { return palette_; }
    static constexpr int kMaxBones = 128;

    static void Reflect(TypeBuilder<SkinnedMeshRenderer>& t);

protected:
    void Prepare() override;
    void Collect(const glm::vec3& cameraPosition, ViewDraws& out, bool shadowPass) override;

private:
    std::vector<glm::mat4> palette_;
    bool warned_ = false;
};

}  // namespace hm
