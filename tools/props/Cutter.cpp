/*
 * Splits closed convex solids into smaller closed convex solids and hands their faces to a mesh as
 * triangles. BoxSolid and LatheSolid build the starting polygons, ScatterSites picks points, and
 * VoronoiPieces cuts the solid once per pair of sites. Clip does all the cutting: it trims each
 * polygon at a plane and closes the hole with a new face, and Inset reuses it to shrink a solid.
 * The polygons must stay convex and wound counter-clockwise from outside, because the volume, the
 * centroid, the closedness test and the triangle fans all rely on it. The functions share no
 * state; a changed solid is returned as a new one.
 */
#include "tools/props/Cutter.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace hm::tools {

namespace {

// Distance within which a point counts as lying on a plane, or as equal to its neighbour. Closed()
// defaults to a tolerance ten times wider, so points merged here do not open a gap there.
constexpr float kOnPlane = 1e-5f;

// The cross products around the loop sum to twice the polygon's area vector, so no single corner
// decides the direction. A polygon without area gives the zero vector instead of a division by
// zero.
glm::vec3 FaceNormal(const std::vector<glm::vec3>& p) {
    glm::vec3 n(0);
    for (std::size_t i = 0; i < p.size(); ++i) n += glm::cross(p[i], p[(i + 1) % p.size()]);
    const float len = glm::length(n);
    return len > 0 ? n / len : n;
}

// Drops points that repeat their predecessor (a clip through a vertex makes them).
void Weld(std::vector<glm::vec3>& p) {
    std::vector<glm::vec3> out;
    for (const glm::vec3& q : p)
        if (out.empty() || glm::distance(out.back(), q) > kOnPlane) out.push_back(q);
    while (out.size() > 1 && glm::distance(out.front(), out.back()) <= kOnPlane) out.pop_back();
    p = std::move(out);
}

// The convex hull of points lying in the plane of `normal`, counter-clockwise seen from its front.
std::vector<glm::vec3> PlaneHull(const std::vector<glm::vec3>& pts, glm::vec3 normal) {
    // Starts from whichever world axis is clearly not parallel to the normal, since the cross
    // product would otherwise be close to zero and could not be normalised.
    const glm::vec3 u = glm::normalize(std::abs(normal.x) < 0.9f ? glm::cross(normal, glm::vec3(1, 0, 0))
                                                                 : glm::cross(normal, glm::vec3(0, 1, 0)));
    const glm::vec3 v = glm::cross(normal, u);
    struct P {
        glm::vec2 q;
        glm::vec3 p;
    };
    if (pts.size() < 3) return {};
    std::vector<P> ps;
    for (const glm::vec3& p : pts) ps.push_back({{glm::dot(p, u), glm::dot(p, v)}, p});
    // Sorting by x, then y, lets two sweeps build the hull: forwards for the lower chain,
    // backwards for the upper one.
    std::sort(ps.begin(), ps.end(),
              [](const P& a, const P& b) { return a.q.x < b.q.x || (a.q.x == b.q.x && a.q.y < b.q.y); });
    const auto cross = [](glm::vec2 o, glm::vec2 a, glm::vec2 b) {
        return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
    };
    // Each sweep adds a point at most once, so twice the point count is enough room.
    std::vector<P> hull(2 * ps.size());
    std::size_t k = 0;
    for (std::size_t i = 0; i < ps.size(); ++i) {
        while (k >= 2 && cross(hull[k - 2].q, hull[k - 1].q, ps[i].q) <= 1e-10f) --k;
        hull[k++] = ps[i];
    }
    // The last point already ends the lower chain, so the way back starts one before it. The limit
    // t keeps the pops from eating into that finished chain.
    for (std::size_t i = ps.size() - 1, t = k + 1; i-- > 0;) {
        while (k >= t && cross(hull[k - 2].q, hull[k - 1].q, ps[i].q) <= 1e-10f) --k;
        hull[k++] = ps[i];
    }
    // The backward sweep ends on the starting point again, so the last hull entry is left out.
    std::vector<glm::vec3> out;
    for (std::size_t i = 0; i + 1 < k; ++i) out.push_back(hull[i].p);  // u x v = normal: counter-clockwise
    return out;
}

}  // namespace

