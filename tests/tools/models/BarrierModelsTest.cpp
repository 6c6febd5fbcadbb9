// The barrier pieces load and fill the boxes their templates' colliders and pivots assume.
#include <string>

#include <gtest/gtest.h>

#include "engine/assets/Assets.h"
#include "engine/assets/ModelCache.h"
#include "tests/support/TestRuntime.h"
#include "tests/support/TestSupport.h"

namespace hm::test {
namespace {

struct PieceCase {
    const char* file;
    const char* node;
    glm::vec3 lo, hi;  // the piece's extent in the game's axes, give or take 3 cm
};

TEST(BarrierModelsTest, EveryPieceLoadsWithItsPivotWhereItsTemplateTurnsIt) {
    TestRuntime runtime;
    for (const PieceCase& c : {
             PieceCase{"barrier_slide_wall", "SlideWall", {-1, 0, -0.12f}, {1, 1.5f, 0.12f}},
             PieceCase{"barrier_slide_rail", "SlideRail", {-3, 0, -0.16f}, {3, 0.06f, 0.16f}},
             PieceCase{"barrier_spin_post", "SpinPost", {-0.38f, 0, -0.38f}, {0.38f, 1, 0.38f}},
             PieceCase{"barrier_spin_arm", "SpinArm", {-1.6f, -0.1f, -0.14f}, {1.6f, 0.1f, 0.14f}},
             PieceCase{"barrier_swing_post", "SwingPost", {-0.16f, 0, -0.16f}, {0.16f, 1.86f, 0.16f}},
             // The leaf reaches along +x from its hinge, as the gate template's collider does.
             PieceCase{"barrier_swing_gate", "SwingGate", {0, 0.1f, -0.03f}, {2, 1.4f, 0.03f}},
         }) {
        SCOPED_TRACE(c.file);
        const auto d = ModelCache::Load(std::string("models/props/") + c.file + ".glb");
        ASSERT_NE(d, nullptr);
        ASSERT_EQ(d->roots.size(), 1u);
        const GltfNode& root = d->nodes[static_cast<std::size_t>(d->roots[0])];
        EXPECT_EQ(root.name, c.node);
        ASSERT_GE(root.mesh, 0);
        glm::vec3 lo(1e9f), hi(-1e9f);
        for (const GltfPrimitive& p : d->meshes[static_cast<std::size_t>(root.mesh)].primitives) {
            EXPECT_GE(p.material, 0);
            EXPECT_EQ(p.normals.size(), p.positions.size());
            for (const glm::vec3& v : p.positions) {
                lo = glm::min(lo, v);
                hi = glm::max(hi, v);
            }
        }
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_NEAR(lo[axis], c.lo[axis], 0.03f) << "axis " << axis;
            EXPECT_NEAR(hi[axis], c.hi[axis], 0.03f) << "axis " << axis;
        }
    }
}

}  // namespace
}  // namespace hm::test
