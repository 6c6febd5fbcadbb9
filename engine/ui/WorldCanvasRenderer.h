#pragma once
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/render/Renderer.h"
#include "engine/ui/UiQuad.h"

namespace hm {

class Canvas;

// Draws the world-space canvas on its object into the scene: every widget quad of the canvas, placed by
// the object's transform (canvas units map to its local x and y), alpha blended and depth tested like
// other transparent surfaces, seen from both sides.
class WorldCanvasRenderer final : public Renderer {
public:
    Bounds WorldBounds() const override;
    static void Reflect(TypeBuilder<WorldCanvasRenderer>& t) { t.Base<Renderer>(); }

protected:
    void CollectDynamic(const glm::vec3& cameraPosition, ViewDraws& out) override;

private:
    const Material* MaterialOf(const UiQuad& q);
    std::vector<UiQuad> quads_;
    std::unordered_map<const Texture*, std::shared_ptr<Material>> materials_;
};

}  // namespace hm
