#include <cmath>

#include "engine/core/Time.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/combat/ThrowWeapon.h"
#include "game/flow/GameTime.h"
#include "game/flow/LevelManagement.h"
#include "tests/game/combat/CombatFixture.h"

namespace combattest {
namespace {

using game::IThrowable;
using game::ThrowWeapon;

constexpr float kSlow = 1.0f / 3.0f;

// A thrower as the enemy behaviour makes one: a kill by damage without a weapon is reported by the
// body itself, once, when that damage kills it.
class Thrower : public Probe<game::Enemy> {
public:
    int killsReported = 0;
    using Probe<game::Enemy>::GetDamage;
    void GetDamage(int hp) override {
        Report([&] { Probe<game::Enemy>::GetDamage(hp); });
    }
    void GetDamage(int hp, const glm::vec3& impulse) override {
        Report([&] { Probe<game::Enemy>::GetDamage(hp, impulse); });
    }

private:
    template <class F>
    void Report(F damage) {
        if (Dead()) return;
        damage();
        if (Dead()) ++killsReported;
    }
};

// The player's side: what it was asked to watch.
class Target : public PlayerProbe {
public:
    std::vector<std::pair<IThrowable*, float>> followed;
    void FollowObject(IThrowable* obj, float ratio) override { followed.emplace_back(obj, ratio); }
};

class ThrowTest : public CombatTest {
protected:
    void SetUp() override {
        CombatTest::SetUp();
        game::SoundItem item;
        item.id = "broke_cup";
        item.SetClips(
            {hm::AudioClip::Create("combat/broke_cup", std::vector<std::int16_t>(8000 * 10, 0), 1, 8000)});
        sounds->soundItems.push_back(item);
        hm::Scene::BuildScope build(scene());
        // A level holder that only holds: the level is this test's own.
        hm::GameObject* holder = scene().CreateObject("LevelManager");
        holder->AddComponent<game::LevelManagement>()->SetEnabled(false);
        level = scene().CreateObject("Level", holder->transform())->transform();
    }
    void TearDown() override {
        game::GameTime::Normal();
        CombatTest::TearDown();
    }

    // A thrower standing `apart` along +Z from the player at the origin; health 0, so the first damage
    // kills.
    void Fighters(float apart = 6) {
        BodyParts t, p;
        hand = {0.3f, 1.5f, apart - 0.5f};
        thrower = MakeBody<Thrower>("Thrower", {0, 0, apart}, &t);
        player = MakeBody<Target>("Player", {0, 0, 0}, &p);
        thrower->_lowSpine = t.hips->transform();
        player->_lowSpine = p.hips->transform();
        player->SetRawHp(30);
    }

    // A cup as the template makes it, in `owner`'s hand.
    ThrowWeapon* MakeCup(Human* owner, float speed, float destroyAt = 0.3f, float slowAt = 2) {
        ThrowWeapon* cup = nullptr;
        {
            hm::Scene::BuildScope build(scene());
            hm::GameObject* g = scene().CreateObject("Cup");
            g->SetTag(std::string(game::Tags::Bullet));
            g->transform()->SetPosition(hand);
            auto* rb = g->AddComponent<hm::Rigidbody>();
            rb->SetMass(0.2f);
            rb->SetIsKinematic(true);
            auto* col = g->AddComponent<hm::SphereCollider>();
            col->SetRadius(0.08f);
            col->SetIsTrigger(true);
            auto* shards = scene().CreateObject("Shards", g->transform())->AddComponent<hm::ParticleSystem>();
            shards->playOnAwake = false;
            shards->bursts = {{0, 8}};
            cup = g->AddComponent<ThrowWeapon>();
            cup->Speed = speed;
            cup->DistanceToDestroy = destroyAt;
            cup->SlowTimeDistance = slowAt;
            cup->FlyWay = hm::Curve::Smooth({{0, 0}, {0.5f, 0.8f}, {1, 0}});
            cup->rigidbody = rb;
            cup->collider = col;
            cup->_particle = shards;
        }
        cup->Init(owner);
        return cup;
    }

    // Runs steps until the cup is gone (destroyed at the end of its frame) or `limit` is reached; the
    // number of steps run.
    int StepsUntilGone(ThrowWeapon* cup, int limit = 400) {
        hm::Ref<ThrowWeapon> ref(cup);
        int n = 0;
        while (ref && n < limit) {
            Steps(1);
            ++n;
        }
        return n;
    }

    // Sounds play under the level.
    int Played(const std::string& id) {
        int n = 0;
        for (const auto& g : level->gameObject()->Children())
            if (g->Name() == "source: " + id) ++n;
        return n + CombatTest::Played(id);
    }

