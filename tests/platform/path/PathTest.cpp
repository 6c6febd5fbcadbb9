/*
 * Checks SplinePath and the PathFollower that moves an object along one. The spline tests build
 * curves from points or load them from small files; the follower tests put a component into the
 * fixture's scene, move it by running frames or calling Advance, and read the object's transform.
 * Trigger calls reach a TriggerSink through a BoundCall, and its list shows what fired and in what
 * order. The last test points the global content root at a temporary folder and puts it back at
 * the end.
 */
#include <fstream>

#include <gtest/gtest.h>

#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "platform/path/PathFollower.h"
#include "tests/support/TestSupport.h"

namespace hm {

// Receives the path's trigger calls in the test.
class TriggerSink : public Behaviour {
public:
    std::vector<std::string> hits;
    void Hit(GameObject* obj) { hits.push_back(obj ? obj->Name() : "(none)"); }
    // The text "Hit" must match the method name the tests put into their BoundCall values.
    static void Reflect(TypeBuilder<TriggerSink>& t) {
        t.Base<Behaviour>();
        t.Method("Hit", &TriggerSink::Hit);
    }
};

namespace {

using test::SceneFixture;

// The legs are uneven, about 5, 6.4, 4.6 and 6.5 long in a straight line, so steps of equal spline
// parameter would not pass for steps of equal distance. The first point is the origin, where a new
// object stands, so a follower's first frame adds no jump to the distance measured.
const std::vector<glm::vec3> kWiggle = {{0, 0, 0}, {4, 0, 3}, {8, 0, -2}, {12, 1, 0}, {16, 0, 5}};

TEST(SplinePath, PassesThroughItsPointsAndMeasuresArcLength) {
    for (bool closed : {false, true}) {
        SplinePath path(kWiggle, closed);
        EXPECT_NEAR(glm::distance(path.PointAt(0), kWiggle[0]), 0, 1e-4f);
        if (!closed) {
            EXPECT_NEAR(glm::distance(path.PointAt(path.Length()), kWiggle.back()), 0, 1e-3f);
        } else {
            EXPECT_NEAR(glm::distance(path.PointAt(path.Length()), kWiggle[0]), 0, 1e-3f);
        }
        // Equal steps of distance are equal steps along the curve.
        const int n = 200;
        const float step = path.Length() / n;
        for (int i = 0; i < n; ++i) {
            // The curve length of each step, measured finely, independently of the table.
            float arc = 0;
            // Sixteen short chords stand in for the arc of one step; a single chord would cut the
            // bends and come out too short.
            const int fine = 16;
            for (int k = 0; k < fine; ++k)
                arc += glm::distance(path.PointAt(i * step + k * step / fine),
                                     path.PointAt(i * step + (k + 1) * step / fine));
            ASSERT_NEAR(arc, step, step * 0.01f) << "closed " << closed << " step " << i;
        }
    }
}

TEST(SplinePath, BadFilesNameTheFile) {
    test::TempDir dir;
    struct Case {
        const char* text;
        const char* reason;
    };
    const Case cases[] = {{"{", "not valid JSON"},
                          {"{\"points\": [[0,0,0]]}", "at least two points"},
                          {"{\"points\": [[0,0,0], [1, \"a\", 0]]}", "points/1"},
                          {"[]", "\"points\" list"}};
    for (const auto& c : cases) {
        auto file = dir.Path() / "road.path.json";
        // Each case overwrites the same file; the temporary stream closes at the end of its
        // statement, so Load reads the complete text.
        std::ofstream(file) << c.text;
        try {
            SplinePath::Load(file);
            ADD_FAILURE() << c.text;
        } catch (const PathError& e) {
            EXPECT_NE(std::string(e.what()).find("road.path.json"), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
        }
    }
    EXPECT_THROW(SplinePath::Load(dir.Path() / "missing.json"), PathError);
}

class PathFollowerTest : public ::testing::Test, public SceneFixture {
protected:
    void SetUp() override { Registry::Register<TriggerSink>("TriggerSink"); }
    PathFollower* MakeFollower(const std::vector<glm::vec3>& pts, bool closed, float speed) {
        GameObject* g = scene().CreateObject("Point");
        auto* f = g->AddComponent<PathFollower>();
        f->points = pts;
        f->closed = closed;
        f->speed = speed;
        return f;
    }
};

TEST_F(PathFollowerTest, KeepsItsSpeedAndFacesAlongThePath) {
    PathFollower* f = MakeFollower(kWiggle, false, 3.0f);
    Transform* t = f->transform();
    glm::vec3 prev = t->Position();
    double travelled = 0;
    const int frames = 180;  // 3 s
    for (int i = 0; i < frames; ++i) {
        Frames(1);
        const glm::vec3 p = t->Position();
        // A frame without movement has no direction, and normalizing a zero vector would give NaN.
        if (glm::distance(p, prev) > 1e-6f) {
            // Forward points the way the follower is going.
            EXPECT_GT(glm::dot(t->Forward(), glm::normalize(p - prev)), 0.99f) << i;
        }
        travelled += glm::distance(p, prev);
        prev = p;
    }
    // 180 frames at 60 a second and speed 3 cover 9 units, well short of the end, since the
    // straight legs alone add up to about 22.5. Both checks allow one percent.
    EXPECT_NEAR(travelled / 3.0, 3.0, 0.03);
    EXPECT_NEAR(f->Distance(), 9.0f, 0.09f);

    f->SetSpeed(0);
    const glm::vec3 still = t->Position();
    Frames(30);
    EXPECT_EQ(t->Position(), still);
}

TEST_F(PathFollowerTest, PointsLiveInTheParentsSpaceAndOpenPathsStopAtTheEnd) {
    GameObject* level = scene().CreateObject("Level");
    level->transform()->SetPosition({100, 0, 0});
    PathFollower* f = MakeFollower({{0, 0, 0}, {0, 0, 10}}, false, 6.0f);
    f->transform()->SetParent(level->transform(), false);
    // 150 frames are 2.5 s, enough for 15 units on a path of 10, so the follower must stop at
    // local z = 10, which the parent's offset puts at (100, 0, 10).
    Frames(150);
    EXPECT_NEAR(glm::distance(f->transform()->Position(), glm::vec3(100, 0, 10)), 0, 1e-3f);
    EXPECT_NEAR(glm::dot(f->transform()->Forward(), glm::vec3(0, 0, 1)), 1, 1e-3f);
}

TEST_F(PathFollowerTest, TriggersFireInOrderOnceEachGoingForward) {
    GameObject* receiver = scene().CreateObject("Road");
    auto* sink = receiver->AddComponent<TriggerSink>();
    PathFollower* f = MakeFollower({{0, 0, 0}, {0, 0, 10}, {0, 0, 20}}, false, 0);
    auto addTrigger = [&](float at, const char* objName) {
        PathTrigger t;
        t.position = at;
        t.object = scene().CreateObject(objName);
        BoundCall call;
        call.target = sink;
        call.method = "Hit";
        t.onCross.calls.push_back(call);
        f->triggers.push_back(t);
    };
    addTrigger(15, "Door");  // listed out of order on purpose
    addTrigger(0, "Start");
    addTrigger(5, "Group");
    addTrigger(20, "Lift");

    // 60 frames at speed 4 reach distance 4: Start at 0 fires as the follower sets off, while
    // Group at 5 is still ahead.
    f->SetSpeed(4);
    Frames(60);  // to 4
    EXPECT_EQ(sink->hits, (std::vector<std::string>{"Start"}));
    f->Advance(-2);  // going back does not fire, coming forward again does not repeat
    f->Advance(2);
    EXPECT_EQ(sink->hits, (std::vector<std::string>{"Start"}));
    f->Advance(16.5f);  // one long step past two triggers: both, in path order
    // The step asks for 20.5 but the path ends at 20, so Lift, placed exactly on the end, must
    // fire as well.
    EXPECT_EQ(sink->hits, (std::vector<std::string>{"Start", "Group", "Door", "Lift"}));
    // With the speed still 4 the follower keeps pushing against the end, which must not fire Lift
    // again.
    Frames(60);
    EXPECT_EQ(sink->hits.size(), 4u);
}

TEST_F(PathFollowerTest, ClosedPathsFireOncePerLap) {
    GameObject* receiver = scene().CreateObject("Road");
    auto* sink = receiver->AddComponent<TriggerSink>();
    PathFollower* f = MakeFollower({{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}}, true, 0);
    PathTrigger t;
    t.position = 1;
    BoundCall call;
    call.target = sink;
    call.method = "Hit";
    t.onCross.calls.push_back(call);
    f->triggers.push_back(t);
    const float lap = f->Path()->Length();
    // The trigger at 1 lies inside the first tenth of a lap, which is at least 4 units, so steps
    // 1, 11 and 21 cross it: three hits. It is well away from the step boundaries, so rounding in
    // the summed steps cannot change the count.
    for (int i = 0; i < 25; ++i) f->Advance(lap / 10);  // two and a half laps
    EXPECT_EQ(sink->hits.size(), 3u);
}

// A level names its path file; a missing one, or one outside the content (a pack's level must not read
// the player's files), is reported once and the follower stands still.
TEST_F(PathFollowerTest, ABrokenOrEscapingPathFileIsReportedOnceAndTheFollowerStandsStill) {
    test::TempDir dir;
    std::filesystem::create_directories(dir.Path() / "content/paths");
    // This file exists and is valid, so the cases that name it can fail only for where it lies.
    std::ofstream(dir.Path() / "outside.json") << R"({"points": [[0, 0, 0], [10, 0, 0]]})";
    std::ofstream(dir.Path() / "content/paths/road.json") << R"({"points": [[0, 0, 0], [10, 0, 0]]})";
    Assets::SetContentRoot(dir.Path() / "content");
    const struct {
        std::string file, error;
    } cases[] = {
        {"paths/none.json", "paths/none.json: cannot open the path file"},
        {(dir.Path() / "outside.json").string(), "is absolute; asset paths are relative to the content root"},
        {"/etc/passwd", "path \"/etc/passwd\" is absolute"},
        {"../outside.json", "path \"../outside.json\" leaves the content root"},
        {"../../../../etc/passwd", "path \"../../../../etc/passwd\" leaves the content root"},
        {"paths/../../outside.json", "leaves the content root"},
    };
    for (const auto& c : cases) {
        LogCapture log;
        GameObject* g = scene().CreateObject("Point");
        auto* f = g->AddComponent<PathFollower>();
        f->pathFile = c.file;
        f->speed = 5;
        Frames(10);
        // Ten frames, one error. Followers of earlier cases stay in the scene and run too, so the
        // count also shows that they stay silent.
        EXPECT_EQ(log.Count(LogLevel::Error), 1) << c.file;
        EXPECT_TRUE(log.Contains(c.error))
            << c.file << ": " << (log.Lines().empty() ? "" : log.Lines()[0].text);
        EXPECT_EQ(g->transform()->Position(), glm::vec3(0));
    }
    // The same file inside the content is followed.
    GameObject* g = scene().CreateObject("Point");
    auto* f = g->AddComponent<PathFollower>();
    f->pathFile = "paths/road.json";
    f->speed = 5;
    Frames(10);
    // Ten frames at speed 5 cover about 0.83.
    EXPECT_GT(g->transform()->Position().x, 0.5f);
    // The root is global, and the temporary folder goes with this test.
    Assets::SetContentRoot(test::ContentDir());
}

}  // namespace
}  // namespace hm
