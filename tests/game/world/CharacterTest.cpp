#include <cmath>

#include "tests/game/world/PlayerFixture.h"

#include "engine/core/JsonCodecs.h"
#include "engine/core/Reflection.h"
#include "engine/core/Time.h"
#include "game/combat/IAction.h"
#include "game/combat/IThrowable.h"
#include "game/flow/GameTime.h"
#include "game/ui/UIManager.h"

namespace worldtest {
namespace {

// Adds nothing to the fixture; it gives these tests a suite name of their own while SetUp, the rig
// and the helpers come from PlayerTest.
class CharacterTest : public PlayerTest {};

// ---- weapon from the shop -----------------------------------------------------------------

TEST_F(CharacterTest, StartsOnTheRoadWithFullHealthAndTheSelectedWeapon) {
    // The player is built at the origin while the road's point stands at 4, so finding the body at
    // z = 4 after one step shows that it is placed on the point at once, not blended towards it.
    path->SetDistance(4);
    Character* c = MakePlayer();
    Steps(1);
    EXPECT_EQ(Character::Active(), c);
    EXPECT_EQ(c->CurrantHp(), 30);
    EXPECT_EQ(c->CurrantLookType(), LookType::Spline);
    EXPECT_NEAR(glm::distance(c->transform()->Position(), glm::vec3(0, 0, 4)), 0, 1e-4f);
    Weapon* w = c->CurrantWeapon();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->gameObject()->Name(), "Bat");
    EXPECT_EQ(w->transform()->Parent(), rig.holder);
    // The weapon lies in the hand turned 90 degrees about x relative to the holder, whatever
    // rotation its template had.
    EXPECT_LT(AngleTo(w->transform()->LocalRotation(), hm::EulerToQuat({90, 0, 0})), 0.01f);
    EXPECT_EQ(w->Holder(), c);
    EXPECT_EQ(w->_model->Layer(), game::Layers::TopWeapon);
}

// Index 1 is the Machete because SetUp pushes the Bat first. Selecting it changes nothing in the
// hand by itself here; CreateWeapon is called to make the swap.
TEST_F(CharacterTest, AnotherShopSelectionReplacesTheHeldWeapon) {
    Character* c = MakePlayer();
    Steps(1);
    // A Ref turns false once its object is destroyed, so it can be asked about the old weapon
    // later, when a raw pointer would dangle.
    hm::Ref<Weapon> old(c->CurrantWeapon());
    GameManagement::OpenWeapon(1);
    ASSERT_TRUE(gm->SelectWeapon(1));
    c->CreateWeapon();
    Steps(1);
    EXPECT_FALSE(old);  // destroyed
    Weapon* w = c->CurrantWeapon();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->gameObject()->Name(), "Machete");
    // One child means the old weapon has left the holder and the new one was not simply added
    // beside it.
    EXPECT_EQ(rig.holder->ChildCount(), 1);
    EXPECT_EQ(w->transform()->LocalPosition(), glm::vec3(0));
    EXPECT_LT(AngleTo(w->transform()->LocalRotation(), hm::EulerToQuat({90, 0, 0})), 0.01f);
    EXPECT_EQ(w->Holder(), c);
    EXPECT_EQ(w->_model->Layer(), game::Layers::TopWeapon);
}

// With Super set, the shop selection is ignored: CreateWeapon neither replaces a weapon already in
// the holder nor fills an empty one.
TEST_F(CharacterTest, SuperKeepsItsPlacedWeaponOrGoesOnWithoutOne) {
    for (bool placed : {true, false}) {
        SCOPED_TRACE(placed);
        // MakePlayer writes this only when a weapon is placed. Without the reset, the second pass
        // would compare against the destroyed weapon of the first instead of null.
        placedWeapon = nullptr;
        Character* c = MakePlayer(true, placed);
        GiveKickAnimator(c);
        Steps(1);
        EXPECT_EQ(c->CurrantWeapon(), placedWeapon);
        if (placed) {
            EXPECT_EQ(placedWeapon->Holder(), c);
        }
        GameManagement::OpenWeapon(1);
        ASSERT_TRUE(gm->SelectWeapon(1));
        c->CreateWeapon();
        Steps(1);
        EXPECT_EQ(c->CurrantWeapon(), placedWeapon);
        EXPECT_EQ(rig.holder->ChildCount(), placed ? 1 : 0);
        // Empty-handed it still steers, kicks, takes damage and dies.
        c->MoveWeapon(0.5f, 0.5f);
        bool kicked = false;
        c->DoKick([&] { kicked = true; });
        // 80 steps are 1.6 s, well past the landing at half of the one-second kick clip and past
        // the weapon's return half a second after that.
        Steps(80);
        EXPECT_TRUE(kicked);
        // 30 is exactly the MaxHp that MakePlayer sets, so this single blow brings health to 0,
        // which already counts as dead.
        c->GetDamage(30);
        Steps(1);
        EXPECT_TRUE(c->Dead());
        EXPECT_EQ(GameManagement::GameState(), GameManagement::StateType::Failed);
        hm::DestroyImmediate(rig.root);  // the thrown weapon still hangs under the holder
        // The state is static and would stay Failed, so the second pass would start in a level
        // that is already lost.
        GameManagement::SetGameState(GameManagement::StateType::NotStarted);
    }
}

