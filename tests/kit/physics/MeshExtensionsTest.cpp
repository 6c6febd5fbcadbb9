/*
 * Checks the mesh functions behind a cut: moving selected triangles into a second mesh, dropping
 * unused vertices, separating a vertex list, and copying meshes and renderers. SimpleSplit is a
 * routine that scans on a worker, so its tests start it on a host object and pump frames until a
 * flag is set. Splitting and separating change the mesh they are given and hand back the other
 * part, which is why the tests look at both. Strip gives index lists short enough to check by
 * hand, and Grid reaches the limit of 16-bit indices.
 */
#include <random>
#include <thread>

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "kit/physics/MeshExtensions.h"
#include "tests/kit/physics/KitTestSupport.h"

namespace hm::test {
namespace {

// Holds a scene and one object in it that can run routines. The scene owns the host, so the raw
// pointer is good for as long as the fixture lives.
class SplitTest : public ::testing::Test {
protected:
    SplitTest() { host = fixture.scene().CreateObject("Host")->AddComponent<RoutineHost>(); }

    // Runs the split to its end through the frame loop; returns how many frames it took.
    int Split(const std::shared_ptr<Mesh>& mesh, const std::vector<std::uint8_t>& mask,
              std::shared_ptr<Mesh>& out) {
        bool done = false;
        // The lambda captures nothing and takes all it needs as parameters. A coroutine copies its
        // parameters into its own frame, while captures would die with this temporary closure at
        // the end of the statement. The mask, the output and the flag are passed by reference, so
        // they must outlive the routine.
        host->StartRoutine([](std::shared_ptr<Mesh> m, const std::vector<std::uint8_t>& k,
                              std::shared_ptr<Mesh>& o, bool& d) -> Routine {
            co_await MeshExtensions::SimpleSplit(m, k, o);
            d = true;
        }(mesh, mask, out, done));
        int frames = 0;
        // The flag is tested before each frame, so the count returned is the number of frames
        // needed; 600 is the point of giving up.
        while (!done && frames < 600) {
            fixture.Frames(1);
            ++frames;
            WaitForWorker();
        }
        EXPECT_TRUE(done);
        return frames;
    }

    SceneFixture fixture;
    RoutineHost* host = nullptr;
};

// Four vertices of a quad and a fifth apart; triangles 0-1-2, 0-2-3 (adjacent) and 2-3-4.
std::shared_ptr<Mesh> Strip() {
    auto m = std::make_shared<Mesh>();
    m->positions = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 2, 0}};
    m->indices = {0, 1, 2, 0, 2, 3, 2, 3, 4};
    m->RecalculateBounds();
    return m;
}

// Returns vertex numbers with the base vertex already added, so lists can be compared however a
// submesh stores them: indices 0, 1, 2 with base 4 come out as 4, 5, 6.
std::vector<std::uint32_t> Tris(const Mesh& m, int sub) {
    const SubMesh s = m.GetSubMesh(sub);
    std::vector<std::uint32_t> out;
    for (std::uint32_t k = s.indexStart; k < s.indexStart + s.indexCount; ++k)
        out.push_back(m.indices[k] + s.baseVertex);
    return out;
}

