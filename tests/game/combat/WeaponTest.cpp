/*
 * Moves a weapon by hand through physics steps and checks what its turn and travel do to bodies,
 * crates, thrown cups, props, sounds, sparks and the trail. The usual course is to make the bodies
 * and park the weapon clear of them, run one step so that there is an earlier pose to measure
 * from, then bring it onto a target and read what the probes and the sound counter recorded.
 * SwingTo turns the weapon as it moves, HoldAt moves it without a swing, and that difference
 * decides many of the results. Where several cases share one scene, the round ends by clearing
 * what it made. Times are counted in steps of 0.02 s.
 */
#include <cmath>

#include "tests/game/combat/CombatFixture.h"

#include "engine/physics/PhysicsWorld.h"
#include "game/combat/IDestroyable.h"
#include "game/combat/IThrowable.h"

namespace combattest {
namespace {

// Parking place behind the bodies, which stand at z = 0 and beyond, so the settling step after the
// weapon is made brings no touch.
const glm::vec3 kAway{0, 1, -3};

class WeaponTest : public CombatTest {};

TEST_F(WeaponTest, FirstStepMeasuresFromThePoseTheWeaponWasMadeIn) {
    // Made far from the origin, tilted, right inside an enemy's arm: measured against the origin and a
    // zero axis, the first step would read a swing of 1 / step and kill the enemy on the spot.
    BodyParts e;
    auto* enemy = MakeBody<EnemyProbe>("Enemy", {0, 0, 2}, &e);
    auto* holder = MakeBody<BodyProbe>("Holder", {0, 0, 0});
    auto* w = MakeWeapon<ProbeWeapon>(holder, PositionOf(e.arm));
    w->transform()->SetRotation(hm::EulerToQuat({30, 0, 40}));
    Steps(3);
    // One entry per step, which lets the checks below look at the very first one.
    ASSERT_EQ(w->swings.size(), 3u);
    EXPECT_NEAR(w->swings[0], 0, 1e-3f);
    EXPECT_EQ(w->impulses[0], glm::vec3(0));
    EXPECT_EQ(w->CurrantImpulse(), glm::vec3(0));
    EXPECT_FALSE(enemy->Dead());
    EXPECT_TRUE(holder->heard.hits.empty());
    EXPECT_EQ(Played("hit_enemy"), 0);
}

TEST_F(WeaponTest, SwingRateAndSpeedFollowTheTurnAndTravelOfEachStep) {
    auto* w = MakeWeapon<ProbeWeapon>(nullptr, {1, 1, 1});
    Steps(1);
    w->transform()->SetPositionAndRotation({1.1f, 1, 1}, hm::EulerToQuat({0, 0, 60}));
    Steps(1);
    // The rate is one minus the cosine of the angle turned, divided by the step: cos 60° is 0.5,
    // so 0.5 / 0.02 = 25. The travel made in the same step must not leak into it.
    EXPECT_NEAR(w->swings.back(), (1 - std::cos(glm::radians(60.0f))) / kStep, 1e-3f);
    // Travel over time, with the turn left out: 0.1 / 0.02 = 5 along x.
    EXPECT_NEAR(w->impulses.back().x, 0.1f / kStep, 1e-3f);
    // Impulse scales what the weapon hands out, not what it measures.
    w->Impulse = 2;
    // No step runs after Impulse is set, so the factor has to be applied when the value is asked
    // for: 5 was measured, 10 is handed out.
    EXPECT_NEAR(w->CurrantImpulse().x, 2 * 0.1f / kStep, 1e-3f);
}

TEST_F(WeaponTest, SwingEqualToMinSwingCountsAsAHit) {
    // The rows stand on both sides of the threshold. A swing equal to MinSwing or 0.001 above it
    // hits, one 0.001 below it does not, so the comparison has to include equality.
    struct Case {
        float offset;  // MinSwing minus the measured swing
        bool hit;
    } cases[] = {{0, true}, {-1e-3f, true}, {1e-3f, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.offset);
        BodyParts e;
        auto* enemy = MakeBody<EnemyProbe>("Enemy", {0, 0, 2}, &e);
        auto* holder = MakeBody<BodyProbe>("Holder", {0, 0, 0});
        auto* w = MakeWeapon<ProbeWeapon>(holder, kAway);
        // The threshold is tied to the swing actually measured, since a fixed number could not be
        // made to match a computed float exactly.
        w->thresholdAtSwing = true;
        w->thresholdOffset = c.offset;
        Steps(1);
        SwingTo(w, PositionOf(e.arm));
        // Makes sure the weapon really turned. With a swing near zero the offsets of 0.001 would
        // no longer be small beside it, and the rows would prove little.
        EXPECT_GT(w->swings.back(), 0.1f);
        EXPECT_EQ(enemy->Dead(), c.hit);
        EXPECT_EQ(holder->heard.hits.size(), c.hit ? 1u : 0u);
        EXPECT_EQ(Played("hit_enemy"), c.hit ? 1 : 0);
        // The next round builds its bodies and weapon in the same places, so the old ones have to
        // be gone first or they would be touched as well. The "Sounds" root is kept.
        for (hm::GameObject* g : scene().Roots())
            if (g->Name() != "Sounds") hm::DestroyImmediate(g);
    }
}

TEST_F(WeaponTest, HoldersOwnBodyIsNotHurtButTheHitStillSounds) {
    BodyParts own;
    auto* holder = MakeBody<BodyProbe>("Holder", {0, 0, 0}, &own);
    auto* w = MakeWeapon(holder, kAway);
    Steps(1);
    SwingTo(w, PositionOf(own.arm));
    EXPECT_FALSE(holder->Dead());
    EXPECT_EQ(holder->RawHp(), 0);
    EXPECT_TRUE(holder->heard.hits.empty());
    EXPECT_EQ(Played("ouch"), 0);
    // The strike is still heard although no damage, kill report or "ouch" came of it: the sound
    // does not depend on whether the body may be hurt.
    EXPECT_EQ(Played("hit_enemy"), 1);
}

TEST_F(WeaponTest, HitsWithinAQuarterSecondMakeOneHitSound) {
    // Sized before the loop because MakeBody is given pointers to the elements; growing the vector
    // afterwards could move them.
    std::vector<BodyParts> parts(3);
    std::vector<EnemyProbe*> enemies;
    // Spaced 3 apart along x, so that a swing at one arm leaves the neighbours untouched.
    for (int i = 0; i < 3; ++i) enemies.push_back(MakeBody<EnemyProbe>("Enemy", {3.0f * i, 0, 2}, &parts[i]));
    auto* holder = MakeBody<BodyProbe>("Holder", {0, 0, 0});
    auto* w = MakeWeapon(holder, kAway);
    Steps(1);
    SwingTo(w, PositionOf(parts[0].arm));
    SwingTo(w, PositionOf(parts[1].arm));
    EXPECT_TRUE(enemies[0]->Dead());
    EXPECT_TRUE(enemies[1]->Dead());
    // Two kills, one sound: the pause holds back the sound and not the damage.
    EXPECT_EQ(Played("hit_enemy"), 1);
    // 13 steps of 0.02 s make 0.26 s, enough even without counting the step of the second swing.
    Steps(13);  // past 0.25 s since the first
    SwingTo(w, PositionOf(parts[2].arm));
    EXPECT_TRUE(enemies[2]->Dead());
    EXPECT_EQ(Played("hit_enemy"), 2);
    EXPECT_EQ(holder->heard.kills.size(), 3u);
}

// Each row takes away one of the two things a hit needs. The held weapon goes all the way from z =
// -3 to the enemy without turning, which shows that travel alone does not count as a swing; the
// other swings properly but has no holder.
TEST_F(WeaponTest, SlowTouchIsNoHitAndDroppedWeaponHurtsNobody) {
    struct Case {
        bool held;
        bool swing;
    } cases[] = {{true, false}, {false, true}};
    for (const auto& c : cases) {
        BodyParts e;
        auto* enemy = MakeBody<EnemyProbe>("Enemy", {0, 0, 2}, &e);
        auto* holder = MakeBody<BodyProbe>("Holder", {0, 0, 0});
        auto* w = MakeWeapon(c.held ? holder : nullptr, kAway);
        Steps(1);
        if (c.swing)
            SwingTo(w, PositionOf(e.arm));
        else
            HoldAt(w, PositionOf(e.arm));
        EXPECT_FALSE(enemy->Dead());
        EXPECT_EQ(Played("hit_enemy"), 0);
        for (hm::GameObject* g : scene().Roots())
            if (g->Name() != "Sounds") hm::DestroyImmediate(g);
    }
}

// A loose crate tagged "Objects", floating, beside the weapon along +x.
hm::GameObject* Crate(hm::test::PhysicsFixture& fx, const glm::vec3& at) {
    hm::GameObject* crate = fx.Box("Crate", at, true, 0.3f);
    crate->SetTag(std::string(game::Tags::Objects));
    // Without gravity the crate rests where it is put, so whatever velocity it shows later came
    // from the weapon.
    crate->GetComponent<hm::Rigidbody>()->SetUseGravity(false);
    return crate;
}

TEST_F(WeaponTest, ObjectPushIsCappedAtFifteenAndHappensOnce) {
    // The weapon creeps at 0.25 m/s, so the solver's own shove is small beside the push.
    struct Case {
        float impulse;
        // The creep of 0.005 per step is 0.25 m/s. Times 10 that is 2.5, halved 1.25; times 10000
        // it is 2500, and half of that is cut to 15.
        float expectedSize;  // |CurrantImpulse| / 2, at most 15
    } cases[] = {{10, 1.25f}, {1e4f, 15}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.impulse);
        auto* holder = MakeBody<BodyProbe>("Holder", {0, 0, -5});
        WeaponParts wp;
        auto* w = MakeWeapon(holder, {0, 1, 0}, &wp, true);
        w->Impulse = c.impulse;
        hm::GameObject* crate = Crate(fx, {0.27f, 1, 0});
        auto* crateBody = crate->GetComponent<hm::Rigidbody>();
        Steps(1);
        float x = 0;
        // Creeps on until the crate first moves, at most 20 steps or 0.1 in all, and stops there
        // so that the velocity is read right after the push.
        for (int i = 0; i < 20 && glm::length(crateBody->Velocity()) < 0.01f; ++i)
            HoldAt(w, {x += 0.005f, 1, 0});
        // Half way between the swing (+x) and up-and-away from the weapon (+x, +y).
        const glm::vec3 d = glm::normalize(glm::vec3(1, 1, 0));
        // d is about (0.71, 0.71, 0), so the mix is about (0.85, 0.35, 0). It is not normalized
        // again: for 1.25 the push is about (1.07, 0.44), for 15 about (12.8, 5.3).
        const glm::vec3 push = glm::mix(glm::vec3(1, 0, 0), d, 0.5f) * c.expectedSize;
        // The creep is along x, and so is the solver's shove. The y part therefore comes from the
        // push and can be held to 5 percent of its size, while x gets a wider margin.
        EXPECT_NEAR(crateBody->Velocity().y, push.y, 0.05f * c.expectedSize);
        EXPECT_NEAR(crateBody->Velocity().x, push.x, 0.5f);
        EXPECT_LE(glm::length(crateBody->Velocity()), 15.5f);
        // This is what keeps the push to a single one: afterwards the two colliders ignore each
        // other.
        EXPECT_TRUE(world().GetIgnoreCollision(*crate->GetComponent<hm::Collider>(), *w->GetCollider()));
        EXPECT_EQ(Played("hit_object"), 1);

        // Put back on the blade, at rest, after the sound's pause: no second push, no second sound.
        Steps(15);
        crate->transform()->SetPosition(PositionOf(wp.edge) + glm::vec3(0.2f, 0, 0));
        crateBody->SetVelocity(glm::vec3(0));
        for (int i = 0; i < 5; ++i) HoldAt(w, {x += 0.005f, 1, 0});
        EXPECT_LT(glm::length(crateBody->Velocity()), 0.01f);
        EXPECT_EQ(Played("hit_object"), 1);
        for (hm::GameObject* g : scene().Roots())
            if (g->Name() != "Sounds") hm::DestroyImmediate(g);
    }
}

TEST_F(WeaponTest, OnlyAWeaponOnThePlayersSidePushesObjectsAndOnlyAHeldOneSparks) {
    // Pushing and sparking have different conditions: with no holder there is neither, an enemy's
    // weapon sparks without pushing, and the BodyProbe's does both.
    enum class Holder { None, Enemy, Body };
    struct Case {
        Holder holder;
        bool pushes, sparks;
    } cases[] = {{Holder::None, false, false}, {Holder::Enemy, false, true}, {Holder::Body, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.holder));
        Human* holder = nullptr;
        if (c.holder == Holder::Enemy) holder = MakeBody<EnemyProbe>("Holder", {0, 0, -5});
        if (c.holder == Holder::Body) holder = MakeBody<BodyProbe>("Holder", {0, 0, -5});
        auto* w = MakeWeapon(holder, {0, 1, 0}, nullptr, true);
        w->Impulse = 10;
        hm::GameObject* crate = Crate(fx, {0.27f, 1, 0});
        Steps(1);
        float x = 0;
        for (int i = 0; i < 8; ++i) HoldAt(w, {x += 0.005f, 1, 0});
        // Read on y because plain contact shoves along x. With Impulse at 10 the lift is about
        // 0.44, well over the 0.1 asked for.
        EXPECT_EQ(crate->GetComponent<hm::Rigidbody>()->Velocity().y > 0.1f, c.pushes);
        EXPECT_EQ(Played("hit_object"), c.pushes ? 1 : 0);
        EXPECT_EQ(w->_particle->IsPlaying(), c.sparks);
        if (c.sparks) {
            // The sparks are moved to the weapon's top, not left where the particle object was
            // made.
            EXPECT_EQ(PositionOf(w->_particle->gameObject()), PositionOf(w->GetTop()->gameObject()));
        }
        for (hm::GameObject* g : scene().Roots())
            if (g->Name() != "Sounds") hm::DestroyImmediate(g);
    }
}

