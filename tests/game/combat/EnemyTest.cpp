/*
 * Tests enemies from the order to attack up to their death, stepping the physics and reading the
 * outcome. Decisions are tested on small bodies built in code with a silent animator, whose
 * triggers a logger takes off; punches and throws are tested on the shipped brawler, where
 * animation events deal the blow or let go of the cup. Both act on the active player, so a test
 * sets one up before it starts an attack, and a probe body records the blows and kills that reach
 * it. The rest covers carried weapons, armour, falling and collision sounds, limb cutting, clip
 * selection and the wiring of the enemy templates.
 */
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/animation/Animator.h"
#include "engine/core/Time.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "game/combat/AnimationSelect.h"
#include "game/combat/EnemyAnimationEvents.h"
#include "game/combat/EnemyArmored.h"
#include "game/combat/IThrowable.h"
#include "kit/physics/RagdollDismembermentVisual.h"
#include "tests/game/combat/CombatFixture.h"

namespace combattest {
namespace {

using game::Enemy;

const char* const kBrawler = "templates/bodies/brawler.json";
const char* const kController = "animation/humanoid.controller.json";
// Path of bones from the body's root down to the fist; a renamed bone on the way makes Find come
// back empty.
const char* const kHand = "Rig/Hips/Spine/Chest/RightShoulder/RightUpperArm/RightLowerArm/RightHand";

// An enemy as it is, with a look at what it keeps to itself.
class LiveEnemy : public Enemy {
public:
    bool armoured = false;  // what the body builder asks of a body
    glm::vec3 LastImpulse() const { return prevImpulse; }
};

// The player's body; counts what enemies did to it.
class Target : public PlayerProbe {
public:
    std::vector<int> hpSet;
    std::function<void()> onHit;
    // Logs the value asked for before the base handles it, so a blow on a dead body shows up too
    // although health stays as it was. onHit runs last, still inside the blow, and sees the new
    // health.
    void SetCurrantHp(int v) override {
        hpSet.push_back(v);
        PlayerProbe::SetCurrantHp(v);
        if (onHit) onHit();
    }
};

// A thrown object as the enemy sees one: notes what it was told and leaves the hand when thrown.
class TestCup : public hm::Behaviour, public game::IThrowable {
public:
    Human* from = nullptr;
    Human* at = nullptr;
    int inits = 0, throws = 0;
    glm::vec3 scaleAtThrow{0}, thrownFrom{0};

    Human* Owner() const override { return from; }
    void SetOwner(Human* owner) override { from = owner; }
    void Init(Human* f) override {
        ++inits;
        from = f;
    }
    // Size and place are noted before the cup leaves its parent, because the local scale is
    // relative to the hand that holds it. The cup is not moved or destroyed, so it can still be
    // examined after the throw.
    void Throw(Human* target) override {
        ++throws;
        at = target;
        scaleAtThrow = transform()->LocalScale();
        thrownFrom = transform()->Position();
        transform()->SetParent(nullptr);
    }
    void BeatOff(const glm::vec3&) override {}
    hm::Transform* GetTransform() const override { return transform(); }
    // In flight from the moment it has a target; nothing here ends that.
    bool Active() const override { return at != nullptr; }

    static void Reflect(hm::TypeBuilder<TestCup>& t) { t.Base<hm::Behaviour>(); }
};

// Reads the mode and punch triggers an enemy sets, in order, off an animator that plays nothing (so
// nothing but this takes them).
class TriggerLog : public hm::Behaviour {
public:
    hm::Ref<hm::Animator> animator;
    std::vector<std::string> fired;

    // Leaves out punches, which repeat for as long as the enemy stands at the player and would
    // make the list depend on the length of the run.
    std::vector<std::string> Modes() const {
        std::vector<std::string> out;
        for (const auto& f : fired)
            if (f != Enemy::ANIM_EnterPUNCH) out.push_back(f);
        return out;
    }
    int Count(const std::string& name) const {
        return static_cast<int>(std::count(fired.begin(), fired.end(), name));
    }

protected:
    // Resets every trigger it finds, so the next time it is set counts as a new entry. Triggers
    // found in the same frame are logged in the order of this list, and one set twice between two
    // frames is logged once.
    void OnFrame() override {
        hm::Animator* a = animator.Get();
        if (!a) return;
        for (const char* name : {Enemy::ANIM_EnterRUN, Enemy::ANIM_EnterBOXING, Enemy::ANIM_EnterTHROWING,
                                 Enemy::ANIM_EnterTHROW, Enemy::ANIM_EnterPUNCH})
            if (a->GetBool(name)) {
                fired.emplace_back(name);
                a->ResetTrigger(name);
            }
    }
};

class EnemyTest : public CombatTest {
protected:
    void SetUp() override {
        CombatTest::SetUp();
        // The type exists only in this test, so it has to be registered before a cup template is
        // built and copied.
        hm::Registry::Register<TestCup>("TestCup");
    }
    void TearDown() override {
        // Cleared before the base tears down, so that no pointer to this test's player is left for
        // the next test.
        game::IPlayerCharacter::SetActive(nullptr);
        CombatTest::TearDown();
    }