// ---- steering -----------------------------------------------------------------------------

TEST_F(CharacterTest, ControlAxesMapToTheWeaponTargetAndDirectionPoint) {
    Character* c = MakePlayer();
    Steps(1);
    const float root2 = std::sqrt(2.0f);
    // Both results come from linear ranges. An axis runs from -1 to 1 across its limits, so y = 0
    // gives the middle of -0.4..0.8, which is 0.2, and the middle of -1..3, which is 1. Depth
    // depends on the stick's length: at rest it is the far limit 0.7, and at length 1 it is the
    // near limit 0.2.
    struct Case {
        float x, y;
        glm::vec3 pos;  // weapon target, mover's local space
        glm::vec3 dir;  // direction point, rotator's local space
    } cases[] = {
        // At rest the weapon is fully forward and the point a quarter past the threshold.
        {0, 0, {0, 0.2f, 0.7f}, {0, 1, 1.5f + 0.25f}},
        // A full diagonal: z clamps to the near limit, the point's forward offset is not clamped.
        {1, 1, {0.6f, 0.8f, 0.2f}, {2, 3, 1.5f + (1 - root2) * 0.25f}},
        {-1, 0, {-0.6f, 0.2f, 0.2f}, {-2, 1, 1.5f}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << k.x << ", " << k.y);
        // Displaces the holder before each case, so the zero checked below must come from
        // MoveWeapon and not be left over from the case before.
        rig.holder->SetLocalPosition({1, 1, 1});
        c->MoveWeapon(k.x, k.y);
        EXPECT_NEAR(glm::distance(c->WeaponPos(), k.pos), 0, 1e-5f);
        EXPECT_NEAR(glm::distance(rig.dir->LocalPosition(), k.dir), 0, 1e-5f);
        EXPECT_EQ(rig.holder->LocalPosition(), glm::vec3(0));
        // The direction is measured in world space from where the mover is now, not from its
        // target. No steps run in this loop, so the mover has not yet travelled to the new target.
        const glm::vec3 expected = glm::normalize(rig.dir->Position() - rig.move->Position());
        EXPECT_NEAR(glm::distance(c->WeaponDir(), expected), 0, 1e-5f);
    }
    // Mirrors only the sideways part of the direction point: full right, which gave x = 2 in the
    // table, now gives -2.
    c->InverseRotation = true;
    c->MoveWeapon(1, 1);
    EXPECT_NEAR(rig.dir->LocalPosition().x, -2, 1e-5f);
}

TEST_F(CharacterTest, WeaponMoverAndHolderSettleOnTheTarget) {
    Character* c = MakePlayer();
    // Smooth is the share of the remaining distance covered per step. At 0.2 the rest shrinks to
    // 0.8 of itself each time, so after 100 steps practically nothing is left.
    c->Smooth = 0.2f;
    Steps(1);
    c->MoveWeapon(1, 0);
    // Read after MoveWeapon but before the step: the command sets only the target, and the mover
    // itself first moves in the step that follows.
    const glm::vec3 start = rig.move->LocalPosition();
    Steps(1);
    EXPECT_NEAR(glm::distance(rig.move->LocalPosition(), glm::mix(start, c->WeaponPos(), 0.2f)), 0, 1e-5f);
    Steps(100);
    EXPECT_NEAR(glm::distance(rig.move->LocalPosition(), c->WeaponPos()), 0, 1e-4f);
    // The holder points from the mover to the direction point; the weapon rides on the holder.
    c->MoveWeapon(1, 0);
    Steps(100);
    // The repeated MoveWeapon call matters here: it computes the direction from the settled mover,
    // so the holder is compared with the final geometry rather than with the direction from the
    // mover's old place.
    EXPECT_NEAR(glm::dot(rig.holder->Forward(), c->WeaponDir()), 1, 1e-4f);
    EXPECT_NEAR(glm::distance(c->CurrantWeapon()->transform()->Position(), rig.holder->Position()), 0, 1e-3f);
}

// The hand closes on the grip wherever the weapon goes, and goes with it when the weapon is dropped or
// put away (walking into the lift).
TEST_F(CharacterTest, TheHandHoldsTheWeaponUntilItIsDropped) {
    Character* c = MakePlayer();
    c->_hand = scene().CreateObject("Hand", rig.root->transform())->transform();
    Steps(1);
    c->MoveWeapon(1, 0.5f);
    Steps(20);
    const hm::Transform* grip = c->CurrantWeapon()->transform();
    EXPECT_NEAR(glm::distance(c->_hand->Position(), grip->Position()), 0, 1e-5f);
    EXPECT_NEAR(std::abs(glm::dot(c->_hand->Rotation(), grip->Rotation())), 1, 1e-5f);
    EXPECT_TRUE(c->_hand->gameObject()->ActiveSelf());
    c->CurrantWeapon()->gameObject()->SetActive(false);
    Steps(1);
    EXPECT_FALSE(c->_hand->gameObject()->ActiveSelf()) << "no hand without the weapon it holds";
    c->CurrantWeapon()->gameObject()->SetActive(true);
    Steps(1);
    EXPECT_TRUE(c->_hand->gameObject()->ActiveSelf());
    c->GetDamage(c->MaxHp);
    Steps(1);
    EXPECT_FALSE(c->_hand->gameObject()->ActiveSelf());
}

