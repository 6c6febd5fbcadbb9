/*
 * Checks that a Curve field is read from a template file, survives instantiation and reports bad
 * keys precisely. Each test writes small template files into a temporary directory that serves as
 * content root, then loads them by bare name.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "engine/assets/Assets.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Curve.h"
#include "engine/core/Runtime.h"
#include "tests/support/TestSupport.h"

namespace hm {

class CurveHolder : public Behaviour {
public:
    Curve lift;
    static void Reflect(TypeBuilder<CurveHolder>& t) {
        t.Base<Behaviour>();
        t.Field("lift", &CurveHolder::lift);
    }
};

namespace {

class CurveFieldTest : public ::testing::Test {
protected:
    void SetUp() override {
        Registry::Register<CurveHolder>("CurveHolder");
        Assets::SetContentRoot(dir.Path());
    }

    // A template file whose one component's curve field is `curve`.
    void Write(const std::string& name, const std::string& curve) {
        // `curve` is pasted in as raw JSON, so tests can pass wrong shapes. The stream is a
        // temporary that closes at the end of the statement, so the file is complete before it is
        // loaded.
        std::ofstream(dir.Path() / name) << R"({"root": {"name": "Holder", "components": [)"
                                         << R"({"type": "CurveHolder", "lift": )" << curve << "}]}}";
    }

    // Declared first and so destroyed last: the directory outlives the Runtime and the scene.
    test::TempDir dir;
    Runtime runtime;  // its own cache, gone with the test
    test::SceneFixture f;
};

TEST_F(CurveFieldTest, LoadsAndCopiesWithTheTemplate) {
    Write("holder.json", R"({"keys": [[0, 0], [0.5, 2, 1, -1], [1, 0]]})");
    GameObject* original = Assets::LoadTemplate("holder.json");
    GameObject* copy = f.scene().Instantiate(*original);
    auto* holder = copy->GetComponent<CurveHolder>();
    ASSERT_NE(holder, nullptr);
    ASSERT_EQ(holder->lift.Keys().size(), 3u);
    // Two-number keys are smooth; four-number keys keep their tangents.
    EXPECT_EQ(holder->lift.Keys()[0], (Curve::Key{0, 0, 4, 4}));
    EXPECT_EQ(holder->lift.Keys()[1], (Curve::Key{0.5f, 2, 1, -1}));
    // An end key takes the slope to its only neighbour: (2 - 0) / (0.5 - 0) = 4 for the first key
    // and (0 - 2) / (1 - 0.5) = -4 for this one.
    EXPECT_EQ(holder->lift.Keys()[2], (Curve::Key{1, 0, -4, -4}));
    EXPECT_EQ(holder->lift, original->GetComponent<CurveHolder>()->lift);
    EXPECT_FLOAT_EQ(holder->lift.Evaluate(0.5f), 2);

    // Leaving out "keys" is valid and gives an empty curve.
    Write("empty.json", R"({})");
    EXPECT_TRUE(Assets::LoadTemplate("empty.json")->GetComponent<CurveHolder>()->lift.Empty());
}

TEST_F(CurveFieldTest, BadKeysNameTheFileTheKeyAndTheReason) {
    // Locations stop at the key's index, not at the number within it. In the first case 0.5
    // follows 1, so key 2 is blamed. 1e39 is a valid double but exceeds the float maximum of about
    // 3.4e38, hence "not finite".
    struct Case {
        const char* curve;
        const char* location;
        const char* reason;
    } cases[] = {
        {R"({"keys": [[0, 0], [1, 1], [0.5, 2]]})", "/root/components/0/lift/keys/2",
         "key time 0.5 is not after the previous key's 1"},
        {R"({"keys": [[0, 0], [0, 1]]})", "/root/components/0/lift/keys/1", "times must increase"},
        {R"({"keys": [[0, 1e39]]})", "/root/components/0/lift/keys/0", "not finite"},
        {R"({"keys": [[0, 0, 1]]})", "/root/components/0/lift/keys/0", "expected a key [time, value]"},
        {R"({"keys": [[0, "high"]]})", "/root/components/0/lift/keys/0", "expected a number, got string"},
        {R"({"keys": {"0": 1}})", "/root/components/0/lift/keys", "expected a list of keys"},
        {R"({"points": []})", "/root/components/0/lift/points", "unknown key \"points\" in a curve"},
        {R"([[0, 0], [1, 1]])", "/root/components/0/lift", "expected a curve {\"keys\""},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.curve);
        // A new name for each case (bad0.json, bad1.json and so on) keeps a load from depending on
        // what an earlier one left in the cache.
        const std::string name = "bad" + std::to_string(n++) + ".json";
        Write(name, c.curve);
        try {
            Assets::LoadTemplate(name);
            ADD_FAILURE() << "loaded";
        } catch (const AssetError& e) {
            EXPECT_EQ(e.File(), name);
            EXPECT_EQ(e.Location(), c.location);
            EXPECT_NE(e.Reason().find(c.reason), std::string::npos) << e.what();
        }
    }
}

}  // namespace
}  // namespace hm