// Sums signed tetrahedra from the origin to each fan triangle, six times their volume each. It
// needs hidden faces too, as the sum is only right for a closed surface. A cube of half extent
// 0.25 adds 2 * 0.25 * 0.25 = 0.125 per side, 0.75 in all, and 0.75 / 6 = 0.125.
float ConvexSolid::Volume() const {
    float v = 0;
    for (const Face& f : faces)
        for (std::size_t i = 1; i + 1 < f.points.size(); ++i)
            v += glm::dot(f.points[0], glm::cross(f.points[i], f.points[i + 1]));
    return v / 6;
}

glm::vec3 ConvexSolid::Centroid() const {
    glm::vec3 sum(0);
    float v = 0;
    for (const Face& f : faces)
        for (std::size_t i = 1; i + 1 < f.points.size(); ++i) {
            const glm::vec3 a = f.points[0], b = f.points[i], c = f.points[i + 1];
            // The weight is six times the tetrahedron's volume, and its centre is (a + b + c) / 4
            // with the fourth corner at the origin. The sixes cancel in the final division, which
            // leaves only the 4.
            const float t = glm::dot(a, glm::cross(b, c));
            v += t;
            sum += t * (a + b + c);
        }
    return v != 0 ? sum / (4 * v) : glm::vec3(0);
}

bool ConvexSolid::Closed(float tolerance) const {
    // Coplanar panels split a side's edges at different points, so edges are matched as segments: every
    // edge must be covered, along its whole length, by edges of other faces running the other way.
    for (std::size_t fi = 0; fi < faces.size(); ++fi) {
        const auto& p = faces[fi].points;
        for (std::size_t i = 0; i < p.size(); ++i) {
            const glm::vec3 a = p[i], b = p[(i + 1) % p.size()];
            const glm::vec3 dir = b - a;
            const float len = glm::length(dir);
            if (len <= tolerance) continue;
            const glm::vec3 d = dir / len;
            std::vector<std::pair<float, float>> spans;
            for (std::size_t fj = 0; fj < faces.size(); ++fj) {
                if (fj == fi) continue;
                const auto& q = faces[fj].points;
                for (std::size_t j = 0; j < q.size(); ++j) {
                    const glm::vec3 c = q[j], e = q[(j + 1) % q.size()];
                    if (glm::dot(e - c, d) >= 0) continue;  // must run the other way
                    // Positions of the other edge's ends along this one, measured from a; both
                    // ends must also lie on this edge's line within the tolerance.
                    const float tc = glm::dot(c - a, d), te = glm::dot(e - a, d);
                    if (glm::length(c - a - tc * d) > tolerance || glm::length(e - a - te * d) > tolerance)
                        continue;
                    spans.emplace_back(std::min(tc, te), std::max(tc, te));
                }
            }
            std::sort(spans.begin(), spans.end());
            // Walks the sorted spans and stops at the first gap. For an edge of length 1, spans 0
            // to 0.4 and 0.4 to 1 cover it, while 0 to 0.4 and 0.5 to 1 stop at 0.4 and fail.
            float covered = 0;
            for (const auto& [s, e] : spans) {
                if (s > covered + tolerance) break;
                covered = std::max(covered, e);
            }
            if (covered < len - tolerance) return false;
        }
    }
    return true;
}

ConvexSolid BoxSolid(glm::vec3 centre, glm::vec3 half, const std::vector<float>& cuts,
                     const std::function<int(int side, float u, float v)>& panel) {
    // Each side as (normal axis, sign, u axis, v axis) with u x v pointing out.
    struct Side {
        int n;
        float s;
        glm::vec3 u, v;
    };
    // The position in this table is the `side` number that `panel` receives: +X, -X, +Y, -Y, +Z,
    // -Z.
    const Side sides[6] = {{0, 1, {0, 0, -1}, {0, 1, 0}}, {0, -1, {0, 0, 1}, {0, 1, 0}},
                           {1, 1, {1, 0, 0}, {0, 0, -1}}, {1, -1, {1, 0, 0}, {0, 0, 1}},
                           {2, 1, {1, 0, 0}, {0, 1, 0}},  {2, -1, {-1, 0, 0}, {0, 1, 0}}};
    // The cuts are fractions of the half extent and must ascend strictly between -1 and 1, since
    // the ends are added here. Four cuts make five strips each way, so 25 panels a side.
    std::vector<float> at{-1};
    at.insert(at.end(), cuts.begin(), cuts.end());
    at.push_back(1);
    ConvexSolid solid;
    for (int si = 0; si < 6; ++si) {
        const Side& s = sides[si];
        glm::vec3 n(0);
        n[s.n] = s.s;
        const glm::vec3 c = centre + n * half[s.n];
        // The dot product picks the half extent along the axis; abs drops the sign so that U and V
        // keep the directions from the table.
        const glm::vec3 U = s.u * glm::abs(glm::dot(s.u, half)), V = s.v * glm::abs(glm::dot(s.v, half));
        for (std::size_t i = 0; i + 1 < at.size(); ++i)
            for (std::size_t j = 0; j + 1 < at.size(); ++j) {
                const float u0 = at[i], u1 = at[i + 1], v0 = at[j], v1 = at[j + 1];
                Face f;
                f.points = {c + U * u0 + V * v0, c + U * u1 + V * v0, c + U * u1 + V * v1,
                            c + U * u0 + V * v1};
                // Asks at the panel's middle, so a caller comparing against its own cut values
                // never lands exactly on one.
                f.material = panel(si, (u0 + u1) / 2, (v0 + v1) / 2);
                solid.faces.push_back(std::move(f));
            }
    }
    return solid;
}