TEST_F(SplitTest, MovesExactlyTheTrianglesWhoseThreeVerticesAreSelected) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> mask;
        std::vector<std::uint32_t> kept, moved;
    };
    // With the mask {1, 0, 1, 1, 1} triangle 0-1-2 stays because vertex 1 is unset, while 0-2-3
    // and 2-3-4 move. With the short mask {1, 1, 1} vertices 3 and 4 have no entry and count as 0,
    // so only 0-1-2 moves. Both lists keep the triangles in their former order.
    const Case cases[] = {
        {"nothing selected", {0, 0, 0, 0, 0}, {0, 1, 2, 0, 2, 3, 2, 3, 4}, {}},
        {"everything selected", {1, 1, 1, 1, 1}, {}, {0, 1, 2, 0, 2, 3, 2, 3, 4}},
        {"two adjacent triangles", {1, 1, 1, 1, 0}, {2, 3, 4}, {0, 1, 2, 0, 2, 3}},
        {"one or two selected vertices stay", {1, 0, 1, 1, 1}, {0, 1, 2}, {0, 2, 3, 2, 3, 4}},
        {"a short mask counts as unset", {1, 1, 1}, {0, 2, 3, 2, 3, 4}, {0, 1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto mesh = Strip();
        std::shared_ptr<Mesh> moved;
        Split(mesh, c.mask, moved);
        ASSERT_TRUE(moved);
        EXPECT_EQ(Tris(*mesh, 0), c.kept);
        EXPECT_EQ(Tris(*moved, 0), c.moved);
        // Only indices move. Both meshes keep all five vertices, so a vertex number means the same
        // on either side until a mesh is compacted.
        EXPECT_EQ(mesh->VertexCount(), 5u);
        EXPECT_EQ(moved->VertexCount(), 5u);
        EXPECT_EQ(mesh->Validate(), "");
        EXPECT_EQ(moved->Validate(), "");
    }
}

TEST_F(SplitTest, SplitsEverySubmeshWithItsBaseVertexApplied) {
    auto mesh = std::make_shared<Mesh>();
    mesh->positions = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {5, 0, 0}, {6, 0, 0}, {6, 1, 0}};
    mesh->AddSubMesh({0, 1, 2, 0, 2, 3});
    mesh->AddSubMesh({0, 1, 2}, 4);  // vertices 4..6
    mesh->RecalculateBounds();
    std::shared_ptr<Mesh> moved;
    // The mask goes by absolute vertex number. Only vertex 3 is unset, so 0-2-3 stays, while 0-1-2
    // and the whole second submesh (4-5-6) move.
    Split(mesh, {1, 1, 1, 0, 1, 1, 1}, moved);
    ASSERT_TRUE(moved);
    ASSERT_EQ(mesh->SubMeshCount(), 2);
    ASSERT_EQ(moved->SubMeshCount(), 2);
    EXPECT_EQ(Tris(*mesh, 0), (std::vector<std::uint32_t>{0, 2, 3}));
    // A submesh that loses all its triangles remains as an empty one, so submesh numbers still
    // match between the two meshes.
    EXPECT_EQ(Tris(*mesh, 1), std::vector<std::uint32_t>{});
    EXPECT_EQ(Tris(*moved, 0), (std::vector<std::uint32_t>{0, 1, 2}));
    EXPECT_EQ(Tris(*moved, 1), (std::vector<std::uint32_t>{4, 5, 6}));
    // The base is folded into the moved indices: base 4 with 0, 1, 2 becomes base 0 with 4, 5, 6.
    EXPECT_EQ(moved->GetSubMesh(1).baseVertex, 0);
    // The bounds cover the submesh's own vertices, whose x runs from 5 to 6; taken over the whole
    // mesh the minimum would be 0.
    EXPECT_FLOAT_EQ(moved->GetSubMesh(1).bounds.min.x, 5.0f);
}

