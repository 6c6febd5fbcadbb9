#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "game/combat/Armor.h"
#include "game/combat/EnemyGroup.h"
#include "game/combat/IAction.h"
#include "game/flow/GameManagement.h"
#include "game/flow/LevelManagement.h"
#include "game/world/Character.h"
#include "game/world/Door.h"
#include "game/world/Follower.h"
#include "game/world/GameRoad.h"
#include "game/world/ICharacter.h"
#include "platform/path/PathFollower.h"
#include "tests/support/GameSceneTest.h"

namespace worldtest {

using game::GameManagement;
using game::GameRoad;
using game::LookType;
using State = GameManagement::StateType;

// An object a road operation acts on; keeps every callback it is handed so the test decides when the
// action finishes.
class RecordingAction : public hm::Behaviour, public game::IAction {
public:
    // Points at the fixture's list, which other recorders share, so entries from different objects
    // keep their relative order. When null, nothing is written.
    std::vector<std::string>* journal = nullptr;
    // Holds one entry per DoAction call, empty functions included: the size counts the calls, and
    // an entry's truth value tells whether the caller wanted to be told of the end.
    std::vector<std::function<void()>> callbacks;
    // Makes DoAction call back before it returns, as an action with nothing left to do would.
    bool finishAtOnce = false;

    void DoAction(std::function<void()> callback) override {
        if (journal) journal->push_back("action " + gameObject()->Name() + (callback ? " waited" : ""));
        // Stored as a copy and not moved, because the next line still needs the parameter. Storing
        // comes first, so the call is on record even when it finishes at once.
        callbacks.push_back(callback);
        if (finishAtOnce && callback) callback();
    }
};

// The player character as the road sees it: records the kicks and the look commands.
class RecordingCharacter : public hm::Behaviour, public game::ICharacter {
public:
    std::vector<std::string>* journal = nullptr;
    std::vector<std::function<void()>> kicks;

    void DoKick(std::function<void()> callback) override {
        if (journal) journal->push_back("kick");
        kicks.push_back(std::move(callback));
    }
    void SetLookTarget(hm::GameObject* obj) override {
        // A null object is a valid command meaning no target, and is journaled as "look nothing".
        if (journal) journal->push_back("look " + (obj ? obj->Name() : std::string("nothing")));
    }
    void SetLookSpline() override {
        if (journal) journal->push_back("look along the road");
    }
    void SetFinishMove() override {
        if (journal) journal->push_back("walk into the lift");
    }

protected:
    // Registers this object as the current character, which is how the road reaches it without any
    // reference being set in the tests.
    void OnCreate() override { game::ICharacter::SetCurrent(this); }
};

// Leaves the argument list empty. A trigger then supplies its own object as the argument, which is
// how Activate and LookToward receive theirs below.
hm::BoundCall Call(hm::Object* target, std::string method) {
    hm::BoundCall c;
    c.target = target;
    c.method = std::move(method);
    return c;
}

// An argument given here is passed instead of the trigger's object.
hm::BoundCall Call(hm::Object* target, std::string method, hm::Value arg) {
    hm::BoundCall c = Call(target, std::move(method));
    c.args.emplace_back(std::move(arg));
    return c;
}

// Takes a GameObject directly and stores it as a base Object pointer, the same form that Obj()
// produces for InvokeMethod.
hm::BoundCall Call(hm::Object* target, std::string method, hm::GameObject* obj) {
    hm::BoundCall c = Call(target, std::move(method));
    c.args.emplace_back(static_cast<hm::Object*>(obj));
    return c;
}

hm::Value Obj(hm::GameObject* obj) {
    return hm::Value(static_cast<hm::Object*>(obj));
}

// The object may be null when the calls need none or bring their own arguments.
hm::PathTrigger Trigger(float position, hm::GameObject* object, std::vector<hm::BoundCall> calls) {
    hm::PathTrigger t;
    t.position = position;
    t.object = object;
    t.onCross.calls = std::move(calls);
    return t;
}

// In units per second: at 60 frames per second, 30 frames cover 3 units and 60 frames cover 6.
constexpr float kSpeed = 6;
constexpr float kDt = 1.0f / 60.0f;
// At 100 units it is longer than the distance any test using it travels, so reaching the end of
// the path does not disturb the measured distances.
const std::vector<glm::vec3> kStraight = {{0, 0, 0}, {0, 0, 100}};

// The shipped game data, the game manager, and a road whose moving point runs along `points`.
class RoadTest : public hm::test::GameSceneTest<> {
protected:
    void BuildScene() override {
        gm = AddGameManager();
        PublishGameData();
    }