// ---- motion and facing --------------------------------------------------------------------

TEST_F(CharacterTest, TrailsTheMovingPointAndStopsSmoothly) {
    Character* c = MakePlayer();
    Steps(1);
    road->StartFollow();
    Steps(50);
    const float point = path->Distance();
    const float body = c->transform()->Position().z;
    // At speed 3 a full second would cover 3 units; the lower bound of 2.5 leaves room for the
    // point getting under way.
    EXPECT_GT(point, 2.5f);
    // The road runs from the origin along +z, so the body's z and the path distance are the same
    // measure and can be compared directly.
    EXPECT_LT(body, point);
    EXPECT_GT(body, point - 1);
    road->StopFollow();
    Steps(100);
    EXPECT_NEAR(c->transform()->Position().z, path->Distance(), 1e-3f);
}

TEST_F(CharacterTest, LookCommandsTurnTheBodyAboutTheVerticalOnly) {
    Character* c = MakePlayer();
    Steps(1);
    hm::Transform* target = scene().CreateObject("Target", level)->transform();
    // Ninety degrees to the side and well above the body, so a turn that used the height would tip
    // the body over and fail the check on Up.
    target->SetPosition({10, 6, 0});
    road->LookToward(target->gameObject());
    EXPECT_EQ(c->CurrantLookType(), LookType::Target);
    // A 90 degree turn is 45 in quaternion half angles. Blending a tenth gives 0.9 * (1, 0) + 0.1
    // * (0.707, 0.707) = (0.971, 0.071), a half angle of 4.17 degrees, hence the 8.33 expected
    // below.
    Steps(1);
    // One step blends a tenth of the way (a normalised blend: a little less than 9 degrees).
    EXPECT_NEAR(AngleTo(c->transform()->Rotation(), glm::quat(1, 0, 0, 0)), 8.33f, 0.1f);
    Steps(150);
    EXPECT_NEAR(glm::dot(c->transform()->Forward(), glm::vec3(1, 0, 0)), 1, 1e-3f);
    EXPECT_NEAR(glm::dot(c->transform()->Up(), glm::vec3(0, 1, 0)), 1, 1e-4f);
    // The head looks up at it too.
    const glm::vec3 toTarget = glm::normalize(target->Position() - c->transform()->Position());
    // The direction is taken from the body's origin and not from the head, so the check is loose:
    // a dot product of 0.99 allows about 8 degrees.
    EXPECT_NEAR(glm::dot(rig.head->Forward(), toTarget), 1, 1e-2f);

    road->LookStop();
    EXPECT_EQ(c->CurrantLookType(), LookType::Null);
    // Null means hold still, not return to the road: the body keeps the rotation it had when the
    // command came.
    const glm::quat held = c->transform()->Rotation();
    Steps(20);
    EXPECT_LT(AngleTo(c->transform()->Rotation(), held), 1e-3f);

    road->LookToSpline();
    Steps(150);
    EXPECT_NEAR(glm::dot(c->transform()->Forward(), glm::vec3(0, 0, 1)), 1, 1e-3f);
}

// ---- the lift -----------------------------------------------------------------------------

TEST_F(CharacterTest, WalksSixUnitsIntoTheLiftInTwoAndAHalfSeconds) {
    Character* c = MakePlayer();
    Steps(1);
    LiftPoints* lift = MakeLift(6);
    road->StartFollow();  // the point keeps going, but no longer pulls
    c->SetFinishMove();
    EXPECT_EQ(c->CurrantLookType(), LookType::Finish);
    // SetFinishMove creates this helper object under the level, and the body trails it as it
    // trailed the road's point. It exists only for the length of the walk.
    hm::GameObject* walker = scene().Find("Level/FinishFollower");
    ASSERT_NE(walker, nullptr);
    // The walker is destroyed when the walk ends, so its life is watched through the Ref and the
    // raw pointer is not used after that.
    hm::Ref<hm::GameObject> walkerRef(walker);
    hm::GameObject* someone = scene().CreateObject("Someone", level);
    c->SetLookTarget(someone);  // ignored on the way in
    EXPECT_EQ(c->CurrantLookType(), LookType::Finish);

    Steps(50);  // 1 s: the in-out walk is half way
    EXPECT_NEAR(walker->transform()->Position().z, 3, 0.15f);
    // 50 + 70 steps are 2.4 s. The walker has already reached 6, but it is kept until 2.5 s, which
    // the next ten steps cross.
    Steps(70);  // 2.4 s: still settling
    EXPECT_TRUE(walkerRef);
    EXPECT_NEAR(walker->transform()->Position().z, 6, 1e-4f);
    Steps(10);  // 2.6 s
    EXPECT_FALSE(walkerRef);
    EXPECT_NEAR(glm::distance(c->transform()->Position(), lift->pos->Position()), 0, 0.05f);
    // Facing the look point is slower than on the road, but it gets there.
    Steps(300);
    // The look point lies 1 above the finish point. Dropping y before normalising matches a body
    // that turns only about the vertical.
    const glm::vec3 look = lift->look->Position() - c->transform()->Position();
    EXPECT_NEAR(glm::dot(c->transform()->Forward(), glm::normalize(glm::vec3(look.x, 0, look.z))), 1, 1e-3f);
    // After 430 steps, or 8.6 s at speed 3, the road's point is some 25 units along, so a body
    // still pulled by it would be far from the lift.
    EXPECT_LT(glm::distance(c->transform()->Position(), lift->pos->Position()), 0.05f);  // the road let go
    // Only the road's own look command leaves the lift.
    c->SetLookSpline();
    EXPECT_EQ(c->CurrantLookType(), LookType::Spline);
}

