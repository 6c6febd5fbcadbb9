#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/core/Routine.h"
#include "engine/render/Mesh.h"

namespace hm {

class GameObject;
class SkinnedMeshRenderer;

// Duplicating meshes and skinned renderers and splitting a mesh in two by a vertex selection. Masks are
// byte arrays (one 0/1 entry per vertex) rather than packed bits: the split tests three entries per
// triangle and that test is the whole cost of the scan.
class MeshExtensions {
public:
    // Triangle lists are handled as 16-bit indices, so a mesh past this many vertices cannot be split.
    static constexpr std::size_t kMaxSplitVertices = 65536;

    // An independent duplicate (vertex lists, submeshes, bind poses; no GPU state).
    static std::shared_ptr<Mesh> Copy(const Mesh& mesh);
    // A new object named like the renderer's, under `destination` with its world pose kept, carrying a
    // renderer that shares the source's materials, mesh, bones and root bone.
    static SkinnedMeshRenderer* Copy(const SkinnedMeshRenderer& skinnedMesh, GameObject& destination);

    // Awaitable (`co_await SimpleSplit(...)` inside a routine): moves every triangle whose three vertices
    // are set in `mask` out of `mesh`, submesh by submesh, and puts into `separated` a duplicate of the
    // mesh holding exactly those triangles; both keep every vertex. The triangle scan runs on a worker
    // thread. Entries past the end of `mask` count as not set; `mask` must stay unchanged until the
    // split is done. A mesh past kMaxSplitVertices is refused with an error: `separated` stays null and
    // `mesh` untouched.
    static Routine SimpleSplit(std::shared_ptr<Mesh> mesh, std::span<const std::uint8_t> mask,
                               std::shared_ptr<Mesh>& separated);
    // Empty when `mesh` can be split; otherwise why not.
    static std::string SplitRefusal(const Mesh& mesh);

    // The worker's part of the split: moves the triangles of `kept` whose three indices are set in
    // `mask` to the end of `moved`, both lists keeping their order. Every index must address `mask`.
    static void ScanTriangles(std::vector<std::uint16_t>& kept, std::vector<std::uint16_t>& moved,
                              const std::uint8_t* mask);

    // The same mesh without the vertices no triangle uses (indices renumbered, order kept; bind poses,
    // submeshes and bounds kept). A split's separated piece holds every vertex of the body but draws a
    // limb: compacted it costs a fraction of the memory.
    static std::shared_ptr<Mesh> Compact(const Mesh& mesh);

    // A vertex-compacting split: the vertices listed in `indices` (distinct) and the triangles made only
    // of them go to the returned mesh, the rest stays in `mesh`; triangles mixing both are dropped. The
    // mesh must have normals, uv and bone weights on every vertex; otherwise an error is logged, `mesh`
    // is left as it was and nullptr returned.
    static std::shared_ptr<Mesh> SeparateVerts(Mesh& mesh, const std::vector<int>& indices);
};

}  // namespace hm
