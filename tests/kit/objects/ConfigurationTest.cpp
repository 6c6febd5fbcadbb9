/*
 * Loads a configuration with named modes, switches between them and checks which bound events run,
 * what is logged and what the lookup by key returns. The scene file ties it together:
 * SetActiveMode on the configuration reaches the event controller beside it, which raises the
 * matching entry of ModeEvents, and that calls ModeCounter with a number telling which entry it
 * was. The same scene sets the frame rate cap. The remaining tests cover a controller without a
 * configuration and the markers that fields carry in the registry.
 */
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "kit/objects/ApplicationFramerateController.h"
#include "kit/objects/ComponentExampleConfiguration.h"
#include "kit/objects/ConfigurationEventController.h"
#include "kit/objects/FieldMarker.h"
#include "kit/objects/LockableField.h"
#include "kit/objects/MinMaxField.h"
#include "kit/objects/QuaternionField.h"
#include "kit/objects/ReadOnlyField.h"
#include "tests/support/TestRuntime.h"
#include "tests/support/TestSupport.h"

namespace hm {

// A listener the scene file binds mode events to.
class ModeCounter : public Behaviour {
public:
    // Arguments of the bound Hit calls, in order; the scene gives each mode event its own number,
    // so this shows which one ran.
    std::vector<int> hits;
    std::vector<std::string> modes;
    void Hit(int n) { hits.push_back(n); }
    void Heard(std::string mode) { modes.push_back(std::move(mode)); }
    static void Reflect(TypeBuilder<ModeCounter>& t) {
        t.Base<Behaviour>();
        t.Method("Hit", &ModeCounter::Hit);
        t.Method("Heard", &ModeCounter::Heard);
    }
};

// Markers as the kit's components declare them.
struct MarkedRecord {
    float health = 0;
    glm::vec2 XLimit{0};
    glm::quat LookRotation{1, 0, 0, 0};
    int plain = 0;
    static void Reflect(TypeBuilder<MarkedRecord>& t) {
        // MarkField attaches the marker to the field just registered. The true here is what later
        // reads back as RuntimeReadOnly.
        MarkField(t.Field("health", &MarkedRecord::health), ReadOnlyField(true));
        MarkField(t.Field("XLimit", &MarkedRecord::XLimit), MinMaxField(-180, 180));
        MarkField(t.Field("LookRotation", &MarkedRecord::LookRotation), QuaternionField());
        t.Field("plain", &MarkedRecord::plain);
    }
};

namespace {

// "Aim" is there twice on purpose, both as a key and as a mode event, with different values: [1,
// 2, 3] against [7, 8, 9], and Hit(1) against Hit(2). That is how the tests see that the first
// match wins.
constexpr const char* kScene = R"({"objects": [
  {"name": "Counter", "components": [{"type": "ModeCounter"}]},
  {"name": "Config", "components": [
    {"type": "ComponentExampleConfiguration", "OnActiveModeSwitched": [
      {"target": {"ref": "Counter", "component": "ModeCounter"}, "method": "Heard"}],
     "Configurations": [
      {"key": "Aim", "value": [1, 2, 3]}, {"key": "Run", "value": [4, 5, 6]},
      {"key": "Aim", "value": [7, 8, 9]}]},
    {"type": "ConfigurationEventController", "Configuration": {"ref": "Config"}, "ModeEvents": [
      {"name": "Aim", "Event": [
        {"target": {"ref": "Counter", "component": "ModeCounter"}, "method": "Hit", "args": [1]}]},
      {"name": "Aim", "Event": [
        {"target": {"ref": "Counter", "component": "ModeCounter"}, "method": "Hit", "args": [2]}]},
      {"name": "Run", "Event": [
        {"target": {"ref": "Counter", "component": "ModeCounter"}, "method": "Hit", "args": [3]}]}]},
    {"type": "ApplicationFramerateController", "MaxFPS": 45}]}
]})";

class ConfigurationTest : public ::testing::Test {
protected:
    // ModeCounter has to be registered before the load, which creates it by name. The runtime was
    // already given the folder's path, so no content root is set here.
    void SetUp() override {
        Registry::Register<ModeCounter>("ModeCounter");
        std::ofstream(content.Path() / "modes.json") << kScene;
        Assets::LoadScene(fx.scene(), "modes.json");
        config = fx.scene().Find("Config")->GetComponent<ComponentExampleConfiguration>();
        counter = fx.scene().Find("Counter")->GetComponent<ModeCounter>();
    }
    // Must stay above `runtime`: members are built in order of declaration, and the runtime needs
    // the folder's path.
    test::TempDir content;
    test::TestRuntime runtime{content.Path()};
    test::SceneFixture fx;
    ComponentExampleConfiguration* config = nullptr;
    ModeCounter* counter = nullptr;
};