// ---- the kick -----------------------------------------------------------------------------

// A door as the road sees it.
class Door : public hm::Behaviour, public game::IAction {
public:
    // A count instead of a flag, so a kick delivered twice in the same step shows up as 2.
    int knocked = 0;
    void DoAction(std::function<void()>) override { ++knocked; }
};

// The walk parameter follows the road's pull: about the point's speed while it moves, none once the
// body has caught up with a stopped point.
TEST_F(CharacterTest, WalkSpeedFollowsTheRoadsPull) {
    Character* c = MakePlayer();
    auto* animator = c->gameObject()->AddComponent<hm::Animator>();
    // One idle state and no transitions: the controller is there only to own the Speed parameter
    // that the character writes.
    animator->SetController(hm::AnimatorController::FromJson(nlohmann::json::parse(R"({
      "clips": {"still": {"length": 1, "tracks": []}},
      "parameters": [{"name": "Speed", "type": "float"}],
      "layers": [{"name": "Base", "defaultState": "Idle", "states": [{"name": "Idle", "clip": "still"}]}]
    })"),
                                                             "walk.controller.json", {}));
    c->_animator = animator;
    Steps(1);
    EXPECT_FLOAT_EQ(animator->GetFloat(Character::SPEED), 0);
    road->StartFollow();
    Steps(100);
    // Within a tenth of the follower's speed, so 2.7 to 3.3 at speed 3. The value comes from a
    // smoothed chase and settles near the speed instead of copying it.
    EXPECT_NEAR(animator->GetFloat(Character::SPEED), follower->Speed, 0.1f * follower->Speed);
    road->StopFollow();
    Steps(200);
    EXPECT_NEAR(animator->GetFloat(Character::SPEED), 0, 0.01f);
}

// Footfalls go with the road's pull: one every 0.45 s of walking, the first as the body sets off, none
// while it stands, and none from the easing once the road has stopped.
TEST_F(CharacterTest, WalkingSoundsStepsAtASteadyRateAndStandingDoesNot) {
    MakePlayer();
    Steps(50);  // a second standing
    EXPECT_EQ(Played("step"), 0);
    road->StartFollow();
    Steps(1);
    std::vector<int> at;             // the steps at which a footfall was asked for
    for (int i = 0; i < 150; ++i) {  // three seconds on the road
        const int before = Played("step");
        Steps(1);
        if (Played("step") > before) at.push_back(i);
    }
    ASSERT_GE(at.size(), 6u);
    EXPECT_LE(at.size(), 7u);
    EXPECT_LE(at.front(), 5) << "the walk starts with a footfall";
    for (std::size_t k = 1; k < at.size(); ++k) EXPECT_NEAR(at[k] - at[k - 1], 22.5, 1.0) << k;
    road->StopFollow();
    Steps(50);  // the body settles on the point
    const int settled = Played("step");
    Steps(100);
    EXPECT_EQ(Played("step"), settled);
}

// Follows one kick from start to end: the road halts and the blade goes off at the command, the
// door is struck and the road resumes at half of the clip, and the blade returns half a second
// later.
TEST_F(CharacterTest, KickLandsHalfWayThroughTheKickStateWithTheWeaponOff) {
    Character* c = MakePlayer();
    hm::Animator* animator = GiveKickAnimator(c);
    Steps(1);
    Door* door = scene().CreateObject("Door", level)->AddComponent<Door>();
    road->StartFollow();
    Steps(5);
    road->DoKick(door->gameObject());
    hm::Collider* blade = c->CurrantWeapon()->GetCollider();
    EXPECT_FALSE(blade->Enabled());
    int steps = 0;
    // The cap of 200 steps ends the loop if the kick never lands; the assertion after it then
    // fails instead of the test hanging.
    while (door->knocked == 0 && steps < 200) {
        const float stopped = path->Distance();
        Steps(1);
        ++steps;
        // The step in which the kick lands is left out, because the road is released at that
        // moment and the point may already move.
        if (door->knocked == 0) {
            EXPECT_EQ(path->Distance(), stopped);
        }
    }
    ASSERT_EQ(door->knocked, 1);
    const hm::AnimatorStateInfo state = animator->GetCurrentStateInfo(0);
    EXPECT_TRUE(state.IsName(Character::KICK));
    // A step is 0.02 of the one-second clip, so the first step at or past the middle is expected
    // close to 0.5, and 0.6 leaves some slack.
    EXPECT_GE(state.normalizedTime, 0.5f);
    EXPECT_LT(state.normalizedTime, 0.6f);
    EXPECT_NEAR(steps, 26, 2);  // the transition step, then half of a one-second clip
    // The road moves on at the kick moment; the weapon comes back half a second later.
    const float at = path->Distance();
    Steps(2);
    EXPECT_GT(path->Distance(), at);
    EXPECT_FALSE(blade->Enabled());
    // 2 + 25 steps after the landing are 0.54 s, just past the half second; the check above, at
    // 0.04 s, still finds the blade off.
    Steps(25);
    EXPECT_TRUE(blade->Enabled());
}

