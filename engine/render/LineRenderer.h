#pragma once
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/Renderer.h"

namespace hm {

// A ribbon through its points, always turned to the camera, its colour and width running from start to
// end. Points are world positions, or local to the object when useWorldSpace is off.
class LineRenderer : public Renderer {
public:
    std::vector<glm::vec3> positions;
    float startWidth = 0.1f;
    float endWidth = 0.1f;
    glm::vec4 startColor{1};
    glm::vec4 endColor{1};
    bool useWorldSpace = true;

    void SetPosition(int index, const glm::vec3& p);

    Bounds WorldBounds() const override;
    static void Reflect(TypeBuilder<LineRenderer>& t);

protected:
    void CollectDynamic(const glm::vec3& cameraPosition, ViewDraws& out) override;
};

}  // namespace hm
