/*
 * Checks how a body takes damage, turns into a ragdoll, loses limbs and armour, and reports what
 * touches it. The tests build bodies with MakeBody, then either swing a weapon into a part or call
 * the body directly, and read back its state, the sounds played and the callbacks noted in
 * `heard`. Hits and kills are noted on the weapon's holder, while cuts, ragdolls and armour
 * changes are noted on the body they happen to. Where a weapon is swung, it is made at a distance
 * and one physics step runs before the first swing.
 */
#include "tests/game/combat/CombatFixture.h"

#include "engine/animation/Animator.h"
#include "engine/physics/FixedJoint.h"
#include "engine/physics/PhysicsWorld.h"

namespace combattest {
namespace {

// Resting place for a weapon: 3 behind a holder at the origin and 5 from an enemy at z = 2, so it
// touches neither until it is swung.
const glm::vec3 kAway{0, 1, -3};

class HumanTest : public CombatTest {
protected:
    // Lets a loop of cases start over in one scene. The objects are destroyed at once, so pointers
    // to bodies, parts or weapons from the finished case must not be used afterwards. The "Sounds"
    // root is kept.
    void Clear() {
        for (hm::GameObject* g : scene().Roots())
            if (g->Name() != "Sounds") hm::DestroyImmediate(g);
    }
};

TEST_F(HumanTest, CreationListsTheTaggedPartsAndHoldsThemKinematic) {
    BodyParts p;
    auto* body = MakeBody<BodyProbe>("Body", {0, 0, 0}, &p, true);
    // An untagged collider among the bones is no body part.
    EXPECT_EQ(body->RigParts().size(), 3u);
    EXPECT_EQ(body->ColliderParts().size(), 3u);
    // Two joints are enough to hold three parts together: the arm and the head each sit at a fixed
    // distance from the hips.
    EXPECT_EQ(body->JointParts().size(), 2u);
    ASSERT_EQ(body->Parts.size(), 3u);
    for (hm::GameObject* g : {p.hips, p.arm, p.head}) {
        auto* part = g->GetComponent<HumanCollider>();
        ASSERT_NE(part, nullptr) << g->Name();
        EXPECT_EQ(part->parent(), body);
        EXPECT_TRUE(g->GetComponent<hm::Rigidbody>()->IsKinematic());
        EXPECT_EQ(g->GetComponent<hm::Rigidbody>()->CollisionDetection(),
                  hm::CollisionDetectionMode::ContinuousSpeculative);
    }
    EXPECT_EQ(p.plate->GetComponent<HumanCollider>(), nullptr);
    for (const auto& j : body->JointParts()) EXPECT_FALSE(j->AutoConfigureConnectedAnchor());
    EXPECT_FALSE(body->Dead());
    EXPECT_EQ(body->GetCenter(), PositionOf(p.hips));
}

TEST_F(HumanTest, HealthSetterTakesChangesUntilHealthIsBelowZero) {
    struct Case {
        // The old health decides whether a change is taken: 0 still takes one, -10 does not. The
        // new health decides death, and 0 is already dead, as the row 0 -> 0 shows.
        int start, set;
        bool accepted, dead;
    } cases[] = {{0, -10, true, true},
                 {0, 0, true, true},
                 {-10, 5, false, false},
                 {20, 10, true, false},
                 {20, -1, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << " -> " << c.set);
        auto* body = MakeBody<BodyProbe>("Body", {0, 0, 0});
        // Sets the starting health without the setter's effects. That is how the row starting at
        // -10 can expect a body that is not dead, with no sound and no ragdoll.
        body->SetRawHp(c.start);
        body->SetCurrantHp(c.set);
        EXPECT_EQ(body->CurrantHp(), c.accepted ? c.set : c.start);
        EXPECT_EQ(Played("ouch"), c.accepted ? 1 : 0);
        EXPECT_EQ(body->Dead(), c.dead);
        EXPECT_EQ(body->heard.ragdolls, c.dead ? 1 : 0);
        // Only the ragdoll count is checked after the second change: a body that is already dead
        // is not reported as a ragdoll again.
        if (c.dead) {
            body->SetCurrantHp(c.set - 10);  // below zero now: no further change, no sound
            EXPECT_EQ(body->heard.ragdolls, 1);
        }
        Clear();
    }
}

TEST_F(HumanTest, RagdollSwitchHandsThePartsBetweenAnimationAndPhysics) {
    BodyParts p;
    auto* body = MakeBody<BodyProbe>("Body", {0, 0, 0}, &p);
    auto* animator = p.root->AddComponent<hm::Animator>();
    // The animator is added after the body was made, so it is handed over by hand. It must be off
    // while physics moves the parts, or both would drive the same bones.
    body->_animator = animator;
    struct Step {
        bool on;
        bool kinematic;
        hm::CollisionDetectionMode mode;
        // Running total of ragdoll callbacks. Only a change from off to on adds one, so it goes 1,
        // 1, 1, 2: repeating the value and switching back add nothing.
        int ragdolls;
    } steps[] = {{true, false, hm::CollisionDetectionMode::ContinuousDynamic, 1},
                 {true, false, hm::CollisionDetectionMode::ContinuousDynamic, 1},  // same value: nothing
                 {false, true, hm::CollisionDetectionMode::ContinuousSpeculative, 1},
                 {true, false, hm::CollisionDetectionMode::ContinuousDynamic, 2}};
    for (const auto& s : steps) {
        body->SwitchRagdoll(s.on);
        EXPECT_EQ(body->Dead(), s.on);
        EXPECT_EQ(animator->Enabled(), !s.on);
        EXPECT_EQ(body->heard.ragdolls, s.ragdolls);
        for (const auto& rb : body->RigParts()) {
            EXPECT_EQ(rb->IsKinematic(), s.kinematic);
            EXPECT_EQ(rb->CollisionDetection(), s.mode);
        }
    }
    // A ragdoll falls, in one piece: the joints hold the parts where the skeleton had them.
    const float y = PositionOf(p.hips).y;
    // The last step of the table left the ragdoll on, so the parts are free to fall from here.
    Steps(10);
    EXPECT_LT(PositionOf(p.hips).y, y - 0.1f);
    EXPECT_NEAR(glm::distance(PositionOf(p.arm), PositionOf(p.hips)), 0.5f, 0.05f);
    EXPECT_NEAR(glm::distance(PositionOf(p.head), PositionOf(p.hips)), 0.45f, 0.05f);
}

TEST_F(HumanTest, FirstHitKillsAnEnemyAndASecondChangesNothing) {
    BodyParts e;
    auto* enemy = MakeBody<EnemyProbe>("Enemy", {0, 0, 2}, &e);
    auto* holder = MakeBody<BodyProbe>("Holder", {0, 0, 0});
    auto* w = MakeWeapon(holder, kAway);
    Steps(1);
    SwingTo(w, PositionOf(e.head));
    EXPECT_TRUE(enemy->Dead());
    // The enemy starts with no health to spare: 0 minus one weapon's damage is below zero, so a
    // single hit kills.
    EXPECT_EQ(enemy->CurrantHp(), -Human::kWeaponDamage);
    EXPECT_EQ(enemy->heard.ragdolls, 1);
    EXPECT_EQ(Played("ouch"), 1);
    EXPECT_EQ(holder->heard.hits, std::vector<Human*>{enemy});
    EXPECT_EQ(holder->heard.kills, std::vector<Human*>{enemy});
    // The impulse of the killing blow is kept for the fall.
    EXPECT_GE(glm::length(enemy->LastImpulse()), data->MinImpulse - 1e-3f);
    for (const auto& rb : enemy->RigParts()) EXPECT_FALSE(rb->IsKinematic());

    Steps(15);
    // The blade is drawn back first so that the second swing makes a new contact. That contact
    // must not even be noted as a hit, because the enemy is dead.
    SwingTo(w, kAway);
    SwingTo(w, PositionOf(e.head));
    EXPECT_EQ(holder->heard.hits.size(), 1u);
    EXPECT_EQ(holder->heard.kills.size(), 1u);
    EXPECT_EQ(enemy->CurrantHp(), -Human::kWeaponDamage);
    EXPECT_EQ(Played("ouch"), 1);
    EXPECT_EQ(enemy->heard.ragdolls, 1);
}

TEST_F(HumanTest, DeadHolderHitsNothing) {
    BodyParts e;
    auto* enemy = MakeBody<EnemyProbe>("Enemy", {0, 0, 2}, &e);
    auto* holder = MakeBody<BodyProbe>("Holder", {0, 0, 0});
    // The holder dies before the weapon is swung. The empty hit list shows that the blow is
    // dropped before it is reported, not merely that it does no damage.
    holder->SetCurrantHp(-1);
    auto* w = MakeWeapon(holder, kAway);
    Steps(1);
    SwingTo(w, PositionOf(e.head));
    EXPECT_FALSE(enemy->Dead());
    EXPECT_TRUE(holder->heard.hits.empty());
}

TEST_F(HumanTest, SlicingHitCutsTheLimbOffOnceAndTheBodyGetsHalfTheImpulse) {
    BodyParts e;
    auto* enemy = MakeBody<EnemyProbe>("Enemy", {0, 0, 2}, &e);
    // The probe allows cuts only for the parts named here; without the name a slicing hit is an
    // ordinary one, as WhichHitsCutALimb checks.
    enemy->cuttable = {"Arm"};
    auto* holder = MakeBody<BodyProbe>("Holder", {0, 0, 0});
    auto* w = MakeWeapon(holder, kAway);
    w->DamageType = Weapon::DamageTypes::Slice;
    Steps(1);
    auto* arm = e.arm->GetComponent<HumanCollider>();
    auto* armBody = arm->GetRig();
    // The physics step destroys the joint when it breaks. The Ref then tests false, where a plain
    // pointer would be left dangling.
    hm::Ref<hm::Joint> joint(e.arm->GetComponent<hm::Joint>());
    ASSERT_TRUE(joint);
    const glm::vec3 armStart = PositionOf(e.arm);

    // A known impulse: its size (8) is held to 4 for the limb, and the limb goes mostly up.
    const glm::vec3 impulse{8, 0, 0};
    // Called directly instead of through a swing, so the impulse is an exact number and not one
    // that depends on the blade's speed.
    enemy->GetDamage(Human::kWeaponDamage, impulse, arm, w);
    EXPECT_EQ(enemy->heard.cut, std::vector<std::string>{"Arm"});
    EXPECT_TRUE(arm->Dismembered());
    // A break force of 0 makes the joint give way under any load, but only when physics next runs,
    // so the joint still exists at this point.
    EXPECT_FLOAT_EQ(joint->BreakForce(), 0);
    EXPECT_FALSE(armBody->IsKinematic());
    EXPECT_TRUE(e.hole->ActiveSelf());
    EXPECT_TRUE(e.hole->GetComponent<hm::ParticleSystem>()->IsPlaying());
    EXPECT_EQ(enemy->LastImpulse(), impulse / 2.0f);
    EXPECT_TRUE(enemy->Dead());
    EXPECT_EQ(holder->heard.kills, std::vector<Human*>{enemy});

    // The joint lets go at the next step; the limb is thrown 0.05 s after the cut.
    const glm::vec3 expected = glm::normalize(glm::vec3(0.25f, 0, 0) + glm::vec3(0, 1, 0)) * 4.0f;
    // The expected throw is (0.25, 1, 0) brought to length 4, about (0.97, 3.88, 0). The loop
    // keeps the largest change of velocity within one step, which picks the throw out from the
    // small changes gravity makes, without relying on the exact step it falls in.
    glm::vec3 biggest{0};
    glm::vec3 last = armBody->Velocity();
    for (int i = 0; i < 6; ++i) {
        Steps(1);
        const glm::vec3 change = armBody->Velocity() - last;
        if (glm::length(change) > glm::length(biggest)) biggest = change;
        last = armBody->Velocity();
    }
    EXPECT_FALSE(joint);
    EXPECT_NEAR(glm::length(biggest - expected), 0, 0.25f);
    Steps(20);
    // Flying off: up and away from where the body is.
    EXPECT_GT(PositionOf(e.arm).y, armStart.y + 0.2f);
    // The arm sits 0.5 from the hips while it is attached, so 0.8 can only be reached once it has
    // come off.
    EXPECT_GT(glm::distance(PositionOf(e.arm), PositionOf(e.hips)), 0.8f);

    // The same limb again: no second cut; a dead body loses no health and reports no kill.
    enemy->GetDamage(Human::kWeaponDamage, impulse, arm, w);
    EXPECT_EQ(enemy->heard.cut.size(), 1u);
    EXPECT_EQ(enemy->CurrantHp(), -Human::kWeaponDamage);
    EXPECT_EQ(holder->heard.kills.size(), 1u);
}

TEST_F(HumanTest, WhichHitsCutALimb) {
    // The body is killed first by a plain hit where a case asks for it: a dead body still loses limbs.
    struct Case {
        Weapon::DamageTypes type;
        bool cuttable, deadFirst, cut;
    } cases[] = {{Weapon::DamageTypes::Slice, true, false, true},
                 {Weapon::DamageTypes::Slice, true, true, true},
                 {Weapon::DamageTypes::Defualt, true, false, false},
                 {Weapon::DamageTypes::Slice, false, false, false}};
    for (const auto& c : cases) {
        BodyParts e;
        auto* enemy = MakeBody<EnemyProbe>("Enemy", {0, 0, 2}, &e);
        if (c.cuttable) enemy->cuttable = {"Arm"};
        auto* holder = MakeBody<BodyProbe>("Holder", {0, 0, 0});
        auto* w = MakeWeapon(holder, kAway);
        Steps(1);
        if (c.deadFirst) {
            SwingTo(w, PositionOf(e.head));
            ASSERT_TRUE(enemy->Dead());
            SwingTo(w, kAway);
        }
        // Set only now, so that the killing blow to the head above is struck with the weapon's
        // starting type.
        w->DamageType = c.type;
        SwingTo(w, PositionOf(e.arm));
        EXPECT_EQ(e.arm->GetComponent<HumanCollider>()->Dismembered(), c.cut);
        EXPECT_EQ(enemy->heard.cut.size(), c.cut ? 1u : 0u);
        // One hit and one kill in every row. Where the body died first, both come from the blow to
        // the head, and the later cut adds neither.
        EXPECT_EQ(holder->heard.hits.size(), 1u);
        EXPECT_EQ(holder->heard.kills.size(), 1u);
        Clear();
    }
}

TEST_F(HumanTest, ArmourMustBeKnockedOffBeforeThePartTakesDamage) {
    BodyParts e;
    // The last two flags give the arm a plate that works as armour. In the first test the plate is
    // there without the last flag and belongs to no part.
    auto* enemy = MakeBody<EnemyProbe>("Enemy", {0, 0, 2}, &e, true, true);
    auto* holder = MakeBody<BodyProbe>("Holder", {0, 0, 0});
    auto* w = MakeWeapon(holder, kAway);
    Steps(1);
    auto* armPart = e.arm->GetComponent<HumanCollider>();
    auto* plate = e.plate->GetComponent<Armor>();
    // The links must agree in both directions: the arm knows its plate, and the plate knows the
    // arm and the arm's collider. Knocking the plate off has to clear both sides, which is checked
    // further down.
    ASSERT_EQ(armPart->GetArmor(), plate);
    EXPECT_EQ(enemy->heard.added, std::vector<Armor*>{plate});
    EXPECT_EQ(plate->parent(), armPart);
    EXPECT_EQ(plate->parentCollider(), e.arm->GetComponent<hm::Collider>());
    EXPECT_TRUE(world().GetIgnoreCollision(*plate->objCollider, *e.arm->GetComponent<hm::Collider>()));

    // The armoured arm: the hit is noticed (the holder turns to it, the blade rings on the metal) but does
    // no harm, and no body is heard.
    SwingTo(w, PositionOf(e.arm));
    EXPECT_FALSE(enemy->Dead());
    // A hit is noted on the holder even though no damage is done, so this list cannot be read as a
    // list of wounds.
    EXPECT_EQ(holder->heard.hits.size(), 1u);
    EXPECT_EQ(Played("armor_hit"), 1);
    EXPECT_EQ(Played("hit_enemy"), 0);
    EXPECT_EQ(Played("ouch"), 0);
    SwingTo(w, kAway);
    Steps(15);

    // The plate itself: knocked off, away and up, loose in the world.
    const glm::vec3 plateStart = PositionOf(e.plate);
    SwingTo(w, PositionOf(e.plate));
    EXPECT_TRUE(plate->Used());
    EXPECT_EQ(plate->parent(), nullptr);
    EXPECT_EQ(armPart->GetArmor(), nullptr);
    EXPECT_EQ(enemy->heard.removed, std::vector<Armor*>{plate});
    EXPECT_FALSE(e.plate->transform()->IsChildOf(e.root->transform()));
    EXPECT_FALSE(plate->rigidbody->IsKinematic());
    EXPECT_GT(plate->rigidbody->Velocity().y, 0);
    // Knocking the plate off puts the weapon into a short pause, over within the 6 steps below.
    // The same swing must not go on to hurt the arm it has just bared, hence the check that the
    // enemy is still alive.
    EXPECT_TRUE(w->AttackReloading());
    EXPECT_EQ(Played("armor_hit"), 2);
    EXPECT_EQ(Played("hit_enemy"), 0);
    EXPECT_EQ(Played("ouch"), 0);
    EXPECT_FALSE(enemy->Dead());
    Steps(6);
    EXPECT_FALSE(w->AttackReloading());
    EXPECT_GT(glm::distance(PositionOf(e.plate), plateStart), 0.05f);

    // A second knock does nothing; its callback does not run.
    bool called = false;
    // The callback belongs to a knock that really takes the plate off. This plate is already used,
    // so even a large impulse must return without running it or reporting a second removal.
    plate->OnDamage({0, 0, 50}, [&] { called = true; });
    EXPECT_FALSE(called);
    EXPECT_EQ(enemy->heard.removed.size(), 1u);

    // Now the bare arm takes the hit.
    SwingTo(w, kAway);
    // The same swing that only rang on the armour earlier now kills, so the missing plate is what
    // makes the difference.
    SwingTo(w, PositionOf(e.arm));
    EXPECT_TRUE(enemy->Dead());
    EXPECT_EQ(holder->heard.kills, std::vector<Human*>{enemy});
}

TEST_F(HumanTest, SlowTouchOnArmourLeavesItOn) {
    BodyParts e;
    MakeBody<EnemyProbe>("Enemy", {0, 0, 2}, &e, true, true);
    auto* holder = MakeBody<BodyProbe>("Holder", {0, 0, 0});
    auto* w = MakeWeapon(holder, kAway);
    Steps(1);
    // HoldAt brings the blade into contact without the speed of a swing. Touching alone must
    // neither remove the plate nor start the weapon's pause.
    HoldAt(w, PositionOf(e.plate));
    EXPECT_FALSE(e.plate->GetComponent<Armor>()->Used());
    EXPECT_FALSE(w->AttackReloading());
}

TEST_F(HumanTest, PartsPassTheirContactsOnByTag) {
    struct Case {
        std::string_view tag;
        bool trigger;
        // Expected number of callbacks. Fall counts for solid colliders and triggers alike,
        // Objects only for solid ones, and other tags for neither. Ten steps of contact still give
        // one callback, so it is the start of a contact that counts.
        int objects, falls;
    } cases[] = {{game::Tags::Objects, false, 1, 0},
                 {game::Tags::Fall, false, 0, 1},
                 {game::Tags::Fall, true, 0, 1},
                 {game::Tags::Objects, true, 0, 0},
                 {"Untagged", false, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.tag) + (c.trigger ? " trigger" : ""));
        BodyParts p;
        auto* body = MakeBody<BodyProbe>("Body", {0, 0, 0}, &p);
        Steps(1);
        // Made a little away from its final place, so that its tag and trigger setting are in
        // force before physics runs and the first contact is judged by them.
        hm::GameObject* thing = fx.Box("Thing", PositionOf(p.head) + glm::vec3(0, 0.4f, 0), true, 0.3f);
        thing->SetTag(std::string(c.tag));
        thing->GetComponent<hm::Collider>()->SetIsTrigger(c.trigger);
        if (c.trigger) thing->GetComponent<hm::Rigidbody>()->SetIsKinematic(true);
        // A trigger goes right into the head, and being kinematic it stays there. A solid box is
        // put 0.3 above and comes down on the head.
        thing->transform()->SetPosition(PositionOf(p.head) + glm::vec3(0, c.trigger ? 0 : 0.3f, 0));
        Steps(10);
        EXPECT_EQ(body->heard.collideObjects.size(), static_cast<std::size_t>(c.objects));
        EXPECT_EQ(body->heard.collideFall.size(), static_cast<std::size_t>(c.falls));
        if (c.objects) {
            EXPECT_EQ(body->heard.collideObjects[0], thing);
        }
        Clear();
    }
}

TEST_F(HumanTest, PullPointIsMadeOnceAndHeldToTheMainPart) {
    BodyParts p;
    auto* body = MakeBody<BodyProbe>("Body", {0, 0, 0}, &p);
    Steps(1);
    hm::Transform* point = body->GetPullPoint();
    ASSERT_NE(point, nullptr);
    // The point is made on the first call and the same one is returned later. A second one would
    // add another joint to the same main part.
    EXPECT_EQ(body->GetPullPoint(), point);
    EXPECT_EQ(point->gameObject()->Name(), "Pull Point");
    EXPECT_EQ(point->Parent(), p.root->transform());
    EXPECT_EQ(point->Position(), PositionOf(p.hips));
    EXPECT_TRUE(point->gameObject()->GetComponent<hm::Rigidbody>()->IsKinematic());
    EXPECT_EQ(point->gameObject()->GetComponent<hm::FixedJoint>()->ConnectedBody(), body->MainRig());

    // Pulling the point drags the ragdoll along.
    body->SwitchRagdoll(true);
    // The parts must be a ragdoll first, because kinematic bodies do not follow a joint. The point
    // moves 0.05 per step, 1.0 in total, so the hips passing 0.5 shows that they are being
    // dragged.
    for (int i = 1; i <= 20; ++i) {
        point->SetPosition(PositionOf(p.hips) * 0.0f + glm::vec3(0.05f * i, 1, 0));
        Steps(1);
    }
    EXPECT_GT(PositionOf(p.hips).x, 0.5f);
}

TEST_F(HumanTest, WholeBodyColliderAndDragSwitches) {
    BodyParts p;
    auto* body = MakeBody<BodyProbe>("Body", {0, 0, 0}, &p);
    hm::GameObject* other = fx.Box("Other", {5, 0, 0});
    auto* otherCollider = other->GetComponent<hm::Collider>();
    Steps(1);
    body->TurnColliders(false);
    for (const auto& c : body->ColliderParts()) EXPECT_FALSE(c->Enabled());
    body->TurnColliders(true);
    for (const auto& c : body->ColliderParts()) EXPECT_TRUE(c->Enabled());
    body->SetDrag(3);
    for (const auto& rb : body->RigParts()) EXPECT_FLOAT_EQ(rb->Drag(), 3);
    // Ignoring is switched on and then off again, so the second round proves that collisions come
    // back for each part's collider.
    for (bool ignore : {true, false}) {
        body->IgnoreCollider(otherCollider, ignore);
        for (const auto& c : body->ColliderParts())
            EXPECT_EQ(world().GetIgnoreCollision(*c, *otherCollider), ignore);
    }
    body->IgnoreCollider(nullptr, true);  // nothing to ignore: no harm
}

}  // namespace
}  // namespace combattest
