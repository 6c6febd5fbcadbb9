#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/assets/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/Label.h"
#include "game/combat/Enemy.h"
#include "game/combat/Human.h"
#include "game/combat/SimpleTrigger.h"
#include "game/combat/Tags.h"
#include "game/flow/GameData.h"
#include "game/world/Door.h"
#include "game/world/Elevator.h"
#include "game/world/ICharacter.h"
#include "game/world/ILift.h"
#include "tests/support/GameSceneTest.h"
#include "tests/support/PhysicsFixture.h"

namespace worldtest {

using game::Door;
using game::Elevator;

// The character as the lift sees it: notes when it was sent in.
class WalkingCharacter : public hm::Behaviour, public game::ICharacter {
public:
    // Empty until the lift sends the character in. It holds absolute scene time, so a test
    // subtracts its own start time before comparing it with a delay.
    std::optional<double> walkedAt;
    void DoKick(std::function<void()> callback) override { callback(); }
    void SetLookTarget(hm::GameObject*) override {}
    void SetLookSpline() override {}
    void SetFinishMove() override { walkedAt = hm::Time::TimeSinceStart(); }

protected:
    // Registers as the current character on creation, replacing whichever was current before.
    void OnCreate() override { game::ICharacter::SetCurrent(this); }
};

// A body that notes the damage it takes instead of dying of it.
template <class Base>
class DamageProbe : public Base {
public:
    // Health points and impulse of each hit, in order of arrival.
    std::vector<std::pair<int, glm::vec3>> taken;
    using Base::GetDamage;
    // The base version is not called, so health does not fall and a second hit would still be
    // recorded. The using line above keeps the base's other overloads visible, which this override
    // would otherwise hide.
    void GetDamage(int hp, const glm::vec3& impulse) override { taken.emplace_back(hp, impulse); }
};
using EnemyProbe = DamageProbe<game::Enemy>;
using BodyProbe = DamageProbe<game::Human>;

// A live physics scene with the shipped game data and sound table, and a settings store on the first
// level.
class PropsTest : public hm::test::GameSceneTest<hm::test::PhysicsFixture> {
protected:
    // Physics advances with the frame loop, so stepping frames moves bodies as well as behaviours.
    PropsTest() : GameSceneTest(Stepping::FrameLoop) {}
    void BuildScene() override {
        AddSoundManager();
        PublishGameData();
    }

    // Sounds of `id` playing now (the sources wait at the top of the scene: no level is built).
    int Playing(const std::string& id) {
        int n = 0;
        // The comparison adds 1 for each match. A source is recognised by its name alone, and
        // sources left over from an earlier case are counted too.
        for (hm::GameObject* g : scene().Roots()) n += g->Name() == "source: " + id;
        return n;
    }

    // `at` is a position in the scene, not an offset from the parent. A door at (0, 1, 0)
    // therefore passes the same (0, 1, 0) for a child that should sit on it.
    hm::GameObject* Child(const std::string& name, hm::Transform* parent, const glm::vec3& at) {
        hm::GameObject* g = scene().CreateObject(name, parent);
        g->transform()->SetPosition(at);
        return g;
    }

