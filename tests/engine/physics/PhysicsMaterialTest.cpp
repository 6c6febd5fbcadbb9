#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <optional>
#include <string>

#include <glm/gtc/quaternion.hpp>

#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "engine/physics/PhysicsMaterial.h"
#include "engine/physics/PhysicsMaterialTable.h"
#include "tests/support/PhysicsFixture.h"

namespace hm::test {
namespace {

using Rule = PhysicsMaterialCombine;

TEST(PhysicsMaterialCombine, TheLaterRuleOfThePairDecides) {
    struct Case {
        float a;
        Rule ruleA;
        float b;
        Rule ruleB;
        float expected;
    } cases[] = {
        {0.2f, Rule::Average, 0.6f, Rule::Average, 0.4f},
        {0.2f, Rule::Minimum, 0.6f, Rule::Minimum, 0.2f},
        {0.2f, Rule::Multiply, 0.6f, Rule::Multiply, 0.12f},
        {0.2f, Rule::Maximum, 0.6f, Rule::Maximum, 0.6f},
        {0.2f, Rule::Average, 0.6f, Rule::Minimum, 0.2f},
        {0.2f, Rule::Maximum, 0.6f, Rule::Multiply, 0.6f},
        {0.9f, Rule::Maximum, 0.0f, Rule::Average, 0.9f},
        {0.5f, Rule::Multiply, 0.5f, Rule::Average, 0.25f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(PhysicsMaterial::Combine(c.a, c.ruleA, c.b, c.ruleB), c.expected, 1e-6f);
        EXPECT_NEAR(PhysicsMaterial::Combine(c.b, c.ruleB, c.a, c.ruleA), c.expected, 1e-6f);
    }
}

// The game's own material table.
class PhysicsMaterialTest : public ::testing::Test, public PhysicsFixture {
protected:
    PhysicsMaterialTest() { Assets::SetContentRoot(ContentDir()); }
    ~PhysicsMaterialTest() override { Assets::ClearCache(); }

    // How far a flat box pushed at 4 m/s slides over a ground of the material before it stops.
    float SlideDistance(const std::string& groundMaterial, int steps = 150) {
        GameObject* ground = Ground({60, 1, 60}, groundMaterial);
        GameObject* box = Box("Sled", {-20, 0.2f, 0});
        box->GetComponent<BoxCollider>()->SetSize({1, 0.4f, 1});
        Steps(5);
        auto* rb = box->GetComponent<Rigidbody>();
        const float start = rb->Position().x;
        rb->SetVelocity({4, 0, 0});
        Steps(steps);
        const float distance = rb->Position().x - start;
        DestroyImmediate(box);
        DestroyImmediate(ground);
        return distance;
    }

    // The highest the ball's centre climbs after its first touch of the ground, dropped from 2 m.
    float ReboundHeight(const std::string& ballMaterial) {
        GameObject* ground = Ground();
        GameObject* ball = Ball("Ball", {0, 2, 0}, 0.25f, ballMaterial);
        auto* rb = ball->GetComponent<Rigidbody>();
        bool bounced = false;
        float peak = 0;
        for (int i = 0; i < 150; ++i) {
            Steps(1);
            if (!bounced && rb->Velocity().y > 0) bounced = true;
            if (bounced) peak = std::max(peak, rb->Position().y);
        }
        DestroyImmediate(ball);
        DestroyImmediate(ground);
        return peak;
    }
};

TEST_F(PhysicsMaterialTest, HighFrictionStopsASlidingBoxSoonerThanIce) {
    const float rubber = SlideDistance("Rubber");
    const float plain = SlideDistance("");
    const float ice = SlideDistance("Ice");
    // Coulomb's law: v² / (2 μ g) with μ the pair's friction, 1.0 on rubber and 0.25 on the default.
    EXPECT_NEAR(rubber, 16 / (2 * 1.0f * 9.81f), 0.15f);
    EXPECT_NEAR(plain, 16 / (2 * 0.25f * 9.81f), 0.3f);
    // Ice has not stopped it after three seconds.
    EXPECT_GT(ice, 10.0f);
    EXPECT_LT(rubber, plain);
}

TEST_F(PhysicsMaterialTest, BouncyBallReboundsHigherThanADeadOne) {
    const float bouncy = ReboundHeight("Bouncy");
    const float dead = ReboundHeight("Dead");
    const float plain = ReboundHeight("");
    // Bouncy keeps 0.9 of its speed: 0.81 of the 1.75 m fall, above the resting height of 0.25 m.
    EXPECT_GT(bouncy, 0.25f + 0.81f * 1.75f * 0.85f);
    EXPECT_LT(dead, 0.3f);
    EXPECT_LT(plain, 0.3f);
}

// A ball of 10 cm, a head's size, set rolling at 2 m/s over a plain floor: without rolling friction it
// rolls on (only air drag slows it); on flesh it comes to rest within a second or two, and then sleeps.
TEST_F(PhysicsMaterialTest, RollingFrictionBringsARollingBallToRest) {
    struct Case {
        const char* material;
        bool rests;
    };
    for (const Case c : {Case{"", false}, Case{"Flesh", true}}) {
        SCOPED_TRACE(c.material);
        GameObject* ground = Ground({200, 1, 200});
        GameObject* ball = Ball("Head", {0, 0.1f, 0}, 0.1f, c.material);
        auto* rb = ball->GetComponent<Rigidbody>();
        Steps(5);
        rb->SetVelocity({2, 0, 0});
        rb->SetAngularVelocity({0, 0, -20});  // rolling, not sliding
        Steps(200);
        EXPECT_EQ(glm::length(rb->Velocity()) < 0.05f, c.rests) << glm::length(rb->Velocity());
        EXPECT_EQ(rb->Position().x < 5, c.rests) << rb->Position().x;
        Steps(150);
        EXPECT_EQ(rb->IsSleeping(), c.rests);
        DestroyImmediate(ball);
        DestroyImmediate(ground);
    }
}

TEST_F(PhysicsMaterialTest, UnknownNameWarnsOnceAndGetsTheDefault) {
    LogCapture log;
    GameObject* a = Box("Crate", {0, 1, 0});
    a->GetComponent<Collider>()->material = "Marshmallow";
    a->GetComponent<BoxCollider>()->SetSize(glm::vec3(1));  // rebuilt with the name
    GameObject* b = Ball("Orb", {3, 1, 0}, 0.5f, "Marshmallow");
    GameObject* c = Ball("Puck", {6, 1, 0}, 0.5f, "Ice");
    EXPECT_EQ(log.Count("Marshmallow"), 1);
    EXPECT_TRUE(log.Contains("'Marshmallow' of the collider on 'Crate'"));
    EXPECT_EQ(log.Lines().size(), 1u);
    for (GameObject* g : {a, b}) {
        const PhysicsMaterial& m = g->GetComponent<Collider>()->Surface();
        EXPECT_EQ(m.dynamicFriction, PhysicsMaterial::Default().dynamicFriction);
        EXPECT_EQ(m.bounciness, PhysicsMaterial::Default().bounciness);
    }
    EXPECT_EQ(c->GetComponent<Collider>()->Surface().name, "Ice");
    EXPECT_LT(c->GetComponent<Collider>()->Surface().dynamicFriction, 0.1f);
}

// A box on a 20° ramp (tan 0.36), both of static friction 0.8 and dynamic 0.2: at rest it stays put,
// already sliding it keeps going.
TEST(PhysicsMaterialFriction, StaticFrictionHoldsWhatDynamicFrictionCannotStop) {
    TempDir dir;
    std::filesystem::create_directories(dir.Path() / "data");
    std::ofstream(dir.Path() / "data" / "physics_materials.json")
        << R"({"type": "PhysicsMaterialTable", "materials": [{"name": "Grip", "dynamicFriction": 0.2,)"
        << R"( "staticFriction": 0.8, "frictionCombine": "Maximum"}]})";
    Assets::SetContentRoot(dir.Path());
    for (const float push : {0.0f, 2.0f}) {
        SCOPED_TRACE(push);
        PhysicsFixture f;
        const glm::quat tilt = glm::angleAxis(glm::radians(-20.0f), glm::vec3(0, 0, 1));
        GameObject* ramp = f.Box("Ramp", {0, 0, 0}, false);
        ramp->transform()->SetRotation(tilt);
        auto* c = ramp->GetComponent<BoxCollider>();
        c->material = "Grip";
        c->SetSize({30, 1, 4});
        // Sunk a little, so that it touches from the first step rather than landing already sliding.
        const glm::vec3 start = tilt * glm::vec3(0, 0.695f, 0);
        GameObject* box = f.Box("Box", start, true);
        box->transform()->SetRotation(tilt);
        box->GetComponent<Collider>()->material = "Grip";
        box->GetComponent<BoxCollider>()->SetSize({1, 0.4f, 1});
        auto* rb = box->GetComponent<Rigidbody>();
        const glm::vec3 downhill = tilt * glm::vec3(1, 0, 0);
        rb->SetVelocity(downhill * push);
        f.Steps(50);
        const float speed = glm::dot(rb->Velocity(), downhill);
        if (push == 0) {
            EXPECT_LT(std::abs(speed), 0.02f);
            EXPECT_LT(glm::distance(rb->Position(), start), 0.02f);
        } else {
            // g (sin 20° - 0.2 cos 20°) = 1.5 m/s² for one second.
            EXPECT_NEAR(speed, push + 1.5f, 0.2f);
        }
    }
    Assets::ClearCache();
}

// A table the test writes itself, to see what becomes of faulty ones.
TEST(PhysicsMaterialTable, FaultyTablesAreReportedAndTheirColliderGetTheDefault) {
    struct Case {
        std::optional<std::string> file;
        const char* logged;
    } cases[] = {
        {std::nullopt, "data/physics_materials.json: file not found"},
        {"{\"type\": \"PhysicsMaterialTable\", \"materials\": [", "data/physics_materials.json: line"},
        {R"({"type": "PhysicsMaterialTable", "materials": [{"name": "Glue", "dynamicFriction": "lots"}]})",
         "data/physics_materials.json: /materials/0/dynamicFriction"},
        {R"({"type": "PhysicsMaterialTable", "materials": [{"name": "Glue", "staticFriction": -1}]})",
         "data/physics_materials.json: /materials/0: staticFriction -1 is negative"},
        {R"({"type": "PhysicsMaterialTable", "materials": [{"name": "Ok"}, {"name": "Glue", "bounciness": 2}]})",
         "data/physics_materials.json: /materials/1: bounciness 2 is outside 0 to 1"},
        {R"({"type": "PhysicsMaterialTable", "materials": [{"name": "Glue", "rollingFriction": -0.1}]})",
         "data/physics_materials.json: /materials/0: rollingFriction -0.1 is negative"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.logged);
        TempDir dir;
        if (c.file) {
            std::filesystem::create_directories(dir.Path() / "data");
            std::ofstream(dir.Path() / "data" / "physics_materials.json") << *c.file;
        }
        Assets::SetContentRoot(dir.Path());
        LogCapture log;
        {
            PhysicsFixture f;
            GameObject* g = f.Ball("Blob", {0, 1, 0}, 0.5f, "Glue");
            f.Ball("Blob2", {2, 1, 0}, 0.5f, "Glue");
            EXPECT_EQ(g->GetComponent<Collider>()->Surface().staticFriction,
                      PhysicsMaterial::Default().staticFriction);
        }
        EXPECT_EQ(log.Lines().size(), 1u);
        EXPECT_EQ(log.Count(LogLevel::Error), 1);
        EXPECT_TRUE(log.Contains(c.logged));
        Assets::ClearCache();
    }
}

}  // namespace
}  // namespace hm::test