TEST_F(WeaponTest, SparksAreNotStruckOnTheHoldersOwnBody) {
    for (const bool own : {true, false}) {
        SCOPED_TRACE(own);
        BodyParts h, e;
        auto* holder = MakeBody<BodyProbe>("Holder", {0, 0, 0}, &h);
        auto* other = MakeBody<BodyProbe>("Other", {0, 0, 3}, &e);
        BodyProbe* struck = own ? holder : other;
        // Ragdolls hanging still in the air: their parts are bodies the solid edge can touch.
        struck->SwitchRagdoll(true);
        // Keeps the limp parts from falling, so the arm is still where its position is read when
        // the edge arrives.
        for (const auto& rb : struck->RigParts()) rb->SetUseGravity(false);
        auto* w = MakeWeapon(holder, {3, 1, 3}, nullptr, true);
        Steps(1);
        const glm::vec3 arm = PositionOf(own ? h.arm : e.arm);
        // Comes in from the +x side: eight steps of 0.005 bring the weapon from 0.31 to 0.27 of
        // the arm's centre, a slow touch rather than a jump into it.
        float x = arm.x + 0.31f;
        for (int i = 0; i < 8; ++i) HoldAt(w, {x -= 0.005f, arm.y, arm.z});
        EXPECT_EQ(w->_particle->IsPlaying(), !own);
        for (hm::GameObject* g : scene().Roots())
            if (g->Name() != "Sounds") hm::DestroyImmediate(g);
    }
}

