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
    const BoundsKey key{root,         root->ChangeStamp(), sharedMesh.get(), sharedMesh->Version(),
                        bones.size(), boundsPadding};
    if (key == boundsKey_) return worldBounds_;
    // The box in the root's space is worked out again only when what it is made of changed.
    const Bounds meshBounds = sharedMesh->GetBounds();
    const glm::mat4* bindPose = nullptr;
    if (rootBone && !sharedMesh->bindPoses.empty()) {
        // Mesh space to root-bone space through the root's bind pose, when it is one of the bones.
        for (std::size_t i = 0; i < bones.size() && i < sharedMesh->bindPoses.size(); ++i)
            if (bones[i].Get() == rootBone.Get()) {
                bindPose = &sharedMesh->bindPoses[i];
                break;
            }
    }
    const bool sameRootBox =
        rootBoxFrom_.mesh.min == meshBounds.min && rootBoxFrom_.mesh.max == meshBounds.max &&
        rootBoxFrom_.posed == (bindPose != nullptr) && (!bindPose || rootBoxFrom_.bindPose == *bindPose) &&
        rootBoxFrom_.padding == boundsPadding;
    if (!sameRootBox) {
        Bounds b = meshBounds;
        if (bindPose) b = b.Transformed(*bindPose);
        b.Expand(boundsPadding * 2);
        rootBox_ = b;
        rootBoxFrom_ = {meshBounds, bindPose != nullptr, bindPose ? *bindPose : glm::mat4(1), boundsPadding};
    }
    const Bounds& b = rootBox_;
    worldBounds_ = b.Transformed(root->LocalToWorld());
    boundsKey_ = key;
    return worldBounds_;
}

void SkinnedMeshRenderer::Prepare() {
    if (!sharedMesh) {
        palette_.clear();
        return KeepItems(0);
    }
    const std::size_t n = std::min<std::size_t>(bones.size(), sharedMesh->bindPoses.size());
    if ((n != bones.size() || n != sharedMesh->bindPoses.size() || n > kMaxBones) && !warned_) {
        warned_ = true;
        Log::Warning("skinned mesh " + gameObject()->Name() + ": " + std::to_string(bones.size()) +
                     " bones for " + std::to_string(sharedMesh->bindPoses.size()) + " bind poses (at most " +
                     std::to_string(kMaxBones) + ")");
    }
    const std::size_t count = std::min<std::size_t>(n, kMaxBones);
    // Sized here, so that this frame's items point where the palette will be; filled in PrepareDrawn(),
    // for the bodies some view draws.
    const bool resized = palette_.size() != count;
    if (resized) {
        palette_.resize(count);
        paletteFrom_.clear();
    }
    const bool skinned = sharedMesh->IsSkinned() && !palette_.empty();
    const glm::mat4* palette = skinned ? palette_.data() : nullptr;
    const Transform* t = transform();
    const glm::mat4& model = t->LocalToWorld();
    // The items' sort point follows the bounds, which follow the root bone: unchanged with them and this
    // object, an item holding its mesh, material and palette is left as it is (bones that bend the body
    // only change the palette, which the items point to).
    const BoundsKey before = boundsKey_;
    const glm::vec3 center = WorldBounds().Center();
    const bool still = !resized && itemsStamp_ == t->ChangeStamp() &&
                       itemsVersion_ == sharedMesh->Version() && before == boundsKey_;
    itemsStamp_ = t->ChangeStamp();
    itemsVersion_ = sharedMesh->Version();
    const auto submeshes = static_cast<std::size_t>(sharedMesh->SubMeshCount());
    KeepItems(submeshes);
    for (std::size_t s = 0; s < submeshes; ++s) {
        const Material* m = MaterialFor(static_cast<int>(s));
        if (!m) m = Material::Fallback().get();
        if (still && HoldsItem(s, sharedMesh.get(), m, palette)) continue;
        PutItem(s,
                DrawItem{sharedMesh.get(), static_cast<int>(s), m, model, palette,
                         skinned ? static_cast<int>(palette_.size()) : 0, receiveShadows, 0},
                center);
    }
}

void SkinnedMeshRenderer::PrepareDrawn() {
    if (!sharedMesh) return;
    const std::size_t count = palette_.size();
    // The palette is worked out again only when a bone moved, or this object for the parts of destroyed
    // bones.
    const Transform* self = transform();
    bool same = paletteMesh_ == sharedMesh.get() && paletteVersion_ == sharedMesh->Version() &&
                paletteFrom_.size() == count;
    paletteFrom_.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        const Transform* bone = bones[i].Get();
        const BoneStamp now{bone, bone ? bone->ChangeStamp() : self->ChangeStamp()};
        same = same && paletteFrom_[i] == now;
        paletteFrom_[i] = now;
    }
    if (same) return;
    paletteMesh_ = sharedMesh.get();
    paletteVersion_ = sharedMesh->Version();
    const glm::mat4& world = self->LocalToWorld();
    for (std::size_t i = 0; i < count; ++i) {
        // A destroyed bone holds its part of the mesh at this object, not at the origin.
        const Transform* bone = paletteFrom_[i].bone;
        palette_[i] = (bone ? bone->LocalToWorld() : world) * sharedMesh->bindPoses[i];
    }
}

}  // namespace hm
