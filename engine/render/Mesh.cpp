/*
 * Holds triangle geometry, derives bounds, normals and tangents from it, checks it, and builds
 * simple shapes. Submeshes are ranges of one index list, each with a base vertex added to its
 * indices; a mesh with no submeshes counts as one covering everything. Operations that change the
 * geometry raise `version_`, which tells Closed() that its remembered answers are out of date. The
 * shape builders fill positions, uvs and indices, then pass through Finish, which derives the
 * rest.
 */
#include "engine/render/Mesh.h"

#include <cmath>
#include <unordered_map>

#include <glm/gtc/constants.hpp>

#include "engine/render/GpuResources.h"

namespace hm {

Mesh::~Mesh() {
    ReleaseGpuMesh(gpu);
}

// The GPU objects are left out on purpose: with the handles copied too, both destructors would
// release the same ones. The cached closedness is not carried over either.
Mesh::Mesh(const Mesh& o)
    : name(o.name),
      positions(o.positions),
      normals(o.normals),
      tangents(o.tangents),
      uv(o.uv),
      colors(o.colors),
      boneWeights(o.boneWeights),
      boneIndices(o.boneIndices),
      bindPoses(o.bindPoses),
      indices(o.indices),
      submeshes(o.submeshes),
      bounds_(o.bounds_) {}

// Keeps this mesh's own GPU handles and raises its own version instead of taking the other's, so
// that what was cached for the old geometry no longer matches.
Mesh& Mesh::operator=(const Mesh& o) {
    if (this == &o) return *this;
    name = o.name;
    positions = o.positions;
    normals = o.normals;
    tangents = o.tangents;
    uv = o.uv;
    colors = o.colors;
    boneWeights = o.boneWeights;
    boneIndices = o.boneIndices;
    bindPoses = o.bindPoses;
    indices = o.indices;
    submeshes = o.submeshes;
    bounds_ = o.bounds_;
    ++version_;
    return *this;
}

// With no submeshes the number is ignored and the whole index list comes back. Otherwise a bad
// number, negative ones included, makes at() throw std::out_of_range.
SubMesh Mesh::GetSubMesh(int i) const {
    if (submeshes.empty()) return {0, static_cast<std::uint32_t>(indices.size()), 0, bounds_};
    return submeshes.at(static_cast<std::size_t>(i));
}

// A mesh that so far was one unnamed part gets that part written down first, or its triangles
// would belong to no submesh. Adding 6 indices to a plain mesh of 36 gives the ranges {0, 36} and
// {36, 6}. The new bounds stay empty until RecalculateBounds runs.
void Mesh::AddSubMesh(const std::vector<std::uint32_t>& tris, std::int32_t baseVertex) {
    if (submeshes.empty() && !indices.empty())
        submeshes.push_back({0, static_cast<std::uint32_t>(indices.size()), 0, {}});
    SubMesh s;
    s.indexStart = static_cast<std::uint32_t>(indices.size());
    s.indexCount = static_cast<std::uint32_t>(tris.size());
    s.baseVertex = baseVertex;
    indices.insert(indices.end(), tris.begin(), tris.end());
    submeshes.push_back(s);
    ++version_;
}

void Mesh::RecalculateBounds() {
    bounds_ = {};
    for (const auto& p : positions) bounds_.Encapsulate(p);
    for (auto& s : submeshes) {
        s.bounds = {};
        for (std::uint32_t i = s.indexStart; i < s.indexStart + s.indexCount && i < indices.size(); ++i) {
            // Widened to 64 bits because the base vertex may be negative and the sum has to be
            // tested against 0.
            const std::int64_t v = static_cast<std::int64_t>(indices[i]) + s.baseVertex;
            if (v >= 0 && v < static_cast<std::int64_t>(positions.size())) s.bounds.Encapsulate(positions[v]);
        }
    }
    ++version_;
}

namespace {
// Visits every triangle as three vertex numbers, skipping any that point outside the vertex list.
template <class F>
void ForEachTriangle(const Mesh& m, F f) {
    const std::int64_t n = static_cast<std::int64_t>(m.positions.size());
    for (int s = 0; s < m.SubMeshCount(); ++s) {
        const SubMesh sm = m.GetSubMesh(s);
        const std::uint32_t end = std::min<std::uint32_t>(sm.indexStart + sm.indexCount, m.indices.size());
        // One or two indices left over at the end make no triangle: with end 8, triangles start at
        // 0 and 3, and 6 is refused.
        for (std::uint32_t i = sm.indexStart; i + 2 < end; i += 3) {
            std::int64_t a = m.indices[i] + sm.baseVertex, b = m.indices[i + 1] + sm.baseVertex,
                         c = m.indices[i + 2] + sm.baseVertex;
            if (a < 0 || b < 0 || c < 0 || a >= n || b >= n || c >= n) continue;
            f(static_cast<std::size_t>(a), static_cast<std::size_t>(b), static_cast<std::size_t>(c));
        }
    }
}
}  // namespace

// Sums the face normals at each vertex, then scales to length 1. The cross product is as long as
// twice the triangle's area, so large triangles count for more. Vertices shared by index come out
// smooth, while split ones keep a hard edge. A vertex no triangle gives a direction to points up.
void Mesh::RecalculateNormals() {
    normals.assign(positions.size(), glm::vec3(0));
    ForEachTriangle(*this, [&](std::size_t a, std::size_t b, std::size_t c) {
        const glm::vec3 n = glm::cross(positions[b] - positions[a], positions[c] - positions[a]);
        normals[a] += n;
        normals[b] += n;
        normals[c] += n;
    });
    for (auto& n : normals) {
        const float len = glm::length(n);
        n = len > 1e-12f ? n / len : glm::vec3(0, 1, 0);
    }
    ++version_;
}

// Finds the directions in which u and v grow over each triangle and sums them at its vertices.
// Needs one uv and one normal per vertex; otherwise the plain tangent (1, 0, 0, 1) stays
// everywhere.
void Mesh::RecalculateTangents() {
    const std::size_t n = positions.size();
    tangents.assign(n, glm::vec4(1, 0, 0, 1));
    if (uv.size() != n || normals.size() != n) return;
    std::vector<glm::vec3> tan(n, glm::vec3(0)), bit(n, glm::vec3(0));
    ForEachTriangle(*this, [&](std::size_t a, std::size_t b, std::size_t c) {
        const glm::vec3 e1 = positions[b] - positions[a], e2 = positions[c] - positions[a];
        const glm::vec2 d1 = uv[b] - uv[a], d2 = uv[c] - uv[a];
        const float det = d1.x * d2.y - d2.x * d1.y;
        // A triangle whose uvs cover no area has no direction of growing u, and would divide by
        // zero.
        if (std::abs(det) < 1e-12f) return;
        const float r = 1.0f / det;
        // With edges (1,0,0) and (0,1,0) and uv steps (1,0) and (0,1), the determinant is 1, the
        // tangent (1,0,0) and the bitangent (0,1,0).
        const glm::vec3 t = (e1 * d2.y - e2 * d1.y) * r;
        const glm::vec3 bt = (e2 * d1.x - e1 * d2.x) * r;
        for (std::size_t v : {a, b, c}) {
            tan[v] += t;
            bit[v] += bt;
        }
    });
    for (std::size_t i = 0; i < n; ++i) {
        const glm::vec3& nn = normals[i];
        glm::vec3 t = tan[i] - nn * glm::dot(nn, tan[i]);  // Gram-Schmidt against the normal
        // Nothing usable was summed, so any direction square to the normal will do. The axis is
        // chosen away from the normal, since the cross product of parallel vectors is zero.
        if (glm::length(t) < 1e-8f) {
            t = std::abs(nn.x) < 0.9f ? glm::cross(nn, glm::vec3(1, 0, 0))
                                      : glm::cross(nn, glm::vec3(0, 1, 0));
        }
        t = glm::normalize(t);
        // The sign is -1 where the uvs are mirrored, so that cross(normal, tangent) * w points the
        // way v grows.
        const float w = glm::dot(glm::cross(nn, t), bit[i]) < 0 ? -1.0f : 1.0f;
        tangents[i] = glm::vec4(t, w);
    }
    ++version_;
}

namespace {
// Tells whether the parts together form a sealed surface wound to face outwards. In such a surface
// each edge is walked once each way by the triangles beside it, so the counts cancel. Indices that
// do not form whole triangles, or that run out of range, make the answer false.
bool PartsAreClosed(const Mesh& m, const std::vector<SubMesh>& parts) {
    // Vertices on one spot are one corner: shapes split their vertices where the normals change.
    std::unordered_map<std::uint64_t, std::uint32_t> corners;
    auto cornerOf = [&](const glm::vec3& p) {
        std::uint64_t key = 1469598103934665603ull;
        for (int k = 0; k < 3; ++k) {
            // Snaps to steps of 1/65536, so tiny rounding differences between split vertices still
            // give one corner, and -0 matches 0.
            const auto q = static_cast<std::uint64_t>(std::llround(static_cast<double>(p[k]) * 65536.0));
            key = (key ^ q) * 1099511628211ull;
        }
        // emplace leaves a known key alone, so a repeated corner gets its first number back and a
        // new one gets the next free number.
        return corners.emplace(key, static_cast<std::uint32_t>(corners.size())).first->second;
    };
    // +1 for every edge a -> b, -1 for every b -> a: a closed surface leaves nothing.
    std::unordered_map<std::uint64_t, int> edges;
    double volume = 0;
    const auto n = static_cast<std::int64_t>(m.positions.size());
    for (const SubMesh& sm : parts) {
        if (sm.indexCount % 3 || static_cast<std::size_t>(sm.indexStart) + sm.indexCount > m.indices.size())
            return false;
        for (std::uint32_t i = sm.indexStart; i < sm.indexStart + sm.indexCount; i += 3) {
            glm::dvec3 p[3];
            std::uint32_t c[3];
            for (int k = 0; k < 3; ++k) {
                const std::int64_t v = static_cast<std::int64_t>(m.indices[i + k]) + sm.baseVertex;
                if (v < 0 || v >= n) return false;
                p[k] = m.positions[static_cast<std::size_t>(v)];
                c[k] = cornerOf(m.positions[static_cast<std::size_t>(v)]);
            }
            if (c[0] == c[1] || c[1] == c[2] || c[0] == c[2]) continue;  // no area, no edge of the surface
            for (int k = 0; k < 3; ++k) {
                const std::uint32_t a = c[k], b = c[(k + 1) % 3];
                // The smaller corner goes in the high half, so both directions share one entry.
                // Walking 2 to 5 adds 1 and 5 to 2 takes 1 away, both under (2 << 32) | 5.
                edges[(static_cast<std::uint64_t>(std::min(a, b)) << 32) | std::max(a, b)] += a < b ? 1 : -1;
            }
            // Six times the signed volume between the triangle and the origin. Over a closed
            // surface the sum does not depend on where the origin lies; it is positive for outward
            // winding and negative for a shape turned inside out.
            volume += glm::dot(p[0], glm::cross(p[1], p[2]));
        }
    }
    for (const auto& [edge, balance] : edges)
        if (balance != 0) return false;
    // A tetrahedron's six edges are the least that close.
    return edges.size() >= 6 && volume > 0;
}
}  // namespace

// One answer per submesh, followed by one for the mesh as a whole, worked out again when the
// version has moved on. Writing to the public lists directly does not raise the version, so the
// old answers stand until something does. The next recomputation overwrites the list behind the
// returned reference.
const std::vector<bool>& Mesh::Closed() const {
    if (closedVersion_ != version_) {
        closedVersion_ = version_;
        const int count = SubMeshCount();
        std::vector<SubMesh> all;
        closed_.assign(static_cast<std::size_t>(count) + 1, false);
        for (int s = 0; s < count; ++s) {
            all.push_back(GetSubMesh(s));
            closed_[static_cast<std::size_t>(s)] = PartsAreClosed(*this, {all.back()});
        }
        // Open parts can close one another, like a box and its separate lid, so several parts have
        // to be tested together.
        closed_.back() = count == 1 ? closed_[0] : PartsAreClosed(*this, all);
    }
    return closed_;
}

bool Mesh::IsClosed(int submesh) const {
    const auto& c = Closed();
    // The + 1 keeps the last entry, the whole mesh's answer, from being taken for a submesh.
    // Numbers out of range give false.
    return submesh >= 0 && static_cast<std::size_t>(submesh) + 1 < c.size() &&
           c[static_cast<std::size_t>(submesh)];
}

bool Mesh::IsClosed() const {
    return Closed().back();
}

// Returns the first problem found as text, or an empty string. Per-vertex lists may be empty, but
// a filled one needs an entry for each vertex.
std::string Mesh::Validate() const {
    const std::size_t n = positions.size();
    auto bad = [n](std::size_t size, const char* what) {
        return size != 0 && size != n ? std::string(what) + " has " + std::to_string(size) + " entries for " +
                                            std::to_string(n) + " vertices"
                                      : std::string();
    };
    for (auto s : {bad(normals.size(), "normals"), bad(uv.size(), "uv"), bad(tangents.size(), "tangents"),
                   bad(colors.size(), "colors"), bad(boneWeights.size(), "bone weights"),
                   bad(boneIndices.size(), "bone indices")})
        if (!s.empty()) return s;
    if (indices.size() % 3 != 0)
        return "index count " + std::to_string(indices.size()) + " is not a multiple of 3";
    // The range is tested before the loop reads from it, so the index list is not overrun.
    for (int s = 0; s < SubMeshCount(); ++s) {
        const SubMesh sm = GetSubMesh(s);
        if (static_cast<std::size_t>(sm.indexStart) + sm.indexCount > indices.size())
            return "submesh " + std::to_string(s) + " runs past the index list";
        for (std::uint32_t i = sm.indexStart; i < sm.indexStart + sm.indexCount; ++i) {
            const std::int64_t v = static_cast<std::int64_t>(indices[i]) + sm.baseVertex;
            if (v < 0 || v >= static_cast<std::int64_t>(n))
                return "submesh " + std::to_string(s) + " points at vertex " + std::to_string(v) + " of " +
                       std::to_string(n);
        }
    }
    for (std::size_t i = 0; i < boneIndices.size(); ++i)
        for (int k = 0; k < 4; ++k)
            if (boneWeights[i][k] > 0 && boneIndices[i][k] >= bindPoses.size())
                return "vertex " + std::to_string(i) + " uses bone " + std::to_string(boneIndices[i][k]) +
                       " of " + std::to_string(bindPoses.size());
    return {};
}

namespace {
// Normals come before tangents, which are built against them. Normals a shape has already set are
// kept, as averaging would lose their exact values.
std::shared_ptr<Mesh> Finish(std::shared_ptr<Mesh> m) {
    m->RecalculateBounds();
    if (m->normals.empty()) m->RecalculateNormals();
    m->RecalculateTangents();
    return m;
}
}  // namespace

// Each face has four vertices of its own, 24 in all, because the normals differ at the shared
// corners. The top face has up (0,0,-1) and right (1,0,0), so at size 1 its first corner is (-0.5,
// 0.5, 0.5). Since right cross up equals the normal, the faces wind outwards.
std::shared_ptr<Mesh> Mesh::Cube(float size) {
    auto m = std::make_shared<Mesh>();
    m->name = "cube";
    const float h = size * 0.5f;
    const glm::vec3 dirs[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const auto& n : dirs) {
        const glm::vec3 up = std::abs(n.y) > 0.5f ? glm::vec3(0, 0, -n.y) : glm::vec3(0, 1, 0);
        const glm::vec3 right = glm::cross(up, n);
        const auto base = static_cast<std::uint32_t>(m->positions.size());
        const glm::vec2 corners[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (const auto& c : corners) {
            m->positions.push_back((n + right * c.x + up * c.y) * h);
            m->normals.push_back(n);
            m->uv.push_back({(c.x + 1) * 0.5f, (c.y + 1) * 0.5f});
        }
        for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) m->indices.push_back(base + i);
    }
    return Finish(m);
}

std::shared_ptr<Mesh> Mesh::Plane(float size, int divisions) {
    auto m = std::make_shared<Mesh>();
    m->name = "plane";
    const int d = std::max(1, divisions);
    for (int z = 0; z <= d; ++z)
        for (int x = 0; x <= d; ++x) {
            const float u = static_cast<float>(x) / d, v = static_cast<float>(z) / d;
            m->positions.push_back({(u - 0.5f) * size, 0, (v - 0.5f) * size});
            m->normals.push_back({0, 1, 0});
            m->uv.push_back({u, v});
        }
    for (int z = 0; z < d; ++z)
        for (int x = 0; x < d; ++x) {
            // Rows hold d + 1 vertices. With d = 2, the cell at x = 0, z = 1 has a = 3, b = 4, c =
            // 6, e = 7, and the order a, c, b turns it to face up.
            const std::uint32_t a = z * (d + 1) + x, b = a + 1, c = a + d + 1, e = c + 1;
            for (std::uint32_t i : {a, c, b, b, c, e}) m->indices.push_back(i);
        }
    return Finish(m);
}

std::shared_ptr<Mesh> Mesh::Quad(float size) {
    auto m = std::make_shared<Mesh>();
    m->name = "quad";
    const float h = size * 0.5f;
    m->positions = {{-h, -h, 0}, {h, -h, 0}, {h, h, 0}, {-h, h, 0}};
    m->normals.assign(4, {0, 0, 1});
    m->uv = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    m->indices = {0, 1, 2, 0, 2, 3};
    return Finish(m);
}

std::shared_ptr<Mesh> Mesh::Sphere(float radius, int segments, int rings) {
    auto m = std::make_shared<Mesh>();
    m->name = "sphere";
    // Fewer than three segments or two rings could not enclose any space.
    segments = std::max(3, segments);
    rings = std::max(2, rings);
    for (int r = 0; r <= rings; ++r) {
        const float v = static_cast<float>(r) / rings, phi = v * glm::pi<float>();
        // The last column repeats the first one's positions with u = 1; sharing them would squeeze
        // the whole texture backwards into the final strip. At the poles one triangle of each cell
        // has no area.
        for (int s = 0; s <= segments; ++s) {
            const float u = static_cast<float>(s) / segments, th = u * glm::two_pi<float>();
            const glm::vec3 n(std::sin(phi) * std::cos(th), std::cos(phi), -std::sin(phi) * std::sin(th));
            m->positions.push_back(n * radius);
            m->normals.push_back(n);
            m->uv.push_back({u, 1 - v});
        }
    }
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            const std::uint32_t a = r * (segments + 1) + s, b = a + 1, c = a + segments + 1, d = c + 1;
            for (std::uint32_t i : {a, c, b, b, c, d}) m->indices.push_back(i);
        }
    return Finish(m);
}

// Pulls the halves of a sphere apart, and the triangles that span the gap become the straight
// wall. The height includes both caps: radius 0.5 and height 2 move each half by 0.5, so the top
// lies at 1. A height of twice the radius or less leaves a sphere.
std::shared_ptr<Mesh> Mesh::Capsule(float radius, float height, int segments) {
    auto m = Sphere(radius, segments, segments);
    m->name = "capsule";
    const float half = std::max(0.0f, height * 0.5f - radius);
    for (auto& p : m->positions) p.y += p.y >= 0 ? half : -half;
    // The sphere's bounds and tangents are out of date after the stretch; its normals are kept.
    return Finish(m);
}

// Builds a new mesh on every call, so callers that want to share one have to keep it. An unknown
// name gives nullptr.
std::shared_ptr<Mesh> Mesh::Builtin(const std::string& n) {
    if (n == "cube") return Cube();
    if (n == "plane") return Plane();
    if (n == "quad") return Quad();
    if (n == "sphere") return Sphere();
    if (n == "capsule") return Capsule();
    return nullptr;
}

}  // namespace hm
