#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Transform.h"
#include "game/combat/Enemy.h"
#include "tests/support/ContentShotTest.h"

namespace contenttest {
namespace {

namespace fs = std::filesystem;

// The enemy kinds from their templates, standing in a row with the boss at the end, faces to the
// camera: each reads as itself at a glance.
class BodyLineupTest : public hm::test::ContentShotTest {
protected:
    BodyLineupTest() : ContentShotTest({1280, 640}) {}

    hm::Transform* Bone(hm::GameObject* body, const std::string& path) {
        hm::Transform* t = body->transform()->Find("Rig/" + path);
        EXPECT_NE(t, nullptr) << path;
        return t;
    }
    // Pixels passing `test` in a box of `half` metres (across) by `halfUp` (up) around `world`, as drawn.
    int Count(glm::vec3 world, float half, float halfUp, const std::function<bool(glm::vec4)>& test) const {
        const glm::vec3 a = camera->WorldToScreenPoint(world - glm::vec3(half, halfUp, 0));
        const glm::vec3 b = camera->WorldToScreenPoint(world + glm::vec3(half, halfUp, 0));
        const int h = display->Size().y;
        int n = 0;
        for (int y = h - 1 - static_cast<int>(std::max(a.y, b.y));
             y <= h - 1 - static_cast<int>(std::min(a.y, b.y)); ++y)
            for (int x = static_cast<int>(std::min(a.x, b.x)); x <= static_cast<int>(std::max(a.x, b.x)); ++x)
                if (x >= 0 && y >= 0 && x < display->Size().x && y < h) n += test(At(x, y)) ? 1 : 0;
        return n;
    }
    // How wide the body is drawn at the height of `world`, in pixels: the run of non-sky pixels through it.
    int WidthAt(glm::vec3 world) const {
        const glm::vec3 c = camera->WorldToScreenPoint(world);
        const int y = display->Size().y - 1 - static_cast<int>(c.y);
        const auto body = [&](int x) { return glm::distance(glm::vec3(At(x, y)), glm::vec3(kSky)) > 0.08f; };
        int left = static_cast<int>(c.x), right = left;
        while (left > 0 && body(left - 1)) --left;
        while (right + 1 < display->Size().x && body(right + 1)) ++right;
        return right - left + 1;
    }
};

bool Dark(glm::vec4 p) {
    return p.r + p.g + p.b < 0.75f;
}

TEST_F(BodyLineupTest, EnemyKindsDifferInFaceAndBuildAndTheBossTowers) {
    if (IsSkipped()) return;
    Stage({0, 1.6f, 7.2f}, {0, 1.25f, 0}, 38);
    struct Kind {
        const char* file;
        float x;
    };
    const Kind kinds[] = {{"brawler", 3.3f},          {"thrower", 2.1f},           {"armed_brawler", 0.9f},
                          {"armored_brawler", -0.3f}, {"helmeted_brawler", -1.5f}, {"boss", -3.1f}};
    std::vector<hm::GameObject*> bodies;
    for (const Kind& k : kinds)
        bodies.push_back(Place(std::string("templates/bodies/") + k.file + ".json", {k.x, 0, 0}, 0.0f));
    fx.Frames(20, 0.02f);  // into the idle clip
    ReadFrame();
    fs::create_directories(HM_SHOT_DIR);
    EXPECT_TRUE(display->SaveScreenshot((fs::path(HM_SHOT_DIR) / "faces.png").string()));

    hm::GameObject *brawler = bodies[0], *thrower = bodies[1], *armed = bodies[2], *boss = bodies[5];
    EXPECT_TRUE(boss->GetComponent<game::Enemy>()->Boss);
    // The boss stands 1.6 times as tall as the others.
    const float bossHead = Bone(boss, "Hips/Spine/Chest/Neck/Head")->Position().y;
    const float head = Bone(brawler, "Hips/Spine/Chest/Neck/Head")->Position().y;
    EXPECT_NEAR(bossHead / head, 1.6f, 0.05f);

    // Faces: the chin and the upper lip in hair, the brow heavy; each kind its own.
    const auto face = [&](hm::GameObject* g, float up) {
        hm::Transform* h = Bone(g, "Hips/Spine/Chest/Neck/Head");
        return h->TransformPoint({0, up, 0.13f});
    };
    const auto chin = [&](hm::GameObject* g) { return Count(face(g, 0.03f), 0.06f, 0.02f, Dark); };
    const auto lip = [&](hm::GameObject* g) { return Count(face(g, 0.064f), 0.035f, 0.008f, Dark); };
    EXPECT_GT(chin(armed), chin(brawler) + 20) << "the beard";
    EXPECT_GT(chin(armed), chin(thrower) + 20);
    EXPECT_GT(lip(thrower), lip(brawler) + 10) << "the moustache";
    // Builds: the armed brawler is heavy, broader in the body than the lean brawler.
    const auto waist = [&](hm::GameObject* g) { return WidthAt(Bone(g, "Hips/Spine/Chest")->Position()); };
    EXPECT_GT(waist(armed), waist(brawler) * 6 / 5) << waist(armed) << " against " << waist(brawler);
}

}  // namespace
}  // namespace contenttest
