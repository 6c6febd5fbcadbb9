/*
 * Exercises links that copy a value each frame from a source member or animator parameter to a
 * target one, as set up in scene files. SetUp registers the probe components and writes the
 * animator controller, Load writes a scene and reads it back through the asset loader, and the
 * tests then run frames and look at the target. They cover conversions between kinds, chained
 * member names, relative paths, custom entry points and failures. The types must be registered and
 * the controller be on disk before a scene that names them is loaded.
 */
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorController.h"
#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "kit/objects/ParameterLinkerController.h"
#include "tests/support/TestRuntime.h"
#include "tests/support/TestSupport.h"

namespace hm {

// Something links read and write: numbers, text (a field and a property), a chain to other probes.
class LinkProbe : public Behaviour {
public:
    // The members cover the kinds of value the links convert between. All start at zero, false or
    // empty, so a target that no link has written to is easy to tell.
    float value = 0;
    int count = 0;
    bool flag = false;
    std::string text;
    // Unset unless the scene gives it a ref; it joins probes into chains such as next.next.value.
    Ref<LinkProbe> next;

    // Kept in a string of its own, apart from the text field. The two reflected names differ only
    // in case, so a test can tell whether a link went through the setter or wrote the field.
    std::string Text() const { return shown_; }
    void SetText(const std::string& s) { shown_ = s; }

    static void Reflect(TypeBuilder<LinkProbe>& t) {
        // Scene files and links look members up by these strings, so renaming one means changing
        // the JSON texts in the tests as well.
        t.Base<Behaviour>();
        t.Field("value", &LinkProbe::value);
        t.Field("count", &LinkProbe::count);
        t.Field("flag", &LinkProbe::flag);
        t.Field("text", &LinkProbe::text);
        t.Field("next", &LinkProbe::next);
        t.Property("Text", &LinkProbe::Text, &LinkProbe::SetText);
    }

private:
    std::string shown_;
};

// Holds the component a linker's custom entry point is taken from.
class EntryHolder : public Behaviour {
public:
    // Reflected so that the linker can read it by the name given in CustomEntryParameter.
    Ref<LinkProbe> Anchor;
    static void Reflect(TypeBuilder<EntryHolder>& t) {
        t.Base<Behaviour>();
        t.Field("Anchor", &EntryHolder::Anchor);
    }
};

namespace test {
namespace {

// Mode has a default of 3, so a link can read a value from it before anything sets it. Kick is a
// trigger and holds no value to copy.
constexpr const char* kController = R"({
  "parameters": [{"name": "Mode", "type": "int", "default": 3}, {"name": "Level", "type": "float"},
                 {"name": "Lit", "type": "bool"}, {"name": "Kick", "type": "trigger"}],
  "layers": [{"name": "Base", "states": [{"name": "Idle"}]}]})";

// A scene with a source probe, a probe chain A -> B -> C, an animator and a target probe, and one
// linker whose single link is `link` (a JSON object).
std::string SceneWith(const std::string& link) {
    // The values differ so that a wrong source shows in the result: 1.5 and 7 on Source, 2 on B,
    // 4.25 on C. Empty has a probe without a next, which breaks a chain that starts there. The
    // link text is pasted into the array as it is, so it must be one whole JSON object.
    return R"({"objects": [
  {"name": "Source", "components": [{"type": "LinkProbe", "value": 1.5, "count": 7, "text": "12.25"}]},
  {"name": "A", "components": [{"type": "LinkProbe", "next": {"ref": "B"}}]},
  {"name": "B", "components": [{"type": "LinkProbe", "next": {"ref": "C"}, "value": 2}]},
  {"name": "C", "components": [{"type": "LinkProbe", "value": 4.25}]},
  {"name": "Empty", "components": [{"type": "LinkProbe"}]},
  {"name": "Anim", "components": [{"type": "Animator", "controllerPath": "probe.controller.json"}]},
  {"name": "Target", "components": [{"type": "LinkProbe"}]},
  {"name": "Linker", "components": [{"type": "ParameterLinkerController", "Links": [)" +
           link + R"(]}]}
]})";
}

std::string Link(const std::string& sourcePath, const std::string& sourceType, const std::string& sourceName,
                 const std::string& targetPath, const std::string& targetType,
                 const std::string& targetName) {
    // The arguments go into the JSON without escaping, so they must not contain quotes or
    // backslashes. No entry point is written, which leaves the linker with its default one.
    return R"({"name": "probe", "SourceObjectPath": ")" + sourcePath + R"(", "SourceComponentType": ")" +
           sourceType + R"(", "SourceParameterName": ")" + sourceName + R"(", "TargetObjectPath": ")" +
           targetPath + R"(", "TargetComponentType": ")" + targetType + R"(", "TargetParameterName": ")" +
           targetName + R"("})";
}

