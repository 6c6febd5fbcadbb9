/*
 * Sends application focus and pause events through a scene and records which behaviours hear them,
 * in order. Listeners append to one shared list, which the test clears before each stage it
 * checks.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "tests/support/TestSupport.h"

namespace hm::test {
namespace {

std::vector<std::string> heard;

class Listener : public Behaviour {
public:
    Ref<GameObject> switchOff;
    void OnApplicationPause(bool paused) override {
        heard.push_back(gameObject()->Name() + (paused ? " paused" : " resumed"));
        // Runs in the middle of the delivery, so it can switch off an object whose turn has not
        // come yet.
        if (switchOff) switchOff->SetActive(false);
    }
    void OnApplicationFocus(bool focused) override {
        heard.push_back(gameObject()->Name() + (focused ? " focused" : " unfocused"));
    }
};

TEST(ApplicationEventsTest, ReachActiveEnabledBehavioursAndSkipThoseSwitchedOffMeanwhile) {
    heard.clear();
    SceneFixture fx;
    Scene& s = fx.scene();
    auto* a = s.CreateObject("A")->AddComponent<Listener>();
    s.CreateObject("Child", a->transform())->AddComponent<Listener>();
    s.CreateObject("Off")->AddComponent<Listener>()->gameObject()->SetActive(false);
    s.CreateObject("Disabled")->AddComponent<Listener>()->SetEnabled(false);
    GameObject* late = s.CreateObject("Late");
    late->AddComponent<Listener>();
    fx.Frames(1);

    s.ApplicationFocus(false);
    EXPECT_EQ(heard, (std::vector<std::string>{"A unfocused", "Child unfocused", "Late unfocused"}));
    heard.clear();
    // Late heard the focus event, so its absence from the pause list comes from A switching it off
    // during that same delivery.
    a->switchOff = late;
    s.ApplicationPause(true);
    EXPECT_EQ(heard, (std::vector<std::string>{"A paused", "Child paused"}));
}

}  // namespace
}  // namespace hm::test
