/*
 * Runs enemy groups through their two ways of fighting, together and in turn, and checks when each
 * enemy is ordered to attack and when the group calls back. Enemies here note the time of their
 * order and die when the test says so, so a test sets the order of deaths and steps frames between
 * them. The callback made by the fixture counts its calls and notes the time of the last one.
 * Groups that are empty, already dead or destroyed are covered too, as is the question which death
 * ends a fight.
 */
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "game/combat/Enemy.h"
#include "game/combat/EnemyGroup.h"
#include "tests/support/TestSupport.h"

namespace combattest {

using game::EnemyGroup;

// An enemy whose death the test decides; notes when it was ordered to attack.
class OrderedEnemy : public game::Enemy {
public:
    // Negative means not yet ordered; zero would be a valid time.
    double orderedAt = -1;
    void StartAttack() override {
        game::Enemy::StartAttack();
        orderedAt = hm::Time::TimeSinceStart();
    }
    bool Ordered() const { return orderedAt >= 0; }
    // Death by ragdoll alone, with no damage dealt.
    void Kill() { SetRagdoll(true); }
};

class EnemyGroupTest : public ::testing::Test, public hm::test::SceneFixture {
protected:
    // A group object holding `n` enemies, each on a child of its own.
    EnemyGroup* MakeGroup(int n, bool inTurn, float delay = 0) {
        hm::Scene::BuildScope build(scene());
        hm::GameObject* g = scene().CreateObject("Group");
        for (int i = 0; i < n; ++i) {
            hm::GameObject* e = scene().CreateObject("Enemy " + std::to_string(i));
            e->transform()->SetParent(g->transform());
            enemies.push_back(e->AddComponent<OrderedEnemy>());
        }
        auto* group = g->AddComponent<EnemyGroup>();
        group->AttackInTurn = inTurn;
        group->DelayDoneTime = delay;
        return group;
    }
    std::function<void()> Count() {
        return [this] {
            ++calls;
            calledAt = hm::Time::TimeSinceStart();
        };
    }

    // Grows with every MakeGroup call, in order of creation, so back() is the last enemy made.
    std::vector<OrderedEnemy*> enemies;
    int calls = 0;
    double calledAt = -1;
};

TEST_F(EnemyGroupTest, TogetherStartsAllAtOnceAndCallsBackAfterTheDelayFromTheLastDeath) {
    EnemyGroup* group = MakeGroup(3, false, 0.5f);
    Frames(2);
    ASSERT_EQ(group->GetEnemys().size(), 3u);
    const double start = hm::Time::TimeSinceStart();
    group->DoAction(Count());
    // Exact equality holds because no frame passes between reading the clock and the orders.
    for (OrderedEnemy* e : enemies) EXPECT_DOUBLE_EQ(e->orderedAt, start);

    // Deaths out of list order: the last one to die sets the clock.
    enemies[2]->Kill();
    Frames(10);
    enemies[0]->Kill();
    Frames(10);
    EXPECT_EQ(calls, 0);
    enemies[1]->Kill();
    const double lastDeath = hm::Time::TimeSinceStart();
    // 25 frames must fall short of the 0.5 s and 35 must exceed it, so these counts depend on the
    // fixture's frame length.
    Frames(25);
    EXPECT_EQ(calls, 0) << "called before the delay had passed";
    Frames(10);
    ASSERT_EQ(calls, 1);
    EXPECT_NEAR(calledAt - lastDeath, 0.5, 0.05);
}

TEST_F(EnemyGroupTest, InTurnOrdersEachEnemyOnlyAfterThePreviousOneDied) {
    // The 5 s delay is far longer than all frames run below; if it were applied, the callback
    // could not have come by the end.
    EnemyGroup* group = MakeGroup(3, true, 5.0f);
    Frames(2);
    group->DoAction(Count());
    EXPECT_GE(enemies[0]->orderedAt, 0);
    EXPECT_FALSE(enemies[1]->Ordered());

    enemies[2]->Kill();  // dies before its turn: passed at once when it comes
    Frames(10);
    EXPECT_FALSE(enemies[1]->Ordered());
    enemies[0]->Kill();
    Frames(3);
    EXPECT_TRUE(enemies[1]->Ordered());
    EXPECT_FALSE(enemies[2]->Ordered());
    enemies[1]->Kill();
    Frames(3);
    // Though already dead, it still gets its order, and the same few frames end the turn and call
    // back.
    EXPECT_TRUE(enemies[2]->Ordered());
    EXPECT_EQ(calls, 1) << "in turn, the delay does not apply";
}

TEST_F(EnemyGroupTest, ActsOnlyOnce) {
    EnemyGroup* group = MakeGroup(1, true);
    Frames(2);
    int second = 0;
    group->DoAction(Count());
    // Once while the fight runs and again after it has ended: neither call may start anything or
    // keep its callback.
    group->DoAction([&] { ++second; });
    enemies[0]->Kill();
    Frames(3);
    group->DoAction([&] { ++second; });
    Frames(3);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(second, 0);
    EXPECT_TRUE(group->ActionStarted());
}

TEST_F(EnemyGroupTest, GroupsWithNoneAliveCallBackAtOnceInTurnAndAfterTheDelayTogether) {
    EnemyGroup* empty = MakeGroup(0, true);
    Frames(1);
    empty->DoAction(Count());
    EXPECT_EQ(calls, 1) << "an empty group in turn calls back inside DoAction";

    calls = 0;
    EnemyGroup* deadTogether = MakeGroup(1, false, 0.2f);
    Frames(1);
    enemies.back()->Kill();
    deadTogether->DoAction(Count());
    // Fighting together, the delay counts even when nobody was alive at the start.
    EXPECT_EQ(calls, 0);
    Frames(15);
    EXPECT_EQ(calls, 1);

    calls = 0;
    EnemyGroup* noDelay = MakeGroup(0, false, 0);
    Frames(1);
    // With neither enemies nor delay the callback comes inside DoAction, as no frame follows
    // before the check.
    noDelay->DoAction(Count());
    EXPECT_EQ(calls, 1);
}

TEST_F(EnemyGroupTest, ADestroyedEnemyCountsAsDeadAndADestroyedGroupNeverCallsBack) {
    EnemyGroup* group = MakeGroup(2, true);
    Frames(2);
    group->DoAction(Count());
    // Removed without ever having died; the turn must still pass on.
    scene().Destroy(enemies[0]->gameObject());
    Frames(3);
    EXPECT_TRUE(enemies[1]->Ordered());

    // The fight is still open here, with enemies[1] ordered and alive.
    scene().Destroy(group->gameObject());
    Frames(3);
    EXPECT_EQ(calls, 0);
}

// The kill that ends a fight (and earns the finisher): the last of a group, or the boss at any time.
TEST_F(EnemyGroupTest, TheLastDeathOfAGroupOrTheBossEndsAFight) {
    // The group is never told to act: whether a death ends a fight depends on who is left, not on
    // a started attack.
    MakeGroup(3, false);
    Frames(1);
    enemies[0]->Kill();
    EXPECT_FALSE(enemies[0]->EndsAFight());
    enemies[1]->Kill();
    enemies[2]->Kill();  // two at once: only the last of them ends it
    EXPECT_TRUE(enemies[2]->EndsAFight());
    enemies[1]->Boss = true;
    EXPECT_TRUE(enemies[1]->EndsAFight());
}

}  // namespace combattest