    // Everything but the sounds and the level holder, and what the level holds.
    void Clear() {
        std::vector<hm::GameObject*> gone;
        for (hm::GameObject* g : scene().Roots())
            if (g->Name() != "Sounds" && g->Name() != "LevelManager") gone.push_back(g);
        for (const auto& child : level->gameObject()->Children()) gone.push_back(child.get());
        for (hm::GameObject* g : gone) hm::DestroyImmediate(g);
        game::GameTime::Normal();
    }

    static float Distance(const ThrowWeapon* cup, const Human* to) {
        return glm::distance(cup->transform()->Position(), to->GetLowSpine()->Position());
    }

    glm::vec3 hand{0};
    hm::Transform* level = nullptr;
    Thrower* thrower = nullptr;
    Target* player = nullptr;
};

TEST_F(ThrowTest, HeldCupIsOwnedAndCannotTouchAnything) {
    Fighters();
    ThrowWeapon* cup = MakeCup(thrower, 5);
    EXPECT_EQ(cup->Owner(), thrower);
    EXPECT_FALSE(cup->collider->Enabled());
    EXPECT_FALSE(cup->Active());
    EXPECT_EQ(cup->GetTransform(), cup->transform());
    EXPECT_EQ(hm::Registry::Find("ThrowWeapon"), &hm::Registry::Get<ThrowWeapon>());
}

// However the flight goes, the cup ends on its target: once, with its shards and its sound.
TEST_F(ThrowTest, FlightAlwaysEndsInOneHitOnItsTarget) {
    enum class Then { Nothing, TargetSteps, TargetGone, ThrowerDies, ThrowerGone, BlockInTheWay };
    struct Case {
        const char* name;
        float speed, destroyAt;
        Then then;
        int maxSteps;  // the hit comes on this step after the throw at the latest
    } cases[] = {
        {"faster than one step", 1000, 0.3f, Then::Nothing, 1},
        {"ends by distance", 5, 0.3f, Then::Nothing, 60},
        {"ends by time (distance never close enough)", 5, 0, Then::Nothing, 60},
        {"target steps aside: the aim was taken at the throw", 5, 0.3f, Then::TargetSteps, 60},
        {"target gone in mid-flight", 5, 0.3f, Then::TargetGone, 60},
        {"thrower killed in mid-flight", 5, 0.3f, Then::ThrowerDies, 60},
        {"thrower gone in mid-flight", 5, 0.3f, Then::ThrowerGone, 60},
        {"a solid block on the way is flown through", 5, 0.3f, Then::BlockInTheWay, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fighters();
        // No slow motion here: the steps count the flight in scaled time.
        ThrowWeapon* cup = MakeCup(thrower, c.speed, c.destroyAt, 0);
        hm::ParticleSystem* shards = cup->_particle.Get();
        const glm::vec3 aim = player->GetLowSpine()->Position();
        const float span = glm::distance(hand, aim);
        cup->Throw(player);
        EXPECT_EQ(cup->transform()->Parent(), level);
        EXPECT_TRUE(cup->Active());
        EXPECT_TRUE(cup->collider->Enabled());
        EXPECT_FALSE(cup->rigidbody->IsKinematic());
        ASSERT_EQ(player->followed.size(), 1u);
        EXPECT_EQ(player->followed[0].first, cup);
        EXPECT_FLOAT_EQ(player->followed[0].second, 0.5f);
        EXPECT_EQ(player->CurrantHp(), 30) << "no hit before the first step";

        hm::Ref<Human> target(player);
        if (c.then == Then::TargetSteps) player->transform()->SetPosition({2, 0, 0});
        if (c.then == Then::BlockInTheWay) {
            hm::Scene::BuildScope build(scene());
            hm::GameObject* block = scene().CreateObject("Block");
            block->transform()->SetPosition({0, 1.5f, 3});
            block->AddComponent<hm::BoxCollider>()->SetSize({3, 3, 0.5f});
        }
        const bool midFlight =
            c.then == Then::TargetGone || c.then == Then::ThrowerDies || c.then == Then::ThrowerGone;
        if (midFlight) Steps(10);
        if (c.then == Then::TargetGone) hm::DestroyImmediate(player->gameObject());
        if (c.then == Then::ThrowerDies) {
            thrower->GetDamage(1);
            ASSERT_TRUE(thrower->Dead());
        }
        if (c.then == Then::ThrowerGone) hm::DestroyImmediate(thrower->gameObject());
        // The arc lifts the cup above the straight line on the way.
        float lift = 0;
        hm::Ref<ThrowWeapon> ref(cup);
        int steps = midFlight ? 10 : 0;
        while (ref && steps < 400) {
            const glm::vec3 p = cup->transform()->Position();
            const float along = glm::clamp(glm::dot(p - hand, aim - hand) / (span * span), 0.0f, 1.0f);
            lift = std::max(lift, p.y - glm::mix(hand, aim, along).y);
            Steps(1);
            ++steps;
        }
        EXPECT_FALSE(ref) << "the cup is destroyed";
        EXPECT_LE(steps, c.maxSteps);
        if (c.maxSteps > 1) {
            EXPECT_GT(steps, span / c.speed / kStep * 0.8f) << "flies at its speed";
            EXPECT_GT(lift, 0.5f);
        }
        if (target) {
            EXPECT_EQ(player->CurrantHp(), 29);
        }
        EXPECT_EQ(Played("broke_cup"), 1);
        EXPECT_EQ(shards->transform()->Parent(), level) << "the shards outlive the cup";
        EXPECT_TRUE(shards->IsPlaying());
        EXPECT_FLOAT_EQ(hm::Time::TimeScale(), 1);
        // Nothing more comes of it.
        Steps(5);
        if (target) {
            EXPECT_EQ(player->CurrantHp(), 29);
        }
        EXPECT_EQ(Played("broke_cup"), 1);
        Clear();
    }
}

// A cup that cannot fly does not hang in the air: it breaks on its target at once.
TEST_F(ThrowTest, CupWithoutSpeedBreaksOnItsTargetAtOnce) {
    Fighters();
    ThrowWeapon* cup = MakeCup(thrower, 0);
    hm::Ref<ThrowWeapon> ref(cup);
    cup->Throw(player);
    EXPECT_TRUE(cup->Broken());
    EXPECT_FALSE(cup->Active());
    EXPECT_EQ(player->CurrantHp(), 29);
    EXPECT_EQ(Played("broke_cup"), 1);
    Steps(1);
    EXPECT_FALSE(ref);
}

// Slow motion holds from the step after the cup comes within SlowTimeDistance until the flight ends.
TEST_F(ThrowTest, SlowMotionHoldsInsideTheSlowDistanceUntilTheFlightEnds) {
    enum class End { Hit, BeatOff, Destroyed };
    for (End end : {End::Hit, End::BeatOff, End::Destroyed}) {
        SCOPED_TRACE(static_cast<int>(end));
        Fighters();
        ThrowWeapon* cup = MakeCup(thrower, 5, 0.3f, 2);
        hm::Ref<ThrowWeapon> ref(cup);
        cup->Throw(player);
        bool wasInside = false;
        int slowSteps = 0;
        for (int i = 0; i < 400 && ref && cup->Active(); ++i) {
            Steps(1);
            const bool slow = std::abs(hm::Time::TimeScale() - kSlow) < 1e-6f;
            if (ref && cup->Active()) {
                EXPECT_EQ(slow, wasInside) << "step " << i;
                if (slow) {
                    EXPECT_FLOAT_EQ(hm::Time::FixedDeltaTime(), 0.02f / 3);
                }
                slowSteps += slow;
                wasInside = Distance(cup, player) < 2;
            }
            if (slowSteps == 5 && end == End::BeatOff) cup->BeatOff({0, 10, 30});
            if (slowSteps == 5 && end == End::Destroyed) hm::DestroyImmediate(cup->gameObject());
        }
        EXPECT_GE(slowSteps, 5);
        EXPECT_FLOAT_EQ(hm::Time::TimeScale(), 1);
        EXPECT_FLOAT_EQ(hm::Time::FixedDeltaTime(), 0.02f);
        if (end == End::BeatOff) {
            ASSERT_TRUE(ref);
            EXPECT_TRUE(cup->BeatedOff());
            EXPECT_FALSE(cup->Active());
            Steps(20);
            EXPECT_FLOAT_EQ(hm::Time::TimeScale(), 1) << "a beaten-off cup asks for no slow motion";
            EXPECT_EQ(player->CurrantHp(), 30);
        }
        Clear();
    }
}

// Knocked back at the thrower, the cup kills it: one blow, one kill report, one break.
TEST_F(ThrowTest, BeatenOffCupFliesBackAndKillsItsThrowerOnce) {
    Fighters(4.5f);
    ThrowWeapon* cup = MakeCup(thrower, 5);
    cup->Throw(player);
    while (Distance(cup, player) > 2) Steps(1);
    cup->BeatOff({0, 5, 40});
    EXPECT_EQ(Played("broke_cup"), 1) << "the knock";
    EXPECT_FALSE(cup->Active());
    EXPECT_TRUE(cup->rigidbody->UseGravity());
    // Towards the thrower's head, as fast as the swing allows within 4..10.
    const glm::vec3 v = cup->rigidbody->Velocity();
    EXPECT_NEAR(glm::length(v), 8, 0.5f);
    EXPECT_GT(v.z, 0);
    // A second knock re-aims it; the sound is not repeated.
    cup->BeatOff({0, 5, 40});
    EXPECT_EQ(Played("broke_cup"), 1);

    const int steps = StepsUntilGone(cup, 100);
    EXPECT_LT(steps, 100) << "the cup struck";
    EXPECT_TRUE(thrower->Dead());
    EXPECT_EQ(thrower->killsReported, 1);
    EXPECT_EQ(Played("broke_cup"), 2) << "the knock and the break";
    EXPECT_EQ(player->CurrantHp(), 30);
    // The blow throws the body up and along the cup's flight.
    EXPECT_GT(thrower->LastImpulse().y, 0);
    EXPECT_GT(thrower->LastImpulse().z, 0);
}

// A knocked cup that misses every enemy is a trigger that nothing holds up: it breaks on the first
// solid thing standing still (shards and sound, like a hit), never sinks into the ground, and one
// knocked out of the world is gone quietly soon after.
TEST_F(ThrowTest, BeatenOffCupThatMissesBreaksOnWhatStandsStill) {
    enum class Hurdle { None, Block, Stena, TriggerZone };
    struct Case {
        const char* name;
        bool ground;
        Hurdle hurdle;     // a slab from x = 2 to 2.4
        bool throwerGone;  // destroyed just before the knock, which then flies along the swing
        glm::vec3 knock;
        bool breaksPastHurdle;  // the shards lie beyond the slab
    } cases[] = {
        {"knocked too softly: falls short of its thrower", true, Hurdle::None, false, {0, 0, 5}, false},
        {"sideways onto the ground", true, Hurdle::None, true, {30, 10, 0}, true},
        {"straight down at full speed", true, Hurdle::None, true, {0, -80, 0}, false},
        {"into a solid block", true, Hurdle::Block, true, {30, 10, 0}, false},
        {"through a wall, which disarms it, onto the ground", true, Hurdle::Stena, true, {30, 10, 0}, true},
        {"through a trigger zone onto the ground", true, Hurdle::TriggerZone, true, {30, 10, 0}, true},
        {"out of the world", false, Hurdle::None, true, {30, 10, 0}, false},
    };
    const int lifetimeSteps = static_cast<int>(std::lround(ThrowWeapon::kLooseLifetime / kStep));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fighters(8);
        {
            hm::Scene::BuildScope build(scene());
            // As thick as the levels' floors.
            if (c.ground) fx.Ground({40, 0.5f, 40});
            if (c.hurdle != Hurdle::None) {
                hm::GameObject* h = scene().CreateObject("Hurdle");
                h->transform()->SetPosition({2.2f, 2, 0});
                if (c.hurdle == Hurdle::Stena) h->SetTag(std::string(game::Tags::Stena));
                auto* box = h->AddComponent<hm::BoxCollider>();
                box->SetSize({0.4f, 4, 20});
                box->SetIsTrigger(c.hurdle == Hurdle::TriggerZone);
            }
        }
        ThrowWeapon* cup = MakeCup(thrower, 5, 0.3f, 0);
        hm::ParticleSystem* shards = cup->_particle.Get();
        cup->Throw(player);
        while (Distance(cup, player) > 2) Steps(1);
        if (c.throwerGone) hm::DestroyImmediate(thrower->gameObject());
        cup->BeatOff(c.knock);
        hm::Ref<ThrowWeapon> ref(cup);
        hm::Ref<hm::ParticleSystem> shardsRef(shards);
        float lowest = cup->transform()->Position().y;
        int steps = 0;
        while (ref && steps < lifetimeSteps * 2) {
            Steps(1);
            ++steps;
            if (ref) lowest = std::min(lowest, cup->transform()->Position().y);
        }
        EXPECT_FALSE(ref) << "the cup object is gone";
        EXPECT_EQ(player->CurrantHp(), 30);
        if (!c.throwerGone) {
            EXPECT_FALSE(thrower->Dead()) << "a miss";
        }
        if (c.ground) {
            EXPECT_LT(steps, 100) << "broken where it landed, not left to time out";
            EXPECT_GT(lowest, -0.3f) << "never below the ground";
            EXPECT_EQ(Played("broke_cup"), 2) << "the knock and the break";
            ASSERT_TRUE(shardsRef);
            EXPECT_EQ(shards->transform()->Parent(), level);
            EXPECT_TRUE(shards->IsPlaying());
            const glm::vec3 at = shards->transform()->Position();
            EXPECT_LT(at.y, c.hurdle == Hurdle::Block ? 4.0f : 0.4f);
            EXPECT_EQ(at.x > 2.4f, c.breaksPastHurdle) << at.x;
        } else {
            EXPECT_GE(steps, lifetimeSteps - 1);
            EXPECT_LE(steps, lifetimeSteps + 2);
            EXPECT_EQ(Played("broke_cup"), 1) << "only the knock: nobody sees it go";
            EXPECT_FALSE(shardsRef) << "the shards go with it";
        }
        EXPECT_FLOAT_EQ(hm::Time::TimeScale(), 1);
        Clear();
    }
}

// What a beaten-off cup touches decides whether it still hurts: only a fast cup that has not met a
// wall harms an enemy, and only the first it meets.
TEST_F(ThrowTest, BeatenOffCupHurtsOnlyFastAndBeforeAWall) {
    struct Case {
        const char* name;
        bool wallFirst;
        float speed;  // when it reaches the enemy
        bool secondEnemy;
        bool hurts;
    } cases[] = {{"fast", false, 6, false, true},
                 {"slower than 1", false, 0.5f, false, false},
                 {"after a wall", true, 6, false, false},
                 {"two enemies at once: only one is struck", false, 6, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fighters();
        Thrower* other = c.secondEnemy ? MakeBody<Thrower>("Other", {0, 0, 3}) : nullptr;
        hm::GameObject* wall = nullptr;
        {
            hm::Scene::BuildScope build(scene());
            wall = scene().CreateObject("Wall");
            wall->SetTag(std::string(game::Tags::Stena));
            wall->transform()->SetPosition({0, 1, -4});
            wall->AddComponent<hm::BoxCollider>()->SetSize({4, 4, 0.2f});
        }
        ThrowWeapon* cup = MakeCup(thrower, 5);
        cup->Throw(player);
        Steps(3);
        cup->BeatOff({0, 0, 30});
        ASSERT_TRUE(cup->BeatedOff());
        hm::Rigidbody* rb = cup->rigidbody.Get();
        rb->SetUseGravity(false);
        if (c.wallFirst) {
            rb->transform()->SetPosition({0, 1, -4});
            Steps(1);
            EXPECT_FALSE(cup->BeatedOff()) << "the wall disarms it";
        }
        // Into the thrower's hips (and the other enemy's, standing in the same place) at the given speed.
        const glm::vec3 hips = thrower->GetCenter();
        if (other) other->transform()->SetPosition(thrower->transform()->Position());
        rb->transform()->SetPosition(hips - glm::vec3(0, 0, 0.3f));
        rb->SetVelocity({0, 0, c.speed});
        hm::Ref<ThrowWeapon> ref(cup);
        Steps(4);
        const int hurt = (thrower->Dead() ? 1 : 0) + (other && other->Dead() ? 1 : 0);
        EXPECT_EQ(hurt, c.hurts ? 1 : 0);
        EXPECT_EQ(thrower->killsReported + (other ? other->killsReported : 0), c.hurts ? 1 : 0);
        EXPECT_EQ(!ref, c.hurts) << "the cup breaks on the enemy it hurts";
        EXPECT_EQ(player->CurrantHp(), 30);
        Clear();
    }
}

// The player's weapon knocks a flying cup away only while the player lives, and never its own cup.
TEST_F(ThrowTest, PlayersWeaponBeatsOffOnlyAnEnemysCupWhileAlive) {
    struct Case {
        const char* name;
        bool playerDead, playersOwnCup, beatsOff;
    } cases[] = {{"alive, the enemy's cup", false, false, true},
                 {"dead", true, false, false},
                 {"its own cup", false, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fighters();
        Weapon* w = MakeWeapon(player, {2, 1, 1});
        ThrowWeapon* cup = MakeCup(c.playersOwnCup ? static_cast<Human*>(player) : thrower, 5);
        cup->Throw(player);
        Steps(10);
        if (c.playerDead) player->SwitchRagdoll(true);
        // The blade meets the cup where the cup is now.
        for (int i = 0; i < 3 && cup->Active(); ++i) HoldAt(w, cup->transform()->Position());
        EXPECT_EQ(cup->BeatedOff(), c.beatsOff);
        EXPECT_EQ(cup->Active(), !c.beatsOff);
        EXPECT_EQ(Played("broke_cup"), c.beatsOff ? 1 : 0);
        Clear();
    }
}

}  // namespace
}  // namespace combattest