class ParameterLinkTest : public ::testing::Test {
public:
    void SetUp() override {
        Registry::Register<LinkProbe>("LinkProbe");
        Registry::Register<EntryHolder>("EntryHolder");
        std::ofstream(content.Path() / "probe.controller.json") << kController;
        // The scene gives the controller by file name alone, so the search root must point at the
        // temporary directory. TearDown clears it because the setting is static and would outlive
        // the test.
        AnimatorController::SetSearchRoots({content.Path()});
    }
    void TearDown() override { AnimatorController::SetSearchRoots({}); }

    void Load(const std::string& sceneText) {
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete before LoadScene opens it.
        std::ofstream(content.Path() / "links.json") << sceneText;
        // A new fixture replaces the earlier scene, which lets a test call Load once per case.
        // Results of Probe, Anim and TheLink belong to the old scene and must not be kept across a
        // Load.
        fx = std::make_unique<SceneFixture>();
        Assets::LoadScene(fx->scene(), "links.json");
    }
    // Looks the object up on each call without checking the result, so the name must exist in the
    // loaded scene.
    LinkProbe* Probe(const char* name) { return fx->scene().Find(name)->GetComponent<LinkProbe>(); }
    Animator* Anim() { return fx->scene().Find("Anim")->GetComponent<Animator>(); }
    // Returns the linker's own entry and not a copy, so Active() tells the state after the latest
    // frame.
    ParameterLink& TheLink() {
        return fx->scene().Find("Linker")->GetComponent<ParameterLinkerController>()->Links.at(0);
    }

    // The order matters. The runtime is built from the path of content, and members are destroyed
    // in reverse, so the scene goes first, then the runtime, then the directory.
    TempDir content;
    TestRuntime runtime{content.Path()};
    std::unique_ptr<SceneFixture> fx;
};

TEST_F(ParameterLinkTest, ValuesArriveConvertedToTheTargetsKind) {
    struct Case {
        const char* what;
        std::string link;
        // Called after the load and one frame, because the probes do not exist yet when the table
        // is built.
        std::function<std::string(ParameterLinkTest&)> read;
        std::string want;
    };
    // Floats become text with two decimals and ints with none, so 1.5 reads 1.50 and 7 reads 7.
    // Results with six decimals get them from std::to_string in the reader, not from the link. A
    // nonzero int turns a bool on. In the chain, A leads to B and B to C, so next.next.value gives
    // 4.25, while stopping one step early would give the 2 of B.
    const Case cases[] = {
        {"a float into a text property",
         Link("/Source", "LinkProbe", "value", "/Target", "LinkProbe", "Text"),
         [](ParameterLinkTest& t) { return t.Probe("Target")->Text(); }, "1.50"},
        {"a float into a text field", Link("/Source", "LinkProbe", "value", "/Target", "LinkProbe", "text"),
         [](ParameterLinkTest& t) { return t.Probe("Target")->text; }, "1.50"},
        {"an int into text", Link("/Source", "LinkProbe", "count", "/Target", "LinkProbe", "text"),
         [](ParameterLinkTest& t) { return t.Probe("Target")->text; }, "7"},
        {"text into a float", Link("/Source", "LinkProbe", "text", "/Target", "LinkProbe", "value"),
         [](ParameterLinkTest& t) { return std::to_string(t.Probe("Target")->value); }, "12.250000"},
        {"an int animation parameter into a float",
         Link("/Anim", "Animator", "Mode", "/Target", "LinkProbe", "value"),
         [](ParameterLinkTest& t) { return std::to_string(t.Probe("Target")->value); }, "3.000000"},
        {"a float into a float animation parameter",
         Link("/Source", "LinkProbe", "value", "/Anim", "Animator", "Level"),
         [](ParameterLinkTest& t) { return std::to_string(t.Anim()->GetFloat("Level")); }, "1.500000"},
        {"an int into a bool animation parameter",
         Link("/Source", "LinkProbe", "count", "/Anim", "Animator", "Lit"),
         [](ParameterLinkTest& t) { return std::string(t.Anim()->GetBool("Lit") ? "on" : "off"); }, "on"},
        {"a three-name path", Link("/A", "LinkProbe", "next.next.value", "/Target", "LinkProbe", "text"),
         [](ParameterLinkTest& t) { return t.Probe("Target")->text; }, "4.25"},
        {"a three-name path as the target",
         Link("/Source", "LinkProbe", "count", "/A", "LinkProbe", "next.next.count"),
         [](ParameterLinkTest& t) { return std::to_string(t.Probe("C")->count); }, "7"},
        // The animator has no parameter of that name: the name is one of the component's own members.
        {"an animator without the parameter",
         Link("/Anim", "Animator", "controllerPath", "/Target", "LinkProbe", "text"),
         [](ParameterLinkTest& t) { return t.Probe("Target")->text; }, "probe.controller.json"},
    };
    for (const Case& c : cases) {
        // Capturing starts before the load, so a link that delivers the right value but warns on
        // the way fails its case too.
        LogCapture log;
        Load(SceneWith(c.link));
        fx->Frames(1);
        EXPECT_TRUE(TheLink().Active()) << c.what;
        EXPECT_EQ(c.read(*this), c.want) << c.what;
        EXPECT_EQ(log.Count(LogLevel::Warning), 0) << c.what;
    }
}