TEST(ScanTriangles, GivesWhatRemovalInPlaceGivesOnRandomSelections) {
    // The fixed seed makes each run use the same sequence, so a failing round can be repeated.
    std::mt19937 rng(7);
    // Short lists, dangling partial triangles and a non-empty `moved` exercise the ends of the scan.
    for (int round = 0; round < 200; ++round) {
        const int verts = 50;
        std::vector<std::uint8_t> mask(verts);
        // Seven vertices in ten are selected on average, so about a third of the triangles (0.7
        // cubed) have all three set and both outcomes are common.
        for (auto& m : mask) m = rng() % 10 < 7;
        // The first 20 rounds use 600 to 602 indices, which is 200 triangles and up to two left
        // over. The later rounds use 0 to 15, so empty lists and lists shorter than a triangle
        // occur as well.
        std::vector<std::uint16_t> list(round < 20 ? 3 * 200 + round % 3 : rng() % 16);
        for (auto& i : list) i = static_cast<std::uint16_t>(rng() % verts);
        // The removal as designers know it: remove and look at the same position again.
        std::vector<std::uint16_t> refKept = list, refMoved;
        // After an erase k stays, because the next triangle has slid into its place; it advances
        // only past a kept one. The bound k + 2 leaves one or two trailing indices where they are,
        // in the kept list.
        for (std::size_t k = 0; k + 2 < refKept.size();) {
            if (mask[refKept[k]] && mask[refKept[k + 1]] && mask[refKept[k + 2]]) {
                refMoved.insert(refMoved.end(), refKept.begin() + k, refKept.begin() + k + 3);
                refKept.erase(refKept.begin() + k, refKept.begin() + k + 3);
            } else {
                k += 3;
            }
        }
        // Up to three entries are there beforehand, to show that the scan appends and does not
        // overwrite. The value 999 is above the highest vertex number, 49, so it cannot be
        // mistaken for a moved index.
        std::vector<std::uint16_t> moved(round % 4, 999);
        refMoved.insert(refMoved.begin(), moved.begin(), moved.end());
        MeshExtensions::ScanTriangles(list, moved, mask.data());
        EXPECT_EQ(list, refKept);
        EXPECT_EQ(moved, refMoved);
    }
}

// A grid with as many vertices as asked for and two triangles per cell.
std::shared_ptr<Mesh> Grid(int verts) {
    auto m = std::make_shared<Mesh>();
    const int w = 256;
    for (int i = 0; i < verts; ++i) m->positions.emplace_back(i % w, i / w, 0);
    // The furthest corner of the cell at i is i + w + 1, so the bound keeps each index within the
    // vertices, even when the last row is incomplete.
    for (int i = 0; i + w + 1 < verts; ++i) {
        // The last column has no cell to its right: for i = 255 the neighbour i + 1 = 256 is
        // already the first vertex of the next row.
        if (i % w == w - 1) continue;
        const auto a = static_cast<std::uint32_t>(i);
        m->indices.insert(m->indices.end(), {a, a + 1, a + w, a + 1, a + w + 1, a + w});
    }
    m->RecalculateBounds();
    return m;
}

TEST_F(SplitTest, MeshesPastSixteenBitIndicesAreRefusedAndLeftWhole) {
    // An index of 16 bits reaches 65535, which is the last vertex of a mesh of 65536. One vertex
    // more needs index 65536, so this mesh is just over the limit.
    auto big = Grid(65537);
    const auto before = big->indices;
    LogCapture log;
    std::shared_ptr<Mesh> moved;
    Split(big, std::vector<std::uint8_t>(65537, 1), moved);
    EXPECT_FALSE(moved);
    EXPECT_EQ(big->indices, before);
    EXPECT_TRUE(log.Contains("65537 vertices")) << (log.Lines().empty() ? "" : log.Lines()[0].text);
    EXPECT_EQ(log.Count(LogLevel::Error), 1);

    // The largest mesh that fits splits, the vertex with the highest index included.
    auto edge = Grid(65536);
    const std::size_t edgeTriangles = TriangleCount(*edge);
    std::vector<std::uint8_t> mask(65536, 0);
    // Selects the last 512 vertices, which are the bottom two rows of 256. Between them lie 255
    // cells of two triangles, so 510 triangles must move.
    for (int v = 65536 - 512; v < 65536; ++v) mask[v] = 1;
    Split(edge, mask, moved);
    ASSERT_TRUE(moved);
    EXPECT_EQ(TriangleCount(*moved), 2u * 255u);
    EXPECT_EQ(TriangleCount(*edge) + TriangleCount(*moved), edgeTriangles);
}