TEST_F(ConfigurationTest, ModeSwitchRaisesOnlyTheFirstMatchingEvent) {
    struct Case {
        const char* mode;
        std::vector<int> hits;
    };
    // Each mode differs from the one before it, so each step is a real switch. "Aim" gives {1} and
    // not {1, 2}; "aim" matches nothing because case counts. A mode without an event is still
    // logged and becomes the active one.
    for (Case c : {Case{"Aim", {1}}, Case{"Run", {3}}, Case{"aim", {}}, Case{"Fly", {}}, Case{"", {}}}) {
        counter->hits.clear();
        LogCapture log;
        config->SetActiveMode(c.mode);
        EXPECT_EQ(counter->hits, c.hits) << c.mode;
        EXPECT_EQ(log.Count(std::string("Active mode = ") + c.mode), 1) << c.mode;
        EXPECT_EQ(config->activeMode(), c.mode);
    }
}

// The second "Aim" is no switch and is not heard, while "Fly" is heard although no configuration
// has that key.
TEST_F(ConfigurationTest, SceneBoundListenersHearEveryModeSwitch) {
    config->SetActiveMode("Aim");
    config->SetActiveMode("Aim");
    config->SetActiveMode("Fly");
    EXPECT_EQ(counter->modes, (std::vector<std::string>{"Aim", "Fly"}));
    // The copy keeps its binding, and since Counter is outside the copied object, its switch
    // reaches the same counter.
    auto* copy = fx.scene().Instantiate(*config->gameObject())->GetComponent<ComponentExampleConfiguration>();
    counter->modes.clear();
    copy->SetActiveMode("Run");
    EXPECT_EQ(counter->modes, std::vector<std::string>{"Run"});
}

TEST_F(ConfigurationTest, SettingTheSameModeAgainRaisesNothing) {
    config->SetActiveMode("Aim");
    // Starts after the first switch, so only what the repeated call logs would be caught.
    LogCapture log;
    config->SetActiveMode("Aim");
    EXPECT_EQ(counter->hits, std::vector<int>{1});
    EXPECT_EQ(log.Lines().size(), 0u);
    // The base keeps its own value apart from the stored field.
    EXPECT_EQ(config->ActiveMode, "");
}

// A key that is not found gives a zero vector and no error, so callers cannot tell it from a
// stored zero.
TEST_F(ConfigurationTest, IndexerTakesTheFirstExactKey) {
    EXPECT_EQ((*config)["Aim"], glm::vec3(1, 2, 3));
    EXPECT_EQ((*config)["Run"], glm::vec3(4, 5, 6));
    EXPECT_EQ((*config)["aim"], glm::vec3(0));
    EXPECT_EQ((*config)["Missing"], glm::vec3(0));
}

TEST_F(ConfigurationTest, FramerateIsCappedAtCreation) {
    // The 45 comes from the scene file, applied during SetUp without a frame having run.
    EXPECT_EQ(Time::TargetFrameRate(), 45);
    {
        // The scope closes before the check below. The new controller's default of 30 then
        // replaces the 45, so the latest one created decides.
        Scene::BuildScope build(fx.scene());
        fx.scene().CreateObject("Default")->AddComponent<ApplicationFramerateController>();
    }
    EXPECT_EQ(Time::TargetFrameRate(), 30);
}

// Uses a scene of its own, since the fixture's always has a configuration. The missing reference
// must cause no log line, neither at creation nor in the two frames after it.
TEST(ConfigurationControllerTest, WithoutAConfigurationStaysSilent) {
    test::SceneFixture fx;
    LogCapture log;
    {
        Scene::BuildScope build(fx.scene());
        fx.scene().CreateObject("Lonely")->AddComponent<ConfigurationEventController>();
    }
    fx.Frames(2);
    EXPECT_EQ(log.Lines().size(), 0u);
}

TEST(FieldMarkersTest, MarkersAreRegistryMetadata) {
    const TypeInfo& base = Registry::Get<ComponentBaseConfiguration>();
    ASSERT_NE(base.Field("ActiveMode"), nullptr);
    auto readOnly = ReadOnlyField::Of(*base.Field("ActiveMode"));
    ASSERT_TRUE(readOnly);
    EXPECT_FALSE(readOnly->RuntimeReadOnly);
    // Subclasses take the marked field over with their base.
    ASSERT_NE(Registry::Get<ComponentExampleConfiguration>().Field("ActiveMode"), nullptr);
    EXPECT_TRUE(ReadOnlyField::Of(*Registry::Get<ComponentExampleConfiguration>().Field("ActiveMode")));

    const TypeInfo& rec = Registry::Get<MarkedRecord>();
    // True here and false on ActiveMode above: the flag belongs to each field's marker, not to the
    // marker type.
    EXPECT_TRUE(ReadOnlyField::Of(*rec.Field("health"))->RuntimeReadOnly);
    auto range = MinMaxField::Of(*rec.Field("XLimit"));
    ASSERT_TRUE(range);
    EXPECT_FLOAT_EQ(range->MinLimit, -180);
    EXPECT_FLOAT_EQ(range->MaxLimit, 180);
    EXPECT_TRUE(QuaternionField::On(*rec.Field("LookRotation")));
    for (const char* name : {"health", "XLimit", "LookRotation", "plain"})
        EXPECT_FALSE(LockableField::On(*rec.Field(name))) << name;
    EXPECT_FALSE(ReadOnlyField::Of(*rec.Field("plain")));
    // One kind of marker does not answer for another: health is read-only but has no range.
    EXPECT_FALSE(MinMaxField::Of(*rec.Field("health")));
}

}  // namespace
}  // namespace hm