// MakePlayer attaches no animator, so there is no state whose progress could time the landing. The
// callback runs inside DoKick, before any step.
TEST_F(CharacterTest, KickWithoutAKickStateLandsAtOnceWithAWarning) {
    Character* c = MakePlayer();
    Steps(1);
    bool kicked = false;
    c->DoKick([&] { kicked = true; });
    EXPECT_TRUE(kicked);
    ASSERT_FALSE(log.Lines().empty());
    EXPECT_EQ(log.Lines().back().text,
              "Character on \"Player\": no \"Kick\" state to play; the kick lands at once");
    log.Clear();
}

// ---- health -------------------------------------------------------------------------------

TEST_F(CharacterTest, AKillingPunchFailsTheLevelAndLaterBlowsOnlyFlashOnceAtZero) {
    Character* c = MakePlayer();
    // Set before the first step, because health starts from it: the blow of 10 below gives exactly
    // 0 only if this value was taken up.
    c->MaxHp = 10;
    Steps(1);
    int failed = 0;
    GameManagement::OnGameFailed().Subscribe(gm, [&] { ++failed; });
    hm::Ref<Weapon> weapon(c->CurrantWeapon());

    c->GetDamage(10);
    EXPECT_TRUE(c->Dead());
    EXPECT_EQ(c->CurrantHp(), 0);
    EXPECT_EQ(c->CurrantWeapon(), nullptr);
    // Unlike a weapon replaced from the shop, a dropped one lives on in the scene; only the links
    // between it and the character are cut, in both directions.
    ASSERT_TRUE(weapon);
    EXPECT_FALSE(weapon->rigidbody->IsKinematic());  // thrown out
    EXPECT_EQ(weapon->Holder(), nullptr);
    EXPECT_FALSE(rig.hips->GetComponent<hm::Rigidbody>()->IsKinematic());  // a ragdoll
    // The thrown weapon starts right at the body, so this pair of colliders is told to ignore each
    // other and the two don't knock each other away.
    EXPECT_TRUE(world().GetIgnoreCollision(*rig.hips->GetComponent<hm::Collider>(), *weapon->GetCollider()));
    EXPECT_EQ(GameManagement::GameState(), GameManagement::StateType::Failed);
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(ui->flashes, 1);
    EXPECT_EQ(Played("character_die"), 1);
    // The dying sound replaces the hurt sound; the two are not played together.
    EXPECT_EQ(Played("character_damage"), 0);

    // At exactly 0 the next blow still lands (and flashes); once below 0 nothing changes.
    c->GetDamage(10);
    EXPECT_EQ(c->CurrantHp(), -10);
    EXPECT_EQ(ui->flashes, 2);
    c->GetDamage(10);
    // Even a direct assignment is refused once health is negative, so the character can't be
    // revived this way.
    c->SetCurrantHp(50);
    EXPECT_EQ(c->CurrantHp(), -10);
    EXPECT_EQ(ui->flashes, 2);
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(Played("character_die"), 1);
}

TEST_F(CharacterTest, AHurtingBlowSoundsAndFlashes) {
    Character* c = MakePlayer();
    Steps(1);
    c->GetDamage(10);
    c->GetDamage(5, glm::vec3(1, 0, 0));  // the enemies' variant with a push lands here too
    // 30 - 10 - 5 = 15: the overload with a push takes off health by the same rule, and each blow
    // counts once.
    EXPECT_EQ(c->CurrantHp(), 15);
    EXPECT_FALSE(c->Dead());
    EXPECT_EQ(ui->flashes, 2);
    EXPECT_EQ(Played("character_damage"), 2);
    EXPECT_EQ(Played("ouch"), 0);
    EXPECT_NE(c->CurrantWeapon(), nullptr);
}