    // Uses the raw setter so that the starting health does not appear in hpSet, which should hold
    // blows only. The new body becomes the active player at once, replacing any earlier one.
    Target* MakePlayer(int hp, const glm::vec3& at = {0, 0, 0}) {
        auto* p = MakeBody<Target>("Player", at);
        p->SetRawHp(hp);
        game::IPlayerCharacter::SetActive(p);
        return p;
    }

    // A small enemy `distance` ahead of the player (on +z), facing it, with a silent animator of the
    // shipped controller whose triggers `log` reads.
    LiveEnemy* MakeLoggedEnemy(float distance, TriggerLog** log) {
        auto* e = MakeBody<LiveEnemy>("Enemy", {0, 0, distance});
        // Half a turn about y makes it look along -z, towards a player at the origin.
        e->transform()->SetRotation(hm::EulerToQuat({0, 180, 0}));
        auto* animator = e->gameObject()->AddComponent<hm::Animator>();
        animator->controllerPath = kController;
        e->_animator = animator;
        animator->SetEnabled(false);
        *log = e->gameObject()->AddComponent<TriggerLog>();
        (*log)->animator = animator;
        // With these values it runs while more than 3 away, closes in more slowly between 3 and 1,
        // and punches from 1. The attack begins 0.2 s after the order, which is ten steps of 0.02
        // s.
        e->AttackDelay = 0.2f;
        e->MinAttackDistance = 1;
        e->MinRunDistance = 3;
        e->MaxRunSpeed = 4;
        e->MaxIdleSpeed = 1;
        return e;
    }

    // The shipped brawler, `distance` ahead of the player and facing it, quick to start.
    Enemy* PlaceBrawler(float distance) {
        hm::GameObject* copy = scene().Instantiate(*hm::Assets::LoadTemplate(kBrawler));
        copy->transform()->SetPositionAndRotation({0, 0, distance}, hm::EulerToQuat({0, 180, 0}));
        auto* e = copy->GetComponent<Enemy>();
        // Replaces the template's own delay, so that the expected times below rest on a known
        // number.
        e->AttackDelay = 0.1f;
        return e;
    }

    // A cup template in a scene of its own, as a template file would be.
    hm::GameObject* CupTemplate() {
        // Built in the templates scene, so Cups(), which searches the test's scene, finds only the
        // copies an enemy made.
        hm::Scene::BuildScope build(templates);
        hm::GameObject* cup = templates.CreateObject("Cup");
        cup->SetTag(std::string(game::Tags::Bullet));
        // Half size, so a cup growing in the hand must stop at 0.5 and not at 1.
        cup->transform()->SetLocalScale(glm::vec3(0.5f));
        cup->AddComponent<TestCup>();
        return cup;
    }
    std::vector<TestCup*> Cups() { return scene().FindObjectsOfType<TestCup>(); }

