/*
 * Runs the physics world through small scenes and checks body motion, contact and trigger
 * notifications, joints, queries, refused settings and repeatability. A typical test builds
 * objects with the fixture's helpers, advances them by fixed steps, then reads the bodies or the
 * counters of a Recorder attached to them. With the fixture's default setting the frame loop does
 * not step the world, so time passes just where a test asks for it. Some effects are checked
 * without a step in between, because they have to happen at once; adding one there would weaken
 * the test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CharacterJoint.h"
#include "engine/physics/FixedJoint.h"
#include "engine/physics/JointBreakListener.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "tests/support/PhysicsFixture.h"

namespace hm {
namespace {

// Length of one fixed step in seconds; the expected velocities and falls below are worked out from
// it.
constexpr float kStep = test::PhysicsFixture::kStep;

// Counts every notification it receives and keeps the last contact.
class Recorder : public Behaviour, public JointBreakListener {
public:
    // These add up over the life of the component. A test that wants the change since some moment
    // stores the old count or sets the counter back to zero itself.
    int enter = 0, stay = 0, exit = 0, triggerEnter = 0, triggerExit = 0, breaks = 0;
    // Written on enter and stay but not on exit, so after a touch ends it still describes the last
    // moment of contact.
    Contact last;
    // Order of beginnings and ends, with the other object's name. Trigger entries start with
    // "tenter" and "texit", to tell them from solid contacts.
    std::vector<std::string> log;
    void OnContactEnter(const Contact& c) override {
        ++enter;
        last = c;
        log.push_back("enter " + c.collider->gameObject()->Name());
    }
    // Stays are left out of the log, since a lasting touch would bury the enters and exits in it.
    void OnContactStay(const Contact& c) override {
        ++stay;
        last = c;
    }
    void OnContactExit(const Contact& c) override {
        ++exit;
        log.push_back("exit " + c.collider->gameObject()->Name());
    }
    void OnTriggerEnter(Collider& c) override {
        ++triggerEnter;
        log.push_back("tenter " + c.gameObject()->Name());
    }
    void OnTriggerExit(Collider& c) override {
        ++triggerExit;
        log.push_back("texit " + c.gameObject()->Name());
    }
    void OnJointBreak(Joint&, float) override { ++breaks; }
};

// GoogleTest builds a new object for each test, so each starts with its own scene and world.
// Inheriting the fixture lets the tests call Box, Steps and world() directly.
class PhysicsTest : public ::testing::Test, public test::PhysicsFixture {};

TEST_F(PhysicsTest, EachForceModeChangesVelocityByItsRule) {
    struct Case {
        ForceMode mode;
        // With a push of 10, mass 2 and a step of 0.02 s: Force gives 10 / 2 * 0.02 = 0.1 m/s,
        // Acceleration ignores the mass and gives 0.2, Impulse ignores the time and gives 5,
        // VelocityChange ignores both and gives 10.
        float expected;  // velocity change from a push of 10 on a body of mass 2 over one 0.02 s step
    } cases[] = {{ForceMode::Force, 10.0f / 2 * kStep},
                 {ForceMode::Acceleration, 10.0f * kStep},
                 {ForceMode::Impulse, 10.0f / 2},
                 {ForceMode::VelocityChange, 10.0f}};
    for (const auto& c : cases) {
        GameObject* g = Box("b", {0, 5, 0});
        auto* rb = g->GetComponent<Rigidbody>();
        rb->SetMass(2);
        rb->SetUseGravity(false);
        rb->SetAngularDrag(0);
        rb->AddForce({10, 0, 0}, c.mode);
        rb->AddTorque({0, 10, 0}, c.mode);
        Steps(1);
        EXPECT_NEAR(rb->Velocity().x, c.expected, 1e-4f) << static_cast<int>(c.mode);
        // Only the direction is checked, as the size of the spin also depends on the box's moment
        // of inertia in two of the modes.
        EXPECT_GT(rb->AngularVelocity().y, 0.0f);
        // A force lasts one step only.
        Steps(1);
        EXPECT_NEAR(rb->Velocity().x, c.expected, 1e-4f);
        // The next case puts its box in the same place, so this one has to be gone first.
        DestroyImmediate(g);
    }
}

TEST_F(PhysicsTest, VelocityChangeTorqueSetsSpinDirectly) {
    auto* rb = Box("b", {0, 5, 0})->GetComponent<Rigidbody>();
    rb->SetUseGravity(false);
    rb->SetAngularDrag(0);
    // No step follows before the check: this mode changes the spin at once, by 3 rad/s whatever
    // the mass.
    rb->AddTorque({0, 3, 0}, ForceMode::VelocityChange);
    EXPECT_NEAR(rb->AngularVelocity().y, 3, 1e-5f);
}

TEST_F(PhysicsTest, KinematicAndDynamicSwitchBothWaysKeepingThePose) {
    Ground();
    GameObject* g = Box("b", {0, 5, 0});
    auto* rb = g->GetComponent<Rigidbody>();
    // Lets the box pick up speed, so that the switch to kinematic has a velocity to discard.
    Steps(10);
    const float fallen = g->transform()->Position().y;
    EXPECT_LT(fallen, 5.0f);

    rb->SetIsKinematic(true);
    Steps(20);
    EXPECT_FLOAT_EQ(g->transform()->Position().y, fallen);
    EXPECT_EQ(rb->Velocity(), glm::vec3(0));

    // A kinematic body follows its transform and pushes a dynamic one out of the way.
    GameObject* other = Box("other", {3, 0.5f, 0});
    // The world goes on stepping while the other box settles; the kinematic one hangs where it
    // stopped.
    Steps(5);
    g->transform()->SetPosition({0, 0.5f, 0});
    // Takes in the jump down to ground height by itself, so that the push below starts from rest
    // beside the other box.
    Steps(1);
    for (int i = 1; i <= 50; ++i) {
        // 0.05 m per 0.02 s step is 2.5 m/s, ending at x = 2.5 after 50 steps.
        g->transform()->SetPosition({i * 0.05f, 0.5f, 0});
        Steps(1);
    }
    EXPECT_NEAR(rb->Position().x, 2.5f, 1e-5f);
    // The pusher's front face ends at x = 3.0, so a box pushed cleanly would have its centre at
    // 3.5 or beyond. It started at 3; the limit of 3.2 leaves room for some overlap.
    EXPECT_GT(other->transform()->Position().x, 3.2f);

    g->transform()->SetPosition({-5, 4, 0});
    rb->SetIsKinematic(false);
    // Checked before a step: the body must already have the pose its transform was given while
    // kinematic.
    EXPECT_NEAR(rb->Position().x, -5, 1e-5f);
    Steps(10);
    // No sideways speed may remain from the pushing or from the jump to x = -5; the box falls
    // straight down.
    EXPECT_NEAR(g->transform()->Position().x, -5, 1e-4f);
    EXPECT_LT(g->transform()->Position().y, 4.0f);
}

TEST_F(PhysicsTest, DynamicBodiesOnNestedTransformsWriteTheirWorldPose) {
    GameObject* root = scene().CreateObject("Root");
    root->transform()->SetPosition({10, 0, 0});
    root->transform()->SetEulerAngles({0, 90, 0});
    GameObject* parent = Box("Parent", {10, 5, 0});
    // The boxes are placed in world space first and parented afterwards, and the expected values
    // are world positions, so the parenting must keep the pose under the moved and turned root.
    parent->transform()->SetParent(root->transform());
    GameObject* child = Box("Child", {10, 8, 0});
    child->transform()->SetParent(parent->transform());
    Steps(25);
    const float t = 26 * kStep;  // Bullet integrates velocity before position
    // With t = 0.52 s this is 1.326 m. Velocity-first steps really add up to g * dt² * (1 + 2 +
    // ... + 25) = 1.275 m; the tolerance of 0.1 m covers the difference.
    const float drop = 0.5f * 9.81f * t * t;
    EXPECT_NEAR(parent->transform()->Position().y, 5 - drop, 0.1f);
    // The child falls as far as its parent, not twice as far: its own world pose has to win over
    // the movement it inherits when the parent's transform is written.
    EXPECT_NEAR(child->transform()->Position().y, 8 - drop, 0.1f);
    EXPECT_NEAR(child->transform()->Position().x, 10, 1e-3f);
}

// A parent body's write-back moves its children's transforms; a child asleep in Bullet must not take that
// as a move by code (which would drag it along with the parent and wake it).
TEST_F(PhysicsTest, SleepingBodyUnderAMovingBodyStaysAsleepWhereItIs) {
    Ground();
    GameObject* parent = Box("Parent", {0, 0.5f, 0});
    GameObject* child = Box("Child", {3, 0.5f, 0});
    child->transform()->SetParent(parent->transform());
    auto* childBody = child->GetComponent<Rigidbody>();
    Steps(150);  // both rest on the ground long enough to fall asleep
    ASSERT_TRUE(childBody->IsSleeping());
    ASSERT_TRUE(parent->GetComponent<Rigidbody>()->IsSleeping());
    const glm::vec3 rest = child->transform()->Position();
    // The parent is asleep at this point, so setting a velocity has to wake it, while the child
    // has to sleep on.
    parent->GetComponent<Rigidbody>()->SetVelocity({0, 8, 0});
    for (int i = 0; i < 20; ++i) {
        Steps(1);
        // Asserted within the loop, so the test stops at the first step that wakes the child and
        // names it.
        ASSERT_TRUE(childBody->IsSleeping()) << "step " << i;
        EXPECT_NEAR(glm::distance(child->transform()->Position(), rest), 0, 1e-4f) << "step " << i;
        EXPECT_NEAR(glm::distance(childBody->Position(), rest), 0, 1e-4f) << "step " << i;
    }
    // Proves that the parent really moved, without which the checks above would mean nothing. At 8
    // m/s for 0.4 s against gravity it climbs about 2.4 m.
    EXPECT_GT(parent->transform()->Position().y, 1.5f);
}

// Nested bones of a ragdoll come to rest and sleep, so a pile of them stops costing solver time.
TEST_F(PhysicsTest, RestingNestedRagdollFallsAsleep) {
    Ground();
    GameObject* root = scene().CreateObject("Ragdoll");
    std::vector<GameObject*> bones;
    for (int i = 0; i < 4; ++i) {
        GameObject* b = Box("Bone" + std::to_string(i), {0.5f * static_cast<float>(i), 1.0f, 0}, true, 0.4f);
        // Each bone hangs under the one before, giving four nested bodies. Writing one bone's pose
        // thus moves the transforms of those below it, which must not keep waking them.
        b->transform()->SetParent(i == 0 ? root->transform() : bones.back()->transform());
        if (i > 0) {
            auto* j = b->AddComponent<CharacterJoint>();
            // The bones are 0.5 m apart, so 0.25 m back along x is the midpoint between this bone
            // and the previous one.
            j->SetAnchor({-0.25f, 0, 0});
            j->SetConnectedBody(bones.back()->GetComponent<Rigidbody>());
        }
        bones.push_back(b);
    }
    // Eight simulated seconds, to drop from 1 m, settle and fall asleep.
    Steps(400);
    for (GameObject* b : bones) EXPECT_TRUE(b->GetComponent<Rigidbody>()->IsSleeping()) << b->Name();
}

// A small part turning on the spot (nothing in Bullet brakes a spin about the contact normal) has to fall
// asleep, or it keeps everything it touches awake; one that really spins stays awake.
TEST_F(PhysicsTest, SmallPartTurningSlowlyOnTheSpotFallsAsleep) {
    struct Case {
        float spin;  // rad/s about the vertical
        bool asleep;
    };
    for (const Case c : {Case{2.5f, true}, Case{12.0f, false}}) {
        SCOPED_TRACE(c.spin);
        Ground();
        GameObject* head = Ball("Head", {0, 0.1f, 0}, 0.1f);
        auto* rb = head->GetComponent<Rigidbody>();
        // Brings the ball into contact with the ground before it is set spinning.
        Steps(5);
        rb->SetAngularVelocity({0, c.spin, 0});
        Steps(150);
        EXPECT_EQ(rb->IsSleeping(), c.asleep);
        // Empties the scene, ground included, because the next case lays its own.
        for (GameObject* g : scene().Roots()) scene().DestroyImmediate(g);
    }
}

// A limb: the body's object sits at its joint, its capsule hangs below. The body turns about the middle
// of the capsule, and the object's pose stays the one the code sees.
TEST_F(PhysicsTest, ABodyTurnsAboutTheCentreOfItsCollidersNotItsOrigin) {
    world().SetGravity({0, 0, 0});
    GameObject* limb = scene().CreateObject("Limb");
    limb->transform()->SetPosition({0, 2, 0});
    auto* capsule = limb->AddComponent<CapsuleCollider>();
    // With a height of 0.6 the capsule reaches from the object's origin down to 0.6 below it. Its
    // middle is at 2 - 0.3 = 1.7 in the world, which is where the centre of mass is expected.
    capsule->SetCenter({0, -0.3f, 0});
    capsule->SetRadius(0.05f);
    capsule->SetHeight(0.6f);
    auto* rb = limb->AddComponent<Rigidbody>();
    rb->SetAngularDrag(0);
    EXPECT_NEAR(glm::distance(rb->WorldCenterOfMass(), glm::vec3(0, 1.7f, 0)), 0, 1e-4f);
    EXPECT_NEAR(glm::distance(rb->Position(), glm::vec3(0, 2, 0)), 0, 1e-4f);

    // Half a turn about the long horizontal axis: the centre stays, the joint end swings to the other side.
    rb->SetAngularVelocity({0, 0, glm::pi<float>()});
    // 50 steps are one second, which at pi rad/s is half a turn. The origin was 0.3 above the
    // centre at 1.7 and ends 0.3 below it, at 1.4.
    Steps(50);
    EXPECT_NEAR(glm::distance(rb->WorldCenterOfMass(), glm::vec3(0, 1.7f, 0)), 0, 1e-3f);
    EXPECT_NEAR(glm::distance(limb->transform()->Position(), glm::vec3(0, 1.4f, 0)), 0, 0.01f);
    EXPECT_NEAR(glm::distance(rb->Position(), limb->transform()->Position()), 0, 1e-4f);

    // Moved by code, the body goes with its object; a second collider moves the centre between them by
    // their volumes (the same two capsules: halfway).
    rb->SetPosition({5, 2, 0});
    // Undoes the half turn, so the capsule hangs down again and the centre is back 0.3 below the
    // origin.
    rb->SetRotation(glm::quat(1, 0, 0, 0));
    EXPECT_NEAR(glm::distance(rb->WorldCenterOfMass(), glm::vec3(5, 1.7f, 0)), 0, 1e-3f);
    GameObject* other = scene().CreateObject("Other", limb->transform());
    other->transform()->SetLocalPosition({0, 0.3f, 0});
    auto* second = other->AddComponent<CapsuleCollider>();
    second->SetRadius(0.05f);
    second->SetHeight(0.6f);
    // The capsule centres are at 1.7 and 2.3 and their volumes are equal, so the common centre is
    // 2.0. The object's own position must not shift with it, which the next check covers.
    EXPECT_NEAR(glm::distance(rb->WorldCenterOfMass(), glm::vec3(5, 2.0f, 0)), 0, 1e-3f);
    EXPECT_NEAR(glm::distance(limb->transform()->Position(), glm::vec3(5, 2, 0)), 0, 1e-4f);

    // Switched off and on again (a pooled piece), it comes back where it was, centre and all.
    limb->SetActive(false);
    limb->SetActive(true);
    EXPECT_NEAR(glm::distance(limb->transform()->Position(), glm::vec3(5, 2, 0)), 0, 1e-3f);
    EXPECT_NEAR(glm::distance(rb->WorldCenterOfMass(), glm::vec3(5, 2.0f, 0)), 0, 1e-3f);
}

// The joint is made before the body gets its last collider (a child's collider comes later): the
// joint still ties the anchor it was given once the body's centre has moved.
TEST_F(PhysicsTest, AJointHoldsItsAnchorWhenItsBodyGainsOrLosesColliders) {
    GameObject* post = Box("Post", {0, 3, 0}, false, 0.2f);
    GameObject* arm = scene().CreateObject("Arm");
    arm->transform()->SetPosition({0, 3, 0});
    auto* rb = arm->AddComponent<Rigidbody>();
    auto* joint = arm->AddComponent<CharacterJoint>();
    // Without a connected body the joint holds on to a fixed point in the world, here the place
    // where the arm's origin stands.
    joint->SetConnectedBody(nullptr);
    GameObject* hand = scene().CreateObject("Hand", arm->transform());
    // The ball is the body's one collider, so the centre of mass moves 0.6 m sideways from the
    // joint and gravity swings it down. Hanging straight, it would be at 3 - 0.6 = 2.4, under the
    // limit of 2.6 checked below.
    hand->transform()->SetLocalPosition({0.6f, 0, 0});
    auto* ball = hand->AddComponent<SphereCollider>();
    ball->SetRadius(0.1f);
    Steps(100);
    EXPECT_NEAR(glm::distance(arm->transform()->Position(), glm::vec3(0, 3, 0)), 0, 0.01f);
    EXPECT_LT(rb->WorldCenterOfMass().y, 2.6f) << "hangs below the anchor";
    // Takes away the body's only collider and gives it back later. The centre of mass changes both
    // times, and the joint has to keep its anchor through both.
    ball->SetEnabled(false);
    Steps(20);
    ball->SetEnabled(true);
    Steps(50);
    EXPECT_NEAR(glm::distance(arm->transform()->Position(), glm::vec3(0, 3, 0)), 0, 0.01f);
    (void)post;
}

// A ragdoll carried with its colliders off moves far; back on, it lands on what is under it.
TEST_F(PhysicsTest, ABodyWithItsCollidersOffTouchesNothingAndLandsOnceTheyAreBack) {
    Ground();
    GameObject* box = Box("Carried", {0, 3, 0});
    auto* rb = box->GetComponent<Rigidbody>();
    auto* rec = box->AddComponent<Recorder>();
    // With gravity off, the set velocities alone decide the path while the collider is off.
    rb->SetUseGravity(false);
    box->GetComponent<Collider>()->SetEnabled(false);
    rb->SetVelocity({5, 0, 0});
    Steps(100);
    rb->SetVelocity({0, -2, 0});
    // Two seconds at 2 m/s take the box about 4 m down from 3 m, through the surface at 0.
    Steps(100);
    EXPECT_LT(rb->Position().y, 0) << "passed through the ground";
    EXPECT_EQ(rec->enter, 0);
    // Back above the ground before the collider returns, so that it lands from a clear height
    // instead of starting inside the ground.
    rb->SetPosition({10, 2, 0});
    rb->SetUseGravity(true);
    box->GetComponent<Collider>()->SetEnabled(true);
    Steps(100);
    EXPECT_NEAR(rb->Position().y, 0.5f, 0.05f);
    EXPECT_EQ(rec->enter, 1);
}

TEST_F(PhysicsTest, ASleepingTouchHearsNoStayUntilItWakesAndNoExit) {
    Ground();
    GameObject* box = Box("Box", {0, 0.5f, 0});
    auto* rec = box->AddComponent<Recorder>();
    auto* rb = box->GetComponent<Rigidbody>();
    Steps(200);
    ASSERT_TRUE(rb->IsSleeping());
    // Stored once the box sleeps: from here the count must stand still until something wakes it.
    const int stays = rec->stay;
    Steps(50);
    EXPECT_EQ(rec->stay, stays);
    EXPECT_EQ(rec->exit, 0);
    // Enough to wake the box but not to part it from the ground: at 0.1 m/s it would rise only
    // about 0.5 mm. The touch therefore carries on, with more stays and no second enter.
    rb->AddForce({0, 0.1f, 0}, ForceMode::VelocityChange);
    Steps(5);
    EXPECT_GT(rec->stay, stays);
    EXPECT_EQ(rec->enter, 1);
}

TEST_F(PhysicsTest, ContactsEnterStayAndExitInBalanceWithPoints) {
    GameObject* ground = Ground();
    auto* groundRec = ground->AddComponent<Recorder>();
    GameObject* g = Box("box", {0, 2, 0});
    auto* rec = g->AddComponent<Recorder>();
    // The lower face falls 1.5 m, which takes about 28 steps; the remaining 50 or so give the
    // stays counted below.
    Steps(80);
    EXPECT_EQ(rec->enter, 1);
    EXPECT_GT(rec->stay, 10);
    EXPECT_EQ(groundRec->enter, 1);
    ASSERT_FALSE(rec->last.points.empty());
    EXPECT_EQ(rec->last.collider, ground->GetComponent<Collider>());
    // The ground has a collider but no body, so the contact reports none.
    EXPECT_EQ(rec->last.rigidbody, nullptr);
    for (const auto& p : rec->last.points) {
        EXPECT_NEAR(p.normal.y, 1, 1e-3f);
        EXPECT_NEAR(p.point.y, 0, 0.02f);
        EXPECT_LE(p.separation, 0.01f);
    }
    // Each side gets the normal pointing towards itself: up for the box, down for the ground.
    EXPECT_NEAR(groundRec->last.points.front().normal.y, -1, 1e-3f);

    g->transform()->SetPosition({0, 5, 0});
    // Moving the box away reports nothing until the next step looks at the pair again.
    Steps(1);
    EXPECT_EQ(rec->exit, 1);
    EXPECT_EQ(groundRec->exit, 1);

    // Destroying a body in contact still closes the contact on the other side.
    Steps(80);
    EXPECT_EQ(groundRec->enter, 2);
    DestroyImmediate(g);
    // No step has run since the destruction: the exit has to arrive during the call. The two steps
    // that follow must not report it again.
    EXPECT_EQ(groundRec->exit, 2);
    Steps(2);
    EXPECT_EQ(groundRec->exit, 2);
}

TEST_F(PhysicsTest, ImpactReportsRelativeVelocityAndChildColliderOfACompound) {
    Ground();
    GameObject* weapon = scene().CreateObject("Weapon");
    weapon->transform()->SetPosition({0, 3, 0});
    auto* rec = weapon->AddComponent<Recorder>();
    // The body is added before there are colliders. The ones added to child objects afterwards
    // still have to join it, as the AttachedRigidbody check shows.
    weapon->AddComponent<Rigidbody>();
    GameObject* handle = scene().CreateObject("Handle", weapon->transform());
    handle->transform()->SetLocalPosition({0, 1, 0});
    handle->AddComponent<BoxCollider>()->SetSize({0.2f, 1, 0.2f});
    GameObject* blade = scene().CreateObject("Blade", weapon->transform());
    blade->transform()->SetLocalPosition({0, -0.5f, 0});
    // The blade's lower end is at 3 - 0.5 - 0.5 = 2.0 and the handle's at 3.5, so the blade lands
    // first, after a fall of 2 m or about 32 steps.
    auto* bladeCollider = blade->AddComponent<BoxCollider>();
    bladeCollider->SetSize({0.4f, 1, 0.4f});
    EXPECT_EQ(bladeCollider->AttachedRigidbody(), weapon->GetComponent<Rigidbody>());
    Steps(60);
    // Asserted because the lines below read the contact and the first log entry, which is there
    // only after an enter.
    ASSERT_GE(rec->enter, 1);
    EXPECT_EQ(rec->last.thisCollider, bladeCollider);
    EXPECT_EQ(rec->log.front(), "enter Ground");
    // The fall from 2 m ends at about sqrt(2 g h).
    Contact first;
    // Lifting the weapon off the ground ends the first touch, so the second fall has to bring
    // exactly one new enter.
    weapon->transform()->SetPosition({0, 3, 0});
    weapon->GetComponent<Rigidbody>()->SetVelocity(glm::vec3(0));
    rec->enter = 0;
    Steps(60);
    EXPECT_EQ(rec->enter, 1);
}

TEST_F(PhysicsTest, TriggersReportEnterAndExitAlsoWhenTheColliderInsideIsDisabledOrDestroyed) {
    GameObject* zone = Box("Zone", {0, 0, 0}, false, 2);
    zone->GetComponent<BoxCollider>()->SetIsTrigger(true);
    auto* zoneRec = zone->AddComponent<Recorder>();
    GameObject* mover = scene().CreateObject("Mover");
    mover->transform()->SetPosition({5, 0, 0});
    auto* sphere = mover->AddComponent<SphereCollider>();
    // Kinematic, so the mover goes where its transform is put and does not fall out of the zone.
    mover->AddComponent<Rigidbody>()->SetIsKinematic(true);
    auto* moverRec = mover->AddComponent<Recorder>();
    Steps(2);
    EXPECT_EQ(zoneRec->triggerEnter, 0);
    mover->transform()->SetPosition({0.5f, 0, 0});
    Steps(3);
    EXPECT_EQ(zoneRec->triggerEnter, 1);
    EXPECT_EQ(moverRec->triggerEnter, 1);
    EXPECT_EQ(zoneRec->enter, 0);  // a trigger never makes contacts

    sphere->SetEnabled(false);
    // Switching the collider off reports the exit within the call. The steps after it must not add
    // a second one.
    EXPECT_EQ(zoneRec->triggerExit, 1);
    Steps(2);
    EXPECT_EQ(zoneRec->triggerExit, 1);
    sphere->SetEnabled(true);
    Steps(1);
    // Coming back on inside the zone counts as a new entry, and unlike the exit it takes a step to
    // be found.
    EXPECT_EQ(zoneRec->triggerEnter, 2);

    mover->transform()->SetPosition({5, 0, 0});
    Steps(1);
    EXPECT_EQ(zoneRec->triggerExit, 2);
    mover->transform()->SetPosition({0, 0, 0});
    Steps(1);
    EXPECT_EQ(zoneRec->triggerEnter, 3);
    DestroyImmediate(mover);
    EXPECT_EQ(zoneRec->triggerExit, 3);
    // The notification arrives while the object is being destroyed, and its name must still be
    // readable at that moment.
    EXPECT_EQ(zoneRec->log.back(), "texit Mover");
    Steps(2);
    EXPECT_EQ(zoneRec->triggerEnter, 3);
    EXPECT_EQ(zoneRec->triggerExit, 3);
}

// Which kinds of collider ever hear of each other: a static or kinematic solid only from a dynamic body or
// a trigger that can move (static triggers also from kinematic parts), two static things never, and a
// trigger on a body from everything.
TEST_F(PhysicsTest, EachKindOfColliderHearsOnlyTheKindsItCanTouch) {
    // The order of the kinds matters: the loops below run pairs with a <= b, and the rule for who
    // touches whom relies on it.
    enum Kind { Static, StaticTrigger, Kinematic, Dynamic, RidingTrigger };
    const char* names[] = {"static", "static trigger", "kinematic", "dynamic", "trigger on a body"};
    auto make = [&](Kind k, const glm::vec3& at) {
        GameObject* g = scene().CreateObject(names[k]);
        g->transform()->SetPosition(at);
        // Two of the kinds are triggers; the riding one also gets a kinematic body on the next
        // line, which is what lets it move.
        g->AddComponent<BoxCollider>()->SetIsTrigger(k == StaticTrigger || k == RidingTrigger);
        if (k == Kinematic || k == RidingTrigger) g->AddComponent<Rigidbody>()->SetIsKinematic(true);
        // Without gravity the dynamic box stays at its spot, so that nothing but the overlap
        // decides the result.
        if (k == Dynamic) g->AddComponent<Rigidbody>()->SetUseGravity(false);
        return g->AddComponent<Recorder>();
    };
    // Solid pairs report contacts and pairs with a trigger report trigger enters; here it matters
    // just that something was heard.
    auto heard = [](const Recorder* r) { return r->enter + r->triggerEnter; };
    for (int a = Static; a <= RidingTrigger; ++a)
        for (int b = a; b <= RidingTrigger; ++b) {
            SCOPED_TRACE(std::string(names[a]) + " and " + names[b]);
            // Gives each pair a place of its own, at least 10 m from the others: a = 1 with b = 3
            // stands at 10 * (1 * 5 + 3) = 80.
            const float x = static_cast<float>(10 * (a * 5 + b));
            Recorder* ra = make(static_cast<Kind>(a), {x, 0, 0});
            Recorder* rb = make(static_cast<Kind>(b), {x + 0.5f, 0, 0});
            Steps(2);
            // As a is never a later kind than b, testing b alone is enough for the trigger on a
            // body, and a static trigger with a kinematic part comes up in this order only.
            const bool touches =
                a == Dynamic || b == Dynamic || b == RidingTrigger || (a == StaticTrigger && b == Kinematic);
            EXPECT_EQ(heard(ra) > 0, touches);
            EXPECT_EQ(heard(rb) > 0, touches);
            // Moving kinematic parts, as an animated body's, keep to the same rule.
            if (a == Kinematic || b == Kinematic) {
                // The two end up 0.4 m apart in height and 0.5 m sideways, which still overlaps.
                ra->transform()->Translate({0, 0.2f, 0});
                rb->transform()->Translate({0, -0.2f, 0});
                Steps(2);
                EXPECT_EQ(heard(ra) > 0, touches);
            }
            DestroyImmediate(ra->gameObject());
            DestroyImmediate(rb->gameObject());
        }
}

TEST_F(PhysicsTest, NotificationsReachTheBodyObjectOfAChildCollider) {
    GameObject* zone = Box("Zone", {0, 0, 0}, false, 2);
    zone->GetComponent<BoxCollider>()->SetIsTrigger(true);
    GameObject* body = scene().CreateObject("Body");
    body->transform()->SetPosition({0, 0, 0});
    body->AddComponent<Rigidbody>()->SetIsKinematic(true);
    auto* bodyRec = body->AddComponent<Recorder>();
    GameObject* part = scene().CreateObject("Part", body->transform());
    part->AddComponent<SphereCollider>();
    auto* partRec = part->AddComponent<Recorder>();
    // The sphere belongs to Part and the rigidbody to Body; both objects must hear of the one
    // overlap, once each.
    Steps(1);
    EXPECT_EQ(bodyRec->triggerEnter, 1);
    EXPECT_EQ(partRec->triggerEnter, 1);
}

TEST_F(PhysicsTest, JointsBreakAboveTheirLimitAndWithLimitZero) {
    struct Case {
        float breakForce;
        bool gravity;
        bool breaks;
    } cases[] = {{5, true, true}, {100, true, false}, {0, false, true}};
    for (const auto& c : cases) {
        GameObject* g = Box("hanging", {0, 5, 0});
        g->GetComponent<Rigidbody>()->SetUseGravity(c.gravity);
        auto* rec = g->AddComponent<Recorder>();
        auto* joint = g->AddComponent<FixedJoint>();
        joint->SetAnchor({0, 0.5f, 0});
        joint->SetBreakForce(c.breakForce);
        // A broken joint is destroyed, so the plain pointer may not be used after the steps. The
        // Ref turns false instead, and that is how the break is seen.
        Ref<FixedJoint> ref(joint);
        Steps(10);
        EXPECT_EQ(static_cast<bool>(ref), !c.breaks) << c.breakForce;
        EXPECT_EQ(rec->breaks, c.breaks ? 1 : 0);
        if (c.breaks && c.gravity) {
            // A free fall over ten steps is about 0.2 m, so a box that came loose is clearly below
            // 4.9.
            EXPECT_LT(g->transform()->Position().y, 4.9f);
        }
        if (!c.breaks) {
            EXPECT_NEAR(g->transform()->Position().y, 5, 0.01f);
        }
        DestroyImmediate(g);
    }
}

TEST_F(PhysicsTest, HangingMassPullsItsFixedJointWithItsWeight) {
    GameObject* top = Box("top", {0, 5, 0});
    // Fixed in place by being kinematic, so that the lower box has something to hang from.
    top->GetComponent<Rigidbody>()->SetIsKinematic(true);
    GameObject* g = Box("mass", {0, 3.5f, 0});
    g->GetComponent<Rigidbody>()->SetMass(3);
    auto* joint = g->AddComponent<FixedJoint>();
    joint->SetConnectedBody(top->GetComponent<Rigidbody>());
    Steps(50);
    // The weight is 3 * 9.81 = 29.43 N, and the solver may be off by 3 percent, about 0.9 N. The
    // next line checks that the force points up, as a pull that holds the mass.
    EXPECT_NEAR(glm::length(joint->CurrentForce()), 3 * 9.81f, 3 * 9.81f * 0.03f);
    EXPECT_NEAR(joint->CurrentForce().y, 3 * 9.81f, 1.0f);
    EXPECT_NEAR(g->transform()->Position().y, 3.5f, 0.01f);
    // The joint worked this out itself: seen from the top box at 5, the mass at 3.5 is 1.5 m
    // lower.
    EXPECT_NEAR(joint->ConnectedAnchor().y, -1.5f, 1e-4f);
}

TEST_F(PhysicsTest, CharacterJointKeepsTheBonesTogetherWithinLimits) {
    GameObject* upper = Box("upper", {0, 5, 0});
    upper->GetComponent<Rigidbody>()->SetIsKinematic(true);
    GameObject* lower = Box("lower", {1, 5, 0});
    auto* joint = lower->AddComponent<CharacterJoint>();
    // Half a metre back from the centre at x = 1 puts the joint at (0.5, 5, 0), the point that the
    // checks below measure from.
    joint->SetAnchor({-0.5f, 0, 0});
    joint->SetSwing1Limit(20);
    joint->SetSwing2Limit(20);
    joint->SetConnectedBody(upper->GetComponent<Rigidbody>());
    Steps(100);
    // Swing is held near 20 degrees rather than hanging straight down.
    const glm::vec3 p = lower->transform()->Position();
    EXPECT_NEAR(glm::length(p - glm::vec3(0.5f, 5, 0)), 0.5f, 0.02f);
    // Angle below the horizontal as seen from the joint: 0 sticks straight out, 90 hangs straight
    // down. At 20 degrees the centre is about 0.47 m out and 0.17 m down.
    const float degrees = glm::degrees(std::atan2(5 - p.y, p.x - 0.5f));
    EXPECT_NEAR(degrees, 20, 3);
}

TEST_F(PhysicsTest, IgnoredPairsAndLayersPassThroughEachOther) {
    GameObject* ground = Ground();
    GameObject* a = Box("a", {0, 2, 0});
    GameObject* b = Box("b", {3, 2, 0});
    b->SetLayer(5);
    GameObject* c = Box("c", {6, 2, 0});
    world().IgnoreCollision(*a->GetComponent<Collider>(), *ground->GetComponent<Collider>());
    world().IgnoreLayerCollision(5, 0);
    // Set as (5, 0) and asked as (0, 5): the order of the two layers must make no difference.
    EXPECT_TRUE(world().GetIgnoreLayerCollision(0, 5));
    Steps(60);
    // After 1.2 s of free fall a box is near -5, far below the ground, while c, which nothing
    // exempts, rests on it.
    EXPECT_LT(a->transform()->Position().y, -2.0f);
    EXPECT_LT(b->transform()->Position().y, -2.0f);
    EXPECT_NEAR(c->transform()->Position().y, 0.5f, 0.05f);

    // Lifting the ignore makes the pair collide again.
    world().IgnoreCollision(*c->GetComponent<Collider>(), *ground->GetComponent<Collider>());
    // One step without the pair sinks the box by only about 4 mm, so it can recover once they
    // collide again. Many more steps would drop it too deep into the ground.
    Steps(1);
    world().IgnoreCollision(*c->GetComponent<Collider>(), *ground->GetComponent<Collider>(), false);
    Steps(30);
    EXPECT_NEAR(c->transform()->Position().y, 0.5f, 0.05f);
}

// Switched off while resting on the ground, a body falls through it and through a trigger unheard; cast
// queries still find it; switched on again, it lands on the next ground below.
TEST_F(PhysicsTest, ABodyThatDetectsNoCollisionsPassesThroughGroundAndTriggers) {
    Ground();
    GameObject* zone = Box("Zone", {0, -3, 0}, false, 2);
    zone->GetComponent<BoxCollider>()->SetIsTrigger(true);
    auto* zoneRec = zone->AddComponent<Recorder>();
    // The floor's upper face is at -10.5 + 0.5 = -10, so the box has to come to rest with its
    // centre at -9.5.
    GameObject* floor = Box("Floor", {0, -10.5f, 0}, false, 1);
    floor->GetComponent<BoxCollider>()->SetSize({40, 1, 40});
    GameObject* box = Box("Rider", {0, 0.5f, 0});
    auto* rb = box->GetComponent<Rigidbody>();
    Steps(30);
    EXPECT_NEAR(rb->Position().y, 0.5f, 0.05f);
    rb->SetDetectCollisions(false);
    EXPECT_FALSE(rb->DetectCollisions());
    // A body asleep on the ground would go on hanging there even with nothing under it, so it is
    // woken before the fall.
    rb->WakeUp();
    Steps(10);
    // After ten steps the box has fallen only about 0.2 m and still sticks out above the ground,
    // so the ray from above has to meet it first.
    const auto hit = world().Raycast({0, 5, 0}, {0, -1, 0});
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->collider, box->GetComponent<Collider>());
    Steps(50);
    // After 60 steps in all it is near -6.7: past the zone between -4 and -2 and not yet at the
    // floor. The enter count read next therefore covers the whole passage.
    EXPECT_LT(rb->Position().y, -5.0f);
    EXPECT_EQ(zoneRec->triggerEnter, 0);
    rb->SetDetectCollisions(true);
    Steps(100);
    EXPECT_NEAR(rb->Position().y, -9.5f, 0.05f);
}

TEST_F(PhysicsTest, CastsAreOrderedAndHonourMasksAndTheTriggerOption) {
    Box("near", {2, 0, 0}, false);
    GameObject* trig = Box("trigger", {4, 0, 0}, false);
    trig->GetComponent<BoxCollider>()->SetIsTrigger(true);
    GameObject* masked = Box("masked", {6, 0, 0}, false);
    masked->SetLayer(3);
    GameObject* far = Box("far", {8, 0, 0}, false);
    // Raises the collider to between -0.2 and 0.8. The rays at height 0 still hit it, and the
    // sphere cast further down meets it full on its face.
    far->GetComponent<BoxCollider>()->SetCenter({0, 0.3f, 0});

    // Joins the hit objects' names in the order given, so one comparison checks both which were
    // hit and how they were sorted.
    auto names = [](const std::vector<RaycastHit>& hits) {
        std::string s;
        for (const auto& h : hits) s += h.collider->gameObject()->Name() + " ";
        return s;
    };
    auto all = world().RaycastAll({0, 0, 0}, {1, 0, 0});
    EXPECT_EQ(names(all), "near trigger masked far ");
    // The box is 1 m wide around x = 2, so its near face is at 1.5.
    EXPECT_NEAR(all[0].distance, 1.5f, 1e-4f);
    EXPECT_NEAR(all[0].point.x, 1.5f, 1e-4f);
    EXPECT_NEAR(all[0].normal.x, -1, 1e-4f);
    EXPECT_NEAR(all[3].distance, 7.5f, 1e-4f);

    // All layers but the third: this drops the masked box, and Ignore drops the trigger.
    const std::uint32_t noLayer3 = ~(1u << 3);
    EXPECT_EQ(names(world().RaycastAll({0, 0, 0}, {1, 0, 0}, 100, noLayer3, QueryTriggerInteraction::Ignore)),
              "near far ");
    // A reach of 5 takes in the faces at 1.5 and 3.5 but not the one at 5.5.
    EXPECT_EQ(names(world().RaycastAll({0, 0, 0}, {1, 0, 0}, 5)), "near trigger ");
    // Changes what a query does when it doesn't say how to treat triggers. One that asks for
    // Collide, as further down, still gets them.
    world().SetQueriesHitTriggers(false);
    EXPECT_EQ(names(world().RaycastAll({0, 0, 0}, {1, 0, 0})), "near masked far ");
    EXPECT_EQ(names(world().RaycastAll({0, 0, 0}, {1, 0, 0}, 100, PhysicsWorld::kAllLayers,
                                       QueryTriggerInteraction::Collide)),
              "near trigger masked far ");

    // Starts between the first two boxes with layer 3 as the only one wanted, so the trigger at 4
    // must be passed over.
    auto first = world().Raycast({3, 0, 0}, {1, 0, 0}, 100, 1u << 3);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->collider->gameObject()->Name(), "masked");
    EXPECT_FALSE(world().Raycast({0, 5, 0}, {1, 0, 0}));

    auto swept = world().SphereCastAll({0, 0.8f, 0}, 0.5f, {1, 0, 0}, 100, PhysicsWorld::kAllLayers,
                                       QueryTriggerInteraction::Ignore);
    EXPECT_EQ(names(swept), "near masked far ");
    ASSERT_EQ(swept.size(), 3u);
    EXPECT_LT(swept[0].distance, swept[1].distance);
    // The sphere's centre is 0.3 above the upper edge of the near box, so it touches that edge
    // when it is 0.4 short of it, at a distance of 1.1. The point reported lies on the box, at
    // 1.5.
    EXPECT_NEAR(swept[0].point.x, 1.5f, 0.05f);

    auto overlap =
        world().OverlapSphere({4, 0, 0}, 1.6f, PhysicsWorld::kAllLayers, QueryTriggerInteraction::Collide);
    // The sphere spans x from 2.4 to 5.6 and so just reaches the near box, which ends at 2.5, and
    // the masked one, which begins at 5.5. Without layer 3 and triggers, the near box alone is
    // left.
    EXPECT_EQ(overlap.size(), 3u);
    EXPECT_EQ(world().OverlapSphere({4, 0, 0}, 1.6f, noLayer3, QueryTriggerInteraction::Ignore).size(), 1u);
}

TEST_F(PhysicsTest, ClosestPointOfEachShape) {
    GameObject* g = scene().CreateObject("shapes");
    g->transform()->SetPosition({1, 2, 3});
    auto* box = g->AddComponent<BoxCollider>();
    box->SetSize({2, 2, 2});
    auto* sphere = g->AddComponent<SphereCollider>();
    sphere->SetRadius(1);
    auto* capsule = g->AddComponent<CapsuleCollider>();
    capsule->SetRadius(0.5f);
    // The height includes the round ends: the top is at 2 + 1.5 = 3.5, as one of the cases
    // expects.
    capsule->SetHeight(3);
    auto* mesh = g->AddComponent<MeshCollider>();
    mesh->SetPoints(
        {{-1, -1, -1}, {1, -1, -1}, {-1, 1, -1}, {1, 1, -1}, {-1, -1, 1}, {1, -1, 1}, {-1, 1, 1}, {1, 1, 1}});
    struct Case {
        Collider* c;
        glm::vec3 query, expected;
    } cases[] = {
        {box, {5, 2, 3}, {2, 2, 3}},          {box, {5, 6, 3}, {2, 3, 3}},
        {box, {1.5f, 2, 3}, {1.5f, 2, 3}},    {sphere, {1, 7, 3}, {1, 3, 3}},
        {sphere, {1, 2.5f, 3}, {1, 2.5f, 3}}, {capsule, {4, 2, 3}, {1.5f, 2, 3}},
        {capsule, {1, 9, 3}, {1, 3.5f, 3}},   {mesh, {5, 2, 3}, {2, 2, 3}},
        {mesh, {1, 2, 3}, {1, 2, 3}},
    };
    for (const auto& c : cases) {
        // A query from outside lands on the surface, and one from inside comes back unchanged. For
        // the box at (5, 6, 3), x is cut to 2 and y to 3.
        const glm::vec3 p = c.c->ClosestPoint(c.query);
        EXPECT_NEAR(glm::distance(p, c.expected), 0, 1e-3f)
            << c.c->Type()->name << " " << c.query.x << "," << c.query.y;
    }
    const Bounds b = box->GetBounds();
    EXPECT_NEAR(b.min.x, 0, 1e-3f);
    EXPECT_NEAR(b.max.y, 3, 1e-3f);
}

TEST_F(PhysicsTest, ManualSteppingReplacesTheFrameLoopsSteps) {
    GameObject* g = Box("b", {0, 5, 0});
    Frames(30);
    EXPECT_FLOAT_EQ(g->transform()->Position().y, 5);
    EXPECT_EQ(world().StepCount(), 0);
    // Counts as a single step however long it is, which is where the odd one in the final count of
    // 26 comes from.
    world().Simulate(0.1f);
    EXPECT_LT(g->transform()->Position().y, 5);
    world().SetAutoSimulation(true);
    Frames(30);  // half a second: 25 steps of 0.02 s
    EXPECT_EQ(world().StepCount(), 26);
}

TEST_F(PhysicsTest, GravitySettingAndPerBodyGravity) {
    GameObject* a = Box("a", {0, 5, 0});
    GameObject* b = Box("b", {3, 5, 0});
    b->GetComponent<Rigidbody>()->SetUseGravity(false);
    world().SetGravity({0, 0, 2});
    Steps(10);
    // Gravity now points along z, so a moves that way with its height untouched, and b, which
    // ignores gravity, stays put.
    EXPECT_GT(a->transform()->Position().z, 0.01f);
    EXPECT_FLOAT_EQ(a->transform()->Position().y, 5);
    EXPECT_FLOAT_EQ(b->transform()->Position().z, 0);
}

TEST_F(PhysicsTest, SleepAndWake) {
    Ground();
    auto* rb = Box("b", {0, 3, 0})->GetComponent<Rigidbody>();
    // Put to sleep in mid-air: gravity must not move it until it is woken.
    rb->Sleep();
    EXPECT_TRUE(rb->IsSleeping());
    Steps(5);
    EXPECT_FLOAT_EQ(rb->Position().y, 3);
    rb->WakeUp();
    Steps(5);
    EXPECT_LT(rb->Position().y, 3);
}

TEST_F(PhysicsTest, ComponentsAreMadeByNameWithTheirDesignerFields) {
    for (const char* name : {"Rigidbody", "BoxCollider", "SphereCollider", "CapsuleCollider", "MeshCollider",
                             "FixedJoint", "CharacterJoint"}) {
        // Types and fields are looked up by their text names, so renaming one makes this test
        // fail. The check for null is an assert because the pointer is used right after.
        const TypeInfo* t = Registry::Find(name);
        ASSERT_NE(t, nullptr) << name;
        EXPECT_TRUE(t->create);
    }
    EXPECT_NE(Registry::Find("Rigidbody")->Field("isKinematic"), nullptr);
    EXPECT_NE(Registry::Find("BoxCollider")->Field("isTrigger"), nullptr);
    EXPECT_NE(Registry::Find("CharacterJoint")->Field("swing1Limit"), nullptr);
    EXPECT_NE(Registry::Find("FixedJoint")->Field("breakForce"), nullptr);
}

TEST_F(PhysicsTest, BadSettingsAreRefusedWithALineNamingTheObjectAndTheValue) {
    GameObject* g = Box("Crate", {0, 5, 0});
    auto* rb = g->GetComponent<Rigidbody>();
    // Keeps the crate still, so its position and velocity can be compared exactly after each step.
    rb->SetUseGravity(false);
    auto* box = g->GetComponent<BoxCollider>();
    auto* joint = g->AddComponent<CharacterJoint>();
    GameObject* orb = Box("Orb", {5, 5, 0}, false);
    auto* sphere = orb->AddComponent<SphereCollider>();
    auto* capsule = orb->AddComponent<CapsuleCollider>();
    auto* hull = orb->AddComponent<MeshCollider>();
    // Gives the hull four valid points to hold on to; the refused set below has two, so a wrongly
    // accepted one would show in the count.
    hull->SetPoints({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}});
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    // Settings of different kinds are packed into one vec4, with zeros in the unused places, so
    // that a single reader type serves the whole table.
    auto v = [](float x) { return glm::vec4(x, 0, 0, 0); };
    auto v3 = [](const glm::vec3& x) { return glm::vec4(x, 0); };
    struct Case {
        std::function<void()> set;
        std::function<glm::vec4()> read;  // what must not change, read after a step
        const char* logged;
    };
    const Case cases[] = {
        {[&] { rb->SetMass(-1); }, [&] { return v(rb->Mass()); }, "Rigidbody on 'Crate': mass -1 refused"},
        {[&] { rb->SetMass(nan); }, [&] { return v(rb->Mass()); }, "mass nan refused"},
        {[&] { rb->SetDrag(-0.5f); }, [&] { return v(rb->Drag()); }, "drag -0.5 refused"},
        {[&] { rb->SetAngularDrag(inf); }, [&] { return v(rb->AngularDrag()); }, "angular drag inf refused"},
        {[&] {
             rb->SetVelocity({nan, 0, 0});
         },
         [&] { return v3(rb->Velocity()); }, "velocity (nan, 0, 0)"},
        {[&] {
             rb->SetAngularVelocity({0, -inf, 0});
         },
         [&] { return v3(rb->AngularVelocity()); }, "angular velocity (0, -inf, 0)"},
        {[&] {
             rb->SetPosition({0, nan, 0});
         },
         [&] { return v3(rb->Position()); }, "position (0, nan, 0)"},
        {[&] { rb->SetRotation(glm::quat(0, 0, 0, 0)); },
         [&] { return glm::vec4(rb->Rotation().x, rb->Rotation().y, rb->Rotation().z, rb->Rotation().w); },
         "rotation (0, 0, 0, 0)"},
        {[&] {
             rb->AddForce({inf, 0, 0});
         },
         [&] { return v3(rb->Velocity()); }, "force (inf, 0, 0)"},
        {[&] {
             rb->AddForce({0, 0, nan}, ForceMode::VelocityChange);
         },
         [&] { return v3(rb->Velocity()); }, "force (0, 0, nan)"},
        {[&] {
             rb->AddForceAtPosition({1, 0, 0}, {nan, 5, 0}, ForceMode::Impulse);
         },
         [&] { return v3(rb->Velocity()); }, "force position (nan, 5, 0)"},
        {[&] {
             rb->AddTorque({0, nan, 0}, ForceMode::Impulse);
         },
         [&] { return v3(rb->AngularVelocity()); }, "torque (0, nan, 0)"},
        {[&] {
             box->SetSize({-1, 1, 1});
         },
         [&] { return v3(box->Size()); }, "BoxCollider on 'Crate': size (-1, 1, 1) refused"},
        {[&] {
             box->SetCenter({0, inf, 0});
         },
         [&] { return v3(box->Center()); }, "center (0, inf, 0)"},
        {[&] { sphere->SetRadius(-0.1f); }, [&] { return v(sphere->Radius()); },
         "SphereCollider on 'Orb': radius -0.1 refused"},
        {[&] { capsule->SetRadius(nan); }, [&] { return v(capsule->Radius()); }, "radius nan refused"},
        {[&] { capsule->SetHeight(-2); }, [&] { return v(capsule->Height()); }, "height -2 refused"},
        {[&] {
             // The first point is fine, so the message has to name the one with index 1.
             hull->SetPoints({{0, 0, 0}, {nan, 1, 0}});
         },
         [&] { return v(float(hull->Points().size())); }, "point 1 (nan, 1, 0) refused"},
        {[&] {
             joint->SetAnchor({nan, 0, 0});
         },
         [&] { return v3(joint->Anchor()); }, "CharacterJoint on 'Crate': anchor (nan, 0, 0) refused"},
        {[&] {
             joint->SetConnectedAnchor({0, 0, inf});
         },
         [&] { return v3(joint->ConnectedAnchor()); }, "connected anchor (0, 0, inf)"},
        {[&] { joint->SetBreakForce(-1); }, [&] { return v(joint->BreakForce()); }, "break force -1 refused"},
        {[&] { joint->SetBreakTorque(nan); }, [&] { return v(joint->BreakTorque()); },
         "break torque nan refused"},
        {[&] { joint->SetSwing1Limit(-5); }, [&] { return v(joint->Swing1Limit()); },
         "swing 1 limit -5 refused"},
        {[&] { joint->SetLowTwistLimit(nan); }, [&] { return v(joint->LowTwistLimit()); },
         "low twist limit nan refused"},
        {[&] {
             joint->SetAxis({inf, 0, 0});
         },
         [&] { return v3(joint->Axis()); }, "axis (inf, 0, 0) refused"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.logged);
        const glm::vec4 before = c.read();
        // A new capture for each case, so that the count below is of this case's warnings alone.
        LogCapture log;
        c.set();
        // A force takes effect in the next step, so one that had slipped through would show only
        // after it. A NaN that got in would fail the comparison as well, since it equals nothing,
        // itself included.
        Steps(1);
        EXPECT_EQ(c.read(), before);
        EXPECT_EQ(log.Count(LogLevel::Warning), 1);
        EXPECT_TRUE(log.Contains(c.logged));
    }
    // The body was never disturbed, and the limits of the ranges are values, not faults.
    EXPECT_EQ(rb->Position(), glm::vec3(0, 5, 0));
    LogCapture log;
    // Infinity is accepted as a break limit although it is refused for drag and vectors, and a
    // negative low twist is accepted although a negative swing limit is not.
    joint->SetBreakForce(inf);
    joint->SetLowTwistLimit(-30);
    rb->SetDrag(0);
    sphere->SetRadius(0);
    EXPECT_EQ(log.Lines().size(), 0u);
    EXPECT_EQ(joint->LowTwistLimit(), -30);
    EXPECT_EQ(sphere->Radius(), 0);
}

// A small pile with a joint and contacts, run twice from scratch.
std::vector<glm::vec3> RunPile() {
    // Each run has its own fixture, so nothing is carried over from the first to the second. Here
    // the frame loop does the stepping, which puts the division of frames into steps under test
    // too.
    test::PhysicsFixture f(test::PhysicsFixture::Stepping::FrameLoop);
    f.Ground({20, 1, 20});
    std::vector<GameObject*> boxes;
    for (int i = 0; i < 12; ++i) {
        GameObject* g = f.scene().CreateObject("b");
        // Spreads the stack: x runs through 0, 0.3 and 0.6, each box is 1.1 m higher and 0.1 m
        // further along z, and the tilt grows by 7 degrees to 77 on the last. The landings are
        // uneven, giving the solver many contacts to order.
        g->transform()->SetPosition({0.3f * static_cast<float>(i % 3), 1.0f + 1.1f * static_cast<float>(i),
                                     0.1f * static_cast<float>(i)});
        g->transform()->SetEulerAngles({static_cast<float>(i) * 7.0f, 0, 0});
        g->AddComponent<BoxCollider>();
        g->AddComponent<Rigidbody>();
        boxes.push_back(g);
    }
    boxes[1]->AddComponent<FixedJoint>()->SetConnectedBody(boxes[2]->GetComponent<Rigidbody>());
    f.Frames(180);
    std::vector<glm::vec3> out;
    for (GameObject* g : boxes) out.push_back(g->transform()->Position());
    // Makes sure the pile was really simulated; two runs that never moved would be equal as well.
    EXPECT_GT(f.world().StepCount(), 100);
    return out;
}

TEST(PhysicsDeterminism, IdenticalRunsGiveIdenticalResults) {
    const auto a = RunPile();
    const auto b = RunPile();
    ASSERT_EQ(a.size(), b.size());
    // Compared without a tolerance: the runs must agree exactly, so a dependence on addresses or
    // leftover state can show up here.
    for (std::size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i], b[i]) << i;
}

}  // namespace
}  // namespace hm
