/*
 * Pins down which events ObjectHealthController raises, in what order, and what health a listener
 * reads while they run. HealthLog subscribes to all of them and writes lines such as
 * "changed(60,40)@60", where the number after the @ is the health at that moment. The expected
 * lines show that events go out before the new value is stored. Tests set the starting health
 * directly, attach the log, then go through the setters.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "kit/objects/FieldMarker.h"
#include "kit/objects/ObjectHealthController.h"
#include "kit/objects/ReadOnlyField.h"
#include "tests/support/TestSupport.h"

namespace hm {
namespace {

// Every event of the controller, in the order raised, with the health each listener reads then.
struct HealthLog {
    std::vector<std::string> seen;
    // The listeners hold this object's address, so a log must stay where it was built and live as
    // long as the controller may raise events. The casts drop fractions, which is why the tests
    // use whole numbers.
    explicit HealthLog(ObjectHealthController& h) {
        auto note = [this, &h](const std::string& what) {
            seen.push_back(what + "@" + std::to_string(static_cast<int>(h.Health())));
        };
        h.OnHealthChanged.AddListener([note](float a, float b) {
            note("changed(" + std::to_string(static_cast<int>(a)) + "," +
                 std::to_string(static_cast<int>(b)) + ")");
        });
        h.OnMaxHealthChanged.AddListener([note](float a, float b) {
            note("max(" + std::to_string(static_cast<int>(a)) + "," + std::to_string(static_cast<int>(b)) +
                 ")");
        });
        h.OnHealthIncreased.AddListener([note] { note("increased"); });
        h.OnHealthDecreased.AddListener([note] { note("decreased"); });
        h.OnDeath.AddListener([note] { note("death"); });
        h.OnResurrect.AddListener([note] { note("resurrect"); });
    }
};

// `health` is the value before the call, `set` the argument and `expected` the value after
// clamping.
struct HealthCase {
    const char* name;
    float health;
    float set;
    float expected;
    std::vector<std::string> events;
};

TEST(ObjectHealthControllerTest, SettingHealthClampsAndRaisesItsEventsInOrder) {
    // 150 is clamped to the maximum of 100, which is no change, so nothing is raised. -5 becomes
    // 0, and listeners get the clamped value. Death and resurrect come between changed and
    // decreased or increased, and only when zero is reached or left.
    const std::vector<HealthCase> cases = {
        {"above the maximum", 100, 150, 100, {}},
        {"below zero", 100, -5, 0, {"changed(100,0)@100", "death@100", "decreased@100"}},
        {"up from zero", 0, 10, 10, {"changed(0,10)@0", "resurrect@0", "increased@0"}},
        {"down, alive", 60, 40, 40, {"changed(60,40)@60", "decreased@60"}},
        {"up, alive", 40, 60, 60, {"changed(40,60)@40", "increased@40"}},
    };
    for (const HealthCase& c : cases) {
        test::SceneFixture fx;
        auto* h = fx.scene().CreateObject("Target")->AddComponent<ObjectHealthController>();
        // Written straight to the field before the log is attached, so the starting value leaves
        // no events behind.
        h->health = c.health;
        HealthLog log(*h);
        h->SetHealth(c.set);
        EXPECT_EQ(h->Health(), c.expected) << c.name;
        EXPECT_EQ(log.seen, c.events) << c.name;
    }
}

TEST(ObjectHealthControllerTest, LoweringTheMaximumPullsTheHealthDownAfterItsOwnEvent) {
    test::SceneFixture fx;
    auto* h = fx.scene().CreateObject("Target")->AddComponent<ObjectHealthController>();
    h->health = 80;
    HealthLog log(*h);
    // The maximum goes from 100 to 50 first, with its event still reading 80; the health then
    // follows from 80 to 50 with the usual events.
    h->SetMaxHealth(50);
    EXPECT_EQ(h->MaxHealth(), 50);
    EXPECT_EQ(h->Health(), 50);
    EXPECT_EQ(log.seen, (std::vector<std::string>{"max(100,50)@80", "changed(80,50)@80", "decreased@80"}));
    EXPECT_FLOAT_EQ(h->NormalizedHealth(), 1);

    log.seen.clear();
    h->SetMaxHealth(-3);  // no negative maximum: 0, and the health dies with it
    EXPECT_EQ(h->MaxHealth(), 0);
    EXPECT_EQ(log.seen,
              (std::vector<std::string>{"max(50,0)@50", "changed(50,0)@50", "death@50", "decreased@50"}));
    // With a maximum of 0 the share is defined as 0, which avoids dividing zero by zero.
    EXPECT_EQ(h->NormalizedHealth(), 0);

    log.seen.clear();
    h->SetMaxHealth(0);
    EXPECT_TRUE(log.seen.empty()) << "an unchanged maximum raises nothing";
    // Raising the maximum does not heal: the health stays at 0 until SetFullHealth lifts it to
    // 200, hence the "@0" below.
    h->SetMaxHealth(200);
    h->SetFullHealth();
    EXPECT_EQ(h->Health(), 200);
    EXPECT_EQ(log.seen.back(), "increased@0");
}

TEST(ObjectHealthControllerTest, StoredValuesAreReadOnlyWhileRunningAndPropertiesSetThroughTheRules) {
    const TypeInfo& type = Registry::Get<ObjectHealthController>();
    for (const char* name : {"health", "maxHealth"}) {
        const FieldInfo* f = type.Field(name);
        ASSERT_NE(f, nullptr) << name;
        auto marker = ReadOnlyField::Of(*f);
        ASSERT_TRUE(marker) << name;
        EXPECT_TRUE(marker->RuntimeReadOnly) << name;
    }
    test::SceneFixture fx;
    auto* h = fx.scene().CreateObject("Target")->AddComponent<ObjectHealthController>();
    int deaths = 0;
    h->OnDeath.AddListener([&] { ++deaths; });
    // Called by name, the methods keep the same rules: 100 drops to 70, then -1 is clamped to 0,
    // which makes one death.
    EXPECT_TRUE(InvokeMethod(h, "AddHealth", Value(-30.0f)));
    EXPECT_TRUE(InvokeMethod(h, "SetHealth", Value(-1.0f)));
    EXPECT_EQ(h->Health(), 0);
    EXPECT_EQ(deaths, 1);
}

}  // namespace
}  // namespace hm
