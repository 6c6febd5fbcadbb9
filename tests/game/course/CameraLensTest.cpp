// The game scene's follow camera and the weapon camera under it look through the same lens, chosen once
// from the screen's shape: the levels' framing on 16:9 phones, wider on 19.5:9 ones, the authored lens on
// every other shape.
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "tests/game/course/CourseFixture.h"

namespace coursetest {
namespace {

TEST(CameraLensTest, BothCamerasTakeTheLensOfTheScreenShape) {
    constexpr float kFramed = 70;  // what the levels and the weapon rig are framed for
    const struct {
        glm::ivec2 screen;
        float fov;
    } cases[] = {
        {{720, 1280}, kFramed},  {{360, 640}, kFramed},   {{1080, 2340}, 85},
        {{1080, 2160}, kFramed}, {{1536, 2048}, kFramed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.screen.x << "x" << c.screen.y);
        Course course(c.screen, -1, 7, "levels/test_course.json");
        course.Frames(2);
        hm::GameObject* main = course.scene().Find("Main Camera");
        hm::GameObject* weapon = course.scene().Find("Main Camera/Weapon Camera");
        ASSERT_TRUE(main && weapon);
        EXPECT_EQ(main->GetComponent<hm::Camera>()->fieldOfView, c.fov);
        EXPECT_EQ(weapon->GetComponent<hm::Camera>()->fieldOfView, c.fov)
            << "the blade is drawn through the lens the street is";
    }
}

}  // namespace
}  // namespace coursetest