TEST_F(SplitTest, FramesKeepRunningWhileTheWorkerScans) {
    auto mesh = Grid(65536);
    const auto before = mesh->indices;
    std::vector<std::uint8_t> mask(65536, 1);
    bool done = false;
    std::shared_ptr<Mesh> moved;
    host->StartRoutine([](std::shared_ptr<Mesh> m, const std::vector<std::uint8_t>& k,
                          std::shared_ptr<Mesh>& o, bool& d) -> Routine {
        co_await MeshExtensions::SimpleSplit(m, k, o);
        d = true;
    }(mesh, mask, moved, done));
    // The start returned with the scan handed off: nothing has changed yet.
    EXPECT_FALSE(done);
    EXPECT_EQ(mesh->indices, before);
    const long t0 = Time::FrameCount();
    int frames = 0;
    while (!done && frames < 600) {
        fixture.Frames(1);
        ++frames;
        WaitForWorker();
    }
    ASSERT_TRUE(done);
    // Even a scan that ends at once is taken over in a later frame, not within the call that
    // started it.
    EXPECT_GE(Time::FrameCount() - t0, 1);
    EXPECT_EQ(TriangleCount(*mesh), 0u);
    EXPECT_EQ(moved->indices.size(), before.size());
}

TEST(MeshCopy, IsIndependentOfTheOriginal) {
    auto m = Strip();
    auto c = MeshExtensions::Copy(*m);
    // Both a changed element and a cleared list are tried on the copy, since a shared list would
    // show either in the original.
    c->positions[0] = {9, 9, 9};
    c->indices.clear();
    EXPECT_EQ(m->positions[0], glm::vec3(0));
    EXPECT_EQ(m->indices.size(), 9u);
}

TEST(SkinnedCopy, SharesMeshMaterialsAndBonesUnderTheDestinationKeepingItsPlace) {
    SceneFixture f;
    GameObject* src = f.scene().CreateObject("Body0");
    src->transform()->SetPosition({1, 2, 3});
    auto* r = src->AddComponent<SkinnedMeshRenderer>();
    r->sharedMesh = Strip();
    r->SetSharedMaterial(Material::Make({1, 0, 0, 1}, ShaderKind::Unlit));
    r->bones = {src->transform()};
    r->rootBone = src->transform();
    GameObject* dest = f.scene().CreateObject("Arm");
    // The destination is moved and scaled so that a copy taking over its parent's placement would
    // end up at (5, 0, 0) and fail the position check.
    dest->transform()->SetPosition({5, 0, 0});
    dest->transform()->SetLocalScale(glm::vec3(2));
    SkinnedMeshRenderer* c = MeshExtensions::Copy(*r, *dest);
    EXPECT_EQ(c->gameObject()->Name(), "Body0");
    EXPECT_EQ(c->transform()->Parent(), dest->transform());
    EXPECT_NEAR(glm::length(c->transform()->Position()), 0.0f, 1e-5f);  // made at the origin, kept there
    // The mesh is shared by pointer here, unlike in the plain mesh copy, so a later split of it in
    // place would show in both renderers.
    EXPECT_EQ(c->sharedMesh, r->sharedMesh);
    EXPECT_EQ(c->sharedMaterials, r->sharedMaterials);
    EXPECT_EQ(c->bones.size(), 1u);
    EXPECT_EQ(c->bones[0].Get(), src->transform());
    EXPECT_EQ(c->rootBone.Get(), src->transform());
}