TEST_F(CharacterTest, TheInterfacePlaysTheFlashOnItsAnimator) {
    // Declared outside the block so the checks can reach it after the build scope has closed.
    hm::Animator* animator = nullptr;
    {
        hm::Scene::BuildScope build(scene());
        hm::GameObject* canvas = scene().CreateObject("Canvas");
        animator = canvas->AddComponent<hm::Animator>();
        // The trigger leads from Idle to a 0.3 s flash that returns by itself at its end. That is
        // 15 steps, so the 30 steps waited at the end of the test are ample.
        animator->SetController(hm::AnimatorController::FromJson(nlohmann::json::parse(R"({
          "clips": {"still": {"length": 1, "tracks": []}, "flash": {"length": 0.3, "tracks": []}},
          "parameters": [{"name": "GetDamage", "type": "trigger"}, {"name": "TutorNum", "type": "int"}],
          "layers": [{"name": "Base", "defaultState": "Idle",
            "states": [{"name": "Idle", "clip": "still"}, {"name": "Flash", "clip": "flash", "loop": false}],
            "transitions": [{"from": "Idle", "to": "Flash", "conditions": [{"parameter": "GetDamage"}]},
                            {"from": "Flash", "to": "Idle", "exitTime": 1}]}]
        })"),
                                                                 "interface.controller.json", {}));
        canvas->AddComponent<game::UIManager>();
    }
    Character* c = MakePlayer();
    Steps(2);
    EXPECT_TRUE(animator->GetCurrentStateInfo(0).IsName("Idle"));
    c->GetDamage(5);
    Steps(1);
    EXPECT_TRUE(animator->GetCurrentStateInfo(0).IsName("Flash"));
    EXPECT_EQ(ui->flashes, 0);  // the newest interface controller took it
    Steps(30);
    EXPECT_TRUE(animator->GetCurrentStateInfo(0).IsName("Idle"));
}

// A blow of 100 against 30 health kills at once. From then on the camera position, rotation and
// smoothing reported by the character move from the living values to the death values together.
TEST_F(CharacterTest, DeathSlidesTheCameraAnchorToTheDeathHolderInHalfASecond) {
    Character* c = MakePlayer();
    Steps(1);
    c->SetLookTarget(nullptr);
    EXPECT_EQ(c->GetCameraSmooth(), 0.25f);
    EXPECT_EQ(c->GetCameraPosition(), rig.cameraHolder->Position());
    c->GetDamage(100);
    // 12 steps are 0.24 s, about the middle of the slide: the anchor has not arrived and the
    // smoothing has left 0.25. The 15 steps that follow bring the total to 0.54 s, past the end.
    Steps(12);
    const float mid = glm::distance(c->GetCameraPosition(), rig.cameraDead->Position());
    EXPECT_GT(mid, 0.05f);
    EXPECT_GT(c->GetCameraSmooth(), 0.25f);
    Steps(15);
    EXPECT_NEAR(glm::distance(c->GetCameraPosition(), rig.cameraDead->Position()), 0, 1e-4f);
    EXPECT_LT(AngleTo(c->GetCameraRotation(), rig.cameraDead->Rotation()), 0.01f);
    EXPECT_FLOAT_EQ(c->GetCameraSmooth(), 0.5f);
}

// ---- following ----------------------------------------------------------------------------

TEST_F(CharacterTest, AHitEnemyIsFollowedForFollowEnemyTimeUnlessItIsZero) {
    struct Case {
        float time;
        bool followOnDeath;
        bool slowMotion;
        int followedSteps;
    } cases[] = {{0.5f, true, false, 25},
                 {0, true, false, 0},
                 {0.5f, false, false, 0},
                 // Slow motion: steps a third as long, so three times as many for the same scaled time.
                 {0.5f, true, true, 75}};
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << k.time << " " << k.followOnDeath << " " << k.slowMotion);
        if (k.slowMotion) game::GameTime::Slow(game::GameTime::Source::Cup, game::GameTime::kCupScale);
        Character* c = MakePlayer();
        c->FollowEnemyTime = k.time;
        Steps(1);
        c->SetLookTarget(nullptr);  // only the follow may turn the body
        auto* enemy = MakeBody<EnemyProbe>("Enemy", {6, 0, 0});
        enemy->followOnDeath = k.followOnDeath;
        c->OnHitEnemy(enemy);
        int steps = 0;
        while (c->FollowingEnemy() && steps < 100) {
            Steps(1);
            ++steps;
        }
        EXPECT_NEAR(steps, k.followedSteps, 1);
        const float turned = AngleTo(c->transform()->Rotation(), glm::quat(1, 0, 0, 0));
        if (k.followedSteps > 0) {
            EXPECT_GT(turned, 70);  // most of the way round to the enemy
        } else {
            EXPECT_LT(turned, 1e-3f);
        }
        hm::DestroyImmediate(rig.root);
        hm::DestroyImmediate(enemy->gameObject());
        game::GameTime::Normal();
    }
}

class Cup : public hm::Behaviour, public game::IThrowable {
public:
    // Stands for the flight itself: Active returns it, and the test clears it to make the cup
    // land. The remaining overrides do nothing, since following needs only the transform and this
    // flag.
    bool flying = true;
    game::Human* Owner() const override { return nullptr; }
    void SetOwner(game::Human*) override {}
    void Init(game::Human*) override {}
    void Throw(game::Human*) override {}
    void BeatOff(const glm::vec3&) override {}
    hm::Transform* GetTransform() const override { return transform(); }
    bool Active() const override { return flying; }
};