TEST_F(WeaponTest, WeaponSwitchedOffDuringAPauseSoundsAgainWhenBack) {
    std::vector<BodyParts> parts(2);
    std::vector<EnemyProbe*> enemies;
    for (int i = 0; i < 2; ++i) enemies.push_back(MakeBody<EnemyProbe>("Enemy", {3.0f * i, 0, 2}, &parts[i]));
    auto* holder = MakeBody<BodyProbe>("Holder", {0, 0, 0});
    auto* w = MakeWeapon(holder, kAway);
    Steps(1);
    SwingTo(w, PositionOf(parts[0].arm));
    ASSERT_EQ(Played("hit_enemy"), 1);
    w->gameObject()->SetActive(false);  // stops the routine that would end the pause
    // 20 steps are 0.4 s, longer than the 0.25 s pause, so a second sound is due. If the pause
    // could be ended by the stopped routine alone, the weapon would stay mute from here on.
    Steps(20);
    w->gameObject()->SetActive(true);
    Steps(1);
    SwingTo(w, PositionOf(parts[1].arm));
    EXPECT_TRUE(enemies[1]->Dead());
    EXPECT_EQ(Played("hit_enemy"), 2);
}

TEST_F(WeaponTest, LayersOfTheModel) {
    // SetTopLayer changes something only while Override is on: without it model and mesh stay on
    // 9, with it both go to 10.
    struct Case {
        bool override_;
        void (*act)(Weapon&);
        int model, mesh;
    } cases[] = {
        {false, [](Weapon& w) { w.SetTopLayer(); }, 9, 9},
        {true, [](Weapon& w) { w.SetTopLayer(); }, 10, 10},
        {false,
         [](Weapon& w) {
             // Override is on for the raise and off again for the return, so SetNomalLayer has to
             // bring both back whatever the flag says by then.
             w.Override = true;
             w.SetTopLayer();
             w.Override = false;
             w.SetNomalLayer();
         },
         9, 9},
        // Dropping moves the model itself back, not its children.
        {true,
         [](Weapon& w) {
             w.SetTopLayer();
             w.ThrowOut(glm::vec3(0));
         },
         9, 10},
    };
    for (const auto& c : cases) {
        WeaponParts p;
        Weapon* w = MakeWeapon(nullptr, kAway, &p);
        w->Override = c.override_;
        c.act(*w);
        EXPECT_EQ(p.model->Layer(), c.model);
        EXPECT_EQ(p.mesh->Layer(), c.mesh);
        hm::DestroyImmediate(p.root);
    }
}

