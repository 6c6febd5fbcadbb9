/*
 * Tests the cutting of convex solids into pieces, first on solids built in memory, then on the
 * prop files loaded from disk. Volume is the common measure: the pieces are summed and held
 * against the whole they came from. The in-memory pieces must also be closed and convex, and the
 * loaded ones must have hulls that stay within their drawn meshes.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/assets/Assets.h"
#include "engine/render/Model.h"
#include "platform/fracture/FracturePieces.h"
#include "tests/support/TestRuntime.h"
#include "tests/support/TestSupport.h"
#include "tools/props/Cutter.h"

namespace hm::tools {
namespace {

// The material given to cut faces. The test solids use only 0, 1 and 2, so a face with 9 can only
// come from a cut.
constexpr int kCap = 9;

// Every point of the solid on the inner side of every face's plane.
bool Convex(const ConvexSolid& s) {
    // Relies on corners wound so that the normal points outwards; an inward face would find the
    // rest of the solid on its outer side and fail.
    for (const Face& f : s.faces) {
        glm::vec3 n(0);  // of the whole polygon: corners along a straight edge give no normal of their own
        for (std::size_t i = 0; i < f.points.size(); ++i)
            n += glm::cross(f.points[i], f.points[(i + 1) % f.points.size()]);
        n = glm::normalize(n);
        for (const Face& g : s.faces)
            for (const glm::vec3& p : g.points)
                if (glm::dot(n, p - f.points[0]) > 1e-4f) return false;
    }
    return true;
}

struct Case {
    const char* name;
    ConvexSolid solid;
    // Half-size of the box around the origin in which the sites are scattered; it has to cover the
    // solid.
    glm::vec3 half;
};

TEST(CutterTest, VoronoiPiecesAreClosedConvexAndFillTheSolidExactly) {
    const Case cases[] = {
        {"a panelled box",
         BoxSolid(glm::vec3(0), glm::vec3(0.25f), {-0.5f, 0.5f},
                  [](int, float u, float) { return u > 0 ? 1 : 0; }),
         glm::vec3(0.25f)},
        {"a bellied lathe",
         LatheSolid(
             {-0.4f, -0.2f, 0, 0.2f, 0.4f}, {0.2f, 0.26f, 0.28f, 0.26f, 0.2f}, 12,
             [](int band, int) { return band % 2; }, 2, 2),
         {0.28f, 0.4f, 0.28f}},
        {"a frustum",
         LatheSolid(
             {0, 0.1f}, {0.1f, 0.05f}, 8, [](int, int) { return 0; }, 1, 1),
         {0.1f, 0.1f, 0.1f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.solid.Closed());
        ASSERT_TRUE(Convex(c.solid));
        const std::vector<glm::vec3> sites = ScatterSites(glm::vec3(0), c.half, {2, 3, 2}, 0.7f, 3u);
        const std::vector<ConvexSolid> pieces = VoronoiPieces(c.solid, sites, kCap);
        // The frustum fills only y 0 to 0.1 of a box from -0.1 to 0.1, so not every site need
        // yield a piece.
        EXPECT_GE(pieces.size(), 4u);
        float sum = 0;
        for (const ConvexSolid& p : pieces) {
            EXPECT_TRUE(p.Closed());
            EXPECT_TRUE(Convex(p));
            EXPECT_GT(p.Volume(), 0);
            sum += p.Volume();
            bool cut = false;
            for (const Face& f : p.faces) cut = cut || f.material == kCap;
            EXPECT_TRUE(cut) << "every piece shows where it was cut";
        }
        EXPECT_NEAR(sum, c.solid.Volume(), 1e-4f * c.solid.Volume()) << "no gap, no overlap";
    }
}

TEST(CutterTest, InsetMovesEveryFaceInAndVanishesWhenTooThin) {
    const ConvexSolid box =
        BoxSolid(glm::vec3(0), {0.2f, 0.1f, 0.3f}, {}, [](int, float, float) { return 0; });
    const ConvexSolid in = Inset(box, 0.04f);
    EXPECT_TRUE(in.Closed());
    // Each half-size loses 0.04: 0.2, 0.1 and 0.3 become 0.16, 0.06 and 0.26, doubled here to full
    // edges.
    EXPECT_NEAR(in.Volume(), 0.32f * 0.12f * 0.52f, 1e-6f);
    // 0.11 is more than the smallest half-size, 0.1, so nothing is left.
    EXPECT_TRUE(Inset(box, 0.11f).Empty());
}

// The files the build wrote, read as the game reads them.
TEST(CutterTest, EveryPropBreaksIntoPiecesThatMakeUpTheWhole) {
    test::TestRuntime runtime;
    for (const std::string name : {"crate", "barrel", "vase"}) {
        SCOPED_TRACE(name);
        const auto pieces = FracturePieces::Load("models/props/" + name + "_chunks.glb");
        EXPECT_GE(pieces->pieces.size(), 8u);
        EXPECT_LE(pieces->pieces.size(), 24u) << "a prop is a handful of pieces, not rubble";
        const auto whole = Model::Load("models/props/" + name + ".glb");
        ASSERT_EQ(whole->data->meshes.size(), 1u);
        float volume = 0;
        for (const GltfPrimitive& p : whole->data->meshes[0].primitives)
            for (std::size_t i = 0; i + 2 < p.indices.size(); i += 3)
                volume += glm::dot(p.positions[p.indices[i]],
                                   glm::cross(p.positions[p.indices[i + 1]], p.positions[p.indices[i + 2]]));
        // Each triangle added six times the signed volume of its tetrahedron with the origin. The
        // sign depends on the winding, and only the size matters here.
        volume = std::abs(volume) / 6;
        // Up to 3% may be missing, but the upper limit allows just 0.1% for rounding, so
        // overlapping pieces show up.
        EXPECT_GT(pieces->volume, 0.97f * volume) << "only slivers are left out";
        EXPECT_LT(pieces->volume, 1.001f * volume);
        for (const FracturePiece& p : pieces->pieces) {
            // The collider hull sits inside the drawn piece's bounds: shrunk, never grown.
            const Bounds& b = p.mesh->GetBounds();
            for (const glm::vec3& q : p.hull)
                EXPECT_TRUE(glm::all(glm::greaterThanEqual(q, b.min - 1e-4f)) &&
                            glm::all(glm::lessThanEqual(q, b.max + 1e-4f)));
        }
    }
}

}  // namespace
}  // namespace hm::tools