ConvexSolid LatheSolid(const std::vector<float>& heights, const std::vector<float>& radii, int sides,
                       const std::function<int(int band, int side)>& band, int bottom, int top,
                       bool hideBottom, bool hideTop) {
    const auto ring = [&](std::size_t r) {
        std::vector<glm::vec3> pts;
        for (int k = 0; k < sides; ++k) {
            const float a = 2 * kPi * static_cast<float>(k) / static_cast<float>(sides);
            pts.emplace_back(radii[r] * std::cos(a), heights[r], radii[r] * std::sin(a));
        }
        return pts;
    };
    ConvexSolid solid;
    for (std::size_t r = 0; r + 1 < heights.size(); ++r) {
        const auto A = ring(r), B = ring(r + 1);
        for (int k = 0; k < sides; ++k) {
            const int k1 = (k + 1) % sides;
            Face f;
            // Angles run from +X towards +Z, so outside and counter-clockwise is bottom k, top k, top k1.
            f.points = {A[static_cast<std::size_t>(k)], B[static_cast<std::size_t>(k)],
                        B[static_cast<std::size_t>(k1)], A[static_cast<std::size_t>(k1)]};
            f.material = band(static_cast<int>(r), k);
            // Where a ring has radius 0 two corners coincide, and welding turns the quad into a
            // triangle.
            Weld(f.points);
            if (f.points.size() >= 3) solid.faces.push_back(std::move(f));
        }
    }
    // Hidden caps are stored as well, because the solid has to stay closed for cutting and
    // measuring.
    Face lo{ring(0), bottom, hideBottom};
    Face hi{ring(heights.size() - 1), top, hideTop};
    // A ring running from +X to +Z faces down, which suits the bottom; the top needs the opposite
    // order.
    std::reverse(hi.points.begin(), hi.points.end());
    solid.faces.push_back(std::move(lo));
    solid.faces.push_back(std::move(hi));
    return solid;
}

// `normal` must have unit length, as `offset` and the tolerance are compared as distances.
ConvexSolid Clip(const ConvexSolid& solid, glm::vec3 normal, float offset, int capMaterial) {
    ConvexSolid out;
    std::vector<glm::vec3> onPlane;
    for (const Face& f : solid.faces) {
        const std::size_t n = f.points.size();
        Face kept;
        kept.material = f.material;
        kept.hidden = f.hidden;
        for (std::size_t i = 0; i < n; ++i) {
            const glm::vec3 a = f.points[i], b = f.points[(i + 1) % n];
            const float da = glm::dot(normal, a) - offset, db = glm::dot(normal, b) - offset;
            if (da <= kOnPlane) kept.points.push_back(a);
            if (std::abs(da) <= kOnPlane) onPlane.push_back(a);
            // Only an edge with ends clearly on opposite sides gets a new point; an end on the
            // plane was already taken above. With da = -1 and db = 3 the cut lies at -1 / -4 =
            // 0.25 of the way from a to b.
            if ((da < -kOnPlane && db > kOnPlane) || (da > kOnPlane && db < -kOnPlane)) {
                const glm::vec3 x = a + (b - a) * (da / (da - db));
                kept.points.push_back(x);
                onPlane.push_back(x);
            }
        }
        Weld(kept.points);
        // Faces that touch the kept side only in a point or an edge disappear here.
        if (kept.points.size() < 3) continue;
        // A face lying in the cutting plane is the cap already.
        if (glm::dot(FaceNormal(kept.points), normal) > 1 - 1e-4f) {
            bool all = true;
            for (const glm::vec3& p : kept.points)
                all = all && std::abs(glm::dot(normal, p) - offset) <= kOnPlane;
            // A convex solid lies wholly behind any of its faces, so there is nothing to cut off.
            // Returning it unchanged keeps that face's material and hidden flag, and its split
            // into panels.
            if (all) return solid;
        }
        out.faces.push_back(std::move(kept));
    }
    if (out.faces.empty()) return out;
    // The points arrive unordered and repeated, since neighbouring faces report the same crossing.
    // The section of a convex solid is convex, so their hull is exactly the cap.
    std::vector<glm::vec3> cap = PlaneHull(onPlane, normal);
    if (cap.size() >= 3) out.faces.push_back({std::move(cap), capMaterial, false});
    return out;
}