    // A lift with its doors at x = ±0.5 opening to ±1.5, a label and a confetti template of its own.
    Elevator* MakeLift(int bursts, float delay) {
        // This is the shared default data, so the burst count and delay set here hold until they
        // are written again.
        game::GameData* data = game::GameData::Default();
        data->ConffityCount = bursts;
        data->ConffityDelay = delay;
        hm::Scene::BuildScope build(scene());
        confetti = scene().CreateObject("Confetti");
        // Inactive because it only serves as the pattern for bursts. The bursts themselves are
        // counted as children of the two confetti anchors.
        confetti->SetActive(false);
        data->Confitty = {hm::Ref<hm::GameObject>(confetti)};
        character = scene().CreateObject("Character")->AddComponent<WalkingCharacter>();

        hm::GameObject* root = scene().CreateObject("Lift");
        auto* lift = root->AddComponent<Elevator>();
        // Travel time of the doors in seconds; the lift test adds it to the door delay to know
        // when the callback is due.
        lift->OpenTime = 0.5f;
        lift->door1 = Child("Door 1", root->transform(), {-0.5f, 0, 0})->transform();
        lift->door2 = Child("Door 2", root->transform(), {0.5f, 0, 0})->transform();
        lift->DoorPos1 = Child("Open 1", root->transform(), {-1.5f, 0, 0})->transform();
        lift->DoorPos2 = Child("Open 2", root->transform(), {1.5f, 0, 0})->transform();
        lift->confittyL = Child("Confetti L", root->transform(), {-2, 3, 0})->transform();
        lift->confittyR = Child("Confetti R", root->transform(), {2, 3, 0})->transform();
        lift->_finishPos = Child("Finish", root->transform(), {0, 0, 2})->transform();
        lift->_finishLook = Child("Look", root->transform(), {0, 1, 4})->transform();
        lift->levelText = Child("Number", root->transform(), {0, 3, 0})->AddComponent<hm::Label>();
        return lift;
    }

    // A door 1 m up whose kick sends it along +z, with a sensing volume a little larger than itself.
    Door* MakeDoor(float force, const glm::vec3& at = {0, 1, 0}) {
        hm::Scene::BuildScope build(scene());
        hm::GameObject* g = scene().CreateObject("Door");
        g->transform()->SetPosition(at);
        auto* door = g->AddComponent<Door>();
        door->Force = force;
        door->SoundId = "door_kick";
        door->rigidbody = g->AddComponent<hm::Rigidbody>();
        // Kinematic holds the door in place until it is kicked loose.
        door->rigidbody->SetIsKinematic(true);
        // Without gravity the flight stays level, which lets speed and impulse direction be
        // compared with simple numbers.
        door->rigidbody->SetUseGravity(false);
        door->collider = g->AddComponent<hm::BoxCollider>();
        static_cast<hm::BoxCollider*>(door->collider.Get())->SetSize({1, 1, 0.1f});
        auto* sense = Child("Sense", g->transform(), at)->AddComponent<hm::SphereCollider>();
        // The box's half diagonal is about 0.71 m, so a radius of 0.8 m encloses the whole door
        // and senses a body shortly before the door touches it.
        sense->SetRadius(0.8f);
        sense->SetIsTrigger(true);
        hm::GameObject* dir = Child("Direction", g->transform(), at);
        // A quarter turn about x carries the local up axis (0, 1, 0) to (0, 0, 1), and it is this
        // axis that gives the kick its +z direction.
        dir->transform()->SetRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(1, 0, 0)));
        door->Direction = dir->transform();
        return door;
    }

    // A body of one part (tagged and solid, as body templates make them) standing at `at`.
    template <class Body>
    Body* MakeBody(const std::string& name, const glm::vec3& at) {
        hm::Scene::BuildScope build(scene());
        hm::GameObject* root = scene().CreateObject(name);
        root->transform()->SetPosition(at);
        auto* body = root->AddComponent<Body>();
        hm::GameObject* part = Child(name + " torso", root->transform(), at + glm::vec3(0, 1, 0));
        part->SetTag(std::string(game::Tags::Human));
        part->AddComponent<hm::Rigidbody>();
        // Centred 1 m above the root, the box spans 0 to 2 m in height, and its front face lies
        // 0.2 m before `at` in z.
        part->AddComponent<hm::BoxCollider>()->SetSize({1, 2, 0.4f});
        return body;
    }

    // Runs frames until `done` or `seconds` have passed; the time it took, or nothing.
    template <class F>
    std::optional<double> Until(F done, double seconds) {
        const double start = hm::Time::TimeSinceStart();
        while (hm::Time::TimeSinceStart() - start < seconds) {
            // A frame runs before the first check, so a condition that already holds still costs
            // one frame, and that frame is part of the returned time.
            Frames(1);
            if (done()) return hm::Time::TimeSinceStart() - start;
        }
        return std::nullopt;
    }

    // Plain pointers to objects the scene owns; each MakeLift call points them at the new set.
    hm::GameObject* confetti = nullptr;
    WalkingCharacter* character = nullptr;
};

