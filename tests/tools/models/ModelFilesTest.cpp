/*
 * Loads the model files through ModelCache and checks node trees, material slots and vertex data
 * without drawing anything. Nodes are found by name with FindNode, and ModelSpace brings their
 * points into one common space, since a node's placement is relative to its parent. The last test
 * holds the humanoid against the fragment boxes in a JSON file, so a change to the model's limbs
 * or to that file can break it.
 */
#include <fstream>
#include <set>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/assets/Assets.h"
#include "engine/assets/ModelCache.h"
#include "engine/core/Math.h"
#include "tests/support/TestRuntime.h"
#include "tests/support/TestSupport.h"

namespace hm::test {
namespace {

class ModelFilesTest : public ::testing::Test {
protected:
    TestRuntime runtime;
};

// Gives the first node of that name, or -1 when there is none, so a result has to be checked
// before it is used as an index.
int FindNode(const GltfData& d, const std::string& name) {
    for (std::size_t i = 0; i < d.nodes.size(); ++i)
        if (d.nodes[i].name == name) return static_cast<int>(i);
    return -1;
}

glm::mat4 ModelSpace(const GltfData& d, int node) {
    glm::mat4 m(1);
    // Climbs to the root, putting each parent's transform on the left. A node at height 1 below a
    // parent at height 2, both unturned and unscaled, ends at height 3. A parent of -1 ends the
    // climb.
    for (int n = node; n >= 0; n = d.nodes[n].parent)
        m = glm::translate(glm::mat4(1), d.nodes[n].position) * glm::mat4_cast(d.nodes[n].rotation) *
            glm::scale(glm::mat4(1), d.nodes[n].scale) * m;
    return m;
}

// Every drawn vertex of the file in model space.
std::vector<glm::vec3> Vertices(const GltfData& d) {
    std::vector<glm::vec3> out;
    for (std::size_t n = 0; n < d.nodes.size(); ++n) {
        // Nodes without a mesh, such as the weapons' marker points, add nothing, so they cannot
        // stretch the measured outline.
        if (d.nodes[n].mesh < 0) continue;
        const glm::mat4 m = ModelSpace(d, static_cast<int>(n));
        for (const GltfPrimitive& p : d.meshes[d.nodes[n].mesh].primitives)
            for (const glm::vec3& v : p.positions) out.emplace_back(m * glm::vec4(v, 1));
    }
    return out;
}

const char* const kWeapons[] = {"bat",   "machete",    "sledgehammer", "fire_axe", "crowbar", "cleaver",
                                "flail", "broadsword", "scythe",       "spear",    "cleaner", "katana"};

TEST_F(ModelFilesTest, EveryWeaponLoadsWithItsPointsAtTheHeadAlongPlusY) {
    for (const char* name : kWeapons) {
        SCOPED_TRACE(name);
        const auto d = ModelCache::Load(std::string("models/weapons/") + name + ".glb");
        ASSERT_NE(d, nullptr);
        EXPECT_GE(d->materials.size(), 2u);
        EXPECT_LE(d->materials.size(), 3u);
        for (const GltfMesh& m : d->meshes)
            for (const GltfPrimitive& p : m.primitives) {
                EXPECT_GE(p.material, 0);
                EXPECT_FALSE(p.normals.empty());
            }
        const int speed = FindNode(*d, "SpeedPoint"), top = FindNode(*d, "TopPoint");
        ASSERT_GE(speed, 0);
        ASSERT_GE(top, 0);
        // The points are bare markers; a mesh on them would be drawn with the weapon.
        EXPECT_LT(d->nodes[speed].mesh, 0);
        EXPECT_LT(d->nodes[top].mesh, 0);
        // The fourth column of a transform is its translation, here the marker's origin in model
        // space.
        const glm::vec3 s(ModelSpace(*d, speed)[3]), t(ModelSpace(*d, top)[3]);
        // The tip is the farthest the weapon reaches on the head's side of the grip, on its outline.
        const auto verts = Vertices(*d);
        ASSERT_GT(verts.size(), 30u);
        float reach = 0;
        glm::vec3 lo(1e9f), hi(-1e9f);
        for (const glm::vec3& v : verts) {
            // Distance from the grip at the origin, taken only above it, so a long handle end
            // below the grip cannot pass for the tip.
            if (v.y > 0) reach = std::max(reach, glm::length(v));
            lo = glm::min(lo, v);
            hi = glm::max(hi, v);
        }
        EXPECT_GT(t.y, 0.2f);
        EXPECT_NEAR(glm::length(t), reach, 0.015f);
        // The tip must also lie within the weapon's bounds, widened by 1 cm; the distance alone
        // would accept a point off to one side.
        EXPECT_TRUE(glm::all(glm::greaterThan(t, lo - 0.01f)) && glm::all(glm::lessThan(t, hi + 0.01f)));
        // For a tip 1 m from the grip, the speed point has to lie between 0.4 m and 1 m out.
        EXPECT_GT(glm::length(s), 0.4f * glm::length(t));
        EXPECT_LT(glm::length(s), glm::length(t));
        // Long along Y, thin along X (the flat of the blade).
        EXPECT_GT(hi.y - lo.y, hi.z - lo.z);
        EXPECT_GT(hi.y - lo.y, 2 * (hi.x - lo.x));
        EXPECT_NEAR(lo.x, -hi.x, 0.01f) << "symmetric, so the reader's mirror changes nothing";
    }
}

TEST_F(ModelFilesTest, TheFlailIsAChainOfNodesFromHandleToBall) {
    const auto d = ModelCache::Load("models/weapons/flail.glb");
    int node = FindNode(*d, "Handle");
    ASSERT_GE(node, 0);
    EXPECT_EQ(d->nodes[node].parent, -1);
    int links = 0;
    for (;;) {
        // Keeps children[0] valid and rules out a branching chain. The ball is never asked this,
        // as the loop ends on reaching it.
        ASSERT_EQ(d->nodes[node].children.size(), 1u) << d->nodes[node].name;
        node = d->nodes[node].children[0];
        // Links are numbered from 0 without gaps. Handle, Link0, Link1, Link2, Ball leaves `links`
        // at 3; a missing number stops the walk early and the Ball check below fails.
        if (d->nodes[node].name != "Link" + std::to_string(links)) break;
        EXPECT_GE(d->nodes[node].mesh, 0);
        ++links;
    }
    EXPECT_GE(links, 3);
    EXPECT_EQ(d->nodes[node].name, "Ball");
    // Both points belong to the ball, so they move with it when the chain bends.
    EXPECT_EQ(d->nodes[FindNode(*d, "TopPoint")].parent, node);
    EXPECT_EQ(d->nodes[FindNode(*d, "SpeedPoint")].parent, node);
}

TEST_F(ModelFilesTest, HumanoidHasItsSlotsAndCleanWeights) {
    const auto d = ModelCache::Load("models/humanoid.glb");
    std::set<std::string> names;
    for (const GltfMaterial& m : d->materials) names.insert(m.name);
    for (const char* slot : {"Skin", "Hair", "Shirt", "Trousers", "Shoes", "Mouth", "Eyes", "DeadEyes"})
        EXPECT_TRUE(names.count(slot)) << slot;
    const int body = FindNode(*d, "Body");
    ASSERT_GE(body, 0);
    const GltfMesh& mesh = d->meshes[d->nodes[body].mesh];
    EXPECT_GE(mesh.primitives.size(), 5u);
    std::size_t vertices = 0;
    int zeroSlots = 0;
    for (const GltfPrimitive& p : mesh.primitives) {
        ASSERT_EQ(p.joints.size(), p.positions.size());
        vertices += p.positions.size();
        for (std::size_t v = 0; v < p.joints.size(); ++v)
            for (int k = 0; k < 4; ++k)
                if (p.weights[v][k] == 0) {
                    ++zeroSlots;
                    // A slot without weight has to name joint 0, so that no stale bone index stays
                    // behind in it.
                    ASSERT_EQ(p.joints[v][k], 0) << "vertex " << v << " slot " << k;
                }
    }
    // Without one empty slot the check in the loop would never have run.
    EXPECT_GT(zeroSlots, 0);
    // Counted over all the primitives together: 65535 vertices at most, so every index fits in 16
    // bits.
    EXPECT_LT(vertices, 65536u) << "the cut splits with 16-bit indices";
}

// What a cut takes with a limb is the body triangles inside the limb's fragment box; a triangle that
// follows the limb's bone but lies outside its box would be left hanging in the air. Both builds are cut
// by the same boxes.
TEST_F(ModelFilesTest, FragmentBoxesHoldTheTrianglesOfTheirBones) {
    const auto d = ModelCache::Load("models/humanoid.glb");
    std::ifstream in(ContentDir() / "data/humanoid_fragments.json");
    const auto set = nlohmann::json::parse(in);
    const GltfSkin& skin = d->skins[0];
    for (const char* build : {"Body", "BodyHeavy"})
        for (const auto& f : set["Fragments"]) {
            const GltfMesh& mesh = d->meshes[d->nodes[FindNode(*d, build)].mesh];
            const std::string bone = f["Name"];
            if (bone == "ROOT") continue;
            SCOPED_TRACE(std::string(build) + " " + bone);
            const int node = FindNode(*d, bone);
            ASSERT_GE(node, 0);
            // Vertices refer to positions in the skin's joint list, not to nodes. A bone missing
            // from the list gives the list's size, which no valid vertex uses, so the count of
            // owned triangles below fails.
            const auto joint = std::find(skin.joints.begin(), skin.joints.end(), node) - skin.joints.begin();
            const auto vec = [&](const char* key, glm::vec3 fallback) {
                return f.contains(key) ? glm::vec3(f[key][0], f[key][1], f[key][2]) : fallback;
            };
            // Read from the right: a unit cube is sized, turned and moved, then carried from the
            // bone's space to model space. Missing keys leave it unmoved, unturned or of unit
            // size.
            const glm::mat4 box = ModelSpace(*d, node) *
                                  glm::translate(glm::mat4(1), vec("Position", glm::vec3(0))) *
                                  glm::mat4_cast(EulerToQuat(vec("Rotation", glm::vec3(0)))) *
                                  glm::scale(glm::mat4(1), vec("Size", glm::vec3(1)));
            const glm::mat4 toBox = glm::inverse(box);
            int owned = 0, outside = 0;
            for (const GltfPrimitive& p : mesh.primitives)
                for (std::size_t t = 0; t + 2 < p.indices.size(); t += 3) {
                    bool mine = true;
                    glm::vec3 c(0);
                    for (int k = 0; k < 3; ++k) {
                        const auto v = p.indices[t + k];
                        // All three corners need this bone in their first slot with more than half
                        // the weight; triangles blended evenly across a joint count for neither
                        // bone.
                        mine = mine && p.joints[v].x == joint && p.weights[v].x > 0.5f;
                        c += p.positions[v] / 3.0f;
                    }
                    if (!mine) continue;
                    ++owned;
                    const glm::vec3 q(toBox * glm::vec4(c, 1));
                    // In box space the cube reaches 0.5 each way. With a size of 0.2, a centre
                    // 0.09 off the middle maps to 0.45 and is inside; 0.11 maps to 0.55 and is
                    // outside.
                    outside += glm::any(glm::greaterThan(glm::abs(q), glm::vec3(0.5f))) ? 1 : 0;
                }
            // A bone that owned no triangles would pass the next check without testing anything.
            EXPECT_GT(owned, 10);
            EXPECT_EQ(outside, 0) << "of " << owned;
        }
}

}  // namespace
}  // namespace hm::test
