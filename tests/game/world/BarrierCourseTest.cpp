// The barrier course built by the level manager and played from start to win: the player's body fires
// both activators on its way, every barrier starts then and moves, and the lift ends the level.
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "game/flow/GameManagement.h"
#include "game/flow/LevelManagement.h"
#include "game/world/BarrierActivator.h"
#include "game/world/BarrierMoveTransition.h"
#include "game/world/BarrierRotateTransition.h"
#include "game/world/BarrierSwingTransition.h"
#include "game/world/GameRoad.h"
#include "tests/support/GameSceneTest.h"

namespace worldtest {
namespace {

using game::GameManagement;
using namespace game::BarrierTransitions;

// The pose a barrier's moving part has, to tell whether it moved.
struct Pose {
    glm::vec3 position;
    glm::quat rotation;
    // Tells poses apart beyond 0.001 units of distance or about 0.16 degrees: the dot product is
    // the cosine of half the angle between the rotations. Its absolute value is taken because q
    // and -q are the same rotation.
    bool operator!=(const Pose& o) const {
        return glm::distance(position, o.position) > 1e-3f ||
               std::abs(glm::dot(rotation, o.rotation)) < 1 - 1e-6f;
    }
};
// Reads the Target, not the barrier's own transform, which stays put when a child is the moving
// part.
Pose PoseOf(const BarrierTransition& b) {
    return {b.Target()->Position(), b.Target()->Rotation()};
}

class BarrierCourseTest : public hm::test::GameSceneTest<> {
protected:
    void BuildScene() override {
        gm = AddGameManager();
        PublishGameData();
        levels = AddLevelManager({"levels/barrier_course.json"});
    }

    GameManagement* gm = nullptr;
    game::LevelManagement* levels = nullptr;
};

TEST_F(BarrierCourseTest, ThePlayerStartsEveryBarrierOnTheWayToTheLift) {
    Frames(1);  // the level manager builds the course
    hm::Transform* level = game::LevelManagement::GetLevel();
    ASSERT_NE(level, nullptr);
    ASSERT_NE(game::GameRoad::Defualt(), nullptr);
    const std::vector<BarrierActivator*> activators =
        level->gameObject()->GetComponentsInChildren<BarrierActivator>();
    std::vector<BarrierTransition*> barriers =
        level->gameObject()->GetComponentsInChildren<BarrierTransition>();
    ASSERT_EQ(activators.size(), 2u);
    ASSERT_EQ(barriers.size(), 3u);
    // Three barriers in all and one of each kind leave no room for a fourth kind or a double.
    ASSERT_EQ(level->gameObject()->GetComponentsInChildren<BarrierMoveTransition>().size(), 1u);
    ASSERT_EQ(level->gameObject()->GetComponentsInChildren<BarrierRotateTransition>().size(), 1u);
    ASSERT_EQ(level->gameObject()->GetComponentsInChildren<BarrierSwingTransition>().size(), 1u);
    // Rest poses are taken before the game starts; the checks below compare against them.
    std::map<BarrierTransition*, Pose> rest;
    for (BarrierTransition* b : barriers) {
        SCOPED_TRACE(b->gameObject()->Name());
        EXPECT_TRUE(b->_useActivator);
        ASSERT_NE(b->_activator.Get(), nullptr);
        EXPECT_NE(b->Target(), b->transform()) << "the moving part is a child of the prop";
        rest[b] = PoseOf(*b);
    }
    Frames(60);
    for (BarrierTransition* b : barriers) {
        EXPECT_FALSE(b->Launched()) << b->gameObject()->Name() << " waits for the player";
        EXPECT_FALSE(PoseOf(*b) != rest[b]) << b->gameObject()->Name() << " stands still";
    }

    // Start positions are taken after the 60 idle frames, so crates settling on the ground do not
    // count as shoved. Only direct children of the level are searched, by the prefix "Crate".
    std::map<hm::GameObject*, glm::vec3> crates;
    for (const auto& child : level->gameObject()->Children())
        if (child->Name().rfind("Crate", 0) == 0) crates[child.get()] = child->transform()->Position();
    ASSERT_EQ(crates.size(), 5u);
    levels->StartGame();
    std::map<BarrierTransition*, bool> movedAfterLaunch;
    // The limit of 2400 frames ends the loop if the lift is never reached; the state check after
    // it then reports the failure.
    for (int frame = 0; frame < 60 * 40 && GameManagement::GameState() != GameManagement::StateType::Done;
         ++frame) {
        Frames(1);
        // Noted during the run, because a swinging or sliding part may happen to be back at its
        // rest pose when the level ends.
        for (BarrierTransition* b : barriers)
            if (b->Launched() && PoseOf(*b) != rest[b]) movedAfterLaunch[b] = true;
    }
    EXPECT_EQ(GameManagement::GameState(), GameManagement::StateType::Done) << "the lift ends the course";
    for (BarrierActivator* a : activators) EXPECT_FALSE(a->IsActive()) << a->gameObject()->Name() << " fired";
    // A barrier that never moved has no entry, and the lookup then yields false.
    for (BarrierTransition* b : barriers) EXPECT_TRUE(movedAfterLaunch[b]) << b->gameObject()->Name();
    // Each barrier shoves the crates the course puts in its way (the bar reaches only the upper one).
    for (auto& [crate, start] : crates) {
        // Checks both ways: "Crate 3" may shift by no more than 0.3, and the other four must go
        // further.
        const bool inTheWay = crate->Name() != "Crate 3";
        EXPECT_EQ(glm::distance(start, crate->transform()->Position()) > 0.3f, inTheWay) << crate->Name();
    }
    // A single warning or error logged during the course fails the test.
    for (const auto& line : log.Lines()) EXPECT_EQ(line.level, hm::LogLevel::Info) << line.text;
}

}  // namespace
}  // namespace worldtest