// Number of bursts and the seconds between them. Zero bursts means there is no confetti to wait
// for.
struct LiftCase {
    int bursts;
    float delay;
};

// Checks the whole schedule against one start time: the doors wait for bursts × delay, then for
// the lift's own delays. With 3 bursts at 0.3 s that wait is 0.9 s; with none it is 0 and the bell
// rings at once.
TEST_F(PropsTest, TheLiftOpensItsDoorsAfterItsConfettiAndSendsTheCharacterIn) {
    for (const LiftCase c : {LiftCase{3, 0.3f}, LiftCase{0, 0.3f}}) {
        SCOPED_TRACE("bursts " + std::to_string(c.bursts));
        Elevator* lift = MakeLift(c.bursts, c.delay);
        Frames(1);
        ASSERT_EQ(game::ILift::Current(), lift);
        EXPECT_EQ(Elevator::Active(), lift);
        EXPECT_EQ(lift->FinishPos(), lift->_finishPos.Get());
        EXPECT_EQ(lift->FinishLook(), lift->_finishLook.Get());

        std::optional<double> calledAt;
        const double start = hm::Time::TimeSinceStart();
        // The callback stores its own time, because it fires inside a later frame and the test
        // only looks between frames.
        lift->DoAction([&] { calledAt = hm::Time::TimeSinceStart() - start; });
        EXPECT_EQ(lift->levelText->Text(), "1");
        EXPECT_EQ(Playing("finish"), 1);
        EXPECT_EQ(Playing("bell"), c.bursts > 0 ? 0 : 1) << "the bell rings once the confetti is over";
        EXPECT_EQ(Playing("elevator_open"), c.bursts > 0 ? 0 : 1);
        // The first burst appears within the DoAction call itself; the remaining ones follow at
        // the set delay.
        EXPECT_EQ(lift->confittyL->ChildCount(), c.bursts > 0 ? 1 : 0);

        const float doorsAt = static_cast<float>(c.bursts) * c.delay;
        const glm::vec3 closed = lift->door1->Position();
        // The small threshold ignores rounding noise, so this catches the first real movement. No
        // frame has run since DoAction, so the time returned by Until counts from the same moment
        // as `start`.
        const auto moved = Until([&] { return glm::distance(lift->door1->Position(), closed) > 1e-4f; }, 5);
        ASSERT_TRUE(moved);
        EXPECT_NEAR(*moved, doorsAt + Elevator::kDoorDelay, 0.05);
        EXPECT_EQ(Playing("bell"), 1);
        // The character has to be on its way by the time the doors begin to move.
        ASSERT_TRUE(character->walkedAt);
        EXPECT_NEAR(*character->walkedAt - start, doorsAt + Elevator::kWalkDelay, 0.05);
        // Finished bursts are still children at this point, so the count is the total fired on
        // each side.
        EXPECT_EQ(lift->confittyL->ChildCount(), c.bursts);
        EXPECT_EQ(lift->confittyR->ChildCount(), c.bursts);

        EXPECT_TRUE(Until([&] { return calledAt.has_value(); }, 2));
        ASSERT_TRUE(calledAt);
        EXPECT_NEAR(*calledAt, doorsAt + Elevator::kDoorDelay + lift->OpenTime, 0.05);
        EXPECT_NEAR(glm::distance(lift->door2->Position(), lift->DoorPos2->Position()), 0, 1e-3f);
        EXPECT_NEAR(glm::distance(lift->door1->Position(), lift->DoorPos1->Position()), 0, 1e-3f);

        // Clears the first case's objects and sounds. Its bell and opening sounds would otherwise
        // be counted again in the second case, which expects exactly one of each.
        scene().Destroy(lift->gameObject());
        scene().Destroy(character->gameObject());
        for (hm::GameObject* g : scene().Roots())
            if (g->Name().rfind("source: ", 0) == 0) scene().Destroy(g);
        Frames(1);
    }
}

