#pragma once
// Pre-cutting of breakable props into the pieces they shatter into. A prop is built from closed convex
// solids; a Voronoi cutter splits each solid by the cells of a set of sites, which keeps every piece a
// closed convex solid, so the game can give each piece the convex hull of its points as its collider.
#include <cstdint>
#include <functional>
#include <vector>

#include <glm/glm.hpp>

#include "tools/model_kit/ModelKit.h"

namespace hm::tools {

// One flat face of a convex solid: a convex polygon, counter-clockwise seen from outside.
struct Face {
    std::vector<glm::vec3> points;
    int material = 0;
    bool hidden = false;  // inside the whole prop (where two of its solids meet): only pieces show it
};

struct ConvexSolid {
    std::vector<Face> faces;

    float Volume() const;
    glm::vec3 Centroid() const;  // of the volume
    bool Empty() const { return faces.size() < 4; }
    // Every face's edges are shared by exactly one other face, in the opposite direction.
    bool Closed(float tolerance = 1e-4f) const;
};

// A box of half extents `half` around `centre`, each side a set of coplanar panels: `panel(side, u, v)`
// picks the material of the panel around (u, v) in [-1, 1]^2 of that side, split at `cuts` along u and v.
ConvexSolid BoxSolid(glm::vec3 centre, glm::vec3 half, const std::vector<float>& cuts,
                     const std::function<int(int side, float u, float v)>& panel);
// Rings around +Y of equal side count from bottom to top: `heights[i]`, `radii[i]`. The profile must be
// concave (each ring no wider than the line through its neighbours) for the solid to be convex.
// `band(i, side)` picks the material of the wall between ring i and i + 1; caps use `bottom` and `top`.
ConvexSolid LatheSolid(const std::vector<float>& heights, const std::vector<float>& radii, int sides,
                       const std::function<int(int band, int side)>& band, int bottom, int top,
                       bool hideBottom = false, bool hideTop = false);

// The part of `solid` where dot(normal, p) <= offset; the cut is closed by a face of `capMaterial`.
ConvexSolid Clip(const ConvexSolid& solid, glm::vec3 normal, float offset, int capMaterial);

// The pieces of `solid` nearest to each site (empty cells dropped), in site order.
std::vector<ConvexSolid> VoronoiPieces(const ConvexSolid& solid, const std::vector<glm::vec3>& sites,
                                       int capMaterial);

// `solid` with every face moved inwards by `by`; empty when it is thinner than that.
ConvexSolid Inset(const ConvexSolid& solid, float by);

// `count` sites spread through the box `centre` ± `half`: one in each cell of a jittered grid, so the
// pieces come out of similar size; the same seed gives the same sites.
std::vector<glm::vec3> ScatterSites(glm::vec3 centre, glm::vec3 half, glm::ivec3 grid, float jitter,
                                    std::uint32_t seed);

// Adds the shown faces of `solid` (all when `withHidden`) to `mesh`, moved by -`origin`.
void AddSolid(MeshBuilder& mesh, const ConvexSolid& solid, glm::vec3 origin, bool withHidden);

}  // namespace hm::tools
