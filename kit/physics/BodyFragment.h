#pragma once
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/Transform.h"
#include "engine/render/SkinnedMeshRenderer.h"

namespace hm {

// One cuttable part of a character: a bone and a selection box in that bone's bind-pose space, with the
// effects spawned when the part comes off. The display flags only matter to authoring tools.
struct BodyFragment {
    bool ShowWireframe = true;
    bool ShowProperties = false;
    std::string Name;
    Ref<Transform> bone;
    bool BoundsDetails = false;
    glm::vec3 Position{0};
    glm::vec3 Rotation{0};  // Euler degrees, engine order
    glm::vec3 Size{0};
    Ref<GameObject> BoneEffect;
    bool BoneEffectDetails = false;
    glm::vec3 BoneEffectPosition{0};
    glm::vec3 BoneEffectRotation{0};
    glm::vec3 BoneEffectSize{1};
    Ref<GameObject> BoneParentEffect;
    bool BoneParentEffectDetails = false;
    glm::vec3 BoneParentEffectPosition{0};
    glm::vec3 BoneParentEffectRotation{0};
    glm::vec3 BoneParentEffectSize{1};
    glm::vec4 color{1};
    // The renderers this fragment owns right now; filled while the character is cut.
    std::vector<Ref<SkinnedMeshRenderer>> SkinnedMeshes;

    // Walking up from the bone's parent, the first of `Parents` (in list order) whose bone is the
    // ancestor reached; nullptr past the top. A fragment on this fragment's own bone never qualifies.
    BodyFragment* GetNearestParent(const std::vector<BodyFragment*>& Parents) const;

    static void Reflect(TypeBuilder<BodyFragment>& t);
};

}  // namespace hm
