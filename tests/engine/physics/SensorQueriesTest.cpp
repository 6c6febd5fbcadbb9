/*
 * Tests physics queries and a force component by placing boxes in a small fixture world and
 * checking results against hand-worked numbers. The two query tests cast from the origin, mostly
 * along +z, at boxes centred at z = 3 and z = 6, so which box answers shows what was skipped. The
 * force test instead runs frames and reads the body's velocity. Its phases share one moving body,
 * so each later phase measures a change from a saved velocity.
 */
#include <gtest/gtest.h>

#include "engine/physics/ConstantForce.h"
#include "engine/physics/Layers.h"
#include "tests/support/PhysicsFixture.h"

namespace hm::test {
namespace {

// What the kit's sensors ask of the physics: a ray against one collider, the default cast mask, a
// steady push.

TEST(SensorQueriesTest, ARayAgainstOneColliderPassesThroughAnotherInFrontOfIt) {
    PhysicsFixture f;
    GameObject* front = f.Box("Front", {0, 0, 3}, false);
    GameObject* back = f.Box("Back", {0, 0, 6});  // a body, so its collider is one shape of a compound
    auto* backCollider = back->GetComponent<BoxCollider>();
    auto* frontCollider = front->GetComponent<BoxCollider>();

    auto world = f.world().Raycast({0, 0, 0}, {0, 0, 1}, 20);
    ASSERT_TRUE(world);
    EXPECT_EQ(world->collider, frontCollider) << "the world's ray stops at the front box";

    auto hit = backCollider->Raycast({0, 0, 0}, {0, 0, 1}, 20);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, backCollider);
    // The box is centred at z = 6 and its near face is 0.5 closer, so the ray meets it at 5.5.
    EXPECT_NEAR(hit->distance, 5.5f, 1e-3f);
    EXPECT_NEAR(hit->point.z, 5.5f, 1e-3f);
    EXPECT_NEAR(hit->normal.z, -1, 1e-3f);
    EXPECT_EQ(hit->rigidbody, back->GetComponent<Rigidbody>());

    // A length of 5 ends 0.5 short of that face.
    EXPECT_FALSE(backCollider->Raycast({0, 0, 0}, {0, 0, 1}, 5)) << "too short";
    EXPECT_FALSE(backCollider->Raycast({0, 0, 0}, {1, 0, 0}, 20)) << "aimed past it";
    frontCollider->SetIsTrigger(true);
    EXPECT_TRUE(frontCollider->Raycast({0, 0, 0}, {0, 0, 1}, 20)) << "triggers too";
    // Comes last because the checks above need the collider enabled; this same ray hit it before.
    backCollider->SetEnabled(false);
    EXPECT_FALSE(backCollider->Raycast({0, 0, 0}, {0, 0, 1}, 20));
}

TEST(SensorQueriesTest, CastsPassOverTheIgnoreRaycastLayerUnlessTheMaskAsksForIt) {
    // As a signed 32-bit value, -5 has every bit set except bit 2 (value 4), the one layer left
    // out.
    EXPECT_EQ(static_cast<std::int32_t>(PhysicsWorld::kDefaultRaycastLayers), -5);
    PhysicsFixture f;
    GameObject* marker = f.Box("Marker", {0, 0, 3}, false);
    marker->SetLayer(Layers::kIgnoreRaycast);
    f.Box("Wall", {0, 0, 6}, false);
    auto hit = f.world().Raycast({0, 0, 0}, {0, 0, 1});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider->gameObject()->Name(), "Wall");
    hit = f.world().SphereCast({0, 0, 0}, 0.2f, {0, 0, 1});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider->gameObject()->Name(), "Wall");
    hit = f.world().Raycast({0, 0, 0}, {0, 0, 1}, 20, Layers::kAll);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider->gameObject()->Name(), "Marker");
}

TEST(SensorQueriesTest, AConstantForcePushesItsBodyEveryPhysicsStep) {
    PhysicsFixture f(PhysicsFixture::Stepping::FrameLoop);
    GameObject* box = f.Box("Box", {0, 5, 0});
    auto* body = box->GetComponent<Rigidbody>();
    // With gravity off, the push alone changes the velocity, so y must stay at 0.
    body->SetUseGravity(false);
    body->SetMass(2);
    auto* push = box->AddComponent<ConstantForce>();
    push->force = {4, 0, 0};
    f.Frames(60);  // one second: 50 physics steps of 0.02 s
    EXPECT_NEAR(body->Velocity().x, 2.0f, 0.05f) << "a = F / m";
    EXPECT_NEAR(body->Velocity().y, 0, 1e-4f);

    // Cleared so that the world-space push does not add its own 2 to the next second's gain.
    push->force = {};
    push->relativeForce = {0, 0, 2};
    box->transform()->SetRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)));
    body->SetRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)));
    const glm::vec3 before = body->Velocity();
    f.Frames(60);
    // Force 2 on mass 2 for one second adds 1; the quarter turn about y carries local +z onto
    // world +x.
    EXPECT_NEAR(body->Velocity().x - before.x, 1.0f, 0.05f) << "its forward is world x once turned";
    EXPECT_NEAR(body->Velocity().z - before.z, 0, 0.05f);

    push->SetEnabled(false);
    // The body keeps coasting once the push stops, so the check is for unchanged velocity, not for
    // rest.
    const glm::vec3 still = body->Velocity();
    f.Frames(30);
    EXPECT_NEAR(glm::length(body->Velocity() - still), 0, 1e-3f);
}

}  // namespace
}  // namespace hm::test
