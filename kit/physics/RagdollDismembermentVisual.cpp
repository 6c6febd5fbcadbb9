/*
 * Cuts named parts off a skinned character while it runs. Dismember only queues a fragment's
 * index; the DismemberManager routine works through the queue one entry at a time, finds the
 * fragment that owns the renderers now, and has CutSkinnedMesh divide each of them. A vertex mask
 * shared by GetSelection and GetSelectionStatus decides whether a renderer stays, moves whole or
 * is split, and ReplaceBindposes then ties each side to its own bones. The bone leaves the
 * hierarchy last, because the steps before it read its place there.
 */
#include "kit/physics/RagdollDismembermentVisual.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/Scene.h"
#include "kit/physics/MeshExtensions.h"

namespace hm {

// The root gets no bone here; Init falls back to the visual's own transform if none is set by the
// first cut.
RagdollDismembermentVisual::RagdollDismembermentVisual() {
    BodyFragment root;
    root.Name = "ROOT";
    root.color = {0, 0, 0, 1};
    Fragments.push_back(std::move(root));
}

void RagdollDismembermentVisual::Reset() {
    Fragments.clear();
    BodyFragment root;
    root.Name = "ROOT";
    root.bone = transform();
    root.color = {0, 0, 0, 1};
    Fragments.push_back(std::move(root));
}

void RagdollDismembermentVisual::OnCreate() {
    StartManager();
}

void RagdollDismembermentVisual::OnEnable() {
    StartManager();
}

void RagdollDismembermentVisual::StartManager() {
    // Creation and enabling both come through here, so the Running test keeps a second routine
    // from working on the same queue.
    if (manager_.Running() || !gameObject()->ActiveInHierarchy()) return;
    busy_ = false;  // a cut cut short by switching off is started again from the queue
    manager_ = StartRoutine(DismemberManager());
}

void RagdollDismembermentVisual::Dismember(std::string FragmentName) {
    auto it = std::find_if(Fragments.begin(), Fragments.end(),
                           [&](const BodyFragment& f) { return f.Name == FragmentName; });
    if (it == Fragments.end()) {
        Log::Error("Fragment with name " + FragmentName + " not found!");
        return;
    }
    // The first valid request pays for the mesh copies. Init cannot invalidate `it`, since it
    // resets the list only when that is empty and a match was just found.
    if (!isInitialized) {
        Init();
        isInitialized = true;
    }
    // An index, unlike a pointer, survives a reallocation of Fragments while the request waits.
    operations.push_back(static_cast<std::size_t>(it - Fragments.begin()));
}

void RagdollDismembermentVisual::Init() {
    if (Fragments.empty()) Reset();
    BodyFragment& root = Fragments[0];
    if (!root.bone) root.bone = transform();
    // Starts from an empty list so that no renderer is entered twice.
    root.SkinnedMeshes.clear();
    for (SkinnedMeshRenderer* r : root.bone->gameObject()->GetComponentsInChildren<SkinnedMeshRenderer>()) {
        // Cuts change the meshes, and the originals may be shared with every other copy of the character.
        if (r->sharedMesh) r->sharedMesh = MeshExtensions::Copy(*r->sharedMesh);
        root.SkinnedMeshes.emplace_back(r);
    }
}

void RagdollDismembermentVisual::GetSelection(const SkinnedMeshRenderer& skinnedMesh,
                                              const BodyFragment& fragment, SelectionMode mode) {
    const Mesh* mesh = skinnedMesh.sharedMesh.get();
    const std::size_t n = mesh ? mesh->VertexCount() : 0;
    // The mask grows but never shrinks, so it can be longer than the current mesh;
    // SelectionMaskLength says how much of it counts.
    if (SelectionMask.size() < n) SelectionMask.assign(n, 0);
    SelectionMaskLength = static_cast<int>(n);
    if (mode == SelectionMode::Replace) std::fill_n(SelectionMask.begin(), n, std::uint8_t{0});

    const Transform* bone = fragment.bone.Get();
    // A box with a zero side has no inverse, so it selects nothing. That includes a fragment whose
    // Size was never set.
    if (!mesh || !bone || fragment.Size.x == 0 || fragment.Size.y == 0 || fragment.Size.z == 0) return;
    // Bind poses are stored in the order of the renderer's bones, so the bone's position in this
    // list picks its matrix.
    auto b = std::find_if(skinnedMesh.bones.begin(), skinnedMesh.bones.end(),
                          [&](const Ref<Transform>& t) { return t.Get() == bone; });
    if (b == skinnedMesh.bones.end()) return;
    const auto boneIndex = static_cast<std::size_t>(b - skinnedMesh.bones.begin());
    if (boneIndex >= mesh->bindPoses.size()) return;

    const glm::mat4 box = glm::translate(glm::mat4(1), fragment.Position) *
                          glm::mat4_cast(EulerToQuat(fragment.Rotation)) *
                          glm::scale(glm::mat4(1), fragment.Size);
    // Takes a mesh-space point into the bone's bind-pose space and from there into the box's own
    // space, where the box is a unit cube around the origin. With Position.x 1, Size.x 2 and no
    // rotation, a bone-space x of 1.5 becomes (1.5 - 1) / 2 = 0.25 and is inside, while 2 becomes
    // 0.5 and is outside, because the faces do not count.
    const glm::mat4 m = glm::inverse(box) * mesh->bindPoses[boneIndex];
    const auto& v = mesh->positions;
    for (int s = 0; s < mesh->SubMeshCount(); ++s) {
        const SubMesh sm = mesh->GetSubMesh(s);
        const std::size_t end = std::min<std::size_t>(sm.indexStart + sm.indexCount, mesh->indices.size());
        for (std::size_t k = sm.indexStart; k + 2 < end; k += 3) {
            const std::int64_t i0 = mesh->indices[k] + sm.baseVertex,
                               i1 = mesh->indices[k + 1] + sm.baseVertex,
                               i2 = mesh->indices[k + 2] + sm.baseVertex;
            const auto count = static_cast<std::int64_t>(n);
            // Must come before the reads below, which index the positions and the mask unchecked.
            if (i0 < 0 || i1 < 0 || i2 < 0 || i0 >= count || i1 >= count || i2 >= count) continue;
            // The centroid decides for the whole triangle, so a triangle crossing the box face is
            // taken or left in one piece. Its vertices are marked, not the triangle itself, so a
            // neighbour whose three corners all get marked goes with it.
            const glm::vec3 c = (v[i0] + v[i1] + v[i2]) / 3.0f;
            const glm::vec3 p = glm::vec3(m * glm::vec4(c, 1));
            if (p.x > -0.5f && p.x < 0.5f && p.y > -0.5f && p.y < 0.5f && p.z > -0.5f && p.z < 0.5f)
                SelectionMask[i0] = SelectionMask[i1] = SelectionMask[i2] = 1;
        }
    }
}

RagdollDismembermentVisual::SelectionStatus RagdollDismembermentVisual::GetSelectionStatus() const {
    const auto n = static_cast<std::size_t>(std::max(SelectionMaskLength, 0));
    const auto set =
        static_cast<std::size_t>(std::count(SelectionMask.begin(), SelectionMask.begin() + n, 1));
    // Tested before Full, so a mesh without vertices counts as Empty. Full needs every vertex
    // marked, including those no triangle uses.
    if (set == 0) return SelectionStatus::Empty;
    return set == n ? SelectionStatus::Full : SelectionStatus::Mixed;
}

// Redirects the bones on the wrong side of a cut to one bone on the right side, together with that
// bone's bind pose. For hips > spine > arm > hand cut at arm, ReplaceParents turns hips and spine
// into arm for the limb's renderer, and ReplaceChildren turns hand into spine for the body's. Bind
// poses live in the mesh, so the renderer must not share it with one that needs other poses.
void RagdollDismembermentVisual::ReplaceBindposes(SkinnedMeshRenderer& skinnedMesh, Transform* CrackedBone,
                                                  BindposeReplacementMode mode) {
    if (!CrackedBone || !skinnedMesh.sharedMesh) return;
    std::vector<Ref<Transform>> bones = skinnedMesh.bones;
    std::vector<glm::mat4> poses = skinnedMesh.sharedMesh->bindPoses;
    const bool parents = mode == BindposeReplacementMode::ReplaceParents;
    Transform* target = parents ? CrackedBone : CrackedBone->Parent();
    auto inLimb = [&](const Ref<Transform>& t) { return t && t->IsChildOf(CrackedBone); };
    auto needs = [&](const Ref<Transform>& t) { return parents ? !inLimb(t) : inLimb(t); };
    // The test of `target` keeps an empty bone entry from matching when the cut bone has no
    // parent.
    auto at = std::find_if(bones.begin(), bones.end(),
                           [&](const Ref<Transform>& t) { return target && t.Get() == target; });
    const auto idx = static_cast<std::size_t>(at - bones.begin());
    if (at == bones.end() || idx >= poses.size()) {
        // A missing target matters only if some bone has to be redirected to it; either way the
        // renderer stays unchanged.
        if (std::any_of(bones.begin(), bones.end(), needs))
            Log::Error("ReplaceBindposes: renderer " + skinnedMesh.gameObject()->Name() + " has no bone " +
                       (target ? target->gameObject()->Name() : std::string("(none)")) + " to rebind " +
                       CrackedBone->gameObject()->Name() + (parents ? "'s body" : "'s limb") + " to");
        return;
    }
    const glm::mat4 pose = poses[idx];
    for (std::size_t i = 0; i < bones.size() && i < poses.size(); ++i) {
        if (!needs(bones[i])) continue;
        // Bone and pose change together: the old pose under the new bone would displace the
        // vertices.
        bones[i] = target;
        poses[i] = pose;
    }
    skinnedMesh.bones = std::move(bones);
    skinnedMesh.sharedMesh->bindPoses = std::move(poses);
}

void RagdollDismembermentVisual::CloneLODGroupForFragment(BodyFragment& fragment, const LODGroup& source) {
    if (!fragment.bone) return;
    auto* group = fragment.bone->gameObject()->AddComponent<LODGroup>();
    group->size = source.size;
    // Copies the source's levels for their settings; only the renderer lists are rebuilt.
    std::vector<LOD> levels = source.lods;
    for (std::size_t i = 0; i < levels.size(); ++i) {
        levels[i].renderers.clear();
        // A renderer's level is the last character of its object's name, so "Body_1" goes to level
        // 1. Cut copies take their source's name and so keep that ending.
        const std::string digit = std::to_string(i);
        for (const auto& r : fragment.SkinnedMeshes) {
            if (!r) continue;
            const std::string& name = r->gameObject()->Name();
            if (!name.empty() && name.substr(name.size() - 1) == digit)
                levels[i].renderers.emplace_back(r.Get());
        }
    }
    group->SetLODs(std::move(levels));
}

void RagdollDismembermentVisual::SpawnEffect(const GameObject& effect, Transform* parent,
                                             const glm::vec3& position, const glm::vec3& rotation,
                                             const glm::vec3& size) {
    GameObject* e = scene()->Instantiate(effect, parent);
    if (!e) return;
    e->transform()->SetLocalPosition(position);
    e->transform()->SetLocalRotation(EulerToQuat(rotation));
    e->transform()->SetLocalScale(size);
}

Routine RagdollDismembermentVisual::DismemberManager() {
    // The component can be destroyed while the routine waits, so this reference is checked after a
    // wait before members are touched.
    const Ref<RagdollDismembermentVisual> self(this);
    for (;;) {
        if (!self) co_return;
        if (operations.empty()) {
            co_await NextFrame();
            continue;
        }
        const std::size_t f = operations.front();
        // The list may have been replaced by a shorter one since the request was queued.
        if (f >= Fragments.size()) {
            operations.erase(operations.begin());
            continue;
        }
        const Transform* fBone = Fragments[f].bone.Get();
        std::vector<BodyFragment*> candidates;
        for (std::size_t c = 0; c < Fragments.size(); ++c) {
            BodyFragment& C = Fragments[c];
            // Only fragments on bones above this one that still hold a live renderer can be cut
            // from.
            if (c == f || !fBone || !C.bone || !fBone->IsChildOf(C.bone.Get())) continue;
            if (std::any_of(C.SkinnedMeshes.begin(), C.SkinnedMeshes.end(),
                            [](const auto& r) { return bool(r); }))
                candidates.push_back(&C);
        }
        // Once an arm is off, its fragment owns renderers, so a later cut of the hand divides the
        // loose arm. If the hand goes first, the arm owns none yet and the search climbs on to the
        // root.
        BodyFragment* P = candidates.empty() ? nullptr : Fragments[f].GetNearestParent(candidates);
        if (!P) {
            // With nothing to cut from, the request is dropped and no completion event is raised.
            operations.erase(operations.begin());
            continue;
        }
        busy_ = true;
        // Kept as an index because P may dangle if Fragments changes during the waits below.
        const auto p = static_cast<std::size_t>(P - Fragments.data());
        // `p` is never `f`, so the list walked here is not the one CutSkinnedMesh appends to. The
        // index advances only when the renderer stays, since erasing moves the next one into its
        // place.
        for (std::size_t i = 0; i < Fragments[p].SkinnedMeshes.size();) {
            Ref<SkinnedMeshRenderer> r = Fragments[p].SkinnedMeshes[i];
            bool movedWhole = !r;  // a renderer destroyed since is no longer this fragment's
            if (r) co_await CutSkinnedMesh(r, f, movedWhole);
            if (!self) co_return;
            auto& list = Fragments[p].SkinnedMeshes;
            if (movedWhole)
                list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
            else
                ++i;
        }
        BodyFragment& F = Fragments[f];
        if (F.BoneEffect && F.bone)
            SpawnEffect(*F.BoneEffect, F.bone, F.BoneEffectPosition, F.BoneEffectRotation, F.BoneEffectSize);
        if (F.BoneParentEffect && F.bone)
            SpawnEffect(*F.BoneParentEffect, F.bone->Parent(), F.BoneParentEffectPosition,
                        F.BoneParentEffectRotation, F.BoneParentEffectSize);
        if (const LODGroup* lod = GetComponentInChildren<LODGroup>()) CloneLODGroupForFragment(F, *lod);
        // Detaching comes after the cuts and effects, which need the bone's old ancestors and
        // parent. The limb goes beside the root bone, so it no longer follows the character's
        // skeleton.
        if (F.bone) {
            Transform* rootBone = Fragments[0].bone ? Fragments[0].bone.Get() : transform();
            F.bone->SetParent(rootBone->Parent(), true);
        }
        busy_ = false;
        // The name is copied and the request removed before the event, so a handler may change
        // Fragments or queue another cut.
        const std::string name = F.Name;
        operations.erase(operations.begin());
        OnDismemberCompleted.Invoke(name);
    }
}

Routine RagdollDismembermentVisual::CutSkinnedMesh(Ref<SkinnedMeshRenderer> skinnedMesh, std::size_t f,
                                                   bool& movedWhole) {
    movedWhole = false;
    const Ref<RagdollDismembermentVisual> self(this);
    Transform* fBone = Fragments[f].bone.Get();
    if (!fBone || !skinnedMesh) co_return;
    bool first = true;
    // The limb includes fragments further down, so cutting an arm also selects the hand's box. The
    // first box clears the marks left by the previous renderer and the others add to it.
    for (const BodyFragment& member : Fragments) {
        if (!member.bone || !member.bone->IsChildOf(fBone)) continue;
        GetSelection(*skinnedMesh, member, first ? SelectionMode::Replace : SelectionMode::Add);
        first = false;
    }
    const SelectionStatus status = GetSelectionStatus();
    if (status == SelectionStatus::Empty) {
        // Nothing of this mesh comes off, but its vertices may still be weighted to limb bones and
        // would be dragged along when the limb leaves.
        ReplaceBindposes(*skinnedMesh, fBone, BindposeReplacementMode::ReplaceChildren);
        co_return;
    }
    if (status == SelectionStatus::Mixed) {
        // Refuse before anything changes, so a mesh too big to split keeps its renderer whole.
        if (std::string why = MeshExtensions::SplitRefusal(*skinnedMesh->sharedMesh); !why.empty()) {
            Log::Error("Cannot cut " + Fragments[f].Name + " from " + skinnedMesh->gameObject()->Name() +
                       ": " + why);
            co_return;
        }
    }
    // The copy sits under the cut bone's object, so it leaves with the limb.
    SkinnedMeshRenderer* copy = MeshExtensions::Copy(*skinnedMesh, *fBone->gameObject());
    Fragments[f].SkinnedMeshes.emplace_back(copy);
    copy->rootBone = fBone;
    // The copy already shares the entire mesh, so no split is needed; the original goes, and
    // `movedWhole` has the manager drop it from the old owner's list.
    if (status == SelectionStatus::Full) {
        scene()->Destroy(skinnedMesh.Get());
        ReplaceBindposes(*copy, fBone, BindposeReplacementMode::ReplaceParents);
        movedWhole = true;
        co_return;
    }
    const Ref<SkinnedMeshRenderer> copyRef(copy);
    std::shared_ptr<Mesh> separated;
    const auto length = static_cast<std::size_t>(SelectionMaskLength);
    // The worker reads SelectionMask in place during this wait. The manager awaits each cut before
    // starting the next, so its next selection cannot overwrite the mask meanwhile.
    co_await MeshExtensions::SimpleSplit(
        skinnedMesh->sharedMesh, std::span<const std::uint8_t>(SelectionMask.data(), length), separated);
    if (!self || !skinnedMesh || !copyRef || !separated) co_return;
    // The piece keeps only the vertices it draws: every cut would otherwise hold a whole body's worth.
    copyRef->sharedMesh = MeshExtensions::Compact(*separated);
    // Both calls write bind poses into their renderer's mesh, so they must follow the assignment
    // above, which ends the sharing of one mesh.
    ReplaceBindposes(*skinnedMesh, fBone, BindposeReplacementMode::ReplaceChildren);
    ReplaceBindposes(*copyRef, fBone, BindposeReplacementMode::ReplaceParents);
}

void RagdollDismembermentVisual::Reflect(TypeBuilder<RagdollDismembermentVisual>& t) {
    t.Base<Behaviour>();
    // The queue, the mask and the initialized flag are not registered, so they stay run-time
    // state.
    t.Field("OnDismemberCompleted", &RagdollDismembermentVisual::OnDismemberCompleted);
    t.Field("Fragments", &RagdollDismembermentVisual::Fragments);
    t.Method("Dismember", &RagdollDismembermentVisual::Dismember);
}

}  // namespace hm