TEST_F(WeaponTest, ThrowOutLetsGoAndTheWeaponFallsWithTheImpulse) {
    auto* holder = MakeBody<BodyProbe>("Holder", {0, 0, 0});
    auto* w = MakeWeapon(holder, {0, 5, 3});
    Steps(1);
    w->ThrowOut({0, 0, 4});
    EXPECT_EQ(w->Holder(), nullptr);
    EXPECT_FALSE(w->rigidbody->IsKinematic());
    // Read before a step has run: the impulse shows up as velocity at once.
    EXPECT_NEAR(w->rigidbody->Velocity().z, 4, 1e-4f);
    Steps(10);
    EXPECT_LT(w->transform()->Position().y, 5);
    // At speed 4 for ten steps, 0.2 s, it covers about 0.8 from z = 3 and ends near 3.8.
    EXPECT_GT(w->transform()->Position().z, 3.5f);
}

// Thrown objects and breakable props, as far as the weapon reaches them.
class Cup : public hm::Behaviour, public game::IThrowable {
public:
    hm::Ref<Human> owner;
    // One entry per BeatOff call: the size tells how often the cup was knocked, the value what
    // impulse it was given.
    std::vector<glm::vec3> beaten;
    Human* Owner() const override { return owner.Get(); }
    void SetOwner(Human* h) override { owner = hm::Ref<Human>(h); }
    void Init(Human* from) override { SetOwner(from); }
    void Throw(Human*) override {}
    void BeatOff(const glm::vec3& impulse) override { beaten.push_back(impulse); }
    hm::Transform* GetTransform() const override { return transform(); }
    // Reports itself active throughout, so a knock that fails to come is due to the owner or the
    // holder, not to the cup.
    bool Active() const override { return true; }
};
class Vase : public hm::Behaviour, public game::IDestroyable {
public:
    int broken = 0;
    hm::Transform* GetTransform() const override { return transform(); }
    Human* Owner() const override { return nullptr; }
    void SetOwner(Human*) override {}
    void Destroy(std::function<void()> callback) override {
        ++broken;
        // The weapon is expected to break a prop without asking to be told when that is done, so
        // the function passed in must be empty.
        EXPECT_FALSE(callback);
    }
};

