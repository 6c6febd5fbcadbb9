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
//
// The quads are kept while the canvas's graphics and the structure stay as they were, and their vertices
// while the object also stays where it was; a steady sign only copies its triangles out each view.
class WorldCanvasRenderer final : public Renderer {
public:
    Bounds WorldBounds() const override;
    static void Reflect(TypeBuilder<WorldCanvasRenderer>& t) { t.Base<Renderer>(); }

protected:
    void CollectDynamic(const glm::vec3& cameraPosition, ViewDraws& out) override;

private:
    const Material* MaterialOf(const UiQuad& q);
    // Builds the quads again unless what they stand on is unchanged; true when it built them.
    bool RefreshQuads(const Canvas& canvas);
    // Places the kept quads by the object's transform again unless it and the rect are unchanged.
    void RefreshVertices(bool quadsChanged);

    std::vector<UiQuad> quads_;
    std::vector<const Material*> quadMaterials_;     // of each quad
    std::vector<std::uint64_t> stamps_, newStamps_;  // what quads_ were built from; the ones just asked
    bool quadsKept_ = false;                         // whether stamps_ can tell quads_ still hold
    // The triangles in the world, their batches (first counted from the start of vertices_) and the
    // centre of the canvas in the world, with the matrix and rect solution they were placed by.
    std::vector<DynamicVertex> vertices_;
    std::vector<DynamicBatch> batches_;
    glm::vec3 center_{0};
    glm::mat4 placedBy_{0};
    std::uint64_t placedRect_ = 0;
    bool placed_ = false;
    std::unordered_map<const Texture*, std::shared_ptr<Material>> materials_;
};

}  // namespace hm