TEST_F(CharacterTest, AThrownObjectTakesOverTheFollowWhileItFlies) {
    Character* c = MakePlayer();
    Steps(1);
    auto* enemy = MakeBody<EnemyProbe>("Enemy", {6, 0, 0});
    enemy->followOnDeath = true;
    c->OnHitEnemy(enemy);
    Steps(3);
    ASSERT_TRUE(c->FollowingEnemy());
    // Taken after three steps of turning towards the enemy, so any later change would mean that
    // the enemy or the cup still turns the body.
    const glm::quat body = c->transform()->Rotation();

    Cup* cup = scene().CreateObject("Cup", level)->AddComponent<Cup>();
    cup->transform()->SetPosition({-5, 1.5f, 0});
    c->FollowObject(cup, 0.2f);
    c->OnHitEnemy(enemy);  // a hit while the cup is followed starts nothing
    c->SetLookTarget(nullptr);
    Steps(60);  // past the enemy's follow time: the enemy follow is gone for good
    // FollowingEnemy also reports a followed object. 60 steps are 1.2 s, more than the 0.5 s an
    // enemy is followed, so only the cup can keep it true.
    EXPECT_TRUE(c->FollowingEnemy());
    EXPECT_LT(AngleTo(c->transform()->Rotation(), body), 1e-3f);  // the body no longer turns
    const glm::vec3 toCup = glm::normalize(cup->transform()->Position() - c->GetCenter());
    EXPECT_NEAR(glm::dot(rig.cameraMove->Forward(), toCup), 1, 1e-3f);
    // The weapon arm swings round towards the cup at -x as well, held to a looser bound than the
    // camera, about 25 degrees.
    EXPECT_GT(glm::dot(rig.rotator->Forward(), glm::vec3(-1, 0, 0)), 0.9f);

    cup->flying = false;
    // The end of the flight is noticed on the next step, not at the moment the flag changes.
    Steps(1);
    EXPECT_FALSE(c->FollowingEnemy());
    // With the cup gone a hit enemy is followed again.
    c->OnHitEnemy(enemy);
    EXPECT_TRUE(c->FollowingEnemy());
}

// ---- objects and kills --------------------------------------------------------------------

TEST_F(CharacterTest, LooseObjectsArePushedAwayAndUpWhileAlive) {
    Character* c = MakePlayer();
    Steps(1);
    data->ObjImpulse = 4;
    data->ObjVerticalImpulse = 1;
    hm::GameObject* crate = fx.Box("Crate", {3, 0, 0}, true, 0.3f);
    auto* body = crate->GetComponent<hm::Rigidbody>();
    // Without gravity the velocity after one step is the push alone: the unit vector away (1, 0,
    // 0) plus 1 upwards, normalised and scaled to 4, so about 2.83 on x and on y.
    body->SetUseGravity(false);
    c->OnCollideObject(crate);
    Steps(1);
    EXPECT_NEAR(glm::distance(body->Velocity(), glm::normalize(glm::vec3(1, 1, 0)) * 4.0f), 0, 1e-3f);

    hm::GameObject* post = fx.Box("Post", {3, 0, 0}, false, 0.3f);
    c->OnCollideObject(post);  // nothing to push

    // Stops the crate first, so that any push from a dead character would show as a velocity other
    // than zero.
    body->SetVelocity(glm::vec3(0));
    c->GetDamage(100);
    c->OnCollideObject(crate);
    Steps(1);
    EXPECT_EQ(body->Velocity(), glm::vec3(0));
}

TEST_F(CharacterTest, ALooseObjectBumpingIntoTheBodyIsPushedOff) {
    MakePlayer();
    Steps(1);
    data->ObjImpulse = 4;
    data->ObjVerticalImpulse = 1;
    hm::GameObject* crate = fx.Box("Crate", {1, 1, 0}, true, 0.2f);
    // Here nobody calls OnCollideObject: the crate carries the tag for loose objects and must
    // reach the push through a real contact.
    crate->SetTag(std::string(game::Tags::Objects));
    auto* body = crate->GetComponent<hm::Rigidbody>();
    body->SetUseGravity(false);
    body->SetVelocity({-3, 0, 0});
    Steps(30);
    // Away from the character's feet and lifted: mostly up, a little outwards, not just stopped.
    EXPECT_GT(body->Velocity().x, 0.3f);
    // For a contact at x = 0.5 and height 1, the direction from the feet is (0.45, 0.89). Adding 1
    // upwards and scaling to 4 gives about (0.9, 3.9), so the bounds hold with room to spare.
    EXPECT_GT(body->Velocity().y, 2);
    EXPECT_GT(crate->transform()->Position().y, 2);
}