hm::GameObject* Target(hm::test::PhysicsFixture& fx, const char* name, std::string_view tag,
                       const glm::vec3& at) {
    hm::GameObject* g = fx.Box(name, at, true, 0.2f);
    // Kinematic, so neither gravity nor the weapon's contact moves the target from the spot the
    // test aims at.
    g->GetComponent<hm::Rigidbody>()->SetIsKinematic(true);
    g->SetTag(std::string(tag));
    return g;
}

TEST_F(WeaponTest, ThrownObjectsAreBeatenOffByTheHolderUnlessItsOwnOrTheHolderIsDead) {
    enum class Owner { Enemy, Holder };
    // The first row is the one that knocks the cup away. The others change one thing each: the cup
    // belongs to the holder, the holder is dead, or nobody holds the weapon.
    struct Case {
        Owner owner;
        bool holderDead, held, beaten;
    } cases[] = {{Owner::Enemy, false, true, true},
                 {Owner::Holder, false, true, false},
                 {Owner::Enemy, true, true, false},
                 {Owner::Enemy, false, false, false}};
    for (const auto& c : cases) {
        auto* thrower = MakeBody<EnemyProbe>("Thrower", {0, 0, 8});
        auto* holder = MakeBody<BodyProbe>("Holder", {0, 0, 0});
        if (c.holderDead) holder->SetCurrantHp(-10);
        auto* w = MakeWeapon<ProbeWeapon>(c.held ? holder : nullptr, kAway);
        hm::GameObject* cupObject = Target(fx, "Cup", game::Tags::Bullet, {0, 1, 1});
        auto* cup = cupObject->AddComponent<Cup>();
        cup->owner = c.owner == Owner::Enemy ? static_cast<Human*>(thrower) : holder;
        Steps(1);
        // No swing needed: a slow touch knocks it too.
        HoldAt(w, {0, 1, 1});
        ASSERT_EQ(cup->beaten.size(), c.beaten ? 1u : 0u);
        if (c.beaten) {
            // Exact equality works because no step runs between the knock and this call, so the
            // weapon still has the same measured travel.
            EXPECT_EQ(cup->beaten[0], w->CurrantImpulse());
        }
        for (hm::GameObject* g : scene().Roots())
            if (g->Name() != "Sounds") hm::DestroyImmediate(g);
    }
}

