#pragma once
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/render/Renderer.h"

namespace hm {

struct LOD {
    // Shown while the group's height on screen, as a share of the screen height, is at least this.
    float screenRelativeHeight = 0;
    std::vector<Ref<Renderer>> renderers;
    static void Reflect(TypeBuilder<LOD>& t) {
        t.Field("screenRelativeHeight", &LOD::screenRelativeHeight);
        t.Field("renderers", &LOD::renderers);
    }
};

// Levels of detail, finest first. Each camera shows the first level the group is tall enough for, and
// nothing once it is smaller than the last level's threshold.
class LODGroup : public Behaviour {
public:
    std::vector<LOD> lods;
    float size = 1;  // world height of the group at scale 1; 0 = measure it from its renderers

    // Applies a changed `lods` list to the renderers it names.
    void SetLODs(std::vector<LOD> levels);
    // The level a camera with this vertical field of view (degrees) at this position shows; -1 for none.
    int LevelFor(const glm::vec3& cameraPosition, float fieldOfView) const;

    static void Reflect(TypeBuilder<LODGroup>& t);

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    friend class RenderSystem;
    std::uint64_t pass_ = 0;  // the camera pass level_ was worked out for
    int level_ = -1;
    void Assign();
    void Unassign();
};

}  // namespace hm
