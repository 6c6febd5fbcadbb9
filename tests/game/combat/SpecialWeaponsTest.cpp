#include <algorithm>
#include <functional>

#include "engine/physics/FixedJoint.h"
#include "game/combat/Cleaner.h"
#include "game/combat/EnemyArmored.h"
#include "game/combat/FlexWeapon.h"
#include "game/combat/IDestroyable.h"
#include "game/combat/IThrowable.h"
#include "game/combat/SimpleTrigger.h"
#include "game/combat/Spear.h"
#include "game/combat/StrikingPart.h"
#include "game/feel/HitFeel.h"
#include "platform/services/Haptics.h"
#include "tests/game/combat/CombatFixture.h"

namespace combattest {
namespace {

using game::Cleaner;
using game::Spear;
using ArmoredProbe = Probe<game::EnemyArmored>;

class SpecialWeaponsTest : public CombatTest {
protected:
    void SetUp() override {
        CombatTest::SetUp();
        game::SoundItem item;
        item.id = "cleanet_getIn";
        item.SetClips({hm::AudioClip::Create("combat/cleanet_getIn", std::vector<std::int16_t>(8000 * 10, 0),
                                             1, 8000)});
        sounds->soundItems.push_back(item);
    }

    // A spear in the player's hand, KeepTime 0.5 s, a fling above swing rate 1, 0.3 s of cool-down.
    Spear* MakeSpear(Human* holder) {
        auto* s = MakeWeapon<Spear>(holder, {0, 1, 0});
        s->KeepTime = 0.5f;
        s->MaxSwing = 1;
        s->CoolDownTime = 0.3f;
        return s;
    }
    // What a killing hit of the spear does to a body: its part reports the kill to the spear.
    static void KillWith(Spear* spear, Human* body, hm::GameObject* part) {
        body->GetDamage(Human::kWeaponDamage, glm::vec3(0, 0, 1), part->GetComponent<HumanCollider>(), spear);
        ASSERT_TRUE(body->Dead());
    }
    static bool OnSpear(const Spear* s, const Human* h) {
        return std::any_of(s->Killed().begin(), s->Killed().end(), [h](const auto& r) { return r == h; });
    }

