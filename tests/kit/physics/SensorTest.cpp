/*
 * Exercises the sensors that turn trigger overlaps, contacts, rays and particle hits into
 * collision records and events, and the controllers that answer such records with material events
 * or a change of health. SensorScene makes each frame one physics step, so the tests can say at
 * which step an event is due. SensorLog listens to a sensor and keeps its records; they are
 * shared, so a record kept from an enter shows later updates. The log has to exist before the step
 * that should ring. The controllers are called directly with records made by hand.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <glm/glm.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/ParticleSystem.h"
#include "kit/objects/ObjectHealthController.h"
#include "kit/physics/CollisionHealthController.h"
#include "kit/physics/CollisionMaterialController.h"
#include "kit/physics/ObjectColliderPhysics.h"
#include "kit/physics/ObjectParticlePhysics.h"
#include "kit/physics/ObjectRaycastPhysics.h"
#include "kit/physics/ObjectTriggerPhysics.h"
#include "tests/support/PhysicsFixture.h"

namespace hm {

// Notes which material event rang, by the name of its object.
class RingProbe : public Behaviour {
public:
    // Set by the test before the first ring. Several probes write to the same list, so it also
    // shows the order in which they rang.
    std::vector<std::string>* rung = nullptr;
    void Ring() { rung->push_back(gameObject()->Name()); }
    static void Reflect(TypeBuilder<RingProbe>& t) {
        t.Base<Behaviour>();
        // The material events in the test name the method by this string, so the two must agree.
        t.Method("Ring", &RingProbe::Ring);
    }
};

namespace {

// A sensor's enter and exit events as a list of "enter:Name" / "exit:Name", with the records seen.
struct SensorLog {
    std::vector<std::string> seen;
    std::vector<std::shared_ptr<CollisionData>> records;
    ObjectCollisionPhysics& sensor;
    // The tokens are kept so that the destructor can remove exactly these two listeners.
    EventToken enter, exit;
    explicit SensorLog(ObjectCollisionPhysics& s) : sensor(s) {
        // The listeners capture this, so a log must stay where it was made for as long as it
        // listens.
        enter = s.OnCollisionEnterEvent.AddListener([this](const std::shared_ptr<CollisionData>& d) {
            seen.push_back("enter:" + Name(*d));
            records.push_back(d);
        });
        exit = s.OnCollisionExitEvent.AddListener(
            [this](const std::shared_ptr<CollisionData>& d) { seen.push_back("exit:" + Name(*d)); });
    }
    // Made after the scene, gone before it: the scene's last exits find no log.
    ~SensorLog() {
        sensor.OnCollisionEnterEvent.RemoveListener(enter);
        sensor.OnCollisionExitEvent.RemoveListener(exit);
    }
    static std::string Name(const CollisionData& d) {
        // A collider may be destroyed while its record lives on, so the name is read only if it is
        // still there.
        return d.OtherCollider ? d.OtherCollider->gameObject()->Name() : "(gone)";
    }
};

// The scene's frames, one physics step each.
struct SensorScene : test::PhysicsFixture {
    SensorScene() : PhysicsFixture(Stepping::FrameLoop) {}
    // The frame time is divided by the time scale so that the scaled time grows by exactly one
    // fixed step. With a step of 0.02 s and a scale of 0.5 the frame lasts 0.04 s, which counts as
    // 0.02 s. The scale must not be zero.
    void Step(int n = 1) { Frames(n, Time::FixedDeltaTime() / Time::TimeScale()); }
};

TEST(SensorTest, TriggerExitsAColliderDisabledInsideItAtTheNextStep) {
    SensorScene fx;
    GameObject* volume = fx.Box("Volume", {0, 0, 0}, false, 4);
    volume->GetComponent<BoxCollider>()->SetIsTrigger(true);
    auto* sensor = volume->AddComponent<ObjectTriggerPhysics>();
    SensorLog log(*sensor);
    // The volume reaches from -2 to 2 on each axis, so the crate begins inside it. Its near face
    // is at z = 0.5, hence the distance of 0.5 from the sensor at the origin.
    GameObject* crate = fx.Box("Crate", {0, 0, 1}, true);
    crate->GetComponent<Rigidbody>()->SetIsKinematic(true);
    fx.Step(2);
    ASSERT_EQ(log.seen, std::vector<std::string>{"enter:Crate"});
    EXPECT_TRUE(sensor->IsColliding());
    const CollisionData& d = *log.records[0];
    EXPECT_EQ(d.Normal, -volume->transform()->Forward()) << "no ray: the sensor's backward axis";
    EXPECT_NEAR(d.Distance, 0.5f, 1e-4f) << "to the crate's nearest point";

    // The crate stays where it is, so the exit can come only from its collider being switched off.
    crate->GetComponent<BoxCollider>()->SetEnabled(false);
    fx.Step();
    EXPECT_EQ(log.seen, (std::vector<std::string>{"enter:Crate", "exit:Crate"}));
    EXPECT_FALSE(sensor->IsColliding());
    fx.Step(2);
    EXPECT_EQ(log.seen.size(), 2u) << "one exit only";
}

TEST(SensorTest, TriggerFindsThePointByARayAlongItsForwardAxis) {
    SensorScene fx;
    GameObject* volume = fx.Box("Volume", {0, 0, 0}, false, 6);
    volume->GetComponent<BoxCollider>()->SetIsTrigger(true);
    auto* sensor = volume->AddComponent<ObjectTriggerPhysics>();
    // With a ray distance set, point and normal come from a ray. The crate of side 1 at z = 2
    // shows its face at 1.5, with the normal pointing back along -z.
    sensor->RaycastDistance = 5;
    SensorLog log(*sensor);
    GameObject* crate = fx.Box("Crate", {0, 0, 2}, true);
    crate->GetComponent<Rigidbody>()->SetIsKinematic(true);
    fx.Step(2);
    ASSERT_EQ(log.records.size(), 1u);
    EXPECT_NEAR(log.records[0]->Distance, 1.5f, 1e-3f);
    EXPECT_NEAR(log.records[0]->Normal.z, -1, 1e-3f);
    // At z = 1 the face is at 0.5. The record from the first enter must show this without a second
    // enter.
    crate->transform()->SetPosition({0, 0, 1});  // the same record follows
    fx.Step(2);
    EXPECT_NEAR(log.records[0]->Distance, 0.5f, 1e-3f);
    EXPECT_EQ(log.seen.size(), 1u);
}

TEST(SensorTest, ColliderSensorKeepsOneRecordFromContactToSeparation) {
    SensorScene fx;
    fx.Ground();
    // The ball starts 0.1 above rest height, its radius being 0.5, so it falls into contact and
    // the enter does not depend on an overlap at the start.
    GameObject* ball = fx.Ball("Ball", {0, 0.6f, 0});
    auto* sensor = ball->AddComponent<ObjectColliderPhysics>();
    SensorLog log(*sensor);
    fx.Step(30);
    ASSERT_EQ(log.seen, std::vector<std::string>{"enter:Ground"});
    EXPECT_NEAR(log.records[0]->Point.y, 0, 0.05f);
    EXPECT_NEAR(log.records[0]->Distance, 0.5f, 0.05f);
    EXPECT_GT(log.records[0]->Normal.y, 0.9f) << "from the ground towards the ball";
    // Thrown upwards, the ball leaves the ground, and the sensor must report that as a single
    // exit.
    ball->GetComponent<Rigidbody>()->SetVelocity({0, 10, 0});
    fx.Step(10);
    EXPECT_EQ(log.seen, (std::vector<std::string>{"enter:Ground", "exit:Ground"}));
    EXPECT_FALSE(sensor->IsColliding());
}

// An eye at z = -5 that looks along +z, and a marker that the ray puts on the point it hits. A box
// of side 1 centred at z is therefore hit at a distance of z + 4.5.
struct RayScene : SensorScene {
    GameObject* eye;
    GameObject* marker;
    ObjectRaycastPhysics* ray;
    RayScene() {
        marker = scene().CreateObject("Marker");
        eye = scene().CreateObject("Eye");
        eye->transform()->SetPosition({0, 0, -5});
        ray = eye->AddComponent<ObjectRaycastPhysics>();
        ray->MaxDistance = 20;
        ray->HitShot = marker->transform();
        ray->DirectionMode = HitDirectionMode::AlongsideNormal;
    }
};

TEST(SensorTest, RayEntersOnceThenUpdatesAndSwitchesTargetsExitFirst) {
    RayScene fx;
    GameObject* near = fx.Box("Near", {0, 0, 0}, false);
    SensorLog log(*fx.ray);
    fx.Step(3);
    ASSERT_EQ(log.seen, std::vector<std::string>{"enter:Near"});
    EXPECT_NEAR(fx.ray->Distance(), 4.5f, 1e-3f);
    // The face moves from z = -0.5 to 1.5, so the distance grows from 4.5 to 6.5 and the marker
    // goes along to 1.5.
    near->transform()->SetPosition({0, 0, 2});
    fx.Step();
    EXPECT_EQ(log.seen.size(), 1u) << "the same collider only updates its record";
    EXPECT_NEAR(log.records[0]->Distance, 6.5f, 1e-3f);
    EXPECT_TRUE(fx.marker->ActiveSelf());
    EXPECT_NEAR(fx.marker->transform()->Position().z, 1.5f, 1e-3f);
    EXPECT_NEAR(fx.marker->transform()->Forward().z, -1, 1e-3f) << "turned along the hit normal";

    // This box stands in front of the first one, and the ray reports only the nearest hit. The old
    // target's exit comes before the new one's enter, and the set is left with one entry.
    fx.Box("Nearer", {0, 0, -2}, false);
    fx.Step();
    EXPECT_EQ(log.seen, (std::vector<std::string>{"enter:Near", "exit:Near", "enter:Nearer"}));
    EXPECT_EQ(fx.ray->Collisions.size(), 1u);

    // Both boxes go, as the ray would otherwise find the one behind. With no hit the distance
    // falls back to 20 and the marker is hidden.
    fx.scene().Find("Nearer")->SetActive(false);
    near->SetActive(false);
    fx.Step();
    EXPECT_EQ(log.seen.back(), "exit:Nearer");
    EXPECT_EQ(fx.ray->Distance(), 20) << "nothing hit: MaxDistance";
    EXPECT_FALSE(fx.marker->ActiveSelf());
}

TEST(SensorTest, DisablingTheRayEmptiesTheSetWithoutAnExit) {
    RayScene fx;
    fx.Box("Target", {0, 0, 0}, false);
    SensorLog log(*fx.ray);
    fx.Step();
    ASSERT_TRUE(fx.ray->IsColliding());
    // Disabling clears the set silently, so a listener that pairs enters with exits gets no exit
    // here. Once enabled again, the ray treats the same box as new.
    fx.ray->SetEnabled(false);
    EXPECT_FALSE(fx.ray->IsColliding());
    EXPECT_FALSE(fx.ray->hit);
    EXPECT_FALSE(fx.marker->ActiveSelf());
    EXPECT_EQ(log.seen, std::vector<std::string>{"enter:Target"});
    fx.ray->SetEnabled(true);
    fx.Step();
    EXPECT_EQ(log.seen, (std::vector<std::string>{"enter:Target", "enter:Target"})) << "a new contact";
}

TEST(SensorTest, TrackingRayCoversThePathAndExitsWhenItStops) {
    RayScene fx;
    // In this mode the cast runs from the eye's last position to its present one, instead of
    // forward over MaxDistance.
    fx.ray->Mode = CastMode::TrackDeltaPosition;
    fx.ray->Thickness = 0.1f;
    fx.Box("Pane", {0, 0, 0}, false);
    SensorLog log(*fx.ray);
    fx.Step();
    EXPECT_TRUE(log.seen.empty()) << "no move, no cast";
    fx.eye->transform()->SetPosition({0, 0, 5});  // straight through the pane within one step
    fx.Step();
    ASSERT_EQ(log.seen, std::vector<std::string>{"enter:Pane"});
    // The pane's near face is at z = -0.5, between the two positions of the eye, so the hit is
    // found although the eye was never inside the pane at a step.
    EXPECT_NEAR(log.records[0]->Point.z, -0.5f, 0.01f);
    fx.Step();  // standing still: a zero-length ray hits nothing
    EXPECT_EQ(log.seen, (std::vector<std::string>{"enter:Pane", "exit:Pane"}));
    EXPECT_EQ(fx.ray->Distance(), fx.ray->MaxDistance);
}

TEST(SensorTest, MaterialEventsGoByTheNameWithoutTheInstanceSuffix) {
    Registry::Register<RingProbe>("RingProbe");
    struct Case {
        bool everyCollision;
        std::vector<std::string> hits;
        std::vector<std::string> rung;
    };
    // "Metal (Instance)" and "Metal" are one name, so the second is a repeat and rings only if
    // every collision counts. Stone has no event but still ends the run of Wood, which therefore
    // rings twice. "Metal(Instance)" lacks the space and is not shortened, so it matches nothing.
    const std::vector<Case> cases = {
        {false, {"Metal (Instance)", "Metal"}, {"Metal"}},
        {true, {"Metal (Instance)", "Metal"}, {"Metal", "Metal"}},
        {false, {"Wood", "Stone", "Wood"}, {"Wood", "Wood"}},
        {false, {"Metal(Instance)", " (Instance)"}, {}},
    };
    for (const Case& c : cases) {
        test::PhysicsFixture fx;
        GameObject* bell = fx.scene().CreateObject("Bell");
        // Kept inactive while it is set up, so that the events are complete before the controller
        // becomes active.
        bell->SetActive(false);
        auto* m = bell->AddComponent<CollisionMaterialController>();
        m->InvokeEveryCollision = c.everyCollision;
        std::vector<std::string> rung;
        for (const char* name : {"Metal", "Wood"}) {
            // The reference is good only until the next emplace_back, which may move the elements,
            // so each round takes its own.
            MaterialEvent& e = m->MaterialEvents.emplace_back();
            e.name = name;
            auto* probe = fx.scene().CreateObject(name)->AddComponent<RingProbe>();
            probe->rung = &rung;
            e.OnCollide.calls.push_back({probe, "Ring", {}});
        }
        bell->SetActive(true);
        GameObject* thing = fx.Box("Thing", {0, 0, 0}, false);
        CollisionData d;
        d.OtherCollider = thing->GetComponent<BoxCollider>();
        for (const std::string& h : c.hits) {
            thing->GetComponent<BoxCollider>()->material = h;
            m->UpdateMaterial(d);
        }
        EXPECT_EQ(rung, c.rung) << c.hits.front();
        std::string last = c.hits.back();
        // The suffix has 11 characters, counting its leading space.
        if (last.ends_with(" (Instance)")) last.resize(last.size() - 11);
        EXPECT_EQ(m->Material(), last);
    }
}

TEST(SensorTest, HealthDrainIsScaledByTimeAndCountsEveryTouchingCollider) {
    SensorScene fx;
    Time::SetTimeScale(0.5f);
    GameObject* hazard = fx.scene().CreateObject("Hazard");
    auto* drain = hazard->AddComponent<CollisionHealthController>();
    drain->HealthDelta = -1;
    GameObject* body = fx.scene().CreateObject("Body");
    auto* bodyHealth = body->AddComponent<ObjectHealthController>();
    GameObject* legA = fx.Box("LegA", {5, 0, 0}, false);
    GameObject* legB = fx.Box("LegB", {7, 0, 0}, false);
    // The legs have no health of their own; it is found on the body above them.
    legA->transform()->SetParent(body->transform());
    legB->transform()->SetParent(body->transform());
    GameObject* crate = fx.Box("Crate", {0, 5, 0}, false);
    auto* crateHealth = crate->AddComponent<ObjectHealthController>();
    GameObject* rock = fx.Box("Rock", {0, 9, 0}, false);  // nothing to hurt

    auto touch = [](GameObject* o) {
        CollisionData d;
        d.OtherCollider = o->GetComponent<BoxCollider>();
        return d;
    };
    // Five touches give three entries: the rock has no health, and the second touch of the crate
    // adds nothing.
    for (GameObject* o : {legA, legB, crate, rock, crate}) {
        CollisionData d = touch(o);
        drain->AddCollision(d);
    }
    EXPECT_EQ(drain->healthControllers.size(), 3u) << "one entry per collider with a health";
    // Each entry takes -1 times the scale of 0.5. The body loses that for both legs, from 100 to
    // 99, and the crate once, to 99.5.
    fx.Step();
    EXPECT_FLOAT_EQ(bodyHealth->Health(), 99) << "reached through two colliders";
    EXPECT_FLOAT_EQ(crateHealth->Health(), 99.5f);
    // A fresh record for the same collider is enough to remove the entry, so entries go by
    // collider and not by record. The body then loses 0.5 through the other leg alone.
    CollisionData a = touch(legA);
    drain->RemoveCollision(a);
    fx.Step();
    EXPECT_FLOAT_EQ(bodyHealth->Health(), 98.5f);
    EXPECT_FLOAT_EQ(crateHealth->Health(), 99);

    // Once per call, whatever the time scale; nothing for a collider without a health.
    drain->healthControllers.clear();
    CollisionData c = touch(crate), r = touch(rock);
    // Each call takes the full 1, not scaled to 0.5, so two calls bring the crate from 99 to 97.
    drain->SetHealth(c);
    drain->SetHealth(c);
    drain->SetHealth(r);
    EXPECT_FLOAT_EQ(crateHealth->Health(), 97);
    // The rock came last but has no health, so the crate's collider stays the cached one.
    EXPECT_EQ(drain->cachedCollider.Get(), crate->GetComponent<BoxCollider>());
}

TEST(SensorTest, ParticlesLandingOnTwoCollidersRaiseAnEnterForEachDrop) {
    SensorScene fx;
    // Both tops lie at y = 0 and the boxes meet at x = 0. Together they span x from -2 to 2, wider
    // than the radius of 1.5 within which the drops start.
    GameObject* left = fx.Box("Left", {-1, -1, 0}, false, 2);
    GameObject* right = fx.Box("Right", {1, -1, 0}, false, 2);
    GameObject* sprinkler = fx.scene().CreateObject("Sprinkler");
    sprinkler->transform()->SetPosition({0, 2, 0});
    auto* ps = sprinkler->AddComponent<ParticleSystem>();
    // Without this the system could add particles of its own and the total of 40 would not hold.
    ps->playOnAwake = false;
    // Drops start at rest and only gravity moves them, so each keeps its x, and the side it lands
    // on follows from where it began.
    ps->startSpeed = 0;
    ps->gravityModifier = 1;
    // The lifetime must outlast the steps below; a drop that expired in the air would be missing
    // from the final sum.
    ps->startLifetime = 5;
    ps->shapeRadius = 1.5f;
    auto* sensor = sprinkler->AddComponent<ObjectParticlePhysics>();
    SensorLog log(*sensor);
    fx.Step();
    ps->Emit(40);
    fx.Step(60);
    int onLeft = 0, onRight = 0;
    for (const auto& d : log.records) {
        EXPECT_NEAR(d->Point.y, 0, 1e-3f);
        EXPECT_EQ(d->Normal, glm::vec3(0)) << "particles give no normal";
        if (d->OtherCollider.Get() == left->GetComponent<BoxCollider>()) {
            ++onLeft;
            // The small tolerance allows for drops that land right at the seam between the boxes.
            EXPECT_LE(d->Point.x, 1e-3f);
        } else if (d->OtherCollider.Get() == right->GetComponent<BoxCollider>()) {
            ++onRight;
            EXPECT_GE(d->Point.x, -1e-3f);
        }
    }
    EXPECT_GT(onLeft, 0);
    EXPECT_GT(onRight, 0);
    EXPECT_EQ(onLeft + onRight, static_cast<int>(log.records.size()));
    // Drops that have not landed are still counted as alive, so the sum is 40 even if some fall
    // past the boxes.
    EXPECT_EQ(ps->ParticleCount() + onLeft + onRight, 40) << "every drop dies where it lands";
    EXPECT_FALSE(sensor->IsColliding()) << "no set and no exits";
}

}  // namespace
}  // namespace hm