    // Each call overwrites path, follower and road, so a test that builds two roads must save the
    // earlier pointers itself. After a road is destroyed these members dangle until the next call.
    GameRoad* MakeRoad(const std::vector<glm::vec3>& points = kStraight, std::string name = "Road") {
        hm::Scene::BuildScope build(scene());
        hm::GameObject* roadObj = scene().CreateObject(name);
        GameRoad* r = roadObj->AddComponent<GameRoad>();
        hm::GameObject* pointObj = scene().CreateObject("Point", roadObj->transform());
        path = pointObj->AddComponent<hm::PathFollower>();
        path->points = points;
        path->speed = 3;  // the follower overrides whatever the path was given
        follower = pointObj->AddComponent<game::Follower>();
        follower->Speed = kSpeed;
        follower->_follower = path;
        r->_follower = follower;
        road = r;
        return r;
    }

    RecordingAction* MakeAction(std::string name, hm::Transform* parent = nullptr) {
        hm::Scene::BuildScope build(scene());
        auto* a = scene().CreateObject(std::move(name), parent)->AddComponent<RecordingAction>();
        a->journal = &journal;
        return a;
    }

    RecordingCharacter* MakeCharacter() {
        hm::Scene::BuildScope build(scene());
        auto* c = scene().CreateObject("Character")->AddComponent<RecordingCharacter>();
        c->journal = &journal;
        return c;
    }

    // Distance the point covers in `frames` frames.
    float Moved(int frames = 30) {
        // Measuring advances the whole scene, so triggers and callbacks due in those frames run
        // too, and two calls in a row measure successive stretches.
        const float before = path->Distance();
        Frames(frames, kDt);
        return path->Distance() - before;
    }