TEST_F(WeaponTest, PropsBreakOnAnyTouchEvenOfADroppedWeapon) {
    auto* w = MakeWeapon(nullptr, kAway);
    auto* vase = Target(fx, "Vase", game::Tags::Destroyable, {0, 1, 1})->AddComponent<Vase>();
    // Carries the same component as the vase but no Destroyable tag. It stays whole, so it is the
    // tag that lets the weapon break a prop.
    auto* untagged = fx.Box("Stool", {2, 1, 1}, true, 0.2f)->AddComponent<Vase>();
    untagged->GetComponent<hm::Rigidbody>()->SetIsKinematic(true);
    Steps(1);
    HoldAt(w, {0, 1, 1});
    HoldAt(w, {2, 1, 1});
    EXPECT_EQ(vase->broken, 1);
    EXPECT_EQ(untagged->broken, 0);
}

TEST_F(WeaponTest, SwingSoundOnlyInThePlayersHandDuringALevelAndAtMostEveryPause) {
    struct Case {
        bool player, started;
        // Ten steps last 0.2 s: one sound at the start, a second once 0.15 s have passed, while a
        // third would need 0.3 s.
        int sounds;
    } cases[] = {{true, true, 2}, {false, true, 0}, {true, false, 0}};
    for (const auto& c : cases) {
        // The state is set through a static call and not on an object of the scene, so clearing
        // the scene does not reset it and each round sets its own.
        game::GameManagement::SetGameState(c.started ? game::GameManagement::StateType::Started
                                                     : game::GameManagement::StateType::NotStarted);
        Human* holder = c.player ? static_cast<Human*>(MakeBody<PlayerProbe>("Player", {0, 0, 0}))
                                 : MakeBody<BodyProbe>("Holder", {0, 0, 0});
        auto* w = MakeWeapon(holder, kAway);
        Steps(1);
        // 20 degrees a step is a swing rate of about 3; ten steps span one pause of 0.15 s and a bit.
        for (int i = 0; i < 10; ++i) SwingTo(w, kAway);
        EXPECT_EQ(Played("swing"), c.sounds);
        for (hm::GameObject* g : scene().Roots())
            if (g->Name() != "Sounds") hm::DestroyImmediate(g);
    }
}

