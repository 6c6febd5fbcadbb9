/*
 * Drives a capsule character through the frame loop and checks when it counts as grounded, how a
 * held jump behaves and how it walks relative to the view. Each test writes a button or stick into
 * the input component by hand and then steps time. A recorder on the same object samples the
 * grounded flag and vertical speed at physics steps, and listeners count landings and take-offs,
 * so the tests can judge changes that the state after many steps no longer shows.
 */
#include <vector>

#include <gtest/gtest.h>
#include <glm/glm.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Rigidbody.h"
#include "kit/input/AvatarOverallInput.h"
#include "kit/physics/CharacterBasicController.h"
#include "kit/physics/ManagerSimulationPhysics.h"
#include "tests/support/PhysicsFixture.h"

namespace hm {

// Notes, at every physics step after the character's and before the world steps, whether the character
// is grounded and the vertical speed it gave its body.
class CharacterStepRecorder : public Behaviour {
public:
    struct Step {
        bool grounded;
        float vy;
    };
    CharacterBasicController* character = nullptr;
    std::vector<Step> steps;
    static void Reflect(TypeBuilder<CharacterStepRecorder>& t) {
        t.Base<Behaviour>();
        // Sampling ahead of the character would store the flag and speed left from the step
        // before.
        t.ExecutionOrder(1);
    }

protected:
    void OnPhysicsStep() override {
        steps.push_back({character->IsGrounded(), character->rigidbody->Velocity().y});
    }
};

namespace {

// A capsule character 1.8 m tall with its origin at its feet, on flat ground, stepped by the manager.
struct CharacterScene : test::PhysicsFixture {
    explicit CharacterScene(glm::vec3 at = {0, 0.02f, 0}) : PhysicsFixture(Stepping::FrameLoop) {
        Registry::Register<CharacterStepRecorder>("CharacterStepRecorder");
        scene().CreateObject("Simulation")->AddComponent<ManagerSimulationPhysics>();
        Ground();
        GameObject* g = scene().CreateObject("Walker");
        g->transform()->SetPosition(at);
        avatar = g->AddComponent<AvatarOverallInput>();
        // Replaces the whole list; the next statement relies on Movement being entry 0.
        avatar->Inputs = {{"Movement", std::make_shared<VirtualInputComponent>()},
                          {"Jump", std::make_shared<VirtualInputComponent>()}};
        avatar->Inputs[0].value->Type = InputType::Direction;
        auto* capsule = g->AddComponent<CapsuleCollider>();
        capsule->SetRadius(0.3f);
        capsule->SetHeight(1.8f);
        // Half the height puts the capsule's lowest point at 0.9 - 1.8 / 2 = 0, level with the
        // origin.
        capsule->SetCenter({0, 0.9f, 0});
        g->AddComponent<Rigidbody>();
        character = g->AddComponent<CharacterBasicController>();
        recorder = g->AddComponent<CharacterStepRecorder>();
        recorder->character = character;
        // The listeners hold this fixture's address, so it must stay in place while the character
        // lives.
        character->OnLand.AddListener([this] { ++lands; });
        character->OnAirborne.AddListener([this] { ++airbornes; });
    }
    void Steps(int n) { Frames(n, 0.02f); }
    Transform* t() { return character->transform(); }

    AvatarOverallInput* avatar;
    CharacterBasicController* character;
    CharacterStepRecorder* recorder;
    int lands = 0, airbornes = 0;
};

TEST(BasicCharacterTest, FindsItsRecordAndBodyAndProbesOnlyBelowItsFeet) {
    CharacterScene fx({0, 2, 0});
    // A trigger volume right under its feet is not ground.
    fx.Box("Volume", {0, 1.85f, 0}, false, 0.2f)->GetComponent<BoxCollider>()->SetIsTrigger(true);
    EXPECT_EQ(fx.character->input.Get(), fx.avatar);
    EXPECT_NE(fx.character->rigidbody.Get(), nullptr);
    fx.Steps(5);
    EXPECT_FALSE(fx.character->IsGrounded()) << "its own capsule is not ground";
    EXPECT_EQ(fx.lands, 0);
    // That makes 65 steps, or 1.3 s; under ordinary gravity a 2 m fall takes about 0.64 s.
    fx.Steps(60);
    EXPECT_TRUE(fx.character->IsGrounded());
    EXPECT_EQ(fx.lands, 1);
    // Beginning in the air is no change from grounded, so it raises no airborne event.
    EXPECT_EQ(fx.airbornes, 0);
}

TEST(BasicCharacterTest, HeldJumpGivesFiveMetresPerSecondAtEveryStepTheProbeHits) {
    CharacterScene fx;
    fx.avatar->Find("Jump")->SetPressed(true);
    // Three seconds: under ordinary gravity a 5 m/s jump lasts about 1.02 s, which leaves time for
    // at least two landings.
    fx.Steps(150);
    int grounded = 0;
    for (const auto& s : fx.recorder->steps)
        if (s.grounded) {
            ++grounded;
            EXPECT_FLOAT_EQ(s.vy, 5);
        } else {
            EXPECT_LT(s.vy, 5);
        }
    // Keeps the loop above from passing merely because hardly any grounded step was recorded.
    EXPECT_GT(grounded, 2);
    EXPECT_GE(fx.lands, 2) << "a held button jumps again at every landing";
    // Landings and take-offs alternate, so their counts can differ by one at most.
    EXPECT_NEAR(fx.lands, fx.airbornes, 1) << "events only on changes";
}

TEST(BasicCharacterTest, WalksByTheStickTurnedByTheViewsYawAndFacesItsYawOnly) {
    CharacterScene fx;
    fx.Steps(10);  // settled on the ground
    // Looking east (yaw 90) and 30 degrees down: forward on the stick walks east, upright.
    fx.avatar->LookRotation = EulerToQuat({30, 90, 0});
    fx.avatar->Find("Movement")->Direction = {0, 1};
    const glm::vec3 start = fx.t()->Position();
    fx.Steps(50);
    const glm::vec3 moved = fx.t()->Position() - start;
    EXPECT_NEAR(moved.x, 2, 0.2f) << "2 m/s for a second";
    EXPECT_NEAR(moved.z, 0, 0.02f);
    EXPECT_NEAR(moved.y, 0, 0.02f);
    const glm::vec3 euler = QuatToEuler(fx.t()->LocalRotation());
    EXPECT_NEAR(euler.y, 90, 0.01f);
    // Had the 30 degree pitch leaked in, the dot product would be cos 30 = 0.87.
    EXPECT_NEAR(glm::dot(fx.t()->Up(), glm::vec3(0, 1, 0)), 1, 1e-4f) << "no pitch from the view";

    fx.avatar->Find("Movement")->Direction = {0, 0};
    fx.Steps(5);
    EXPECT_NEAR(
        glm::length(glm::vec2(fx.character->rigidbody->Velocity().x, fx.character->rigidbody->Velocity().z)),
        0, 0.05f)
        << "it stops when the stick is let go";
}

}  // namespace
}  // namespace hm