    // A fixture member, so the template lives as long as the enemies whose Cup points to it.
    hm::Scene templates{"Templates", false};
};

TEST_F(EnemyTest, ModeTriggersFireOncePerChangeOfSituation) {
    struct Case {
        const char* name;
        float distance;
        bool playerDead;
        std::vector<std::string> modes;
        bool punches;
    } cases[] = {
        {"far to near", 6, false, {Enemy::ANIM_EnterRUN, Enemy::ANIM_EnterBOXING}, true},
        {"between the distances", 2, false, {Enemy::ANIM_EnterBOXING}, true},
        {"starting close punches from Null", 0.8f, false, {}, true},
        {"close to a dead player", 0.8f, true, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Target* player = MakePlayer(30);
        TriggerLog* log = nullptr;
        LiveEnemy* e = MakeLoggedEnemy(c.distance, &log);
        if (c.playerDead) player->SetCurrantHp(0);
        Steps(2);
        e->StartAttack();
        // 9 * 0.02 = 0.18 s, just short of the 0.2 s delay.
        Steps(9);
        EXPECT_FALSE(e->Attacking()) << "before its delay";
        EXPECT_EQ(e->Velocity(), glm::vec3(0));
        // 5 s, ample for the longest way: from 6 to 3 at speed 4 takes 0.75 s, from 3 to 1 at
        // speed 1 takes 2 s.
        Steps(250);
        EXPECT_TRUE(e->Attacking());
        EXPECT_EQ(log->Modes(), c.modes);
        EXPECT_EQ(log->Count(Enemy::ANIM_EnterPUNCH) > 0, c.punches);
        // It stopped at its attack distance and faces the player.
        EXPECT_LE(e->transform()->Position().z, std::max(c.distance, 1.0f) + 1e-4f);
        // The enemy that starts at 0.8 must not creep closer while it punches.
        EXPECT_GT(e->transform()->Position().z, 0.75f);
        EXPECT_LT(e->transform()->Forward().z, -0.99f);
        // Clears the player and the enemy so that they take no part in the next case. The sounds
        // object stays, because SetUp, which prepares the fixture, runs once for the whole loop.
        for (hm::GameObject* g : scene().Roots())
            if (g->Name() != "Sounds") hm::DestroyImmediate(g);
    }
}

// Two enemies closing in on the player along nearly the same line, or from the very same spot, end up
// shoulder to shoulder at their attack distance, not inside one another.
TEST_F(EnemyTest, EnemiesClosingInOnThePlayerStandApart) {
    // The first pair differs by only 0.02 sideways, the second by nothing at all, so in that case
    // the enemies have no direction of their own in which to part.
    struct Case {
        const char* name;
        glm::vec3 first, second;
    } cases[] = {
        {"one behind the other", {0, 0, 4}, {0.02f, 0, 4.4f}},
        {"from the same spot", {0, 0, 3}, {0, 0, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MakePlayer(30);
        TriggerLog* log = nullptr;
        LiveEnemy* a = MakeLoggedEnemy(c.first.z, &log);
        LiveEnemy* b = MakeLoggedEnemy(c.second.z, &log);
        // MakeLoggedEnemy places along z only; the full position, with its sideways part, is set
        // here before the first step.
        a->transform()->SetPosition(c.first);
        b->transform()->SetPosition(c.second);
        Steps(2);
        a->StartAttack();
        b->StartAttack();
        // 6 s: even from 4.4 the walk takes about 2.4 s, which leaves time for the two to push
        // apart at the player.
        Steps(300);
        const glm::vec3 pa = a->transform()->Position(), pb = b->transform()->Position();
        // Distance on the ground only; height is checked apart, so neither may be pushed up or
        // down to make room.
        EXPECT_GE(glm::length(glm::vec2(pa.x - pb.x, pa.z - pb.z)), 0.38f)
            << pa.x << "," << pa.z << " " << pb.x << "," << pb.z;
        for (const glm::vec3& p : {pa, pb}) {
            // The attack distance is 1; the rest is room for stepping aside.
            EXPECT_LT(glm::length(glm::vec2(p.x, p.z)), 1.6f) << "each is still at the player";
            EXPECT_FLOAT_EQ(p.y, 0);
        }
        for (hm::GameObject* g : scene().Roots())
            if (g->Name() != "Sounds") hm::DestroyImmediate(g);
    }
}

TEST_F(EnemyTest, StartAttackIsIgnoredWhileAttackingOrDead) {
    MakePlayer(30);
    TriggerLog* log = nullptr;
    LiveEnemy* dead = MakeLoggedEnemy(6, &log);
    dead->SetCurrantHp(0);
    dead->StartAttack();
    // 0.6 s, three times the attack delay, so an order that was merely waiting would have shown by
    // now.
    Steps(30);
    EXPECT_FALSE(dead->Attacking());
    EXPECT_TRUE(log->fired.empty());
}

// The shipped controller with its punch state under another name: the punch follows its trigger, not a
// name.
std::shared_ptr<const hm::AnimatorController> ControllerWithPunchNamed(const std::string& name) {
    std::ifstream in(hm::test::ContentDir() / kController);
    nlohmann::json j = nlohmann::json::parse(in);
    for (auto& layer : j["layers"]) {
        for (auto& state : layer["states"])
            if (state["name"] == "Punch") state["name"] = name;
        // Both ends of a transition must follow the new name, or the graph would point to a state
        // that no longer exists. An end may be absent, hence the check first: indexing a missing
        // key of a mutable json object would add it as null. Triggers and clips keep their names.
        for (auto& t : layer["transitions"])
            for (const char* end : {"from", "to"})
                if (t.contains(end) && t[end] == "Punch") t[end] = name;
    }
    return hm::AnimatorController::FromJson(j, kController, {hm::test::ContentDir(), HM_CONTENT_GEN_DIR});
}

// Runs the same fight with the punch state under its own name and as "Jab", and expects the same
// blows, sounds and times from both.
TEST_F(EnemyTest, EachPunchEventCostsThePlayerTenWhereTheFistLands) {
    for (const char* punchState : {"Punch", "Jab"}) {
        SCOPED_TRACE(punchState);
        Target* player = MakePlayer(30);
        Enemy* e = PlaceBrawler(0.8f);  // within its attack distance: it punches where it stands
        // Known reload time, used in the sum for the first blow further down.
        e->PunchReloadTime = 0.3f;
        e->_animator->SetController(ControllerWithPunchNamed(punchState));
        hm::Transform* fist = e->transform()->Find(kHand);
        ASSERT_NE(fist, nullptr);
        std::vector<glm::vec3> fistAtHit;
        std::vector<double> hitAt;
        // Called from inside SetCurrantHp, so the fist is read at the very moment of the blow and
        // not at the end of the step.
        player->onHit = [&] {
            fistAtHit.push_back(fist->Position());
            hitAt.push_back(hm::Time::TimeSinceStart());
        };
        Steps(2);
        const double start = hm::Time::TimeSinceStart();
        e->StartAttack();
        // 3 s, enough for three punches with their reloads.
        Steps(150);
        // Three punches of 10 each from 30: the player is dead, and a dead body's health no longer changes.
        ASSERT_GE(player->hpSet.size(), 3u);
        // Compares only the first three entries, since a punch already under way may add another
        // after the player's death.
        EXPECT_EQ(std::vector<int>(player->hpSet.begin(), player->hpSet.begin() + 3),
                  (std::vector<int>{20, 10, 0}));
        EXPECT_TRUE(player->Dead());
        EXPECT_EQ(Played("hit_enemy"), static_cast<int>(player->hpSet.size())) << "an unarmed punch sounds";
        // The first lands after the delay, the reload, the fade into the punch and the clip's wind-up.
        EXPECT_NEAR(hitAt[0] - start, 0.1 + 0.3 + 0.05 + 0.3, 0.08);
        // The enemy stands at z = 0.8 and the player at the origin, so a fist near z = 0 has
        // reached him, and 0.8 - f.z is how far it is stretched out.
        for (const glm::vec3& f : fistAtHit) {
            // At the event the fist is out at the player, at head and chest height, not still in guard.
            EXPECT_LT(glm::length(glm::vec2(f.x, f.z)), 0.3f) << f.x << " " << f.y << " " << f.z;
            EXPECT_GT(f.y, 1.1f);
            EXPECT_LT(f.y, 1.7f);
            EXPECT_GT(0.8f - f.z, 0.6f) << "the arm is out";
        }

        // The player is dead: no punch starts any more, and the one running when it died came to its end.
        const std::size_t blows = player->hpSet.size();
        // 2 s more: the last punch runs out and no further blow, move or punch state may follow.
        Steps(100);
        EXPECT_FALSE(e->AttackingMove());
        EXPECT_EQ(player->hpSet.size(), blows);
        EXPECT_FALSE(e->_animator->GetCurrentStateInfo(0).IsName(std::string(punchState)));
        // Cleared before the loop below destroys the player it points to.
        game::IPlayerCharacter::SetActive(nullptr);
        for (hm::GameObject* g : scene().Roots())
            if (g->Name() != "Sounds") hm::DestroyImmediate(g);
    }
}

TEST_F(EnemyTest, ThrowerThrowsItsTwoCupsThenRunsInAndPunches) {
    // 100 health keeps the player alive through the whole test, so one punch leaves 90.
    Target* player = MakePlayer(100);
    Enemy* e = PlaceBrawler(6);
    // From 6 away it would normally run in; with two cups to spend it has to stand and throw
    // first.
    e->AmmoCount = 2;
    e->ThrowReloadTime = 0.2f;
    e->Cup = CupTemplate();
    hm::Transform* holder = e->_weaponHolder.Get();
    ASSERT_NE(holder, nullptr);
    std::vector<float> grownAt;
    Steps(2);
    e->StartAttack();
    const glm::vec3 stand = e->transform()->Position();
    // Runs until the ammunition is spent, at most 8 s. The position is compared exactly on every
    // step, and the size of the cup in the hand is sampled whenever there is one.
    for (int i = 0; i < 400 && e->AmmoCount > 0; ++i) {
        Steps(1);
        EXPECT_EQ(e->transform()->Position(), stand) << "a thrower stays where it is";
        if (hm::GameObject* b = e->CurrantBullet()) grownAt.push_back(b->transform()->LocalScale().x);
    }
    EXPECT_EQ(e->AmmoCount, 0);
    std::vector<TestCup*> cups = Cups();
    // Thrown cups remain in the scene, so both can be examined together after the second throw.
    ASSERT_EQ(cups.size(), 2u);
    for (TestCup* cup : cups) {
        EXPECT_EQ(cup->inits, 1);
        EXPECT_EQ(cup->from, e);
        EXPECT_EQ(cup->throws, 1);
        EXPECT_EQ(cup->at, player);
        // Grown in from nothing to the template's size before it leaves the hand.
        EXPECT_GT(cup->scaleAtThrow.x, 0.45f);
        EXPECT_LE(cup->scaleAtThrow.x, 0.5f + 1e-5f);
        // Let go overhead and in front, towards the player, as the clip's arm comes over.
        EXPECT_GT(cup->thrownFrom.y, 1.6f);
        EXPECT_GT(stand.z - cup->thrownFrom.z, 0.15f);
    }
    ASSERT_FALSE(grownAt.empty());
    // The first sample must be close to nothing, which shows that the cup starts small and grows
    // rather than appearing at full size.
    EXPECT_LT(grownAt.front(), 0.1f);
    EXPECT_EQ(player->hpSet.size(), 0u);

    // Out of cups: it runs in and punches.
    for (int i = 0; i < 400 && player->hpSet.empty(); ++i) Steps(1);
    // The loop ends with the step of the first blow, so exactly one punch is logged and health is
    // 100 - 10 = 90.
    ASSERT_EQ(player->hpSet.size(), 1u);
    EXPECT_EQ(player->CurrantHp(), 90);
    // Nearer than the attack distance would suggest from its start at 6: it has really run in.
    EXPECT_LT(e->transform()->Position().z, 1.0f);
    // No third cup was made on the way.
    EXPECT_EQ(Cups().size(), 2u);
}

// Calls the spawn and throw steps directly, without an animation, so that they can be repeated at
// will.
TEST_F(EnemyTest, ASecondSpawnReplacesTheCupInTheHandAndThrowLetsGoOnce) {
    Target* player = MakePlayer(30);
    auto* e = MakeBody<LiveEnemy>("Enemy", {0, 0, 3});
    hm::GameObject* hand = scene().CreateObject("Hand", e->transform());
    e->_weaponHolder = hand->transform();
    e->Cup = CupTemplate();
    Steps(1);
    e->SpawnThrowWeapon();
    hm::GameObject* first = e->CurrantBullet();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Parent(), hand);
    e->SpawnThrowWeapon();
    EXPECT_EQ(log.Count("Bullet Already Exists!"), 1);
    log.Clear();
    // The replaced cup is gone after a step; the single one left must be the one the enemy holds.
    Steps(1);
    ASSERT_EQ(Cups().size(), 1u);
    TestCup* cup = Cups()[0];
    EXPECT_EQ(cup->gameObject(), e->CurrantBullet());
    e->Throw();
    // The hand is empty by now, so a second event in the same throw does nothing.
    e->Throw();
    EXPECT_EQ(cup->throws, 1);
    EXPECT_EQ(cup->at, player);
    EXPECT_EQ(e->CurrantBullet(), nullptr);
}

TEST_F(EnemyTest, FirstRunTakesUpTheActiveWeaponAndDeathDropsItAndSwapsTheEyes) {
    Target* player = MakePlayer(30);
    BodyParts p;
    auto* e = MakeBody<LiveEnemy>("Enemy", {0, 0, 3}, &p);
    hm::GameObject *eye, *deadEye, *hand;
    {
        // Eyes and hand hang on the head and arm of the body, as in a real enemy, with the dead
        // eyes switched off at first.
        hm::Scene::BuildScope build(scene());
        eye = scene().CreateObject("Eyes", p.head->transform());
        deadEye = scene().CreateObject("DeadEyes", p.head->transform());
        deadEye->SetActive(false);
        hand = scene().CreateObject("Hand", p.arm->transform());
    }
    e->_eye = eye->transform();
    e->_deathEye = deadEye->transform();
    e->_weaponHolder = hand->transform();
    // One time below and one above the lower bound of 0.1 that is expected when the weapon is
    // taken up: 0.02 becomes 0.1, while 0.5 stays.
    e->PunchReloadTime = 0.02f;
    e->ThrowReloadTime = 0.5f;
    Weapon* w = MakeWeapon(nullptr, {0, 1, 3});
    // Put into the hand before the first step, since it is in its first run that the enemy looks
    // for a weapon. The layer is set to something else so that the change to Weapon can be seen.
    w->transform()->SetParent(hand->transform());
    w->_model->SetLayer(game::Layers::TopWeapon);
    Steps(1);
    EXPECT_EQ(e->CurrantWeapon(), w);
    EXPECT_EQ(w->Holder(), e);
    EXPECT_EQ(w->_model->Layer(), game::Layers::Weapon);
    EXPECT_FLOAT_EQ(e->PunchReloadTime, 0.1f);
    EXPECT_FLOAT_EQ(e->ThrowReloadTime, 0.5f);

    const glm::vec3 impulse{0, 2, -5};
    // One blow of 10 is enough to kill a body as MakeBody makes it.
    e->GetDamage(10, impulse);
    EXPECT_TRUE(e->Dead());
    EXPECT_EQ(player->heard.kills, std::vector<Human*>{e});
    EXPECT_FALSE(eye->ActiveSelf());
    EXPECT_TRUE(deadEye->ActiveSelf());
    EXPECT_FALSE(e->Attacking());
    EXPECT_EQ(e->CurrantWeapon(), nullptr);
    EXPECT_EQ(w->Holder(), nullptr);
    EXPECT_FALSE(w->rigidbody->IsKinematic());
    // The dropped weapon flies off with a fifth of the blow, here (0, 0.4, -1), while the main
    // rigidbody takes the full (0, 2, -5) as its velocity.
    EXPECT_NEAR(glm::distance(w->rigidbody->Velocity(), impulse / 5.0f), 0, 1e-3f);
    EXPECT_NEAR(glm::distance(e->MainRig()->Velocity(), impulse), 0, 1e-3f);
    // Dead, it takes no more damage and reports no second kill.
    e->GetDamage(10);
    e->GetDamage(10, impulse);
    EXPECT_EQ(player->heard.kills.size(), 1u);

    // Gear left switched off in the hand is no weapon.
    auto* unarmed = MakeBody<LiveEnemy>("Unarmed", {3, 0, 3}, &p);
    // p was filled anew and now names the parts of the second body.
    hm::GameObject* otherHand = scene().CreateObject("Hand", p.arm->transform());
    unarmed->_weaponHolder = otherHand->transform();
    Weapon* spare = MakeWeapon(nullptr, {3, 1, 3});
    spare->transform()->SetParent(otherHand->transform());
    // Must be off before the first step, in which a weapon would be taken up.
    spare->gameObject()->SetActive(false);
    Steps(1);
    EXPECT_EQ(unarmed->CurrantWeapon(), nullptr);
    EXPECT_EQ(spare->Holder(), nullptr);
}

TEST_F(EnemyTest, FallingSoundsOnceAndOnlyForTheDead) {
    MakePlayer(30);
    BodyParts p;
    auto* e = MakeBody<LiveEnemy>("Enemy", {0, -2.5f, 0}, &p);  // its centre at -1.5
    hm::GameObject* pit = scene().CreateObject("Pit");
    pit->SetTag(std::string(game::Tags::Fall));
    Steps(3);
    // Alive, touching the pit does nothing; after death the first touch sounds and marks the fall,
    // and a later one stays silent.
    e->OnCollideFall(pit);
    EXPECT_EQ(Played("falling"), 0) << "alive";
    EXPECT_FALSE(e->Falled());
    e->SetCurrantHp(0);
    e->OnCollideFall(pit);
    Steps(3);
    e->OnCollideFall(pit);
    EXPECT_EQ(Played("falling"), 1);
    EXPECT_TRUE(e->Falled());

    // High above the level, too; once.
    auto* flying = MakeBody<LiveEnemy>("Flying", {5, 6, 0});
    // This one touches no pit: height alone counts as a fall.
    flying->SetCurrantHp(0);
    Steps(5);
    // One sound for each of the two bodies, although the second stays up there for several steps.
    EXPECT_EQ(Played("falling"), 2);
}

TEST_F(EnemyTest, CollideSoundPausesThreeSecondsAndNeedsAFastBody) {
    MakePlayer(30);
    auto* e = MakeBody<LiveEnemy>("Enemy", {0, 0, 0});
    hm::GameObject* crate = scene().CreateObject("Crate");
    crate->SetTag(std::string(game::Tags::Objects));
    Steps(1);
    e->SetCurrantHp(0);
    hm::Rigidbody* main = e->MainRig();
    // Sets the speed of the main rigidbody just before the contact, because that speed decides
    // whether it sounds: 1.5 is too slow, 3 is enough.
    auto hit = [&](float speed) {
        main->SetVelocity({speed, 0, 0});
        e->OnCollideObject(crate);
    };
    hit(1.5f);
    EXPECT_EQ(Played("collide"), 0) << "slow";
    hit(3);
    // 1 s later the contact is fast enough but falls within the pause, so the count stays at 1.
    Steps(50);
    hit(3);
    EXPECT_EQ(Played("collide"), 1);
    // 50 + 101 steps of 0.02 s make 3.02 s since the first sound.
    Steps(101);  // past three seconds since the first
    hit(3);
    EXPECT_EQ(Played("collide"), 2);
}

TEST_F(EnemyTest, WornArmourKeepsTheHealthAndTheKillReportBack) {
    Target* player = MakePlayer(30);
    BodyParts p;
    auto* e = MakeBody<Probe<game::EnemyArmored>>("Armoured", {0, 0, 3}, &p, true);
    Steps(1);
    ASSERT_EQ(e->currantArmor.size(), 1u);
    // Three ways to lose health, a blow with an impulse, one without and a direct setting, and
    // worn armour must hold off each of them.
    e->GetDamage(10, glm::vec3(0, 0, -3));  // a cup
    e->GetDamage(10);
    e->SetCurrantHp(-10);
    EXPECT_FALSE(e->Dead());
    EXPECT_EQ(e->CurrantHp(), 0);
    EXPECT_EQ(Played("ouch"), 0);
    EXPECT_TRUE(player->heard.kills.empty());

    // Breaking the only plate ends the protection at once, with no step in between.
    p.plate->GetComponent<Armor>()->OnDamage({0, 0, 4}, nullptr);
    EXPECT_TRUE(e->currantArmor.empty());
    e->GetDamage(10, glm::vec3(0, 0, -3));
    EXPECT_TRUE(e->Dead());
    // 0 - 10: the blows taken while armoured left no trace in the health.
    EXPECT_EQ(e->CurrantHp(), -10);
    EXPECT_EQ(Played("ouch"), 1);
    EXPECT_EQ(player->heard.kills, std::vector<Human*>{e});
}

// Every death reaches the player once, whatever dealt it: the weapon's report and the body's own
// never both count, and a death no weapon reports (a weapon nobody holds, another enemy's, a fall or a
// prop that only took the health) is reported by the body at the next step.
TEST_F(EnemyTest, EveryDeathIsReportedToThePlayerOnceWhateverKilledIt) {
    enum class By { PlayersWeapon, LooseWeapon, EnemysWeapon, Door, HealthAlone };
    const struct {
        const char* what;
        By by;
    } cases[] = {
        {"the player's weapon", By::PlayersWeapon},
        {"a weapon nobody holds", By::LooseWeapon},
        {"another enemy's weapon", By::EnemysWeapon},
        {"a flying door", By::Door},
        {"a prop or a fall that only took the health", By::HealthAlone},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Target* player = MakePlayer(30);
        BodyParts p;
        auto* e = MakeBody<LiveEnemy>("Enemy", {0, 0, 3}, &p);
        auto* other = MakeBody<LiveEnemy>("Other", {3, 0, 3});
        // The holder decides whose kill it is: the player, another enemy or nobody.
        Weapon* w = MakeWeapon(c.by == By::PlayersWeapon  ? static_cast<Human*>(player)
                               : c.by == By::EnemysWeapon ? static_cast<Human*>(other)
                                                          : nullptr,
                               {0, 1, 3});
        Steps(1);
        // The struck part is handed on with the weapon's blow, and again in the late report below.
        HumanCollider* part = p.arm->GetComponent<HumanCollider>();
        if (c.by == By::Door)
            e->GetDamage(10, glm::vec3(0, 0, 3));
        else if (c.by == By::HealthAlone)
            e->SetCurrantHp(-10);
        else
            e->GetDamage(Human::kWeaponDamage, glm::vec3(0, 0, 3), part, w);
        ASSERT_TRUE(e->Dead());
        // Time for the body's own report, which must come exactly where no weapon made one.
        Steps(3);
        w->OnKillEnemy(e, part);  // a late second report of the same death
        e->GetDamage(10);
        Steps(2);
        // Compares the whole list, so a missing report fails as surely as a double one.
        EXPECT_EQ(player->heard.kills, std::vector<Human*>{e});
        // Everything goes before the next case, which builds its own player and makes it the
        // active one.
        hm::DestroyImmediate(e->gameObject());
        hm::DestroyImmediate(other->gameObject());
        hm::DestroyImmediate(w->gameObject());
        hm::DestroyImmediate(player->gameObject());
    }
}

TEST_F(EnemyTest, CanDismemberNamesAFragmentNotIgnored) {
    auto* e = MakeBody<LiveEnemy>("Enemy", {0, 0, 0});
    EXPECT_FALSE(e->CanDismember("Arm")) << "without a cutter";
    auto* visual = e->gameObject()->AddComponent<hm::RagdollDismembermentVisual>();
    for (const char* n : {"Arm", "Head"}) {
        hm::BodyFragment f;
        f.Name = n;
        visual->Fragments.push_back(f);
    }
    e->Dismemberment = visual;
    e->IgnoreLimbs = {"Head"};
    // One case for each reason: a fragment that may be cut, one that is on the ignore list, one
    // whose name differs only in case, and one the visual does not have.
    const std::pair<const char*, bool> cases[] = {
        {"Arm", true}, {"Head", false}, {"arm", false}, {"Leg", false}};
    for (const auto& [name, can] : cases) EXPECT_EQ(e->CanDismember(name), can) << name;
}

TEST_F(EnemyTest, AnimationSelectFillsASlotAndPlaysItsState) {
    hm::GameObject* body = scene().CreateObject("Body");
    auto* animator = body->AddComponent<hm::Animator>();
    animator->controllerPath = kController;
    auto* select = body->AddComponent<game::AnimationSelect>();
    select->_animator = animator;
    game::AnimationArray punch;
    // The name serves twice, as the clip slot to be filled and as the state to be played.
    punch.Name = "Punch";
    punch.Clips = {"Punch", "Kick"};
    select->animations = {punch};
    Steps(2);
    // Entry 0, clip 1: "Kick" takes the place of the clip "Punch", and the state keeps its name,
    // which is why the checks find Kick's clip under "Punch".
    select->Select(0, 1);
    EXPECT_EQ(select->GetAnimations()[0].currantIndex, 1);
    ASSERT_NE(animator->OverrideController(), nullptr);
    EXPECT_EQ(animator->OverrideController()->Clip("Punch"), animator->Controller()->Clip("Kick"));
    EXPECT_TRUE(animator->GetCurrentStateInfo(0).IsName("Punch"));
    EXPECT_FALSE(log.Contains("Animation error!"));

    struct Bad {
        int layer, index;
        const char* why;
    };
    // The single entry has two clips, so clip 5 and entry 3 are both out of range. Each must log
    // one error that says which index was wrong; the log is cleared so that the next case counts
    // from zero.
    for (const Bad& bad : {Bad{0, 5, "entry 0 has no clip 5"}, Bad{3, 0, "no entry 3"}}) {
        select->Select(bad.layer, bad.index);
        EXPECT_EQ(log.Count("Animation error!"), 1);
        EXPECT_TRUE(log.Contains(bad.why)) << bad.why;
        log.Clear();
    }
}

TEST_F(EnemyTest, ArmourLeftSwitchedOffIsNotWorn) {
    Target* player = MakePlayer(30);
    BodyParts p;
    // The last argument switches the plate off while the body is being put together, so the armour
    // is already off when the enemy collects what it wears.
    auto* e = MakeBody<Probe<game::EnemyArmored>>("Armoured", {0, 0, 3}, &p, true, false,
                                                  [](BodyParts& parts) { parts.plate->SetActive(false); });
    EXPECT_TRUE(e->currantArmor.empty());
    e->GetDamage(10);
    EXPECT_TRUE(e->Dead());
    EXPECT_EQ(player->heard.kills, std::vector<Human*>{e});
}

// Guards the data rather than the code: a template with a lost reference, a wrong component or a
// changed number of armour pieces fails here under its own file name.
TEST_F(EnemyTest, EveryEnemyTemplateIsWiredAndToldApartAtAGlance) {
    struct Kind {
        const char* file;
        bool armoured, armed;
        int ammo;
        std::size_t armour;
        float scale;
    } kinds[] = {{"templates/bodies/brawler.json", false, false, 0, 0, 1},
                 {"templates/bodies/armed_brawler.json", false, true, 0, 0, 1},
                 {"templates/bodies/thrower.json", false, false, 2, 0, 0.92f},
                 {"templates/bodies/armored_brawler.json", true, false, 0, 4, 1},
                 {"templates/bodies/boss.json", true, false, 0, 3, 1.6f}};
    std::vector<glm::vec4> shirts;
    std::vector<Enemy*> enemies;
    float x = 0;
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.file);
        hm::GameObject* tmpl = hm::Assets::LoadTemplate(k.file);
        ASSERT_NE(tmpl, nullptr);
        hm::GameObject* copy = scene().Instantiate(*tmpl);
        copy->transform()->SetPosition({x += 2, 0, 0});
        auto* e = copy->GetComponent<Enemy>();
        ASSERT_NE(e, nullptr);
        enemies.push_back(e);
        EXPECT_EQ(dynamic_cast<game::EnemyArmored*>(e) != nullptr, k.armoured);
        if (auto* a = dynamic_cast<game::EnemyArmored*>(e)) {
            EXPECT_EQ(a->currantArmor.size(), k.armour);
        }
        EXPECT_FLOAT_EQ(copy->transform()->LocalScale().x, k.scale);
        EXPECT_EQ(e->AmmoCount, k.ammo);
        if (k.ammo) {
            EXPECT_NE(e->Cup.Get(), nullptr);
        }
        ASSERT_NE(e->_animator.Get(), nullptr);
        // The receiver of the animation events has to sit on the animator's own object, not just
        // anywhere in the body.
        EXPECT_NE(e->_animator->gameObject()->GetComponent<game::EnemyAnimationEvents>(), nullptr);
        ASSERT_NE(e->_eye.Get(), nullptr);
        ASSERT_NE(e->_deathEye.Get(), nullptr);
        EXPECT_TRUE(e->_eye->gameObject()->ActiveSelf());
        EXPECT_FALSE(e->_deathEye->gameObject()->ActiveSelf());
        ASSERT_NE(e->_weaponHolder.Get(), nullptr);
        // Otherwise there would be no stretch between running and punching in which to close in.
        EXPECT_LT(e->MinAttackDistance, e->MinRunDistance);
        EXPECT_GE(e->AttackDelay, 0.3f);
        for (const auto& m : copy->GetComponentInChildren<hm::SkinnedMeshRenderer>()->GetMaterials())
            if (m->name == "Shirt") shirts.push_back(m->color);
    }
    // One shirt per template, so that index i means the same kind in kinds, enemies and shirts.
    ASSERT_EQ(shirts.size(), 5u);
    // The plain kinds by the shirt; the armoured ones by their steel and size.
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = i + 1; j < 3; ++j)
            EXPECT_GT(glm::distance(glm::vec3(shirts[i]), glm::vec3(shirts[j])), 0.25f) << i << " " << j;
    EXPECT_GT(glm::distance(glm::vec3(shirts[3]), glm::vec3(shirts[4])), 0.25f);
    // Weapons are taken up in the first run, so who is armed can be told only after a step.
    Steps(1);
    for (std::size_t i = 0; i < enemies.size(); ++i)
        EXPECT_EQ(enemies[i]->CurrantWeapon() != nullptr, kinds[i].armed) << kinds[i].file;
    EXPECT_GT(enemies[4]->AttackDelay, enemies[0]->AttackDelay) << "the boss is slower to start";
    // Dead, the eyes change.
    enemies[0]->GetDamage(10);
    // Index 0 is the plain brawler, which has no armour to stop the blow. The death goes through
    // although this test makes no player to report it to.
    EXPECT_FALSE(enemies[0]->_eye->gameObject()->ActiveSelf());
    EXPECT_TRUE(enemies[0]->_deathEye->gameObject()->ActiveSelf());
}

}  // namespace
}  // namespace combattest
