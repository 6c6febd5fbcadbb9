#include <gtest/gtest.h>

#include "tests/engine/render/RenderFixture.h"

namespace hm::test {
namespace {

const glm::vec4 kRed{1, 0, 0, 1}, kGreen{0, 1, 0, 1}, kBlack{0, 0, 0, 1};

class InstancingTest : public RenderFixture {
protected:
    // Where a world point lands on the display, in pixels from the top left.
    glm::ivec2 PixelOf(const glm::vec3& p) const {
        const glm::vec4 clip = camera->ProjectionMatrix() * camera->ViewMatrix() * glm::vec4(p, 1);
        const glm::vec2 ndc = glm::vec2(clip) / clip.w;
        const glm::vec2 size(display->Size());
        return glm::ivec2((ndc.x * 0.5f + 0.5f) * size.x, (0.5f - ndc.y * 0.5f) * size.y);
    }
    glm::vec4 AtWorld(const glm::vec3& p) const {
        const glm::ivec2 px = PixelOf(p);
        return At(px.x, px.y);
    }
};

// A grid of cubes sharing one mesh and material goes out as one instanced draw; every cube must land on
// its own place (a wrong instance stride or offset piles them up or scatters them), and a cube of
// another material in the middle of the run keeps its own colour.
TEST_F(InstancingTest, SharedMeshAndMaterialDrawEveryInstanceInItsPlace) {
    auto cube = Mesh::Cube();
    auto red = Material::Make(kRed, ShaderKind::Unlit), green = Material::Make(kGreen, ShaderKind::Unlit);
    std::vector<glm::vec3> reds;
    const glm::vec3 odd{1, 0, 20};
    for (int row = 0; row < 5; ++row)
        for (int col = 0; col < 4; ++col) {
            const glm::vec3 at{col * 2.0f - 3, row * 2.0f - 4, 20};
            MeshRenderer* r = AddMesh(cube, at, kRed);
            r->SetSharedMaterial(at == odd ? green : red);
            if (at != odd) reds.push_back(at);
        }
    Draw();
    EXPECT_EQ(RenderSystem::Of(scene()).LastFrame().drawCalls, 2);
    EXPECT_EQ(RenderSystem::Of(scene()).LastFrame().triangles, 20 * 12);
    for (const glm::vec3& at : reds) {
        SCOPED_TRACE(testing::Message() << at.x << "," << at.y);
        EXPECT_THAT(AtWorld(at), NearColor(kRed, 0.02f));
        // Halfway to the next cube along the row and the column: the gaps stay clear.
        EXPECT_THAT(AtWorld(at + glm::vec3(1, 0, 0)), NearColor(kBlack, 0.02f));
        EXPECT_THAT(AtWorld(at + glm::vec3(0, 1, 0)), NearColor(kBlack, 0.02f));
    }
    EXPECT_THAT(AtWorld(odd), NearColor(kGreen, 0.02f));
}

// Moving one instance moves only that cube: the per-instance matrices are uploaded fresh every frame.
TEST_F(InstancingTest, MovedInstanceFollowsItsTransformNextFrame) {
    auto cube = Mesh::Cube();
    auto red = Material::Make(kRed, ShaderKind::Unlit);
    std::vector<MeshRenderer*> rs;
    for (int i = 0; i < 3; ++i) {
        rs.push_back(AddMesh(cube, {i * 2.0f - 2, 0, 10}, kRed));
        rs.back()->SetSharedMaterial(red);
    }
    Draw();
    EXPECT_THAT(AtWorld({2, 0, 10}), NearColor(kRed, 0.02f));
    rs[2]->transform()->SetPosition({2, 3, 10});
    Draw();
    EXPECT_EQ(RenderSystem::Of(scene()).LastFrame().drawCalls, 1);
    EXPECT_THAT(AtWorld({2, 0, 10}), NearColor(kBlack, 0.02f));
    EXPECT_THAT(AtWorld({2, 3, 10}), NearColor(kRed, 0.02f));
    EXPECT_THAT(AtWorld({-2, 0, 10}), NearColor(kRed, 0.02f));
    EXPECT_THAT(AtWorld({0, 0, 10}), NearColor(kRed, 0.02f));
}

}  // namespace
}  // namespace hm::test
