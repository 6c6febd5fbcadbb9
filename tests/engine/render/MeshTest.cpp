/*
 * Checks the geometry of the built-in meshes and the facts a Mesh derives from its public vertex
 * and index lists. The tests build or copy a mesh, edit those lists in place, and call
 * UploadChanged, RecalculateBounds or RecalculateNormals before asking for closedness, bounds,
 * normals or a version. Each table of cases runs under SCOPED_TRACE, so a failure names the shape
 * or edit that caused it. No display is created: the results come from the lists on the CPU side.
 */
#include <gtest/gtest.h>

#include "engine/render/Mesh.h"

namespace hm {
namespace {

// A built-in shape's name with the full extent its bounds must have, not half of it; a flat shape
// has 0 on the axis it lies across.
struct ShapeCase {
    const char* name;
    glm::vec3 size;
};

TEST(Mesh, BuiltinShapesAreConsistentWithOutwardNormals) {
    const ShapeCase cases[] = {{"cube", {1, 1, 1}},
                               {"plane", {10, 0, 10}},
                               {"quad", {1, 1, 0}},
                               {"sphere", {1, 1, 1}},
                               {"capsule", {1, 2, 1}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto m = Mesh::Builtin(c.name);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->Validate(), "");
        EXPECT_NEAR(glm::length(m->GetBounds().Size() - c.size), 0, 1e-4f);
        // Fatal, because the last loop reads a tangent for each vertex index.
        ASSERT_EQ(m->tangents.size(), m->VertexCount());
        // Every triangle's winding agrees with its vertices' normals, and tangents lie in the surface.
        for (std::size_t i = 0; i + 2 < m->indices.size(); i += 3) {
            const auto a = m->indices[i], b = m->indices[i + 1], cc = m->indices[i + 2];
            const glm::vec3 face =
                glm::cross(m->positions[b] - m->positions[a], m->positions[cc] - m->positions[a]);
            // The cross product's length is twice the triangle's area; normalizing one of almost
            // no length gives a meaningless direction, NaN at zero.
            if (glm::length(face) < 1e-6f) continue;  // the slivers at the sphere's poles
            // Where three unit normals equal the face direction the dot product is 3, and with the
            // winding reversed it is -3. The limit of 0.5 leaves room for curved surfaces, whose
            // vertex normals lean away from the face.
            EXPECT_GT(glm::dot(glm::normalize(face), m->normals[a] + m->normals[b] + m->normals[cc]), 0.5f)
                << "triangle " << i / 3;
        }
        for (std::size_t v = 0; v < m->VertexCount(); ++v)
            EXPECT_NEAR(glm::dot(glm::vec3(m->tangents[v]), m->normals[v]), 0, 1e-3f);
    }
    EXPECT_EQ(Mesh::Builtin("teapot"), nullptr);
}

// The cube turned inside out, with one triangle gone, and cut into two open halves that close together.
TEST(Mesh, ClosedSurfacesAreToldFromOpenAndInsideOutOnes) {
    struct Case {
        const char* name;
        std::shared_ptr<Mesh> mesh;
        bool closed;
    };
    // Swapping two corners of each triangle reverses its winding. The edges still pair up, so only
    // the direction of the faces can tell this cube from a closed one.
    auto inside = Mesh::Cube();
    for (std::size_t i = 0; i < inside->indices.size(); i += 3)
        std::swap(inside->indices[i + 1], inside->indices[i + 2]);
    inside->UploadChanged();
    auto holed = Mesh::Cube();
    // Three indices are one triangle, so its three neighbours are each left with an edge that has
    // no partner.
    holed->indices.resize(holed->indices.size() - 3);
    holed->UploadChanged();
    const Case cases[] = {
        {"cube", Mesh::Cube(), true},    {"sphere", Mesh::Sphere(), true}, {"capsule", Mesh::Capsule(), true},
        {"plane", Mesh::Plane(), false}, {"quad", Mesh::Quad(), false},    {"inside out", inside, false},
        {"holed", holed, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.mesh->IsClosed(0), c.closed);
        EXPECT_EQ(c.mesh->IsClosed(), c.closed);
    }
    auto halves = Mesh::Cube();
    // Copied before the list is cleared: the cube's 36 indices come back as two submeshes of 18,
    // six triangles each.
    const std::vector<std::uint32_t> all = halves->indices;
    halves->indices.clear();
    halves->AddSubMesh({all.begin(), all.begin() + 18});
    halves->AddSubMesh({all.begin() + 18, all.end()});
    EXPECT_FALSE(halves->IsClosed(0));
    EXPECT_FALSE(halves->IsClosed(1));
    EXPECT_TRUE(halves->IsClosed());
    // The answer follows changes to the lists.
    halves->indices.resize(halves->indices.size() - 3);
    // The last submesh has to shrink with the list, or its range would reach three indices past
    // the end.
    halves->submeshes.back().indexCount -= 3;
    halves->UploadChanged();
    EXPECT_FALSE(halves->IsClosed());
}

TEST(Mesh, SubmeshesWithBaseVertexKeepTheirOwnBoundsAndNormals) {
    Mesh m;
    // Two triangles far apart; the second submesh's indices count from its base vertex.
    m.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {10, 0, 0}, {10, 0, 1}, {11, 0, 0}};
    m.AddSubMesh({0, 1, 2});
    // With base vertex 3, the indices 0, 1, 2 mean vertices 3, 4, 5.
    m.AddSubMesh({0, 1, 2}, 3);
    m.RecalculateBounds();
    m.RecalculateNormals();
    EXPECT_EQ(m.Validate(), "");
    ASSERT_EQ(m.SubMeshCount(), 2);
    EXPECT_EQ(m.GetSubMesh(1).bounds.min, glm::vec3(10, 0, 0));
    EXPECT_EQ(m.GetSubMesh(0).bounds.max, glm::vec3(1, 1, 0));
    EXPECT_NEAR(glm::distance(m.normals[0], glm::vec3(0, 0, 1)), 0, 1e-5f);
    // The edges from vertex 3 are (0, 0, 1) and (1, 0, 0), whose cross product is (0, 1, 0).
    // Ignoring the base vertex would leave this normal unset and bend the first triangle's.
    EXPECT_NEAR(glm::distance(m.normals[4], glm::vec3(0, 1, 0)), 0, 1e-5f);
    EXPECT_EQ(m.GetBounds().max, glm::vec3(11, 1, 1));
}

TEST(Mesh, ValidateNamesWhatIsWrong) {
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas below capture nothing.
        void (*breakIt)(Mesh&);
        const char* expected;
    };
    const Case cases[] = {
        {"short uv", [](Mesh& m) { m.uv.pop_back(); }, "uv has"},
        {"index past the end", [](Mesh& m) { m.indices[0] = 99; }, "points at vertex 99"},
        {"ragged indices", [](Mesh& m) { m.indices.pop_back(); }, "not a multiple of 3"},
        {"bone without bind pose",
         [](Mesh& m) {
             m.boneWeights.assign(m.VertexCount(), {1, 0, 0, 0});
             m.boneIndices.assign(m.VertexCount(), {2, 0, 0, 0});
             // Two bind poses allow bones 0 and 1, so bone 2 is the first one out of range.
             m.bindPoses.assign(2, glm::mat4(1));
         },
         "uses bone 2 of 2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Mesh m = *Mesh::Cube();
        c.breakIt(m);
        EXPECT_NE(m.Validate().find(c.expected), std::string::npos) << m.Validate();
    }
}

TEST(Mesh, CopiesGetTheirOwnGpuStateAndChangesBumpTheVersion) {
    auto cube = Mesh::Cube();
    cube->gpu.vao = 7;
    Mesh copy(*cube);
    EXPECT_EQ(copy.gpu.vao, 0u);
    const auto v = copy.Version();
    copy.positions[0].x += 1;
    copy.UploadChanged();
    EXPECT_GT(copy.Version(), v);
    // Takes the made-up handle back before the mesh is destroyed, so that no cleanup can act on
    // it.
    cube->gpu = {};
}

}  // namespace
}  // namespace hm
