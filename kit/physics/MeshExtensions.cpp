#include "kit/physics/MeshExtensions.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/render/SkinnedMeshRenderer.h"

namespace hm {

std::shared_ptr<Mesh> MeshExtensions::Copy(const Mesh& mesh) {
    return std::make_shared<Mesh>(mesh);
}

SkinnedMeshRenderer* MeshExtensions::Copy(const SkinnedMeshRenderer& skinnedMesh, GameObject& destination) {
    Scene* scene = destination.scene();
    GameObject* obj = scene->CreateObject(skinnedMesh.gameObject()->Name());
    obj->transform()->SetParent(destination.transform(), true);
    auto* copy = obj->AddComponent<SkinnedMeshRenderer>();
    copy->SetSharedMaterial(skinnedMesh.SharedMaterial());
    copy->sharedMaterials = skinnedMesh.sharedMaterials;
    copy->sharedMesh = skinnedMesh.sharedMesh;
    copy->bones = skinnedMesh.bones;
    copy->rootBone = skinnedMesh.rootBone;
    return copy;
}

std::string MeshExtensions::SplitRefusal(const Mesh& mesh) {
    if (mesh.VertexCount() > kMaxSplitVertices)
        return "mesh \"" + mesh.name + "\" has " + std::to_string(mesh.VertexCount()) +
               " vertices; a split addresses at most " + std::to_string(kMaxSplitVertices) +
               " with 16-bit indices";
    const std::string invalid = mesh.Validate();
    if (!invalid.empty()) return "mesh \"" + mesh.name + "\" is broken: " + invalid;
    return {};
}

namespace {

// Six bytes (one triangle) for a selected triangle, none otherwise: a load instead of a compare and a
// multiply on the scan's critical path.
constexpr auto kTriangleBytesIfSet = [] {
    std::array<std::uint8_t, 256> t{};
    for (std::size_t i = 1; i < t.size(); ++i) t[i] = 3 * sizeof(std::uint16_t);
    return t;
}();

}  // namespace

void MeshExtensions::ScanTriangles(std::vector<std::uint16_t>& kept, std::vector<std::uint16_t>& moved,
                                   const std::uint8_t* mask) {
    // Removing a triangle in place and looking at the same position again keeps the others in order;
    // so does this single pass with two write cursors, in linear time. Every triangle is written to both
    // outputs and only the cursor of the one it belongs to advances, which leaves no branch to mispredict
    // on a selection that alternates.
    const std::size_t size = kept.size();
    const std::size_t n = size - size % 3;
    const std::size_t movedStart = moved.size();
    moved.resize(movedStart + n);
    std::uint16_t* in = kept.data();
    // Triangles before the first selected one already stand where they belong: nothing to write.
    std::size_t k = 0;
    while (k < n && (mask[in[k]] & mask[in[k + 1]] & mask[in[k + 2]]) == 0) k += 3;

    // A triangle travels as one 64-bit word: one load, and one store per output instead of three. The
    // word's fourth lane is the next index; in `kept` it lands on an index already read, or on that very
    // index with its own value while nothing has moved yet, in `moved` on the next triangle's slot.
    // `moved` has no room past the last triangle, so that one goes lane by lane, to its output only.
    // The kept cursor is held as its distance behind the read position: one update per triangle fewer.
    static_assert(std::endian::native == std::endian::little, "the lanes of a word are read little-endian");
    auto* read = reinterpret_cast<unsigned char*>(in + k);
    auto* const wideEnd = reinterpret_cast<unsigned char*>(in + (n >= 3 ? n - 3 : 0));
    auto* move = reinterpret_cast<unsigned char*>(moved.data() + movedStart);
    std::ptrdiff_t keepBehind = 0;
    for (; read < wideEnd; read += 3 * sizeof(std::uint16_t)) {
        std::uint64_t tri;
        std::memcpy(&tri, read, sizeof tri);
        const auto a = static_cast<std::uint16_t>(tri);
        const auto b = static_cast<std::uint32_t>(tri) >> 16;
        const auto c = static_cast<std::uint16_t>(tri >> 32);
        const std::uint8_t step = kTriangleBytesIfSet[mask[a] & mask[b] & mask[c]];
        std::memcpy(move, &tri, sizeof tri);
        std::memcpy(read - keepBehind, &tri, sizeof tri);
        move += step;
        keepBehind += step;
    }
    std::uint16_t* keep = reinterpret_cast<std::uint16_t*>(read - keepBehind);
    std::uint16_t* moveOut = reinterpret_cast<std::uint16_t*>(move);
    for (k = static_cast<std::size_t>(reinterpret_cast<std::uint16_t*>(read) - in); k < n; k += 3) {
        const std::uint16_t a = in[k], b = in[k + 1], c = in[k + 2];
        const bool selected = (mask[a] & mask[b] & mask[c]) != 0;
        std::uint16_t* out = selected ? moveOut : keep;
        out[0] = a;
        out[1] = b;
        out[2] = c;
        (selected ? moveOut : keep) += 3;
    }
    // A dangling partial triangle is not a triangle; it stays where it was.
    for (k = n; k < size; ++k) *keep++ = in[k];
    kept.resize(static_cast<std::size_t>(keep - in));
    moved.resize(static_cast<std::size_t>(moveOut - moved.data()));
}

namespace {

// Lays the per-submesh lists end to end as the mesh's index list, every base vertex 0.
void SetSubMeshes(Mesh& mesh, const std::vector<std::vector<std::uint16_t>>& lists) {
    mesh.indices.clear();
    mesh.submeshes.clear();
    for (const auto& l : lists) {
        SubMesh s;
        s.indexStart = static_cast<std::uint32_t>(mesh.indices.size());
        s.indexCount = static_cast<std::uint32_t>(l.size());
        mesh.indices.insert(mesh.indices.end(), l.begin(), l.end());
        mesh.submeshes.push_back(s);
    }
    mesh.RecalculateBounds();
    mesh.UploadChanged();
}

}  // namespace

Routine MeshExtensions::SimpleSplit(std::shared_ptr<Mesh> mesh, std::span<const std::uint8_t> mask,
                                    std::shared_ptr<Mesh>& separated) {
    separated = nullptr;
    if (!mesh) {
        Log::Error("SimpleSplit: no mesh to split");
        co_return;
    }
    if (std::string why = SplitRefusal(*mesh); !why.empty()) {
        Log::Error("SimpleSplit refused: " + why);
        co_return;
    }
    // The scan reads the mask without bounds checks, so a short mask is padded with unset entries.
    std::vector<std::uint8_t> padded;
    const std::uint8_t* maskData = mask.data();
    if (mask.size() < mesh->VertexCount()) {
        padded.assign(mesh->VertexCount(), 0);
        std::copy(mask.begin(), mask.end(), padded.begin());
        maskData = padded.data();
    }
    auto result = Copy(*mesh);
    const int count = mesh->SubMeshCount();
    std::vector<std::vector<std::uint16_t>> keptLists(count), movedLists(count);
    for (int i = 0; i < count; ++i) {
        const SubMesh sm = mesh->GetSubMesh(i);
        auto& kept = keptLists[i];
        kept.reserve(sm.indexCount);
        for (std::uint32_t k = sm.indexStart; k < sm.indexStart + sm.indexCount; ++k)
            kept.push_back(
                static_cast<std::uint16_t>(static_cast<std::int64_t>(mesh->indices[k]) + sm.baseVertex));
        auto& moved = movedLists[i];
        co_await OnWorker([&kept, &moved, maskData] { ScanTriangles(kept, moved, maskData); });
    }
    // Both meshes change only once every submesh is scanned, so a frame drawn meanwhile sees either the
    // whole mesh or the finished cut, and a stopped split leaves the mesh as it was.
    SetSubMeshes(*mesh, keptLists);
    SetSubMeshes(*result, movedLists);
    separated = std::move(result);
}

std::shared_ptr<Mesh> MeshExtensions::Compact(const Mesh& mesh) {
    const std::size_t n = mesh.VertexCount();
    std::vector<std::int64_t> renumbered(n, -1);
    std::vector<std::size_t> kept;  // old index of each new vertex
    auto piece = std::make_shared<Mesh>();
    piece->name = mesh.name;
    piece->bindPoses = mesh.bindPoses;
    for (int s = 0; s < mesh.SubMeshCount(); ++s) {
        const SubMesh sm = mesh.GetSubMesh(s);
        std::vector<std::uint32_t> tris;
        tris.reserve(sm.indexCount);
        for (std::uint32_t k = sm.indexStart; k < sm.indexStart + sm.indexCount && k < mesh.indices.size();
             ++k) {
            const std::int64_t i = static_cast<std::int64_t>(mesh.indices[k]) + sm.baseVertex;
            if (i < 0 || static_cast<std::size_t>(i) >= n) continue;  // Validate() reports such a mesh
            std::int64_t& to = renumbered[static_cast<std::size_t>(i)];
            if (to < 0) {
                to = static_cast<std::int64_t>(kept.size());
                kept.push_back(static_cast<std::size_t>(i));
            }
            tris.push_back(static_cast<std::uint32_t>(to));
        }
        piece->AddSubMesh(tris);
    }
    // Lists that are not per vertex (an absent one, say) stay as they are.
    auto pick = [&](const auto& from, auto& to) {
        if (from.size() != n) {
            to = from;
            return;
        }
        to.reserve(kept.size());
        for (std::size_t i : kept) to.push_back(from[i]);
    };
    pick(mesh.positions, piece->positions);
    pick(mesh.normals, piece->normals);
    pick(mesh.tangents, piece->tangents);
    pick(mesh.uv, piece->uv);
    pick(mesh.colors, piece->colors);
    pick(mesh.boneWeights, piece->boneWeights);
    pick(mesh.boneIndices, piece->boneIndices);
    piece->RecalculateBounds();
    return piece;
}

std::shared_ptr<Mesh> MeshExtensions::SeparateVerts(Mesh& mesh, const std::vector<int>& indices) {
    const std::size_t n = mesh.VertexCount();
    if (mesh.normals.size() != n || mesh.uv.size() != n || mesh.boneWeights.size() != n ||
        mesh.boneIndices.size() != n) {
        Log::Error("SeparateVerts: mesh \"" + mesh.name +
                   "\" needs normals, texture coordinates and bone weights on every vertex");
        return nullptr;
    }
    if (std::string invalid = mesh.Validate(); !invalid.empty()) {
        Log::Error("SeparateVerts: mesh \"" + mesh.name + "\" is broken: " + invalid);
        return nullptr;
    }
    struct Vertex {
        int IDX = 0;
        int GroupID = 0;
    };
    struct Triangle {
        std::uint32_t first, second, third;
        int SubMeshIndex;
    };
    std::vector<Vertex> verts(n);
    for (int i : indices) {
        if (i < 0 || static_cast<std::size_t>(i) >= n) {
            Log::Error("SeparateVerts: vertex " + std::to_string(i) + " is not in mesh \"" + mesh.name +
                       "\"");
            return nullptr;
        }
        verts[static_cast<std::size_t>(i)].GroupID = 1;
    }
    const int subCount = mesh.SubMeshCount();
    std::vector<Triangle> separatedTris, remainingTris;
    for (int s = 0; s < subCount; ++s) {
        const SubMesh sm = mesh.GetSubMesh(s);
        for (std::uint32_t k = sm.indexStart; k + 2 < sm.indexStart + sm.indexCount; k += 3) {
            Triangle t{static_cast<std::uint32_t>(mesh.indices[k] + sm.baseVertex),
                       static_cast<std::uint32_t>(mesh.indices[k + 1] + sm.baseVertex),
                       static_cast<std::uint32_t>(mesh.indices[k + 2] + sm.baseVertex), s};
            const int g = verts[t.first].GroupID + verts[t.second].GroupID + verts[t.third].GroupID;
            if (g == 3)
                separatedTris.push_back(t);
            else if (g == 0)
                remainingTris.push_back(t);
        }
    }
    Mesh remaining, separated;
    for (std::size_t v = 0; v < n; ++v) {
        Mesh& out = verts[v].GroupID ? separated : remaining;
        verts[v].IDX = static_cast<int>(out.positions.size());
        out.positions.push_back(mesh.positions[v]);
        out.uv.push_back(mesh.uv[v]);
        out.boneWeights.push_back(mesh.boneWeights[v]);
        out.boneIndices.push_back(mesh.boneIndices[v]);
        out.normals.push_back(mesh.normals[v]);
    }
    auto finish = [&](Mesh& out, const std::vector<Triangle>& tris) {
        out.bindPoses = mesh.bindPoses;
        for (int s = 0; s < subCount; ++s) {
            std::vector<std::uint32_t> list;
            for (const Triangle& t : tris)
                if (t.SubMeshIndex == s)
                    list.insert(list.end(), {static_cast<std::uint32_t>(verts[t.first].IDX),
                                             static_cast<std::uint32_t>(verts[t.second].IDX),
                                             static_cast<std::uint32_t>(verts[t.third].IDX)});
            SubMesh sm;
            sm.indexStart = static_cast<std::uint32_t>(out.indices.size());
            sm.indexCount = static_cast<std::uint32_t>(list.size());
            out.indices.insert(out.indices.end(), list.begin(), list.end());
            out.submeshes.push_back(sm);
        }
        out.RecalculateBounds();
        out.RecalculateTangents();
        out.UploadChanged();
    };
    finish(remaining, remainingTris);
    finish(separated, separatedTris);
    auto result = std::make_shared<Mesh>(std::move(separated));
    result->name = mesh.name;
    remaining.name = mesh.name;
    mesh = remaining;  // keeps mesh's GPU handle, so the renderer re-sends the smaller lists
    return result;
}

}  // namespace hm