// The ribbon is laid while the weapon swings and fades out behind it once it stops.
TEST_F(WeaponTest, TrailRunsWhileTheWeaponSwings) {
    auto* w = MakeWeapon(nullptr, kAway);
    auto* trail = scene().CreateObject("Trail", w->transform())->AddComponent<hm::TrailRenderer>();
    // Starts switched off, so that finding it on later proves the weapon did it.
    trail->emitting = false;
    // Short enough that the ten still steps below, 0.2 s, outlast the fade four times over and the
    // sample count can reach zero.
    trail->time = 0.05f;
    w->_trail = trail;
    Steps(1);
    EXPECT_FALSE(trail->emitting);
    EXPECT_EQ(trail->SampleCount(), 0u);
    SwingTo(w, kAway);
    SwingTo(w, kAway);
    EXPECT_TRUE(trail->emitting);
    EXPECT_GE(trail->SampleCount(), 1u);
    for (int i = 0; i < 10; ++i) HoldAt(w, kAway);
    EXPECT_FALSE(trail->emitting);
    EXPECT_EQ(trail->SampleCount(), 0u);
}

TEST_F(WeaponTest, ImpulseOnABodyHeadsFromTheHolderLiftedAndStaysWithinTheBounds) {
    data->MinImpulse = 3;
    data->MaxImpulse = 15;
    data->VerticalImpulse = 0.3f;
    // At 0 the direction runs from the holder to the struck point, with the lift added; at 1, set
    // further down, it is the weapon's own direction of travel.
    data->ImpulseDirectionRatio = 0;
    auto* holder = MakeBody<BodyProbe>("Holder", {0, 0, 0});
    auto* w = MakeWeapon<ProbeWeapon>(holder, kAway);
    Steps(1);
    HoldAt(w, kAway);  // at rest: the size is the lower bound
    // Normalized after the lift is added, so the lift tilts the impulse without making it longer:
    // about (0, 0.29, 0.96), times the lower bound of 3.
    const glm::vec3 d = glm::normalize(glm::vec3(0, 0, 1) + glm::vec3(0, 0.3f, 0));
    // Straight ahead of the holder at its own height, so the direction before the lift is exactly
    // +z.
    const glm::vec3 at = holder->transform()->Position() + glm::vec3(0, 0, 4);
    glm::vec3 i = w->CurrantImpulse(at);
    EXPECT_NEAR(glm::length(i - d * 3.0f), 0, 1e-4f);
    w->transform()->SetPosition(kAway + glm::vec3(10, 0, 0));  // 500 m/s: the upper bound
    Steps(1);
    // Changed after the step and still in force for the next call, so the ratio is read when the
    // impulse is asked for. The result points along the travel, +x, with no lift, and is cut from
    // 500 to 15.
    data->ImpulseDirectionRatio = 1;
    i = w->CurrantImpulse(at);
    EXPECT_NEAR(glm::length(i - glm::vec3(15, 0, 0)), 0, 1e-3f);
    w->SetHolder(nullptr);
    // With no holder there is no point to head away from, so the struck point is disregarded and
    // the plain impulse comes back.
    EXPECT_EQ(w->CurrantImpulse(at), w->CurrantImpulse());
}

}  // namespace
}  // namespace combattest