TEST_F(PropsTest, AKickedDoorDamagesOneEnemyItMeetsFast) {
    Door* door = MakeDoor(10);
    // Side by side: the door meets both in the same step.
    auto* left = MakeBody<EnemyProbe>("Left", {-0.7f, 0, 4});
    // The bodies are 1 m wide, so their inner edges lie at x = ±0.2 and the door, reaching to
    // ±0.5, overlaps both by 0.3 m.
    auto* right = MakeBody<EnemyProbe>("Right", {0.7f, 0, 4});
    Frames(1);
    door->DoAction({});
    door->DoAction({});  // already loose: no second launch, no second sound
    EXPECT_EQ(Playing(door->SoundId), 1);
    Frames(1);
    // Force works as the launch speed here: 10 gives about 10 m/s after one frame.
    EXPECT_NEAR(glm::length(door->rigidbody->Velocity()), 10, 0.5f);

    auto hits = [&] { return left->taken.size() + right->taken.size(); };
    ASSERT_TRUE(Until([&] { return hits() > 0; }, 1)) << "the door never hit an enemy";
    // Keeps the door and the second body together in the scene long enough for another hit to show
    // up.
    Frames(60);
    ASSERT_EQ(hits(), 1u) << "a door damages one enemy at most";
    // Which of the two is struck first is left open, so the values come from whichever recorded
    // the hit.
    const auto& [hp, impulse] = left->taken.empty() ? right->taken[0] : left->taken[0];
    EXPECT_EQ(hp, Door::kHitDamage);
    // Along the flight, tipped half-way up, twice as strong as the door was fast.
    EXPECT_NEAR(glm::length(impulse), 20, 1.5f);
    // A dot product within 0.02 of 1 allows the direction to be off by about 11 degrees.
    EXPECT_NEAR(glm::dot(glm::normalize(impulse), glm::normalize(glm::vec3(0, 1, 1))), 1, 0.02f);
    // The hit ends the flight, and that is what spares the second enemy.
    EXPECT_FALSE(door->Flying());
}

TEST_F(PropsTest, ASlowDoorAndOneMeetingThePlayerDoNoHarmAndStayReady) {
    struct Case {
        const char* name;
        float force;
        bool enemy;
    };
    // Each case breaks one condition: the first door meets an enemy but is too slow, the second is
    // fast but meets a body that is not an enemy.
    for (const Case c : {Case{"slow door", 0.9f, true}, Case{"the player", 10, false}}) {
        SCOPED_TRACE(c.name);
        // Starting at z = 3 leaves 0.6 m to the checked position. The slow door covers that in
        // about 0.67 s, well inside the two-second limit.
        Door* door = MakeDoor(c.force, {0, 1, 3});
        // The cast gives both branches a common type; the two probes are unrelated apart from
        // their Human base.
        game::Human* body = c.enemy ? static_cast<game::Human*>(MakeBody<EnemyProbe>("Enemy", {0, 0, 4.5f}))
                                    : MakeBody<BodyProbe>("Player", {0, 0, 4.5f});
        // The list belongs to each probe type and not to Human, so the real type has to be found
        // first.
        auto taken = [&] {
            if (auto* e = dynamic_cast<EnemyProbe*>(body)) return e->taken.size();
            return static_cast<BodyProbe*>(body)->taken.size();
        };
        Frames(1);
        door->DoAction({});
        // The sensing volume reaches the body's front once the door is past z = 3.5.
        EXPECT_TRUE(Until([&] { return door->transform()->Position().z > 3.6f; }, 2));
        Frames(30);
        EXPECT_EQ(taken(), 0u);
        // Contact without damage does not use the door up.
        EXPECT_TRUE(door->Flying());
        scene().Destroy(door->gameObject());
        scene().Destroy(body->gameObject());
        Frames(1);
    }
}

