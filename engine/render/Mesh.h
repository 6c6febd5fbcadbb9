#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/type_precision.hpp>

#include "engine/core/Bounds.h"

namespace hm {

// A range of the index list drawn with one material. baseVertex is added to every index of the range.
struct SubMesh {
    std::uint32_t indexStart = 0;
    std::uint32_t indexCount = 0;
    std::int32_t baseVertex = 0;
    Bounds bounds;
};

// Triangle mesh data with no GPU state of its own beyond a handle the backend fills in, so mesh tools
// (slicing, welding, fracture) work on it with no display. Change the lists, then call UploadChanged()
// (or one of the Recalculate calls, which do it) so the renderer sends the new data.
class Mesh {
public:
    Mesh() = default;
    ~Mesh();
    Mesh(const Mesh& other);
    Mesh& operator=(const Mesh& other);

    std::string name;
    std::vector<glm::vec3> positions;
    std::vector<glm::vec3> normals;
    std::vector<glm::vec4> tangents;  // w = handedness of the bitangent
    std::vector<glm::vec2> uv;
    std::vector<glm::vec4> colors;
    // Skinning: up to four bones per vertex, weights summing to one.
    std::vector<glm::vec4> boneWeights;
    std::vector<glm::u16vec4> boneIndices;
    // Bone-space from mesh-space, one per bone of the skinned renderers that use this mesh.
    std::vector<glm::mat4> bindPoses;
    std::vector<std::uint32_t> indices;
    std::vector<SubMesh> submeshes;  // empty: one submesh over every index

    std::size_t VertexCount() const { return positions.size(); }
    int SubMeshCount() const { return submeshes.empty() ? 1 : static_cast<int>(submeshes.size()); }
    SubMesh GetSubMesh(int i) const;
    // Appends a submesh of `tris` (indices relative to `baseVertex`).
    void AddSubMesh(const std::vector<std::uint32_t>& tris, std::int32_t baseVertex = 0);
    const Bounds& GetBounds() const { return bounds_; }
    bool IsSkinned() const { return !boneWeights.empty() && boneWeights.size() == positions.size(); }
    // True when the submesh's triangles close around a volume, facing out: every edge (vertices compared by
    // place, so split normals still join) runs as often one way as the other, and the volume is positive.
    // Then its back faces always lie behind its front ones, as seen from anywhere outside it.
    bool IsClosed(int submesh) const;
    // The same of every submesh together: parts that each stop at a seam of materials may close as a whole.
    bool IsClosed() const;

    void RecalculateBounds();    // also every submesh's
    void RecalculateNormals();   // area-weighted, per submesh with its base vertex
    void RecalculateTangents();  // needs normals and uv
    // Marks the lists changed, so the GPU copy is rebuilt on next draw.
    void UploadChanged() { ++version_; }
    std::uint64_t Version() const { return version_; }
    // Empty string when the lists agree with each other; otherwise what is wrong.
    std::string Validate() const;

    // Unit shapes centred on the origin, with normals, uv and tangents.
    static std::shared_ptr<Mesh> Cube(float size = 1);
    static std::shared_ptr<Mesh> Plane(float size = 10, int divisions = 1);  // in XZ, facing +Y
    static std::shared_ptr<Mesh> Quad(float size = 1);                       // in XY, facing +Z
    static std::shared_ptr<Mesh> Sphere(float radius = 0.5f, int segments = 24, int rings = 16);
    static std::shared_ptr<Mesh> Capsule(float radius = 0.5f, float height = 2, int segments = 16);
    // "cube", "plane", "quad", "sphere", "capsule"; nullptr for anything else.
    static std::shared_ptr<Mesh> Builtin(const std::string& name);

    // Backend bookkeeping.
    struct Gpu {
        std::uint32_t vao = 0, vbo = 0, ibo = 0;
        std::uint64_t context = 0;
        std::uint64_t version = 0;
    };
    mutable Gpu gpu;

private:
    Bounds bounds_;
    std::uint64_t version_ = 1;
    // IsClosed() of every submesh and, last, of the whole, worked out for the version in closedVersion_.
    mutable std::vector<bool> closed_;
    mutable std::uint64_t closedVersion_ = 0;
    const std::vector<bool>& Closed() const;
};

}  // namespace hm
