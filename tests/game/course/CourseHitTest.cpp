// The whole game on the test course, as a player plays it: the start pad is tapped, the road carries
// the player past the first body while finger drags on the touch pad swing the katana left and right,
// and a slicing hit kills the body, drops it as a ragdoll and cuts a limb off. The follow camera and
// the weapon camera draw the moment to build/screenshots/course_hit.png, on a 16:9 phone and (as
// course_hit_1080x2340.png) on a 19.5:9 one, whose wider lens must still show the blade and the cut.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "game/combat/Enemy.h"
#include "game/combat/HumanCollider.h"
#include "game/combat/Weapon.h"
#include "game/world/Character.h"
#include "game/world/GameRoad.h"
#include "tests/game/course/CourseFixture.h"
#include "tests/support/OffscreenDisplay.h"

namespace coursetest {
namespace {

namespace fs = std::filesystem;

class CourseHitTest : public hm::test::OffscreenDisplayTest,
                      public ::testing::WithParamInterface<glm::ivec2> {
protected:
    CourseHitTest() : OffscreenDisplayTest(GetParam()) {}

    static bool InView(const hm::Camera& cam, const glm::vec3& world) {
        const glm::vec3 v = cam.WorldToViewportPoint(world);
        return v.z > cam.nearClip && v.x > 0.05f && v.x < 0.95f && v.y > 0.05f && v.y < 0.95f;
    }
};

TEST_P(CourseHitTest, ASwingOfTheKatanaCutsTheFirstBody) {
    if (IsSkipped()) return;
    Course course(GetParam(), Course::kKatana);
    // The finger's moves were laid out on a 360 pixels wide screen; drags steer by the screen's width.
    const float k = static_cast<float>(GetParam().x) / 360.0f;
    course.Frames(2);
    game::Character* player = game::Character::Active();
    ASSERT_NE(player, nullptr);
    ASSERT_NE(player->CurrantWeapon(), nullptr);
    EXPECT_EQ(player->CurrantWeapon()->gameObject()->Name(), "Katana");
    hm::GameObject* first = course.scene().Find("LevelManager/Test Course/Brawler 1");
    ASSERT_NE(first, nullptr);
    auto* body = first->GetComponent<game::Enemy>();
    ASSERT_NE(body, nullptr);
    const glm::vec3 start = game::GameRoad::Defualt()->GetCurrantPoint()->Position();

    course.Start();
    // A slight drag down holds the blade level at chest height, then the finger sweeps across and back.
    course.Drag(glm::vec2{180, 300} * k, glm::vec2{180, 280} * k, 4);
    const glm::vec2 left = glm::vec2{60, 300} * k, right = glm::vec2{300, 300} * k;
    for (int swing = 0; swing < 40 && !body->Dead(); ++swing) {
        const bool toLeft = swing % 2 == 0;
        course.Drag(toLeft ? right : left, toLeft ? left : right, 6);
        course.Frames(2);
    }
    EXPECT_GT(glm::distance(game::GameRoad::Defualt()->GetCurrantPoint()->Position(), start), 2.0f)
        << "the road carried the player along";
    ASSERT_TRUE(body->Dead()) << "a swing reached the body beside the road";
    std::vector<game::HumanCollider*> cut;
    for (const auto& part : body->Parts)
        if (part && part->Dismembered()) cut.push_back(part.Get());
    ASSERT_FALSE(cut.empty()) << "the katana slices a limb off";
    for (const auto& part : body->Parts) {
        auto* rb = part->gameObject()->GetComponent<hm::Rigidbody>();
        ASSERT_NE(rb, nullptr);
        EXPECT_FALSE(rb->IsKinematic()) << part->gameObject()->Name() << " is loose in the ragdoll";
    }

    // The first frame after the cut that shows both the cut limb (from the follow camera) and the
    // blade (from the weapon camera).
    const hm::Camera* main = hm::Camera::Main();
    ASSERT_NE(main, nullptr);
    hm::GameObject* weaponCameraObj = course.scene().Find("Main Camera/Weapon Camera");
    ASSERT_NE(weaponCameraObj, nullptr);
    const auto* weaponCamera = weaponCameraObj->GetComponent<hm::Camera>();
    hm::Transform* blade = player->CurrantWeapon()->transform()->Find("SpeedPoint");
    ASSERT_NE(blade, nullptr);
    // The finger follows the cut limb as a player's would: short drags towards it while it is off to a
    // side or below the view (and the blade still in it), until the limb and the blade share the picture.
    bool shown = false;
    glm::vec2 finger = left;
    for (int frame = 0; frame < 150 && !shown; frame += 3) {
        const glm::vec3 limb = main->WorldToViewportPoint(cut.front()->transform()->Position());
        const glm::vec3 held = weaponCamera->WorldToViewportPoint(blade->Position());
        glm::vec2 step{limb.x > 0.8f && held.x < 0.85f   ? 24.0f
                       : limb.x < 0.2f && held.x > 0.15f ? -24.0f
                                                         : 0.0f,
                       limb.y < 0.2f   ? -24.0f
                       : limb.y > 0.8f ? 24.0f
                                       : 0.0f};
        step *= k;
        if (step != glm::vec2(0)) {
            course.fingers().Drag(1, finger, finger + step, 2);
            finger += step;
        }
        course.Frames(3);
        shown =
            InView(*main, cut.front()->transform()->Position()) && InView(*weaponCamera, blade->Position());
    }
    EXPECT_TRUE(shown) << "the cut " << cut.front()->gameObject()->Name()
                       << " and the blade are in the picture";
    fs::create_directories(HM_SHOT_DIR);
    const std::string size = std::to_string(GetParam().x) + "x" + std::to_string(GetParam().y);
    const std::string file = GetParam() == glm::ivec2(360, 640) ? "course_hit" : "course_hit_" + size;
    EXPECT_TRUE(display->SaveScreenshot((fs::path(HM_SHOT_DIR) / (file + ".png")).string()));
}

// A 16:9 phone, and a 19.5:9 one whose lens the rig widens.
INSTANTIATE_TEST_SUITE_P(PhoneSizes, CourseHitTest,
                         ::testing::Values(glm::ivec2(360, 640), glm::ivec2(1080, 2340)),
                         [](const auto& info) {
                             return std::to_string(info.param.x) + "x" + std::to_string(info.param.y);
                         });

}  // namespace
}  // namespace coursetest
