#include <gtest/gtest.h>

#include "engine/assets/Assets.h"
#include "engine/assets/ModelCache.h"
#include "tests/support/TestRuntime.h"
#include "tests/support/TestSupport.h"

namespace hm::test {
namespace {

// The generated cup: one node, its three paints, centred on its origin, and a closed surface whose
// triangles all face out of it (flat shading shows any face turned the wrong way as a hole).
TEST(CupModelTest, TheCupIsOneClosedOutwardFacingMugAroundItsOrigin) {
    TestRuntime runtime;
    const auto d = ModelCache::Load("models/props/cup.glb");
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->nodes.size(), 1u);
    EXPECT_EQ(d->nodes[0].name, "Cup");
    ASSERT_GE(d->nodes[0].mesh, 0);
    std::vector<std::string> paints;
    for (const auto& m : d->materials) paints.push_back(m.name);
    EXPECT_EQ(paints, (std::vector<std::string>{"Porcelain", "Glaze", "Coffee"}));

    glm::vec3 lo(1e9f), hi(-1e9f);
    double volume = 0;
    std::size_t triangles = 0;
    bool coffeeUp = true;
    for (const GltfPrimitive& p : d->meshes[d->nodes[0].mesh].primitives) {
        ASSERT_EQ(p.normals.size(), p.positions.size());
        for (std::size_t i = 0; i + 2 < p.indices.size(); i += 3) {
            const glm::vec3 a = p.positions[p.indices[i]], b = p.positions[p.indices[i + 1]],
                            c = p.positions[p.indices[i + 2]];
            // The divergence theorem: a closed surface facing outwards encloses a positive volume.
            volume += glm::dot(a, glm::cross(b, c)) / 6.0;
            const glm::vec3 n = p.normals[p.indices[i]];
            EXPECT_GT(glm::dot(n, glm::cross(b - a, c - a)), 0) << "normal and winding agree";
            if (d->materials[static_cast<std::size_t>(p.material)].name == "Coffee") coffeeUp &= n.y > 0.9f;
            for (const glm::vec3& v : {a, b, c}) {
                lo = glm::min(lo, v);
                hi = glm::max(hi, v);
            }
            ++triangles;
        }
    }
    EXPECT_TRUE(coffeeUp) << "the coffee is a level surface seen from above";
    EXPECT_LT(triangles, 600u) << "low-poly";
    EXPECT_NEAR(lo.y, -hi.y, 1e-4f) << "centred in height";
    EXPECT_NEAR(lo.z, -hi.z, 1e-4f);
    // Written on +X; the reader mirrors x, so in the game the handle is on -X.
    EXPECT_LT(lo.x, -hi.x - 0.02f) << "the handle stands out on one side";
    // Outer body: a frustum of radii 4.3 and 5.5 cm, 13 cm high; the hollow above the coffee is taken
    // out. A face turned inwards would take its share off twice.
    const double frustum = 3.14159265 * 0.13 / 3 * (0.043 * 0.043 + 0.043 * 0.055 + 0.055 * 0.055);
    EXPECT_GT(volume, 0.75 * frustum);
    EXPECT_LT(volume, 1.05 * frustum);
}

}  // namespace
}  // namespace hm::test
