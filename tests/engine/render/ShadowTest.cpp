#include <gtest/gtest.h>

#include "engine/render/Light.h"
#include "tests/engine/render/RenderFixture.h"

namespace hm::test {
namespace {

// A caster above the top of the view, under a sun straight overhead: the caster itself is out of sight,
// its shadow on the floor in front of the camera is not. A closed cube casts with its back faces culled;
// an open quad casts whichever way it faces.
struct CasterCase {
    const char* name;
    std::shared_ptr<Mesh> mesh;
    glm::vec3 facing;  // the caster's forward axis
    friend void PrintTo(const CasterCase& c, std::ostream* os) { *os << c.name; }
};

class ShadowCullingTest : public RenderFixture, public ::testing::WithParamInterface<CasterCase> {};

TEST_P(ShadowCullingTest, CasterOutOfSightShadowsTheFloorInSightAndOnlyCastersThatCanAreDrawn) {
    auto* floor = AddMesh(Mesh::Plane(60), {0, -1, 20}, glm::vec4(1), ShaderKind::Lit);
    floor->castShadows = false;
    auto* overhead = AddMesh(GetParam().mesh, {0, 12, 5}, glm::vec4(1), ShaderKind::Lit);
    overhead->transform()->SetForward(GetParam().facing);
    // In the light's box, but its shadow drops beside the view all the way down: nothing it does shows.
    AddMesh(Mesh::Cube(2), {12, 5, 10}, glm::vec4(1), ShaderKind::Lit);
    GameObject* sun = scene().CreateObject("Sun");
    sun->transform()->SetForward({0, -1, 0});
    auto* light = sun->AddComponent<Light>();
    light->shadowStrength = 1;
    camObject->transform()->SetPosition({0, 1, 0});  // looking down +Z
    Draw();

    ASSERT_GT(camera->WorldToViewportPoint({0, 12, 5}).y, 1.0f) << "the caster must be out of sight";
    const int h = display->Size().y;
    const auto floorAt = [&](glm::vec3 world) {
        const glm::vec3 s = camera->WorldToScreenPoint(world);
        return At(int(s.x), h - 1 - int(s.y)).r;
    };
    const float shadowed = floorAt({0, -1, 5}), lit = floorAt({-1.6f, -1, 5});
    EXPECT_GT(lit, 0.8f);
    EXPECT_LT(shadowed, lit - 0.4f);
    EXPECT_EQ(RenderSystem::Of(scene()).LastFrame().shadowCasters, 1);
}

// A weapon camera's view takes only the part of the map its own surfaces read. Its plane lies under the
// scene camera's overhead cube, which it does not see: the plane stays lit, whatever the scene view left in
// the map there.
TEST_F(RenderFixture, SecondViewReadsOnlyItsOwnCastersFromTheSharedShadowMap) {
    constexpr int kWeaponLayer = 9;
    camera->cullingMask = ~(1 << kWeaponLayer);
    auto* floor = AddMesh(Mesh::Plane(60), {0, -1, 20}, glm::vec4(1), ShaderKind::Lit);
    floor->castShadows = false;
    AddMesh(Mesh::Cube(2), {0, 3, 5}, glm::vec4(1), ShaderKind::Lit);
    auto* plane = AddMesh(Mesh::Plane(2), {0, -0.9f, 5}, glm::vec4(1), ShaderKind::Lit, kWeaponLayer);
    plane->castShadows = false;
    AddMesh(Mesh::Cube(0.5f), {0, -0.5f, 9}, glm::vec4(1), ShaderKind::Lit, kWeaponLayer);
    GameObject* sun = scene().CreateObject("Sun");
    sun->transform()->SetForward({0, -1, 0});
    sun->AddComponent<Light>()->shadowStrength = 1;
    camObject->transform()->SetPosition({0, 1, 0});
    auto* weapon = scene().CreateObject("WeaponCamera", camObject->transform())->AddComponent<Camera>();
    weapon->clearFlags = ClearMode::DepthOnly;
    weapon->cullingMask = 1 << kWeaponLayer;
    weapon->depth = 1;
    Draw();

    const int h = display->Size().y;
    const glm::vec3 s = camera->WorldToScreenPoint({0, -0.9f, 5});
    EXPECT_GT(At(int(s.x), h - 1 - int(s.y)).r, 0.8f);
    // Both views cast: the scene's cube into its map, the weapon's cube into its own.
    EXPECT_EQ(RenderSystem::Of(scene()).LastFrame().shadowCasters, 2);
}

INSTANTIATE_TEST_SUITE_P(Casters, ShadowCullingTest,
                         ::testing::Values(CasterCase{"ClosedCube", Mesh::Cube(2), {0, 0, 1}},
                                           CasterCase{"QuadFacingTheSun", Mesh::Quad(2), {0, 1, 0.001f}},
                                           CasterCase{"QuadFacingAway", Mesh::Quad(2), {0, -1, 0.001f}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace hm::test