std::vector<ConvexSolid> VoronoiPieces(const ConvexSolid& solid, const std::vector<glm::vec3>& sites,
                                       int capMaterial) {
    std::vector<ConvexSolid> pieces;
    for (std::size_t i = 0; i < sites.size(); ++i) {
        ConvexSolid cell = solid;
        for (std::size_t j = 0; j < sites.size() && !cell.Empty(); ++j) {
            if (j == i) continue;
            // Nearer to site i than to site j: on i's side of their bisecting plane.
            const glm::vec3 n = glm::normalize(sites[j] - sites[i]);
            // The plane passes through the midpoint: sites at x = 0 and x = 1 give normal +X and
            // offset 0.5. The sites must differ, or there is no direction to normalise.
            cell = Clip(cell, n, glm::dot(n, (sites[i] + sites[j]) * 0.5f), capMaterial);
        }
        // Flat leftovers can still have four faces or more, which Empty() does not catch, so the
        // volume is checked too.
        if (!cell.Empty() && cell.Volume() > 1e-7f) pieces.push_back(std::move(cell));
    }
    return pieces;
}

ConvexSolid Inset(const ConvexSolid& solid, float by) {
    ConvexSolid out = solid;
    for (const Face& f : solid.faces) {
        const glm::vec3 n = FaceNormal(f.points);
        // The planes come from the original solid, not the shrinking copy: a side at x = 0.25
        // moved by 0.04 cuts at 0.21. Further coplanar panels repeat the same plane, and Clip then
        // returns its input.
        out = Clip(out, n, glm::dot(n, f.points[0]) - by, f.material);
        if (out.Empty()) return {};
    }
    return out;
}

std::vector<glm::vec3> ScatterSites(glm::vec3 centre, glm::vec3 half, glm::ivec3 grid, float jitter,
                                    std::uint32_t seed) {
    std::uint32_t state = seed;
    const auto next = [&state] {
        // Unsigned overflow wraps by definition, so the sequence depends only on the seed. The
        // upper 24 bits fit a float exactly and map to [-1, 1).
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(state >> 8) / static_cast<float>(1u << 24) * 2 - 1;
    };
    std::vector<glm::vec3> sites;
    for (int x = 0; x < grid.x; ++x)
        for (int y = 0; y < grid.y; ++y)
            for (int z = 0; z < grid.z; ++z) {
                const glm::vec3 cell = 2.0f * half / glm::vec3(grid);
                const glm::vec3 mid = centre - half + cell * (glm::vec3(x, y, z) + 0.5f);
                const glm::vec3 j(next(), next(), next());
                // With a jitter of at most 1 a site stays inside its own cell. For a cell 0.167
                // wide and a jitter of 0.7, it moves at most 0.058 from the middle.
                sites.push_back(mid + j * cell * 0.5f * jitter);
            }
    return sites;
}

void AddSolid(MeshBuilder& mesh, const ConvexSolid& solid, glm::vec3 origin, bool withHidden) {
    for (const Face& f : solid.faces) {
        if (f.hidden && !withHidden) continue;
        // Moving by `origin` does not turn the face, so the normal of the unmoved points still
        // tells Triangle which side is the front.
        const glm::vec3 n = FaceNormal(f.points);
        for (std::size_t i = 1; i + 1 < f.points.size(); ++i)
            mesh.Triangle(f.material, f.points[0] - origin, f.points[i] - origin, f.points[i + 1] - origin,
                          &n);
    }
}

}  // namespace hm::tools