TEST_F(ParameterLinkTest, TheLinkFollowsTheSourceEveryFrame) {
    Load(SceneWith(Link("/Source", "LinkProbe", "value", "/Target", "LinkProbe", "Text")));
    fx->Frames(1);
    // The float nearest to 2.345 lies slightly above it, so two decimals round up to 2.35.
    Probe("Source")->value = 2.345f;
    fx->Frames(1);
    EXPECT_EQ(Probe("Target")->Text(), "2.35");
    Probe("Source")->value = -0.5f;
    fx->Frames(1);
    EXPECT_EQ(Probe("Target")->Text(), "-0.50");
}

TEST_F(ParameterLinkTest, ALinkThatCannotResolveStaysInactiveAndSaysSoOnce) {
    struct Case {
        const char* what;
        std::string link;
        const char* named;  // what the warning names
    };
    // Empty and Target both have next unset, so the chain breaks on the source side in one case
    // and on the target side in another. Source has a probe but no Animator. Kick does exist on
    // the animator, yet as a trigger it cannot serve as a source.
    const Case cases[] = {
        {"a missing middle", Link("/Empty", "LinkProbe", "next.next.value", "/Target", "LinkProbe", "text"),
         "next.next.value"},
        {"a missing member", Link("/Source", "LinkProbe", "volume", "/Target", "LinkProbe", "text"),
         "volume"},
        {"a missing object", Link("/Nowhere", "LinkProbe", "value", "/Target", "LinkProbe", "text"),
         "/Nowhere"},
        {"a missing component", Link("/Source", "Animator", "value", "/Target", "LinkProbe", "text"),
         "Animator"},
        {"a broken target", Link("/Source", "LinkProbe", "value", "/Target", "LinkProbe", "next.text"),
         "next.text"},
        {"a trigger is no value", Link("/Anim", "Animator", "Kick", "/Target", "LinkProbe", "text"), "Kick"},
    };
    for (const Case& c : cases) {
        LogCapture log;
        Load(SceneWith(c.link));
        // Three frames with one warning in total: a failed link must not report itself on each
        // frame.
        fx->Frames(3);
        EXPECT_FALSE(TheLink().Active()) << c.what;
        EXPECT_EQ(Probe("Target")->text, "") << c.what;
        EXPECT_EQ(log.Count(LogLevel::Warning), 1) << c.what;
        EXPECT_TRUE(log.Contains(c.named)) << c.what;
        // Resolving again to the same failure says nothing new.
        fx->scene().Find("Linker")->transform()->SetParent(fx->scene().Find("Target")->transform());
        // The change of parent makes the linker resolve its links again. These paths start with a
        // slash, so the new parent does not alter what they find and the failure is the same one.
        fx->Frames(1);
        EXPECT_EQ(log.Count(LogLevel::Warning), 1) << c.what;
    }
}