// What a split's piece becomes: only the vertices its triangles use, renumbered in first-use order, with
// every per-vertex list carried along and each submesh kept (an empty one too).
TEST(Compact, KeepsOnlyTheVerticesTheTrianglesUse) {
    Mesh m;
    m.positions = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {5, 0, 0}, {6, 0, 0}, {6, 1, 0}};
    m.uv = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0.5f, 0}, {0.6f, 0}, {0.6f, 1}};
    m.boneWeights.assign(7, glm::vec4(1, 0, 0, 0));
    m.boneIndices = {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0},
                     {1, 0, 0, 0}, {1, 0, 0, 0}, {2, 0, 0, 0}};
    m.bindPoses = {glm::mat4(1), glm::mat4(2), glm::mat4(3)};
    m.AddSubMesh({2, 3, 0});
    m.AddSubMesh({});
    m.AddSubMesh({0, 1, 2}, 4);  // vertices 4..6
    m.RecalculateBounds();
    auto c = MeshExtensions::Compact(m);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->VertexCount(), 6u);  // vertex 1 is used by no triangle
    ASSERT_EQ(c->SubMeshCount(), 3);
    // Vertices are numbered as the triangles first meet them: 2, 3, 0 become 0, 1, 2, and the
    // third submesh's 4, 5, 6 become 3, 4, 5.
    EXPECT_EQ(Tris(*c, 0), (std::vector<std::uint32_t>{0, 1, 2}));
    EXPECT_EQ(Tris(*c, 1), std::vector<std::uint32_t>{});
    EXPECT_EQ(Tris(*c, 2), (std::vector<std::uint32_t>{3, 4, 5}));
    EXPECT_EQ(c->positions,
              (std::vector<glm::vec3>{{1, 1, 0}, {0, 1, 0}, {0, 0, 0}, {5, 0, 0}, {6, 0, 0}, {6, 1, 0}}));
    // New vertex 5 is old vertex 6, so its uv and its bone index 2 show that the other lists were
    // reordered along with the positions.
    EXPECT_EQ(c->uv[5], glm::vec2(0.6f, 1));
    EXPECT_EQ(c->boneIndices[5].x, 2);
    // Bind poses go by bone number, not by vertex, so they stay as they are; the bone indices of
    // the kept vertices still refer to them.
    EXPECT_EQ(c->bindPoses, m.bindPoses);
    // A list the source lacks stays empty and is not filled up to the vertex count.
    EXPECT_TRUE(c->normals.empty());
    EXPECT_EQ(c->Validate(), "");
    EXPECT_FLOAT_EQ(c->GetSubMesh(2).bounds.min.x, 5.0f);
    EXPECT_EQ(MeshExtensions::Compact(Mesh{})->VertexCount(), 0u);
}

TEST(SeparateVerts, CompactsBothSidesAndDropsTrianglesThatMixThem) {
    Mesh m;
    AddBox(m, {0, 0, 0}, glm::vec3(1), 0);          // vertices 0..23
    AddBox(m, {3, 0, 0}, glm::vec3(1), 1);          // vertices 24..47
    m.indices.insert(m.indices.end(), {0, 1, 24});  // a triangle across both boxes
    m.bindPoses = {glm::mat4(1), glm::mat4(1)};
    m.RecalculateBounds();
    std::vector<int> second;
    for (int i = 24; i < 48; ++i) second.push_back(i);
    // The listed vertices go into the returned mesh, and m itself is cut down to the rest. Of the
    // 25 triangles each side keeps 12, and the mixed one is in neither.
    auto sep = MeshExtensions::SeparateVerts(m, second);
    ASSERT_TRUE(sep);
    EXPECT_EQ(m.VertexCount(), 24u);
    EXPECT_EQ(sep->VertexCount(), 24u);
    EXPECT_EQ(TriangleCount(m), 12u);
    EXPECT_EQ(TriangleCount(*sep), 12u);
    // Old vertex 24 is vertex 0 here, the first corner of the box centred at x = 3.
    EXPECT_EQ(sep->positions[0], glm::vec3(3, 0, 0) + Mesh::Cube(1)->positions[0]);
    EXPECT_EQ(sep->boneIndices[0].x, 1);
    EXPECT_EQ(sep->bindPoses.size(), 2u);
    EXPECT_EQ(m.Validate(), "");
    EXPECT_EQ(sep->Validate(), "");
    // AddBox fills in no tangents, so these were made on the way.
    EXPECT_EQ(sep->tangents.size(), 24u);

    // Strip has positions and indices but no normals, uv or bone weights. Such a mesh is refused
    // with a null result and one error, and it keeps its vertices.
    Mesh bare = *Strip();
    LogCapture log;
    EXPECT_EQ(MeshExtensions::SeparateVerts(bare, {0}), nullptr);
    EXPECT_EQ(bare.VertexCount(), 5u);
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
}

}  // namespace
}  // namespace hm::test
