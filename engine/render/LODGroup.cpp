/*
 * Tells renderers which detail levels they belong to and picks the level for a camera. Assign
 * stamps each listed renderer with this group and a bit mask of levels; Unassign takes the stamp
 * back, and has to run while `lods` still holds the old list.
 */
#include "engine/render/LODGroup.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"

namespace hm {

void LODGroup::Reflect(TypeBuilder<LODGroup>& t) {
    t.Base<Behaviour>();
    t.Field("lods", &LODGroup::lods);
    t.Field("size", &LODGroup::size);
}

void LODGroup::OnCreate() {
    Assign();
}
void LODGroup::OnDestroy() {
    Unassign();
}

void LODGroup::SetLODs(std::vector<LOD> levels) {
    Unassign();
    lods = std::move(levels);
    Assign();
}

void LODGroup::Unassign() {
    // A renderer since claimed by another group is left alone.
    for (auto& l : lods)
        for (auto& r : l.renderers)
            if (r && r->lodGroup_.Get() == this) {
                r->lodGroup_ = nullptr;
                r->lodMask_ = 0;
            }
}

void LODGroup::Assign() {
    for (std::size_t i = 0; i < lods.size() && i < 32; ++i)
        for (auto& r : lods[i].renderers)
            if (r) {
                // Bits from another group mean nothing here. A renderer in levels 0 and 2 ends up
                // with mask 1 | 4 = 5.
                if (r->lodGroup_.Get() != this) r->lodMask_ = 0;
                r->lodGroup_ = this;
                r->lodMask_ |= 1u << i;
            }
}

int LODGroup::LevelFor(const glm::vec3& cameraPosition, float fieldOfView) const {
    if (lods.empty()) return -1;
    float height = size;
    glm::vec3 center = transform()->Position();
    if (height <= 0) {
        Bounds b;
        for (const auto& l : lods)
            for (const auto& r : l.renderers)
                if (r) b.Encapsulate(r->WorldBounds());
        if (!b.Empty()) {
            const glm::vec3 sz = b.Size();
            height = std::max({sz.x, sz.y, sz.z});
            center = b.Center();
        }
    } else {
        const glm::vec3 s = transform()->LossyScale();
        height *= std::max({std::abs(s.x), std::abs(s.y), std::abs(s.z)});
    }
    // Keeps the division below finite when the camera sits on the centre.
    const float distance = std::max(glm::length(center - cameraPosition), 1e-4f);
    // Height 2 at distance 10 with a 60 degree view gives 2 / (20 * 0.577), about 0.17 of the
    // screen.
    const float screenShare = height / (2.0f * distance * std::tan(glm::radians(fieldOfView) * 0.5f));
    for (std::size_t i = 0; i < lods.size(); ++i)
        if (screenShare >= lods[i].screenRelativeHeight) return static_cast<int>(i);
    return -1;
}

}  // namespace hm