TEST_F(ParameterLinkTest, LinksResolveAgainAfterTheObjectMovesUnderAnotherParent) {
    // The source is a sibling of the linker: "../Gauge" from the linker finds its parent's Gauge.
    Load(R"({"objects": [
      {"name": "Left", "children": [{"name": "Gauge", "components": [{"type": "LinkProbe", "value": 1}]},
        {"name": "Linker", "components": [{"type": "ParameterLinkerController", "Links": [)" +
         Link("../Gauge", "LinkProbe", "value", "/Target", "LinkProbe", "text") + R"(]}]}]},
      {"name": "Right", "children": [{"name": "Gauge", "components": [{"type": "LinkProbe", "value": 2}]}]},
      {"name": "Target", "components": [{"type": "LinkProbe"}]}
    ]})");
    fx->Frames(1);
    EXPECT_EQ(Probe("Target")->text, "1.00");
    // From here on "../Gauge" means the Gauge under Right, whose value is 2. The target path
    // starts with a slash and finds the same probe from either place.
    fx->scene().Find("Left/Linker")->transform()->SetParent(fx->scene().Find("Right")->transform());
    fx->Frames(1);
    EXPECT_EQ(Probe("Target")->text, "2.00");
    // The Gauge under Left still exists, so a link that held on to its first source would now
    // bring 5.00 to the target.
    fx->scene().Find("Left/Gauge")->GetComponent<LinkProbe>()->value = 5;
    fx->Frames(1);
    EXPECT_EQ(Probe("Target")->text, "2.00") << "the old source is no longer read";
}

TEST_F(ParameterLinkTest, CustomEntryPointsStartAtTheComponentAMemberHolds) {
    // The linker reads the member Anchor of the EntryHolder on Holder and starts the source at the
    // component it refers to, the probe on Dial. The target is still found by its absolute path.
    // Dial is the one object with 0.25, so that value arriving shows the custom entry was
    // followed.
    Load(R"({"objects": [
      {"name": "Rig", "children": [{"name": "Dial", "components": [{"type": "LinkProbe", "value": 0.25}]}]},
      {"name": "Holder", "components": [{"type": "EntryHolder", "Anchor": {"ref": "Rig/Dial"}}]},
      {"name": "Target", "components": [{"type": "LinkProbe"}]},
      {"name": "Linker", "components": [{"type": "ParameterLinkerController",
        "CustomEntryComponent": {"ref": "Holder", "component": "EntryHolder"}, "CustomEntryParameter": "Anchor",
        "Links": [{"SourceEntryPoint": "CustomEntryPoint", "SourceObjectPath": "", "SourceComponentType": "LinkProbe",
                   "SourceParameterName": "value", "TargetObjectPath": "/Target", "TargetComponentType": "LinkProbe",
                   "TargetParameterName": "text"}]}]}
    ]})");
    fx->Frames(1);
    EXPECT_EQ(Probe("Target")->text, "0.25");
}

TEST_F(ParameterLinkTest, ACustomEntryMemberWithoutAComponentIsAConfigurationError) {
    // In place before the load, so the error is counted whether the load or the first frame raises
    // it.
    LogCapture log;
    // CustomEntryParameter names value, which is a float, so there is no component to start from.
    // Holder is also the target: a link that fell back to the probe on Holder would copy its 3 and
    // leave 3.00 in text.
    Load(R"({"objects": [
      {"name": "Holder", "components": [{"type": "LinkProbe", "value": 3}]},
      {"name": "Linker", "components": [{"type": "ParameterLinkerController",
        "CustomEntryComponent": {"ref": "Holder", "component": "LinkProbe"}, "CustomEntryParameter": "value",
        "Links": [{"name": "dial", "SourceEntryPoint": "CustomEntryPoint", "SourceComponentType": "LinkProbe",
                   "SourceParameterName": "value", "TargetObjectPath": "/Holder", "TargetComponentType": "LinkProbe",
                   "TargetParameterName": "text"}]}]}
    ]})");
    fx->Frames(2);
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
    EXPECT_TRUE(log.Contains("\"value\" holds no component"));
    EXPECT_TRUE(log.Contains("ParameterLink \"dial\"")) << "and the link that needed it stays inactive";
    EXPECT_EQ(Probe("Holder")->text, "");
}

TEST(ParameterLinkStaticsTest, AnimatorParameterTypesComeFromTheController) {
    TestRuntime runtime;
    SceneFixture fx;
    auto* a = fx.scene().CreateObject("Anim")->AddComponent<Animator>();
    // Built straight from the text, so this test needs no file and no search root.
    a->SetController(AnimatorController::FromJson(nlohmann::json::parse(kController), "test", {}));
    struct Case {
        const char* name;
        AnimatorParameterType want;
    };
    // Kick is declared as a trigger and Nope is not declared at all; both give None. The animator
    // is still handed back through found, so None says something about the name and not about the
    // object.
    for (Case c : {Case{"Mode", AnimatorParameterType::Integer}, Case{"Level", AnimatorParameterType::Float},
                   Case{"Lit", AnimatorParameterType::Boolean}, Case{"Kick", AnimatorParameterType::None},
                   Case{"Nope", AnimatorParameterType::None}}) {
        Ref<Animator> found;
        AnimatorParameterType type = AnimatorParameterType::None;
        ParameterLink::GetAnimatorParameterType(a, found, c.name, type);
        EXPECT_EQ(type, c.want) << c.name;
        EXPECT_EQ(found.Get(), a) << c.name;
    }
    Ref<Animator> none;
    // Set to Float beforehand so that a write would show: Mode is an Integer in the controller.
    // For an object that is not an animator, both outputs must keep what they held.
    AnimatorParameterType type = AnimatorParameterType::Float;
    ParameterLink::GetAnimatorParameterType(fx.scene().CreateObject("Plain")->transform(), none, "Mode",
                                            type);
    EXPECT_EQ(type, AnimatorParameterType::Float) << "not an animator: the type stays";
    EXPECT_EQ(none.Get(), nullptr);
}

}  // namespace
}  // namespace test
}  // namespace hm
