/*
 * Brings up the game scene for a test and steps it by hand. The constructor fixes the ads answer,
 * random seed and screen size before loading, and names the level file after it. No frame has run
 * when it returns. Start and Drag hand moves to the scripted fingers, then run the frames those
 * moves need.
 */
#include "tests/game/course/CourseFixture.h"

#include <gtest/gtest.h>

#include "engine/assets/Assets.h"
#include "engine/core/Random.h"
#include "engine/input/Input.h"
#include "game/flow/GameManagement.h"
#include "game/flow/LevelManagement.h"
#include "platform/services/AdsLayer.h"

namespace coursetest {

Course::Course(glm::ivec2 screen, int weapon, unsigned long long seed, const char* levelFile)
    : screen_(screen) {
    hm::AdsLayer::SetAnswer(hm::AdsAnswer::Watch);
    hm::Random::Seed(seed);
    hm::Input::SetScreenSize(screen);
    scene_ = std::make_unique<hm::Scene>("game");
    hm::Input::Attach(*scene_);
    hm::Assets::LoadScene(*scene_, "scenes/game.json");
    game::LevelManagement* levels = game::LevelManagement::Default();
    EXPECT_NE(levels, nullptr);
    if (levels) levels->LevelFile = levelFile;
    // Bought and picked as in the shop, before the level (and its player) is built.
    if (game::GameManagement* gm = game::GameManagement::Active(); gm && weapon >= 0) {
        game::GameManagement::OpenWeapon(weapon);
        EXPECT_TRUE(gm->SelectWeapon(weapon));
    }
}

Course::~Course() = default;

void Course::Frames(int n) {
    for (int i = 0; i < n; ++i) scene_->Frame(1.0f / 60.0f);
}

void Course::Start() {
    Frames(2);
    fingers().Tap(0, screen_ * 0.5f);
    Frames(4);
    EXPECT_TRUE(game::GameManagement::Started()) << "the start pad starts the course";
}

void Course::Drag(glm::vec2 from, glm::vec2 to, int frames) {
    fingers().Drag(1, from, to, frames);
    // A drag of 6 frames gets 8, so it ends with the finger lifted.
    Frames(frames + 2);
}

}  // namespace coursetest
