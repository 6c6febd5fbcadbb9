#include "engine/render/SkinnedMeshRenderer.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/RenderBackend.h"

namespace hm {

void SkinnedMeshRenderer::Reflect(TypeBuilder<SkinnedMeshRenderer>& t) {
    t.Base<Renderer>();
    t.Field("mesh", &SkinnedMeshRenderer::sharedMesh);
    t.Field("bones", &SkinnedMeshRenderer::bones);
    t.Field("rootBone", &SkinnedMeshRenderer::rootBone);
    t.Field("boundsPadding", &SkinnedMeshRenderer::boundsPadding);
}

Bounds SkinnedMeshRenderer::WorldBounds() const {
    if (!sharedMesh) return {};
    // The bind-pose box placed at the root bone: cheap, and with the padding it holds any sane pose.
    const Transform* root = rootBone ? rootBone.Get() : transform();
    Bounds b = sharedMesh->GetBounds();
    if (rootBone && !sharedMesh->bindPoses.empty()) {
        // Mesh space to root-bone space through the root's bind pose, when it is one of the bones.
        for (std::size_t i = 0; i < bones.size() && i < sharedMesh->bindPoses.size(); ++i)
            if (bones[i].Get() == rootBone.Get()) {
                b = b.Transformed(sharedMesh->bindPoses[i]);
                break;
            }
    } else if (!rootBone) {
        root = transform();
    }
    b.Expand(boundsPadding * 2);
    return b.Transformed(root->LocalToWorld());
}

void SkinnedMeshRenderer::Prepare() {
    palette_.clear();
    if (!sharedMesh) return;
    const std::size_t n = std::min<std::size_t>(bones.size(), sharedMesh->bindPoses.size());
    if ((n != bones.size() || n != sharedMesh->bindPoses.size() || n > kMaxBones) && !warned_) {
        warned_ = true;
        Log::Warning("skinned mesh " + gameObject()->Name() + ": " + std::to_string(bones.size()) + " bones for " +
                     std::to_string(sharedMesh->bindPoses.size()) + " bind poses (at most " +
                     std::to_string(kMaxBones) + ")");
    }
    palette_.resize(std::min<std::size_t>(n, kMaxBones));
    const glm::mat4& self = transform()->LocalToWorld();
    for (std::size_t i = 0; i < palette_.size(); ++i) {
        // A destroyed bone holds its part of the mesh at this object, not at the origin.
        const glm::mat4 world = bones[i] ? bones[i]->LocalToWorld() : self;
        palette_[i] = world * sharedMesh->bindPoses[i];
    }
}

void SkinnedMeshRenderer::Collect(const glm::vec3& cameraPosition, ViewDraws& out, bool shadowPass) {
    if (!sharedMesh) return;
    const bool skinned = sharedMesh->IsSkinned() && !palette_.empty();
    const glm::mat4& model = transform()->LocalToWorld();
    const float dist = glm::length(WorldBounds().Center() - cameraPosition);
    for (int s = 0; s < sharedMesh->SubMeshCount(); ++s) {
        const Material* m = MaterialFor(s);
        if (!m) m = Material::Fallback().get();
        DrawItem d{sharedMesh.get(), s, m, model, skinned ? palette_.data() : nullptr,
                   skinned ? static_cast<int>(palette_.size()) : 0, receiveShadows, dist};
        if (shadowPass) {
            if (!m->IsTransparent()) out.shadowCasters.push_back(d);
        } else {
            (m->IsTransparent() ? out.transparent : out.opaque).push_back(d);
        }
    }
}

}  // namespace hm
