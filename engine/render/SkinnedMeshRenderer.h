#pragma once
#include <limits>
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
    // World-from-mesh matrices, one per bone, as of the last frame that drew this renderer (the null
    // display draws nothing and leaves them).
    const std::vector<glm::mat4>& Palette() const { return palette_; }
    static constexpr int kMaxBones = 128;

    static void Reflect(TypeBuilder<SkinnedMeshRenderer>& t);

protected:
    void Prepare() override;
    bool DrawsDynamic() const override { return false; }
    void PrepareDrawn() override;

private:
    std::vector<glm::mat4> palette_;
    // This object's stamp and the mesh's version when the items were last put.
    std::uint64_t itemsStamp_ = 0, itemsVersion_ = 0;
    // What palette_ was worked out from: the mesh, and each bone with its change stamp.
    struct BoneStamp {
        const Transform* bone = nullptr;
        std::uint64_t stamp = 0;
        bool operator==(const BoneStamp&) const = default;
    };
    std::vector<BoneStamp> paletteFrom_;
    const Mesh* paletteMesh_ = nullptr;
    std::uint64_t paletteVersion_ = 0;
    bool warned_ = false;
    // WorldBounds() as last worked out, and what it was worked out from.
    struct BoundsKey {
        const Transform* root = nullptr;
        std::uint64_t stamp = 0;
        const Mesh* mesh = nullptr;
        std::uint64_t version = 0;
        std::size_t boneCount = 0;
        float padding = 0;
        bool operator==(const BoundsKey&) const = default;
    };
    mutable BoundsKey boundsKey_;
    mutable Bounds worldBounds_;
    // The padded bind-pose box in the root bone's space, and what it was worked out from: the root moves
    // every frame, the box hardly ever.
    struct RootBoxFrom {
        Bounds mesh;
        bool posed = false;
        glm::mat4 bindPose{1};
        float padding = std::numeric_limits<float>::quiet_NaN();  // equal to nothing: none worked out yet
    };
    mutable RootBoxFrom rootBoxFrom_;
    mutable Bounds rootBox_;
};

}  // namespace hm
