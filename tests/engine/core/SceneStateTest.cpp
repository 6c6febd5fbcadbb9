/*
 * Checks that state and singletons stored per scene stay apart when two scenes live at once. Bump
 * reads and counts through the static entry point without naming a scene, so its results show
 * which scene is found while hooks run. The test passes through creation, frames, a build scope
 * and destruction in the older scene, while the newer one stays current.
 */
#include "engine/core/SceneState.h"

#include <gtest/gtest.h>

#include "engine/core/Behaviour.h"
#include "tests/support/TestSupport.h"

namespace hm {
namespace {

struct Counter {
    int value = 0;
};

// Counts in whatever scene state its hooks find through the static entry point.
class Bump : public Behaviour {
public:
    // Starts at -1 so that a creation hook that never ran differs from one that found 0.
    int seenAtCreation = -1;

protected:
    void OnCreate() override {
        seenAtCreation = SceneState<Counter>().value;
        SceneSingleton<Bump>::Set(this);
    }
    void OnFrame() override { ++SceneState<Counter>().value; }
};

TEST(SceneStateTest, EachSceneHasItsOwnFreshStateFoundWhileItBuildsAndRuns) {
    // Held by pointer so that it can be destroyed while the newer scene is still alive.
    auto older = std::make_unique<test::SceneFixture>();
    // Set before Bump is added, because its creation hook reads the value at once.
    SceneState<Counter>().value = 5;
    Bump* olderBump = older->scene().CreateObject("Bump")->AddComponent<Bump>();
    EXPECT_EQ(olderBump->seenAtCreation, 5);

    test::SceneFixture newer;
    EXPECT_EQ(Scene::Current(), &newer.scene());
    EXPECT_EQ(SceneState<Counter>().value, 0) << "a new scene starts fresh";
    EXPECT_EQ(SceneSingleton<Bump>::Get(), nullptr);
    EXPECT_EQ(SceneSingleton<Bump>::Get(&older->scene()), olderBump);

    // The older scene's frames and builds reach the older scene's state, and the newer stays current.
    older->Frames(2);
    // The 5 set at the start plus one count for each of the two frames.
    EXPECT_EQ(SceneState<Counter>(&older->scene()).value, 7);
    EXPECT_EQ(SceneState<Counter>().value, 0);
    EXPECT_EQ(Scene::Current(), &newer.scene());
    Bump* second = nullptr;
    {
        Scene::BuildScope build(older->scene());
        second = older->scene().CreateObject("Second")->AddComponent<Bump>();
    }
    EXPECT_EQ(second->seenAtCreation, 7);
    EXPECT_EQ(SceneSingleton<Bump>::Get(&older->scene()), second) << "the most recent one wins";

    older->scene().DestroyImmediate(second->gameObject());
    // It does not fall back to the first Bump, which is still alive.
    EXPECT_EQ(SceneSingleton<Bump>::Get(&older->scene()), nullptr) << "reads null once destroyed";
    older.reset();
    EXPECT_EQ(Scene::Current(), &newer.scene());
    EXPECT_EQ(SceneState<Counter>().value, 0);
}

}  // namespace
}  // namespace hm
