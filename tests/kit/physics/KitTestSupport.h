#pragma once
#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <glm/glm.hpp>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/render/Mesh.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "tests/support/TestSupport.h"

namespace hm::test {

// Headless frames take microseconds, less than a worker thread needs to start: loops that wait for a
// worker's result give it a moment between frames.
inline void WaitForWorker() {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// Something to start routines on.
class RoutineHost : public Behaviour {};

// Appends an axis-aligned box of 24 vertices and 12 triangles, every vertex weighted fully to `bone`.
inline void AddBox(Mesh& m, glm::vec3 centre, glm::vec3 size, int bone) {
    auto cube = Mesh::Cube(1);
    const auto base = static_cast<std::uint32_t>(m.positions.size());
    for (std::size_t i = 0; i < cube->positions.size(); ++i) {
        m.positions.push_back(centre + cube->positions[i] * size);
        m.normals.push_back(cube->normals[i]);
        m.uv.push_back(cube->uv[i]);
        m.boneWeights.emplace_back(1, 0, 0, 0);
        m.boneIndices.emplace_back(bone, 0, 0, 0);
    }
    for (std::uint32_t i : cube->indices) m.indices.push_back(base + i);
}

// World position of vertex v as the renderer's current bones place it (the GPU's skinning on the CPU).
inline glm::vec3 Skinned(const SkinnedMeshRenderer& r, std::size_t v) {
    const Mesh& m = *r.sharedMesh;
    glm::vec3 out(0);
    for (int k = 0; k < 4; ++k) {
        const float w = m.boneWeights[v][k];
        if (w == 0) continue;
        const auto b = m.boneIndices[v][k];
        out += w * glm::vec3(r.bones[b]->LocalToWorld() * m.bindPoses[b] * glm::vec4(m.positions[v], 1));
    }
    return out;
}

// The vertices some triangle of the mesh uses.
inline std::vector<std::size_t> UsedVertices(const Mesh& m) {
    std::vector<char> used(m.VertexCount(), 0);
    for (int s = 0; s < m.SubMeshCount(); ++s) {
        const SubMesh sm = m.GetSubMesh(s);
        for (std::uint32_t k = sm.indexStart; k < sm.indexStart + sm.indexCount; ++k)
            used[m.indices[k] + sm.baseVertex] = 1;
    }
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < used.size(); ++i)
        if (used[i]) out.push_back(i);
    return out;
}

inline std::size_t TriangleCount(const Mesh& m) {
    std::size_t n = 0;
    for (int s = 0; s < m.SubMeshCount(); ++s) n += m.GetSubMesh(s).indexCount / 3;
    return n;
}

}  // namespace hm::test