// Checks the whole chain from blade contact to the character, with no direct call of OnHitEnemy or
// OnKillEnemy: the hit starts the follow and the death adds the money.
TEST_F(CharacterTest, ASwingFromTheCharactersHandIsFollowedAndItsKillPaysTheLevel) {
    Character* c = MakePlayer();
    Steps(1);
    c->SetLookTarget(nullptr);
    BodyParts e;
    auto* enemy = MakeBody<EnemyProbe>("Enemy", {3, 0, 2}, &e);
    enemy->followOnDeath = true;
    Weapon* w = c->CurrantWeapon();
    // Only the parent changes; the weapon still counts the character as its holder, which is how
    // the hit and the kill are credited.
    w->transform()->SetParent(nullptr);  // swung by the test, not by the arm
    Steps(1);
    SwingTo(w, PositionOf(e.arm));
    EXPECT_TRUE(enemy->Dead());
    EXPECT_EQ(gm->GetCurrantMoney(), data->MoneyPerEnemy);
    EXPECT_TRUE(c->FollowingEnemy());
    Steps(10);
    EXPECT_GT(AngleTo(c->transform()->Rotation(), glm::quat(1, 0, 0, 0)), 10);
}

// Each call pays, even for the same enemy: nothing here filters duplicates, so a caller must
// report a death once.
TEST_F(CharacterTest, KillsAreReportedToTheGame) {
    Character* c = MakePlayer();
    Steps(1);
    auto* enemy = MakeBody<EnemyProbe>("Enemy", {6, 0, 0});
    c->OnKillEnemy(enemy);
    c->OnKillEnemy(enemy);
    EXPECT_EQ(gm->GetCurrantMoney(), 2 * data->MoneyPerEnemy);
}

TEST_F(CharacterTest, TheNewestCharacterIsActiveAndTheRoadReachesIt) {
    Character* first = MakePlayer();
    PlayerRig firstRig = rig;
    Character* second = MakePlayer();
    Steps(1);
    EXPECT_EQ(Character::Active(), second);
    EXPECT_EQ(game::ICharacter::Current(), second);
    EXPECT_EQ(game::IPlayerCharacter::Active(), second) << "the body enemies fight";
    road->LookStop();
    EXPECT_EQ(second->CurrantLookType(), LookType::Null);
    EXPECT_EQ(first->CurrantLookType(), LookType::Spline);
    hm::DestroyImmediate(rig.root);
    EXPECT_EQ(Character::Active(), nullptr);
    EXPECT_EQ(game::IPlayerCharacter::Active(), nullptr);
    hm::DestroyImmediate(firstRig.root);
}

// ---- from a template file -----------------------------------------------------------------

// templates/hero.json: a bonus-level player with a two-part body, the weapon arm with a katana placed in
// its holder, the camera rig, and the tuning a designer sets.
TEST_F(CharacterTest, CopiesOfATemplateEachHoldTheirOwnPlacedWeaponAndRig) {
    hm::Assets::SetContentRoot(hm::test::SourceDir() / "tests" / "game" / "world");
    hm::GameObject* tmpl = hm::Assets::LoadTemplate("templates/hero.json");
    // Restored before the first assertion, because a failed ASSERT leaves the test at once and the
    // changed root would stay in force for later tests.
    hm::Assets::SetContentRoot(hm::test::ContentDir());
    ASSERT_NE(tmpl, nullptr);
    std::vector<Character*> copies;
    for (int i = 0; i < 2; ++i)
        copies.push_back(scene().Instantiate(*tmpl, level)->GetComponent<Character>());
    Steps(1);
    for (Character* c : copies) {
        ASSERT_NE(c, nullptr);
        hm::Transform* root = c->transform();
        EXPECT_TRUE(c->Super);
        EXPECT_EQ(c->CurrantHp(), 40);
        EXPECT_EQ(c->MoveLimitZ, glm::vec2(0.25f, 0.65f));
        EXPECT_EQ(c->HeadMoveAxisRatio, glm::vec2(0.5f, 0.8f));
        EXPECT_EQ(c->Parts.size(), 2u);
        // Looked up from each copy's own root: references inside the template must be redirected
        // to the copy, or both characters would move the same arm.
        EXPECT_EQ(c->_weaponHolder.Get(), root->Find("WeaponRotator/WeaponMove/WeaponHolder"));
        EXPECT_EQ(c->_cameraDeadHolder.Get(), root->Find("CameraDeadHolder"));
        Weapon* w = c->CurrantWeapon();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->transform()->Parent(), c->_weaponHolder.Get());
        EXPECT_EQ(w->Holder(), c);
        EXPECT_EQ(w->_model->Layer(), game::Layers::TopWeapon);
        // Mirrored direction point from the file's InverseRotation.
        c->MoveWeapon(1, 0);
        EXPECT_NEAR(c->_weaponDir->LocalPosition().x, -1.5f, 1e-5f);
    }
    // Each copy has a weapon of its own, so the placed katana is cloned with the template and not
    // shared.
    EXPECT_NE(copies[0]->CurrantWeapon(), copies[1]->CurrantWeapon());
    EXPECT_EQ(Character::Active(), copies[1]);
    EXPECT_NE(hm::Registry::Find("Character"), nullptr);
    EXPECT_NE(hm::Registry::Find("TouchManager"), nullptr);
    EXPECT_NE(hm::Registry::Find("CameraMovement"), nullptr);
}

}  // namespace
}  // namespace worldtest
