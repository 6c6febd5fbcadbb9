/*
 * Runs small scenes frame by frame, or calls the physics components directly, and compares poses,
 * velocities and parents with worked values. In a ManagedScene the manager takes the stepping over
 * from the frame loop; a body with an interpolator keeps its last two simulated poses, and its
 * transform is drawn between them. The time, impulse and snap tests do without the manager. Frame
 * lengths are picked against a physics step of 0.02 s, so a test knows how many steps have run.
 */
#include <gtest/gtest.h>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/physics/Rigidbody.h"
#include "kit/physics/CollisionData.h"
#include "kit/physics/ManagerSimulationPhysics.h"
#include "kit/physics/ObjectImpulsePhysics.h"
#include "kit/physics/ObjectSnapPhysics.h"
#include "kit/physics/RigidbodyInterpolationPhysics.h"
#include "kit/physics/WorldTimeController.h"
#include "tests/support/PhysicsFixture.h"

namespace hm {

// Sets its body's velocity in its physics step, as a controller does.
class VelocitySetter : public Behaviour {
public:
    glm::vec3 velocity{0};
    static void Reflect(TypeBuilder<VelocitySetter>& t) { t.Base<Behaviour>(); }

protected:
    // Needs a Rigidbody on the same object. The velocity acts in the coming step only if this runs
    // before the world is stepped.
    void OnPhysicsStep() override { GetComponent<Rigidbody>()->SetVelocity(velocity); }
};

namespace {

constexpr float kEps = 1e-5f;

// A scene whose physics the kit's manager steps, with the frame loop left to step it.
struct ManagedScene : test::PhysicsFixture {
    ManagedScene() : PhysicsFixture(Stepping::FrameLoop) {
        // The base is complete before this body runs, so scene() can be used here. Adding the
        // manager is enough to switch the world's own stepping off, with no frame run.
        manager = scene().CreateObject("Simulation")->AddComponent<ManagerSimulationPhysics>();
    }
    // A box falling from 5 m, drawn interpolated.
    RigidbodyInterpolationPhysics* FallingBox() {
        GameObject* box = Box("Box", {0, 5, 0});
        return box->AddComponent<RigidbodyInterpolationPhysics>();
    }
    // Borrowed from the scene: invalid once the object carrying it is destroyed.
    ManagerSimulationPhysics* manager;
};

TEST(SimulationTest, TheManagerStepsTheWorldOncePerPhysicsStepInsteadOfTheFrameLoop) {
    ManagedScene fx;
    EXPECT_EQ(ManagerSimulationPhysics::Instance(), fx.manager);
    EXPECT_FALSE(fx.world().AutoSimulation());
    RigidbodyInterpolationPhysics* box = fx.FallingBox();
    fx.Frames(1, 0.02f);
    ASSERT_EQ(fx.manager->Interpolators.size(), 1u);
    EXPECT_EQ(fx.world().StepCount(), 1) << "stepped once, by the manager alone";
    fx.Frames(9, 0.02f);
    EXPECT_EQ(fx.world().StepCount(), 10);
    // Switching the manager off is not the same as destroying it: the frame loop does not take
    // over, so these two frames add no step. The destruction further down does hand the stepping
    // back.
    fx.manager->SetEnabled(false);
    fx.Frames(2, 0.02f);
    EXPECT_EQ(fx.world().StepCount(), 10) << "a switched-off manager holds the world still";
    fx.manager->SetEnabled(true);
    // Ten steps make 0.2 s of fall, roughly 0.2 m at a gravity of 9.8 m/s², so the 0.1 m threshold
    // leaves room for a box drawn one step behind.
    EXPECT_LT(box->transform()->Position().y, 5 - 0.1f) << "it falls";

    // A controller that starts after the manager still acts before the step it is meant for.
    Registry::Register<VelocitySetter>("VelocitySetter");
    GameObject* cart = fx.Box("Cart", {0, 10, 0});
    cart->GetComponent<Rigidbody>()->SetUseGravity(false);
    cart->AddComponent<VelocitySetter>()->velocity = {1, 0, 0};
    fx.Frames(1, 0.02f);
    // One step at 1 m/s moves the cart 1 x 0.02 = 0.02 m. Had the velocity been set after the
    // step, x would still be 0.
    EXPECT_NEAR(cart->transform()->Position().x, 0.02f, kEps);

    // The interpolator leaves the manager's list as part of its own destruction, with no frame in
    // between.
    fx.scene().DestroyImmediate(box);
    EXPECT_TRUE(fx.manager->Interpolators.empty());
    fx.scene().DestroyImmediate(fx.manager->gameObject());
    EXPECT_EQ(ManagerSimulationPhysics::Instance(), nullptr);
    EXPECT_TRUE(fx.world().AutoSimulation()) << "without a manager the frame loop steps again";
}

TEST(SimulationTest, HalfWayBetweenTwoStepsABodyIsDrawnAtTheMidpointOfItsLastTwoPoses) {
    ManagedScene fx;
    RigidbodyInterpolationPhysics* box = fx.FallingBox();
    Rigidbody* body = box->GetComponent<Rigidbody>();
    Transform* t = box->transform();
    // Frames of half a step: a step every second frame, drawn at lerp 0 and then 0.5.
    fx.Frames(5, 0.01f);
    // Five frames make 0.05 s: two whole steps and 0.01 s left over, and 0.01 / 0.02 is the lerp
    // of 0.5. The poses are copied because the sixth frame replaces both records, and the last
    // check needs the old current one.
    const glm::vec3 previous = box->previousLocalPosition, current = box->currentLocalPosition;
    ASSERT_LT(current.y, previous.y) << "two different simulated poses";
    // Body and transform disagree on purpose here: the Rigidbody reports the simulated pose, the
    // transform the drawn one, which lies half a step's movement behind.
    EXPECT_NEAR(body->Position().y, current.y, kEps) << "the simulation is at the current pose";
    EXPECT_NEAR(t->Position().y, (previous.y + current.y) * 0.5f, kEps) << "drawn at the midpoint";

    fx.Frames(1, 0.01f);  // a step, and drawn where the one before left the body
    EXPECT_NEAR(t->Position().y, box->previousLocalPosition.y, kEps);
    EXPECT_NEAR(box->previousLocalPosition.y, current.y, kEps);
}

TEST(SimulationTest, AnInterpolatedBodyAtRestFallsAsleep) {
    ManagedScene fx;
    fx.Ground();
    GameObject* box = fx.Box("Box", {0, 0.5f, 0});
    // With rotation on, both parts of the pose are written to the transform between steps while
    // the body has to settle.
    box->AddComponent<RigidbodyInterpolationPhysics>()->InterpolateRotation = true;
    fx.Frames(150);  // 2.5 s: it settles, and after a second at rest it sleeps
    EXPECT_TRUE(box->GetComponent<Rigidbody>()->IsSleeping()) << "drawing it does not keep waking it";
}

TEST(SimulationTest, OnlyTheFlaggedPartsOfThePoseAreInterpolatedButBothAreRecorded) {
    test::SceneFixture fx;
    GameObject* g = fx.scene().CreateObject("Spinner");
    auto* i = g->AddComponent<RigidbodyInterpolationPhysics>();
    const glm::quat turned = glm::angleAxis(1.0f, glm::vec3(0, 1, 0));
    g->transform()->SetLocalPose({1, 2, 3}, turned);
    // The records are filled by hand, with no body or manager, so the end points are known: x from
    // 0 to 2, and a turn about y from 0 to 2 radians.
    i->previousLocalPosition = {0, 0, 0};
    i->currentLocalPosition = {2, 0, 0};
    i->previousLocalRotation = glm::quat(1, 0, 0, 0);
    i->currentLocalRotation = glm::angleAxis(2.0f, glm::vec3(0, 1, 0));

    struct Case {
        float lerp;
        float x;
    };
    // Across x from 0 to 2, lerp 0.25 gives 0.5, while -1 and 2 stop at the ends. A lerp of 0.5
    // would prove nothing about the rotation: it gives 1 radian, which is what the transform
    // already has.
    for (Case c : {Case{0.25f, 0.5f}, Case{-1, 0}, Case{2, 2}}) {  // lerp is clamped to 0..1
        i->Interpolate(c.lerp);
        EXPECT_NEAR(g->transform()->LocalPosition().x, c.x, kEps) << c.lerp;
        EXPECT_EQ(g->transform()->LocalRotation(), turned) << "InterpolateRotation is off: " << c.lerp;
    }
    // Goes back to the current record, again for the flagged parts alone: the recorded rotation is
    // 2 radians, yet the transform keeps its 1 radian.
    i->RevertTransform();
    EXPECT_EQ(g->transform()->LocalPosition(), glm::vec3(2, 0, 0));
    EXPECT_EQ(g->transform()->LocalRotation(), turned);

    // Moves the current record into the previous one, then records the transform's pose as
    // current. The rotations now run from 2 radians to 1.
    i->UpdateTransform();
    EXPECT_EQ(i->previousLocalPosition, glm::vec3(2, 0, 0));
    EXPECT_EQ(i->currentLocalRotation, turned) << "the rotation is recorded all the same";

    i->InterpolateRotation = true;
    i->Interpolate(0.5f);
    // Halfway from 2 radians to 1 is 1.5. A quaternion and its negative are the same rotation, so
    // the dot product is compared without its sign.
    EXPECT_NEAR(std::abs(glm::dot(g->transform()->LocalRotation(), glm::angleAxis(1.5f, glm::vec3(0, 1, 0)))),
                1, kEps);

    // After a teleport there is nothing to interpolate: the body stays where it was put.
    g->transform()->SetLocalPose({7, 0, 0}, turned);
    // Writes the transform's pose into both records. Without it they would both still hold x = 2,
    // and the next Interpolate would pull the object back there.
    i->ResetTransform();
    i->Interpolate(0.5f);
    EXPECT_EQ(g->transform()->LocalPosition(), glm::vec3(7, 0, 0));
    EXPECT_EQ(i->previousLocalPosition, i->currentLocalPosition);
}

TEST(SimulationTest, AChangeOfParentRecordsThePoseInTheNewParent) {
    ManagedScene fx;
    RigidbodyInterpolationPhysics* box = fx.FallingBox();
    fx.Frames(3, 0.02f);
    GameObject* carrier = fx.scene().CreateObject("Carrier");
    carrier->transform()->SetPosition({10, 0, 0});
    // The world pose is kept, so local x becomes 0 - 10 = -10, and the record is renewed within
    // this call. An old local pose applied under the new parent would draw the box 10 m away.
    box->transform()->SetParent(carrier->transform());
    EXPECT_EQ(box->currentLocalPosition, box->transform()->LocalPosition());
    EXPECT_NEAR(box->currentLocalPosition.x, -10, kEps);
}

TEST(SimulationTest, WorldTimeSetsTheScaleAndDerivesTheStepClampedToItsLimits) {
    test::SceneFixture fx;
    auto* world = fx.scene().CreateObject("World Time")->AddComponent<WorldTimeController>();
    struct Case {
        float scale, step;
    };
    // 0.1 would give 0.002 s: a step is never shorter than 0.004 s.
    for (Case c : {Case{0.5f, 0.01f}, Case{0.1f, 0.004f}, Case{1, 0.02f}}) {
        // The step is the scale times 0.02 s: 0.5 gives 0.01 s and 1 gives 0.02 s.
        world->SetTimeScale(c.scale);
        fx.Frames(1);
        EXPECT_FLOAT_EQ(Time::TimeScale(), c.scale);
        EXPECT_FLOAT_EQ(Time::FixedDeltaTime(), c.step) << c.scale;
    }
    // Here the step field holds the scale expected to be stored, not a time: 2 is cut to 1 and -1
    // is raised to 0.
    for (Case c : {Case{2, 1}, Case{-1, 0}}) {
        world->SetTimeScale(c.scale);
        EXPECT_EQ(world->TimeScale(), c.step) << c.scale << " is stored clamped";
    }
}

TEST(SimulationTest, AnImpulseVolumeReplacesTheVelocityOfBodiesEnteringIt) {
    test::PhysicsFixture fx(test::PhysicsFixture::Stepping::FrameLoop);
    GameObject* pad = fx.Box("Pad", {0, 0, 0}, false, 2);
    pad->GetComponent<BoxCollider>()->SetIsTrigger(true);
    pad->transform()->SetEulerAngles({0, 90, 0});  // the pad's local +z is the world's +x
    auto* impulse = pad->AddComponent<ObjectImpulsePhysics>();
    // The length is 5, not 1, so this also shows that the direction is normalised before Power
    // multiplies it.
    impulse->Direction = {0, 3, 4};
    impulse->Power = 10;
    GameObject* box = fx.Box("Box", {0, 1.6f, 0}, true, 0.5f);
    // Were the impulse added instead, the old velocity would show: y would be 6 - 20 = -14 and z
    // would be 5.
    box->GetComponent<Rigidbody>()->SetVelocity({0, -20, 5});

    // Stops at the first frame that leaves the box moving upwards, so gravity has little time to
    // alter the new velocity before it is read.
    for (int i = 0; i < 3 && box->GetComponent<Rigidbody>()->Velocity().y < 0; ++i) fx.Frames(1, 0.02f);
    const glm::vec3 v = box->GetComponent<Rigidbody>()->Velocity();
    EXPECT_NEAR(v.x, 8, 0.3f)
        << "local (0, 0.6, 0.8) x 10 turned into the world, nothing of the old velocity";
    EXPECT_NEAR(v.y, 6, 0.3f);
    EXPECT_NEAR(v.z, 0, 1e-3f);
}

TEST(SimulationTest, SnappingParentsTheOutermostBodyAndDetachingHandsItBack) {
    test::PhysicsFixture fx;
    GameObject* platform = fx.scene().CreateObject("Platform");
    GameObject* holder = fx.scene().CreateObject("Holder");
    // Gives the platform a parent, so that a body handed to it on detaching can be told from one
    // left at the root.
    platform->transform()->SetParent(holder->transform());
    auto* snap = platform->AddComponent<ObjectSnapPhysics>();
    // A collider two objects below two nested bodies.
    GameObject* outer = fx.Box("Outer", {1, 2, 3});
    GameObject* inner = fx.Box("Inner", {1, 3, 3});
    inner->transform()->SetParent(outer->transform());
    GameObject* part = fx.scene().CreateObject("Part");
    part->transform()->SetParent(inner->transform());
    auto* collider = part->AddComponent<BoxCollider>();
    GameObject* loose = fx.Box("Loose", {0, 0, 0}, false);  // no body anywhere above

    // Filled by hand, so no contact has to be simulated; the collider is what Attach and Detach go
    // by here.
    CollisionData touch;
    touch.OtherCollider = collider;
    snap->Attach(touch);
    EXPECT_EQ(outer->transform()->Parent(), platform->transform());
    // The nested body stays under the outer one: the pair moves to the platform as a whole.
    EXPECT_EQ(inner->transform()->Parent(), outer->transform());
    EXPECT_NEAR(glm::distance(outer->transform()->Position(), glm::vec3(1, 2, 3)), 0, 1e-5f)
        << "world pose kept";
    snap->Attach(touch);  // already attached: nothing
    CollisionData none;
    none.OtherCollider = loose->GetComponent<BoxCollider>();
    snap->Attach(none);
    // One entry, for the attached collider: neither the repeated touch nor the collider without a
    // body adds another.
    EXPECT_EQ(snap->children.size(), 1u);
    EXPECT_EQ(loose->transform()->Parent(), nullptr);

    snap->Detach(touch);
    EXPECT_EQ(outer->transform()->Parent(), holder->transform()) << "to the platform's parent";
    EXPECT_TRUE(snap->children.empty());
    snap->Detach(none);  // never attached: only forgotten

    // Moved elsewhere meanwhile: the body stays where it is, the collider is forgotten all the same.
    snap->Attach(touch);
    outer->transform()->SetParent(nullptr);
    // The body goes to Holder only if the platform is still its parent; otherwise detaching would
    // undo the move made in the meantime.
    snap->Detach(touch);
    EXPECT_EQ(outer->transform()->Parent(), nullptr);
    EXPECT_TRUE(snap->children.empty());
}

}  // namespace
}  // namespace hm