TEST_F(PropsTest, ASimpleTriggerForwardsEachEntryAndExitToTheLatestCallbacks) {
    // Declared outside the block because the volume is needed after the build scope has closed.
    hm::GameObject* volume = nullptr;
    {
        hm::Scene::BuildScope build(scene());
        volume = scene().CreateObject("Volume");
        auto* c = volume->AddComponent<hm::BoxCollider>();
        c->SetSize({2, 2, 2});
        c->SetIsTrigger(true);
        volume->AddComponent<game::SimpleTrigger>();
    }
    hm::GameObject* ball = Ball("Ball", {0, 0, -4});
    ball->GetComponent<hm::Rigidbody>()->SetUseGravity(false);
    auto* trigger = volume->GetComponent<game::SimpleTrigger>();
    std::vector<std::string> heard;
    // The second Init has to replace this pair completely; an "old enter" entry in the list would
    // show that both were kept.
    trigger->Init([&](hm::Collider& c) { heard.push_back("old enter " + c.gameObject()->Name()); }, {});
    trigger->Init([&](hm::Collider& c) { heard.push_back("enter " + c.gameObject()->Name()); },
                  [&](hm::Collider& c) { heard.push_back("exit " + c.gameObject()->Name()); });
    Frames(1);
    // From z = -4 the ball has 5 m to go to the far face at z = 1. At 4 m/s that takes 1.25 s,
    // plus a little for its own radius to clear the face.
    ball->GetComponent<hm::Rigidbody>()->SetVelocity({0, 0, 4});
    Frames(150);
    EXPECT_EQ(heard, (std::vector<std::string>{"enter Ball", "exit Ball"}));

    // Empty callbacks are allowed.
    trigger->Init({}, {});
    // The ball passes back through the volume. The count staying at 2 shows that the former
    // callbacks were dropped as well.
    ball->GetComponent<hm::Rigidbody>()->SetVelocity({0, 0, -4});
    Frames(150);
    EXPECT_EQ(heard.size(), 2u);
}

TEST_F(PropsTest, TheShippedLiftAndDoorTemplatesAreWiredAndWork) {
    character = nullptr;
    hm::GameObject* liftObj = scene().Instantiate(*hm::Assets::LoadTemplate("templates/props/lift.json"));
    hm::GameObject* doorObj = scene().Instantiate(*hm::Assets::LoadTemplate("templates/props/door.json"));
    {
        hm::Scene::BuildScope build(scene());
        // Created after the lift, so the lift has to find the character later than its own
        // creation.
        character = scene().CreateObject("Character")->AddComponent<WalkingCharacter>();
    }
    auto* lift = liftObj->GetComponent<Elevator>();
    auto* door = doorObj->GetComponent<Door>();
    ASSERT_TRUE(lift && door);
    for (hm::Transform* t :
         {lift->door1.Get(), lift->door2.Get(), lift->DoorPos1.Get(), lift->DoorPos2.Get(),
          lift->confittyL.Get(), lift->confittyR.Get(), lift->FinishPos(), lift->FinishLook()})
        EXPECT_NE(t, nullptr);
    ASSERT_NE(lift->levelText.Get(), nullptr);
    EXPECT_EQ(game::ILift::Current(), lift);
    ASSERT_TRUE(door->rigidbody && door->GetCollider() && door->Direction);
    EXPECT_TRUE(door->rigidbody->IsKinematic());

    Frames(1);
    bool open = false;
    lift->DoAction([&] { open = true; });
    // Read before any frame runs, because the first burst is made inside DoAction. The count check
    // keeps GetChild away from an empty anchor, so the assertion below can report the problem.
    const auto* burst = lift->confittyL->ChildCount() > 0 ? lift->confittyL->GetChild(0) : nullptr;
    ASSERT_NE(burst, nullptr) << "the shipped game data names no confetti";
    EXPECT_NE(burst->gameObject()->GetComponent<hm::ParticleSystem>(), nullptr);
    EXPECT_TRUE(Until([&] { return open; }, 5));
    EXPECT_TRUE(character->walkedAt);

    door->DoAction({});
    Frames(2);
    // Reading z alone also checks that the template's direction object points forward. The 0.8
    // leaves room for speed lost in two frames: a Force of 10 has to give more than 8.
    EXPECT_GT(door->rigidbody->Velocity().z, door->Force * 0.8f) << "a kick sends the door forward";
}

}  // namespace worldtest