    GameManagement* gm = nullptr;
    GameRoad* road = nullptr;
    game::Follower* follower = nullptr;
    hm::PathFollower* path = nullptr;
    // Grows through the whole test; a loop that compares it exactly has to clear it on each pass.
    std::vector<std::string> journal;
};

// ---- speed ---------------------------------------------------------------------------------

TEST_F(RoadTest, SpeedFollowsTheLastRatioAcrossStopsAndStarts) {
    using Op = void (*)(GameRoad&, game::Follower&);
    // Lambdas without captures convert to plain function pointers. All share one signature,
    // although each uses just the road or just the follower, so that a case can list them in any
    // order.
    const Op Start = [](GameRoad& r, game::Follower&) { r.StartFollow(); };
    const Op Stop = [](GameRoad& r, game::Follower&) { r.StopFollow(); };
    const Op Half = [](GameRoad& r, game::Follower&) { r.SetFollowSpeed(0.5f); };
    const Op Zero = [](GameRoad& r, game::Follower&) { r.SetFollowSpeed(0); };
    const Op One = [](GameRoad& r, game::Follower&) { r.SetFollowSpeed(1); };
    const Op Normal = [](GameRoad&, game::Follower& f) { f.SetNormalSpeed(); };
    // The ratio is the expected final speed divided by kSpeed. For 0.5 the path must read 3 units
    // per second and cover 1.5 units in 30 frames.
    struct Case {
        const char* name;
        std::vector<Op> ops;
        float ratio;
    };
    const Case cases[] = {
        {"stands still when first enabled", {}, 0},
        {"starts at the normal speed", {Start}, 1},
        {"half while moving", {Start, Half}, 0.5f},
        {"stop then start resumes at half", {Start, Half, Stop, Start}, 0.5f},
        {"a ratio restarts a stopped point", {Start, Stop, Half}, 0.5f},
        {"ratio 0 stands still, also after a start", {Start, Zero, Stop, Start}, 0},
        {"ratio 1 after half", {Start, Half, One}, 1},
        {"normal speed resets the ratio", {Start, Half, Normal, Stop, Start}, 1},
        {"stopped stays stopped", {Start, Half, Stop}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MakeRoad();
        // A frame passes before the operations, so the case with no operations shows what the
        // follower does by itself: the path was given speed 3 and must read 0.
        Frames(1, kDt);
        for (Op op : c.ops) op(*road, *follower);
        EXPECT_FLOAT_EQ(path->Speed(), kSpeed * c.ratio);
        EXPECT_NEAR(Moved(30), kSpeed * c.ratio * 30 * kDt, 1e-3f);
        // The road goes before the next case builds its own, so a single road exists at a time and
        // no speed ratio carries over.
        scene().DestroyImmediate(road->gameObject());
    }
}

TEST_F(RoadTest, ThePointWaitsForTheGameToStart) {
    MakeRoad({{0, 0, 0}, {0, 0, 10}, {10, 0, 20}});
    EXPECT_EQ(GameRoad::Defualt(), road);
    EXPECT_FLOAT_EQ(road->GetDefualtFollowSpeed(), kSpeed);
    EXPECT_FLOAT_EQ(follower->DefualtFollowSpeed(), kSpeed);
    // Init alone must leave the point standing; the movement further down comes from StartGame, as
    // the test does not call StartFollow.
    gm->Init();
    EXPECT_FLOAT_EQ(Moved(60), 0);
    EXPECT_EQ(GameManagement::GameState(), State::NotStarted);

    gm->StartGame();
    EXPECT_NEAR(Moved(60), kSpeed, 1e-3f);
    // The moving point is the follower's object, facing along the path.
    hm::Transform* point = road->GetCurrantPoint();
    // Fatal on mismatch, because the pointer is dereferenced right after.
    ASSERT_EQ(point, follower->transform());
    const hm::SplinePath* spline = path->Path();
    EXPECT_NEAR(glm::distance(point->Position(), spline->PointAt(path->Distance())), 0, 1e-3f);
    // A dot product above 0.999 allows less than about 2.6 degrees between the point's facing and
    // the path's tangent.
    EXPECT_GT(glm::dot(point->Forward(), spline->TangentAt(path->Distance())), 0.999f);
}

TEST_F(RoadTest, TheNewestRoadIsTheDefaultAndADestroyedOneLetsGoOfTheGame) {
    MakeRoad();
    // Saved before the second MakeRoad replaces the member; it is needed once the second road is
    // gone.
    hm::PathFollower* firstPath = path;
    GameRoad* second = MakeRoad(kStraight, "Road 2");
    EXPECT_EQ(GameRoad::Defualt(), second);
    EXPECT_EQ(GameManagement::OnGameStarted().Count(), 2u);

    scene().DestroyImmediate(second->gameObject());
    // The default does not fall back to the older road, yet that road keeps its own subscription
    // and still starts with the game.
    EXPECT_EQ(GameRoad::Defualt(), nullptr);
    EXPECT_EQ(GameManagement::OnGameStarted().Count(), 1u);
    gm->StartGame();
    EXPECT_FLOAT_EQ(firstPath->Speed(), kSpeed);
}

// ---- triggers and actions --------------------------------------------------------------------

TEST_F(RoadTest, TriggersRunTheirOperationsInPathOrder) {
    MakeCharacter();
    RecordingAction* a = MakeAction("A");
    RecordingAction* b = MakeAction("B");
    RecordingAction* c = MakeAction("C");
    hm::GameObject* sign = scene().CreateObject("Sign");
    GameRoad* r = MakeRoad();
    // Listed out of order and all crossed within the same frame: the path decides the order.
    path->triggers = {
        Trigger(4, c->gameObject(), {Call(r, "WaitForKills")}),
        Trigger(1, a->gameObject(), {Call(r, "Activate")}),
        Trigger(3, nullptr, {Call(r, "LookToSpline"), Call(r, "SetFollowSpeed", 0.5f)}),
        Trigger(2, sign, {Call(r, "LookToward"), Call(r, "ForKills", b->gameObject())}),
    };
    follower->Speed = 300;  // 5 units in one frame
    gm->StartGame();
    Frames(1, kDt);
    // Crossing order is 1, 2, 3, 4. At 2, LookToward gets the trigger's Sign while ForKills gets
    // B, its explicit argument. Calls within one trigger run in listed order, and only
    // WaitForKills hands over a callback, hence "waited".
    EXPECT_EQ(journal, (std::vector<std::string>{"action A", "look Sign", "action B", "look along the road",
                                                 "action C waited"}));
    EXPECT_FLOAT_EQ(path->Speed(), 0);
    ASSERT_EQ(c->callbacks.size(), 1u);
    c->callbacks[0]();
    // The ratio 0.5 set at position 3 survives the wait started at position 4: 300 * 0.5 = 150.
    EXPECT_FLOAT_EQ(path->Speed(), 150);
}

TEST_F(RoadTest, AnObjectWithoutAnActionIsReportedAndTheRoadGoesOn) {
    const char* ops[] = {"Activate", "ForKills", "WaitForKills", "OpenElevator", "DoKick"};
    for (const char* op : ops) {
        SCOPED_TRACE(op);
        // The journal and the log are compared by exact content and count, so leftovers from the
        // previous operation would fail the next one.
        journal.clear();
        log.Clear();
        RecordingCharacter* character = MakeCharacter();
        hm::GameObject* crate = scene().CreateObject("Crate");
        // Only the object itself counts, not its children.
        RecordingAction* inside = MakeAction("Inside", crate->transform());
        RecordingAction* later = MakeAction("Later");
        MakeRoad();
        // The second trigger proves that the point got past the first: 3 units of travel cross
        // both positions, 1 and 2.
        path->triggers = {Trigger(1, crate, {Call(road, op)}),
                          Trigger(2, later->gameObject(), {Call(road, "Activate")})};
        gm->StartGame();
        Frames(30, kDt);  // 3 units

        // The text must match the logged message letter for letter, spelling included.
        EXPECT_EQ(log.Count("Object: Crate doesnt contains IAction!"), 1);
        EXPECT_EQ(log.Count(hm::LogLevel::Warning), 1);
        EXPECT_TRUE(inside->callbacks.empty());
        // For DoKick this shows that the missing action is noticed before the character is asked
        // to kick.
        EXPECT_TRUE(character->kicks.empty());
        EXPECT_EQ(journal, (std::vector<std::string>{"action Later"}));
        EXPECT_FLOAT_EQ(path->Speed(), kSpeed);

        scene().DestroyImmediate(road->gameObject());
        scene().DestroyImmediate(crate);
        scene().DestroyImmediate(later->gameObject());
        scene().DestroyImmediate(character->gameObject());
    }
}

TEST_F(RoadTest, WaitingOperationsStopThePointUntilTheActionCallsBackOnce) {
    for (const char* op : {"WaitForKills", "OpenElevator"}) {
        SCOPED_TRACE(op);
        RecordingAction* group = MakeAction("Group");
        MakeRoad();
        gm->StartGame();
        // A ratio other than 1 shows that the callback resumes the last speed rather than the
        // normal one.
        road->SetFollowSpeed(0.5f);
        hm::InvokeMethod(road, op, Obj(group->gameObject()));
        EXPECT_FLOAT_EQ(Moved(60), 0);
        ASSERT_EQ(group->callbacks.size(), 1u);
        ASSERT_TRUE(group->callbacks[0]);

        group->callbacks[0]();
        EXPECT_NEAR(Moved(60), kSpeed * 0.5f, 1e-3f);

        // A second call of the same callback does not undo a later stop.
        road->StopFollow();
        group->callbacks[0]();
        EXPECT_FLOAT_EQ(Moved(30), 0);

        // Nor does a callback that comes after the road is gone.
        hm::InvokeMethod(road, op, Obj(group->gameObject()));
        scene().DestroyImmediate(road->gameObject());
        group->callbacks.back()();
        scene().DestroyImmediate(group->gameObject());
    }
}

TEST_F(RoadTest, WaitingEndsEarlyOnASpeedChangeOrAtOnceOnAnImmediateCallback) {
    RecordingAction* group = MakeAction("Group");
    MakeRoad();
    gm->StartGame();
    road->WaitForKills(group->gameObject());
    EXPECT_FLOAT_EQ(path->Speed(), 0);
    // Setting a speed ends the wait without the group's callback.
    road->SetFollowSpeed(1);
    EXPECT_NEAR(Moved(60), kSpeed, 1e-3f);  // before the group is done

    // A group whose enemies are already dead calls back inside DoAction: the point must not stay stopped.
    RecordingAction* empty = MakeAction("Empty");
    empty->finishAtOnce = true;
    // Works only if the road stops the point before it calls DoAction. Stopping afterwards would
    // undo the resume that already happened inside the call, and the point would stand for good.
    road->WaitForKills(empty->gameObject());
    EXPECT_FLOAT_EQ(path->Speed(), kSpeed);
}

TEST_F(RoadTest, ActivateStartsTheActionWithoutWaiting) {
    for (const char* op : {"Activate", "ForKills"}) {
        SCOPED_TRACE(op);
        RecordingAction* group = MakeAction("Group");
        MakeRoad();
        gm->StartGame();
        hm::InvokeMethod(road, op, Obj(group->gameObject()));
        ASSERT_EQ(group->callbacks.size(), 1u);
        // An empty function means the road did not ask to hear about the end, which is the
        // difference from the waiting operations.
        EXPECT_FALSE(group->callbacks[0]);
        EXPECT_NEAR(Moved(60), kSpeed, 1e-3f);
        scene().DestroyImmediate(road->gameObject());
        scene().DestroyImmediate(group->gameObject());
    }
}

TEST_F(RoadTest, AKickStopsThePointAndTheDoorGoesAtTheKickMoment) {
    RecordingCharacter* character = MakeCharacter();
    RecordingAction* door = MakeAction("Door");
    MakeRoad();
    gm->StartGame();
    road->SetFollowSpeed(0.5f);
    road->DoKick(door->gameObject());
    // The door is absent from the journal at this stage: its action belongs to the kick callback,
    // not to the DoKick call.
    EXPECT_EQ(journal, (std::vector<std::string>{"kick"}));
    EXPECT_FLOAT_EQ(Moved(30), 0);
    ASSERT_EQ(character->kicks.size(), 1u);
    ASSERT_TRUE(character->kicks[0]);

    character->kicks[0]();
    EXPECT_EQ(journal, (std::vector<std::string>{"kick", "action Door"}));
    ASSERT_EQ(door->callbacks.size(), 1u);
    // The door's own action is not waited for; the point moves on from the kick moment, at the
    // earlier half speed.
    EXPECT_FALSE(door->callbacks[0]);
    EXPECT_NEAR(Moved(60), kSpeed * 0.5f, 1e-3f);

    // A repeated kick moment neither knocks the door again nor restarts a stopped point.
    road->StopFollow();
    character->kicks[0]();
    EXPECT_EQ(door->callbacks.size(), 1u);
    EXPECT_FLOAT_EQ(Moved(30), 0);
}

TEST_F(RoadTest, AKickWithoutACharacterStillOpensTheWay) {
    RecordingAction* door = MakeAction("Door");
    MakeRoad();
    gm->StartGame();
    road->DoKick(door->gameObject());
    // The missing character is reported once, then the door's action runs at once and the point
    // keeps its speed, so a level cannot get stuck here.
    EXPECT_EQ(log.Count(hm::LogLevel::Warning), 1);
    EXPECT_EQ(journal, (std::vector<std::string>{"action Door"}));
    EXPECT_NEAR(Moved(60), kSpeed, 1e-3f);
}

TEST_F(RoadTest, LookCommandsGoToTheCharacter) {
    MakeRoad();
    hm::GameObject* sign = scene().CreateObject("Sign");
    road->LookToward(sign);  // no character yet: nothing to tell, nothing breaks
    MakeCharacter();
    road->LookToward(sign);
    road->LookStop();
    road->LookToSpline();
    // Four look commands leave three entries, as the first came before a character existed.
    // LookStop arrives as a null target.
    EXPECT_EQ(journal, (std::vector<std::string>{"look Sign", "look nothing", "look along the road"}));
}

TEST_F(RoadTest, FinishDeclaresTheWinOnceEvenAfterAFailure) {
    MakeRoad();
    int wins = 0;
    GameManagement::OnGameWin().Subscribe([&] { ++wins; });
    gm->StartGame();
    gm->OnGameFailedAction();
    // The road does not look at the game state.
    road->Finish();
    // The second call must not announce the win again, which the counter shows.
    road->Finish();
    EXPECT_EQ(GameManagement::GameState(), State::Done);
    EXPECT_EQ(wins, 1);
}

// ---- the test course -------------------------------------------------------------------------

// The course places its own player, which the road's look commands reach.
TEST_F(RoadTest, TheTestCourseRunsFromStartToWin) {
    int wins = 0;
    GameManagement::OnGameWin().Subscribe([&] { ++wins; });
    game::LevelManagement* levels = AddLevelManager({"levels/test_course.json"});
    Frames(1, kDt);  // the level manager builds the course
    hm::Transform* level = game::LevelManagement::GetLevel();
    ASSERT_NE(level, nullptr);
    GameRoad* r = GameRoad::Defualt();
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->transform()->Parent(), level);
    auto* p = r->GetCurrantPoint()->gameObject()->GetComponent<hm::PathFollower>();
    ASSERT_NE(p, nullptr);

    Frames(30, kDt);
    EXPECT_FLOAT_EQ(p->Distance(), 0);

    levels->StartGame();
    // Read from the course itself, so the speed checks below hold as ratios whatever speed the
    // level data sets.
    const float normal = r->GetDefualtFollowSpeed();
    EXPECT_GT(normal, 0);
    game::Character* player = game::Character::Active();
    ASSERT_NE(player, nullptr);
    std::vector<float> speeds;
    std::vector<LookType> looks;
    // The road waits at its groups until their enemies are dead; the test kills every group's enemies
    // half a second after they are ordered in, the one fought on the move included.
    std::vector<game::EnemyGroup*> groups = level->gameObject()->GetComponentsInChildren<game::EnemyGroup>();
    ASSERT_EQ(groups.size(), 3u);
    ASSERT_EQ(groups.front()->GetEnemys().size(), 2u);
    // Holds the frame in which each group was first seen started; -1 means not yet.
    std::vector<int> orderedAt(groups.size(), -1);
    bool waited = false;
    // The cap of 2400 frames, 40 simulated seconds, makes a stuck course fail the checks below
    // instead of looping forever.
    for (int frame = 0; frame < 60 * 40 && GameManagement::GameState() != State::Done; ++frame) {
        Frames(1, kDt);
        for (std::size_t g = 0; g < groups.size(); ++g) {
            if (!groups[g]->ActionStarted()) continue;
            if (orderedAt[g] < 0) orderedAt[g] = frame;
            // True in exactly one frame per group, since the frame number grows by one: a group
            // first seen at frame 100 is killed at frame 130.
            if (frame - orderedAt[g] != 30) continue;
            if (g == 0) {
                waited = true;
                EXPECT_FLOAT_EQ(p->Speed(), 0) << "the road waits for the first group";
            }
            for (game::Enemy* e : groups[g]->GetEnemys()) {
                // Worn armour keeps an armoured body's health; knocked off, the next blow kills.
                for (game::Armor* a : e->gameObject()->GetComponentsInChildren<game::Armor>())
                    a->OnDamage({0, 0, 1}, nullptr);
                e->SetCurrantHp(0);
            }
        }
        speeds.push_back(p->Speed());
        // Records changes rather than frames, so the list shows the order of looks however long
        // each one lasts.
        if (looks.empty() || looks.back() != player->CurrantLookType())
            looks.push_back(player->CurrantLookType());
    }
    EXPECT_EQ(GameManagement::GameState(), State::Done);
    EXPECT_EQ(wins, 1);
    // Slowed through the turn, back to normal after it.
    EXPECT_NE(std::find(speeds.begin(), speeds.end(), normal * 0.5f), speeds.end());
    EXPECT_FLOAT_EQ(speeds.back(), normal);
    // The sign, along the road, each group in turn (and the road between them), then into the lift.
    EXPECT_EQ(looks, (std::vector<LookType>{LookType::Spline, LookType::Target, LookType::Spline,
                                            LookType::Target, LookType::Spline, LookType::Target,
                                            LookType::Spline, LookType::Finish}));
    // Without this, a first group that was never ordered in would skip the speed check inside the
    // loop unnoticed.
    EXPECT_TRUE(waited);
    auto* door = level->gameObject()->GetComponentInChildren<game::Door>();
    ASSERT_NE(door, nullptr);
    EXPECT_FALSE(door->rigidbody->IsKinematic()) << "the player kicked the door open";
    // Any line above Info fails the test, so a warning such as the one for an object without an
    // action cannot slip through a course that still reaches its win.
    for (const auto& line : log.Lines()) EXPECT_LE(line.level, hm::LogLevel::Info) << line.text;
}

}  // namespace worldtest
