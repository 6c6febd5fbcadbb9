#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/render/LODGroup.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "kit/physics/BodyFragment.h"
#include "kit/physics/DismemberOperationEvent.h"

namespace hm {

// The visible side of a character losing a limb. Dismember(name) queues a fragment; a routine started at
// creation works the queue off one request at a time: the renderers of the nearest fragment above it are
// split so that the triangles in the boxes of the fragment (and of the fragments below it) go to new
// renderers under the fragment's bone, both sides are rebound so that neither stretches, effects are
// spawned, an LOD group is cloned, and the bone leaves the character's hierarchy.
class RagdollDismembermentVisual : public Behaviour {
public:
    enum class SelectionMode { Add = 0, Replace = 1 };
    enum class SelectionStatus { Empty = 0, Mixed = 1, Full = 2 };
    enum class BindposeReplacementMode { ReplaceParents = 0, ReplaceChildren = 1 };

    RagdollDismembermentVisual();

    DismemberOperationEvent OnDismemberCompleted;
    // Element 0 is the root fragment (its bone defaults to this component's transform).
    std::vector<BodyFragment> Fragments;
    bool isInitialized = false;
    // Pending requests, first in first out, as positions in Fragments.
    std::vector<std::size_t> operations;
    // Per-vertex 0/1 entries, reused by every selection and never shrunk; the first SelectionMaskLength
    // entries belong to the mesh selected last.
    std::vector<std::uint8_t> SelectionMask;
    int SelectionMaskLength = 0;

    void Dismember(std::string FragmentName);
    void GetSelection(const SkinnedMeshRenderer& skinnedMesh, const BodyFragment& fragment,
                      SelectionMode mode);
    SelectionStatus GetSelectionStatus() const;
    // Back to one root fragment on this transform, as authoring tools reset it.
    void Reset();

    // Rebinds the renderer so that one side of CrackedBone follows only the other side's bone:
    // ReplaceParents makes every bone outside the limb CrackedBone, ReplaceChildren makes every bone of
    // the limb CrackedBone's parent; the bind poses follow. Refused (with an error) when the target bone
    // is not among the renderer's bones.
    static void ReplaceBindposes(SkinnedMeshRenderer& skinnedMesh, Transform* CrackedBone,
                                 BindposeReplacementMode mode);
    void CloneLODGroupForFragment(BodyFragment& fragment, const LODGroup& source);

    // True while a request is being cut or waits in the queue.
    bool Busy() const { return busy_ || !operations.empty(); }

    static void Reflect(TypeBuilder<RagdollDismembermentVisual>& t);

protected:
    void OnCreate() override;
    void OnEnable() override;

private:
    void Init();
    Routine DismemberManager();
    // Sets `movedWhole` when the whole renderer now belongs to the fragment.
    Routine CutSkinnedMesh(Ref<SkinnedMeshRenderer> skinnedMesh, std::size_t fragment, bool& movedWhole);
    void SpawnEffect(const GameObject& effect, Transform* parent, const glm::vec3& position,
                     const glm::vec3& rotation, const glm::vec3& size);

    // Switching the object off stops its routines; the loop comes back with it, so requests queued
    // meanwhile (or the one being cut) are handled once the object is on again.
    void StartManager();

    RoutineHandle manager_;
    bool busy_ = false;
};

}  // namespace hm