    // A cleaner whose tip is 0.8 above its grip, with a suction zone of radius `reach` around the tip.
    Cleaner* MakeCleaner(Human* holder, const glm::vec3& at, float reach = 1.6f) {
        WeaponParts p;
        auto* c = MakeWeapon<Cleaner>(holder, at, &p, true);
        hm::Scene::BuildScope build(scene());
        hm::GameObject* zone = scene().CreateObject("Zone", p.root->transform());
        zone->transform()->SetLocalPosition({0, 0.8f, 0});
        auto* sphere = zone->AddComponent<hm::SphereCollider>();
        sphere->SetRadius(reach);
        sphere->SetIsTrigger(true);
        c->Trigger = zone->AddComponent<game::SimpleTrigger>();
        c->MinDistance = 0.3f;
        c->HumanVacumPower = 8;
        c->VacumPower = 60;
        c->TimeToDestoroy = 0.3f;
        c->TimeToHumanDestoroy = 0.4f;
        return c;
    }
    int PullEntries(const Cleaner* c, const hm::Object* human) {
        return static_cast<int>(
            std::count_if(c->Pulled().begin(), c->Pulled().end(),
                          [human](const game::PullData& d) { return d.human.Get() == human; }));
    }
};

// Two bodies impaled 0.1 s apart, the spear swung hard all the time: nothing leaves during KeepTime,
// the first leaves 0.25 s after its KeepTime, the second only after the cool-down and its own 0.25 s.
TEST_F(SpecialWeaponsTest, SpearFlingsImpaledBodiesInTurnOnlyAfterKeepTimeAndCoolDown) {
    auto* player = MakeBody<PlayerProbe>("Player", {0, 0, -2});
    auto* spear = MakeSpear(player);
    BodyParts a, b;
    auto* first = MakeBody<EnemyProbe>("First", {0, 0, 1}, &a);
    auto* second = MakeBody<EnemyProbe>("Second", {0, 0, 2}, &b);
    Steps(2);
    KillWith(spear, first, a.arm);
    EXPECT_EQ(player->heard.kills, std::vector<Human*>{first});
    for (int i = 0; i < 5; ++i) SwingTo(spear, {0, 1, 0});
    KillWith(spear, second, b.head);
    ASSERT_EQ(spear->Killed().size(), 2u);
    EXPECT_FALSE(a.arm->GetComponent<hm::Collider>()->Enabled());
    EXPECT_FLOAT_EQ(a.hips->GetComponent<hm::Rigidbody>()->Drag(), 5);
    EXPECT_EQ(spear->GetComponents<hm::FixedJoint>().size(), 2u);
    EXPECT_EQ(spear->GetComponents<hm::FixedJoint>()[0]->ConnectedBody(),
              a.arm->GetComponent<hm::Rigidbody>());

    // 20 degrees a step: a swing rate of about 3, far over MaxSwing.
    int firstOff = -1, secondOff = -1;
    for (int step = 5; step < 120 && secondOff < 0; ++step) {
        SwingTo(spear, {0, 1, 0});
        if (firstOff < 0 && !OnSpear(spear, first)) firstOff = step;
        if (secondOff < 0 && !OnSpear(spear, second)) {
            secondOff = step;
            EXPECT_GE(firstOff, 0) << "the second body left before the first";
        }
    }
    // KeepTime 0.5 + 0.25 = 37.5 steps after the first impaling.
    EXPECT_GE(firstOff, 36);
    EXPECT_LE(firstOff, 40);
    // 0.3 of cool-down + 0.25 = 27.5 steps after the first fling.
    EXPECT_GE(secondOff - firstOff, 27);
    EXPECT_LE(secondOff - firstOff, 30);
    EXPECT_TRUE(a.arm->GetComponent<hm::Collider>()->Enabled());
    EXPECT_FLOAT_EQ(a.hips->GetComponent<hm::Rigidbody>()->Drag(), 0);
    Steps(1);
    EXPECT_TRUE(spear->GetComponents<hm::FixedJoint>().empty());
}

// Held still, an impaled body rides along with the spear and is never flung, and a body killed twice
// over is impaled once.
TEST_F(SpecialWeaponsTest, SpearCarriesItsBodyAlongWithoutASwingAndImpalesItOnce) {
    auto* player = MakeBody<PlayerProbe>("Player", {0, 0, -2});
    auto* spear = MakeSpear(player);
    BodyParts a;
    auto* enemy = MakeBody<EnemyProbe>("Enemy", {0, 0, 0.6f}, &a);
    Steps(2);
    KillWith(spear, enemy, a.arm);
    spear->OnKillEnemy(enemy, a.head->GetComponent<HumanCollider>());
    EXPECT_EQ(spear->Killed().size(), 1u);
    EXPECT_EQ(spear->GetComponents<hm::FixedJoint>().size(), 1u);
    const glm::vec3 offset = PositionOf(a.arm) - PositionOf(spear->gameObject());
    for (int i = 0; i < 150; ++i) HoldAt(spear, {0.01f * static_cast<float>(i), 1, 0});
    EXPECT_EQ(spear->Killed().size(), 1u);
    EXPECT_LT(glm::distance(PositionOf(a.arm) - PositionOf(spear->gameObject()), offset), 0.1f);
}

// Everything of a fight inside the zone at once: the player's own body, an enemy whose three parts all
// enter, an armoured enemy still wearing its plate, a loose crate of two shapes, a box still held
// kinematic. Each thing gets one entry; the player's body is never one.
TEST_F(SpecialWeaponsTest, CleanerSwallowsEachBodyAndObjectOnceAndNeverThePlayer) {
    game::GameManagement::SetGameState(game::GameManagement::StateType::Started);
    auto* player = MakeBody<PlayerProbe>("Player", {0, 0, -0.5f});
    {
        // What the level's trigger volumes sense of the player: a body of its own, not a part.
        hm::Scene::BuildScope build(scene());
        hm::GameObject* presence = scene().CreateObject("Presence", player->transform());
        presence->SetTag(std::string(game::Tags::Player));
        presence->transform()->SetLocalPosition({0, 1.2f, 0.8f});
        presence->AddComponent<hm::Rigidbody>()->SetIsKinematic(true);
        presence->AddComponent<hm::SphereCollider>()->SetRadius(0.3f);
    }
    fx.Ground();
    BodyParts e, armoured;
    auto* enemy = MakeBody<EnemyProbe>("Enemy", {0.6f, 0, 1.2f}, &e);
    auto* knight = MakeBody<ArmoredProbe>("Knight", {-0.8f, 0, 1.0f}, &armoured, true);
    hm::GameObject* crate = fx.Box("Crate", {0.3f, 0.3f, 2.0f}, true, 0.3f);
    {
        hm::Scene::BuildScope build(scene());
        hm::GameObject* lid = scene().CreateObject("Lid", crate->transform());
        lid->transform()->SetLocalPosition({0, 0.2f, 0});
        lid->AddComponent<hm::BoxCollider>()->SetSize({0.3f, 0.1f, 0.3f});
    }
    hm::GameObject* held = fx.Box("Held", {0.15f, 1.1f, 1.1f}, true, 0.1f);
    held->GetComponent<hm::Rigidbody>()->SetIsKinematic(true);
    hm::Ref<hm::GameObject> heldRef(held);
    // The cleaner points forward from the player, its tip at (0, 1, 1.1).
    auto* cleaner = MakeCleaner(player, {0, 1, 0.3f});
    cleaner->transform()->SetRotation(hm::EulerToQuat({90, 0, 0}));
    hm::Ref<Human> enemyRef(enemy), knightRef(knight);
    hm::Ref<hm::GameObject> crateRef(crate);
    scene().CreateObject("Hit Feel")->AddComponent<game::HitFeel>();
    const int vibrations = hm::Haptics::Requests();
    Steps(2);
    // Touching nothing, the cleaner still shakes the view and the hand as it catches a body.
    EXPECT_EQ(hm::Haptics::Requests(), vibrations + 2);
    EXPECT_NE(game::HitFeel::ShakeOffset(), glm::vec3(0));

    EXPECT_TRUE(enemy->Dead());
    EXPECT_EQ(player->heard.kills, std::vector<Human*>{enemy});
    EXPECT_EQ(PullEntries(cleaner, enemy), 1);
    EXPECT_EQ(PullEntries(cleaner, knight), 1);
    EXPECT_EQ(PullEntries(cleaner, player), 0);
    // Still wearing its plate, the armoured enemy keeps its life and is no kill.
    EXPECT_FALSE(knight->Dead());
    EXPECT_EQ(knight->RawHp(), 0);
    auto crateEntries =
        std::count_if(cleaner->Pulled().begin(), cleaner->Pulled().end(),
                      [&](const game::PullData& d) { return d.parent.Get() == crate->transform(); });
    EXPECT_EQ(crateEntries, 1);
    EXPECT_FLOAT_EQ(crate->GetComponent<hm::Rigidbody>()->Drag(), cleaner->DragOnPull);
    for (const game::PullData& d : cleaner->Pulled()) {
        EXPECT_FALSE(d.parent->IsChildOf(player->transform())) << d.parent->gameObject()->Name();
        EXPECT_FALSE(d.parent->IsChildOf(cleaner->transform())) << d.parent->gameObject()->Name();
    }

    bool crateShrank = false;
    for (int i = 0; i < 250 && (enemyRef || knightRef || crateRef); ++i) {
        Steps(1);
        if (crateRef) {
            crateShrank |= crate->transform()->LocalScale().x < 0.9f;
            EXPECT_LE(
                std::count_if(cleaner->Pulled().begin(), cleaner->Pulled().end(),
                              [&](const game::PullData& d) { return d.parent.Get() == crate->transform(); }),
                1);
        }
        if (knightRef) {
            EXPECT_FALSE(knight->Dead());
        }
        for (const game::PullData& d : cleaner->Pulled())
            EXPECT_NE(d.human.Get(), static_cast<Human*>(player));
    }
    EXPECT_FALSE(enemyRef) << "the killed enemy was not swallowed";
    EXPECT_FALSE(knightRef) << "the armoured enemy was not swallowed";
    EXPECT_FALSE(crateRef) << "the crate was not swallowed";
    EXPECT_TRUE(crateShrank);
    EXPECT_EQ(player->heard.kills.size(), 1u);
    EXPECT_EQ(player->RawHp(), 0);
    EXPECT_GE(Played("cleanet_getIn"), 1);
    EXPECT_EQ(hm::Haptics::Requests(), vibrations + 4) << "and as it swallows one";
    // The kinematic box is held by something else: it waits, unswallowed.
    ASSERT_TRUE(heldRef);
    EXPECT_FLOAT_EQ(held->transform()->LocalScale().x, 1);
}

// Runs code at its first frame, as the player's body takes up its weapon when the level starts.
class AtFirstFrame : public hm::Behaviour {
public:
    std::function<void()> run;
    void OnFirstFrame() override { run(); }
};

// A loose crate already inside the suction zone when the level is built: the first physics step tells
// the zone of it before the cleaner (made at the first frame) has given the zone its callback. It is
// pulled and swallowed all the same, once; one moved in later is pulled too.
TEST_F(SpecialWeaponsTest, CleanerPullsWhatIsInsideItsZoneFromTheStart) {
    game::GameManagement::SetGameState(game::GameManagement::StateType::Started);
    auto* player = MakeBody<PlayerProbe>("Player", {0, 0, -0.5f});
    hm::GameObject* crate = fx.Box("Crate", {0, 1.0f, 1.2f}, true, 0.3f);
    crate->GetComponent<hm::Rigidbody>()->SetUseGravity(false);
    hm::GameObject* later = fx.Box("Later", {0, 1.0f, 8}, true, 0.3f);
    later->GetComponent<hm::Rigidbody>()->SetUseGravity(false);
    hm::Ref<hm::GameObject> crateRef(crate), laterRef(later);
    Cleaner* cleaner = nullptr;
    {
        hm::Scene::BuildScope build(scene());
        auto* starter = scene().CreateObject("Starter")->AddComponent<AtFirstFrame>();
        starter->run = [&] {
            // The tip at (0, 1, 1.1), pointing forward from the player.
            cleaner = MakeCleaner(player, {0, 1, 0.3f});
            cleaner->transform()->SetRotation(hm::EulerToQuat({90, 0, 0}));
        };
    }
    Steps(1);
    ASSERT_NE(cleaner, nullptr);
    for (int i = 0; i < 100 && crateRef; ++i) Steps(1);
    EXPECT_FALSE(crateRef) << "the crate inside the zone from the start was not swallowed";
    ASSERT_TRUE(laterRef);
    EXPECT_TRUE(cleaner->Pulled().empty());
    later->GetComponent<hm::Rigidbody>()->SetPosition({0, 1.0f, 1.3f});
    for (int i = 0; i < 100 && laterRef; ++i) Steps(1);
    EXPECT_FALSE(laterRef) << "the crate moved into the zone was not swallowed";
}

// A flail: a handle and a chain of two links ending in a ball with its own trigger. At the start the
// chain leaves the handle, its lengths measured; the ball strikes for the weapon wherever it swings;
// the chain goes when the weapon goes.
TEST_F(SpecialWeaponsTest, FlexibleWeaponReleasesItsChainAndStrikesWithItsEnd) {
    auto* player = MakeBody<PlayerProbe>("Player", {0, 0, -3});
    WeaponParts p;
    auto* flail = MakeWeapon<game::FlexWeapon>(player, {0, 1, 0}, &p);
    std::vector<hm::GameObject*> chain;
    {
        hm::Scene::BuildScope build(scene());
        hm::Rigidbody* previous = p.root->GetComponent<hm::Rigidbody>();
        for (int i = 0; i < 3; ++i) {
            hm::GameObject* link = scene().CreateObject(i < 2 ? "Link" : "Ball", p.root->transform());
            link->transform()->SetLocalPosition({0, 0.3f + 0.2f * static_cast<float>(i), 0});
            auto* body = link->AddComponent<hm::Rigidbody>();
            body->SetMass(0.3f);
            link->AddComponent<hm::CharacterJoint>()->SetConnectedBody(previous);
            previous = body;
            flail->Bones.emplace_back(link->transform());
            chain.push_back(link);
        }
        auto* head = chain.back()->AddComponent<hm::SphereCollider>();
        head->SetRadius(0.1f);
        head->SetIsTrigger(true);
        chain.back()->AddComponent<game::StrikingPart>()->weapon = flail;
    }
    BodyParts e;
    auto* enemy = MakeBody<EnemyProbe>("Enemy", {3, 0, 0}, &e);
    Steps(1);
    for (hm::GameObject* link : chain) EXPECT_FALSE(link->transform()->IsChildOf(p.root->transform()));
    ASSERT_EQ(flail->Lengths().size(), 2u);
    EXPECT_NEAR(flail->Lengths()[0], 0.2f, 1e-4f);
    EXPECT_NEAR(flail->Lengths()[1], 0.2f, 1e-4f);

    // The handle turns in place far from the enemy; only the ball is brought onto its arm.
    chain.back()->GetComponent<hm::Rigidbody>()->SetIsKinematic(true);
    for (int i = 0; i < 3 && !enemy->Dead(); ++i) {
        chain.back()->transform()->SetPosition(PositionOf(e.arm));
        SwingTo(flail, {0, 1, 0});
    }
    EXPECT_TRUE(enemy->Dead());
    EXPECT_EQ(player->heard.kills, std::vector<Human*>{enemy});

    hm::Ref<hm::GameObject> ball(chain.back());
    hm::Destroy(flail->gameObject());
    Steps(2);
    EXPECT_FALSE(ball);
}

class Cup : public hm::Behaviour, public game::IThrowable {
public:
    int beaten = 0;
    Human* Owner() const override { return nullptr; }
    void SetOwner(Human*) override {}
    void Init(Human*) override {}
    void Throw(Human*) override {}
    void BeatOff(const glm::vec3&) override { ++beaten; }
    hm::Transform* GetTransform() const override { return transform(); }
    bool Active() const override { return true; }
};
class Vase : public hm::Behaviour, public game::IDestroyable {
public:
    int broken = 0;
    hm::Transform* GetTransform() const override { return transform(); }
    Human* Owner() const override { return nullptr; }
    void SetOwner(Human*) override {}
    void Destroy(std::function<void()>) override { ++broken; }
};

// Swung hard through a thrown cup, a prop, a worn plate and a loose crate, the cleaner deflects, breaks,
// knocks off and pushes none of them (a plain weapon swung the same way does all four); its sparks
// still fly.
TEST_F(SpecialWeaponsTest, CleanerTouchDeflectsBreaksKnocksOffAndPushesNothing) {
    for (const bool cleaner : {false, true}) {
        SCOPED_TRACE(cleaner ? "cleaner" : "plain weapon");
        auto* player = MakeBody<PlayerProbe>("Player", {0, 0, -3});
        BodyParts knight;
        MakeBody<ArmoredProbe>("Knight", {4, 0, 0}, &knight, true);
        auto* cup = fx.Box("Cup", {0, 1, 4}, true, 0.2f);
        cup->GetComponent<hm::Rigidbody>()->SetIsKinematic(true);
        cup->SetTag(std::string(game::Tags::Bullet));
        auto* cupProbe = cup->AddComponent<Cup>();
        auto* vase = fx.Box("Vase", {0, 1, 8}, true, 0.2f);
        vase->GetComponent<hm::Rigidbody>()->SetIsKinematic(true);
        vase->SetTag(std::string(game::Tags::Destroyable));
        auto* vaseProbe = vase->AddComponent<Vase>();
        auto* crate = fx.Box("Crate", {0, 1, 12}, true, 0.3f);
        crate->GetComponent<hm::Rigidbody>()->SetUseGravity(false);
        crate->SetTag(std::string(game::Tags::Objects));
        Weapon* w = cleaner ? static_cast<Weapon*>(MakeCleaner(player, {0, 1, 20}, 0.05f))
                            : MakeWeapon(player, {0, 1, 20}, nullptr, true);
        Steps(2);
        const glm::vec3 plate = PositionOf(knight.plate);
        for (const glm::vec3& at : {glm::vec3(0, 1, 4), glm::vec3(0, 1, 8), plate, glm::vec3(0, 1, 12)}) {
            SwingTo(w, at);
            SwingTo(w, at);
            SwingTo(w, at + glm::vec3(0, 3, 0));
        }
        const int expected = cleaner ? 0 : 1;
        EXPECT_EQ(cupProbe->beaten, expected);
        EXPECT_EQ(vaseProbe->broken, expected);
        EXPECT_EQ(knight.plate->GetComponent<Armor>()->Used(), !cleaner);
        EXPECT_EQ(glm::length(crate->GetComponent<hm::Rigidbody>()->Velocity()) > 0.5f, !cleaner);
        EXPECT_TRUE(w->_particle->IsPlaying());
        for (hm::GameObject* g : scene().Roots())
            if (g->Name() != "Sounds") hm::DestroyImmediate(g);
        Steps(1);
    }
}

}  // namespace
}  // namespace combattest
