/*
 * Checks which continuation of a rewarded or interstitial request runs, how often and when. Each
 * test picks the layer's answer first, then makes a request through the ads component, and
 * advances frames to let the answer arrive. The continuations only append a word to a shared list,
 * so comparing that list proves both that the right one ran and that no other did. With the
 * on-screen answer the tests also press the close button before and after the countdown.
 */
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Scene.h"
#include "engine/ui/Button.h"
#include "game/flow/GameManagement.h"
#include "game/services/ADS.h"
#include "platform/services/AdsLayer.h"
#include "tests/support/TestRuntime.h"
#include "tests/support/TestSupport.h"

namespace {

using game::GameManagement;
using State = GameManagement::StateType;

class AdsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Requests start in Done, so that a later switch to NotStarted is a real state change.
        GameManagement::SetGameState(State::Done);
        hm::Scene::BuildScope build(fx.scene());
        hm::GameObject* g = fx.scene().CreateObject("Ads");
        layer = g->AddComponent<hm::AdsLayer>();
        // Short countdowns keep the frame counts small: 1 second is about 60 frames for a rewarded
        // video, 0.5 seconds about 30 for an interstitial.
        layer->rewardedSeconds = 1;
        layer->interSeconds = 0.5f;
        ads = g->AddComponent<game::ADS>();
    }
    void TearDown() override { GameManagement::SetGameState(State::NotStarted); }
    // Passing false hands over an empty function in place of the dismissed continuation, the way a
    // caller without one does.
    void Rewarded(bool withDismissed = true) {
        ads->PlayRewarded(
            game::ADS::kFinalScreen, [this] { calls.push_back("watched"); },
            withDismissed ? std::function<void()>([this] { calls.push_back("dismissed"); }) : nullptr);
    }
    void Inter() {
        ads->PlayInter(game::ADS::kFinalScreen, [this] { calls.push_back("continue"); });
    }
    void ClickClose() {
        ASSERT_NE(layer->Screen(), nullptr);
        hm::GameObject* close = nullptr;
        // The button is looked up by its object name, so renaming it in the layer breaks the tests
        // that close the screen.
        for (const auto& c : layer->Screen()->Children())
            if (c->Name() == "Close") close = c.get();
        ASSERT_NE(close, nullptr);
        close->GetComponent<hm::Button>()->Click();
    }
    // Returns one entry per logged event; a file that does not exist yet gives an empty list.
    std::vector<std::string> AdsLog() {
        std::vector<std::string> lines;
        std::ifstream in(runtime.DataDir() / "ads.jsonl");
        for (std::string l; std::getline(in, l);) lines.push_back(l);
        return lines;
    }

    // Declared before the scene so that it is destroyed after it: members go in reverse order, and
    // the scene's objects may still need the runtime.
    hm::test::TestRuntime runtime;
    hm::test::SceneFixture fx;
    hm::AdsLayer* layer = nullptr;
    game::ADS* ads = nullptr;
    std::vector<std::string> calls;
};

TEST_F(AdsTest, RewardedRunsAtMostOneContinuation) {
    struct Case {
        hm::AdsAnswer answer;
        bool withDismissed;
        // What the list holds right after the request and again some frames later. It is not
        // cleared in between, so afterFrame includes whatever atOnce already had.
        std::vector<std::string> atOnce, afterFrame;
    };
    const std::vector<Case> cases = {
        {hm::AdsAnswer::Watch, true, {}, {"watched"}},              // granted, then closed: only onWatched
        {hm::AdsAnswer::Close, true, {}, {"dismissed"}},            // closed without a reward
        {hm::AdsAnswer::None, true, {"dismissed"}, {"dismissed"}},  // nothing ready: dismissed at once
        {hm::AdsAnswer::None, false, {}, {}},  // the shop gives no dismissed continuation
        {hm::AdsAnswer::Close, false, {}, {}},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        calls.clear();
        hm::AdsLayer::SetAnswer(cases[i].answer);
        Rewarded(cases[i].withDismissed);
        EXPECT_EQ(calls, cases[i].atOnce) << "case " << i;
        fx.Frames(3);
        EXPECT_EQ(calls, cases[i].afterFrame) << "case " << i;
        EXPECT_FALSE(layer->Showing());
    }
    EXPECT_EQ(AdsLog().size(), 6u);  // watch: reward + show; the others one show line each
}

TEST_F(AdsTest, AStateChangeWhileTheVideoIsUpDropsBothContinuations) {
    for (hm::AdsAnswer answer : {hm::AdsAnswer::Watch, hm::AdsAnswer::Close}) {
        calls.clear();
        GameManagement::SetGameState(State::Done);
        hm::AdsLayer::SetAnswer(answer);
        Rewarded();
        // Falls between the request and the first frame, when the answer is still pending;
        // changing the state after the frames would come too late to drop anything.
        GameManagement::SetGameState(State::NotStarted);  // Next was pressed meanwhile
        fx.Frames(3);
        EXPECT_TRUE(calls.empty()) << calls.front();
    }
}

TEST_F(AdsTest, ScreenGrantsAfterItsCountdownAndCloses) {
    hm::AdsLayer::SetAnswer(hm::AdsAnswer::Screen);
    Rewarded();
    ASSERT_NE(layer->Screen(), nullptr);
    fx.Frames(30);  // half the countdown
    EXPECT_TRUE(calls.empty());
    // Together with the first 30 this makes 61 frames, one past the 1 second countdown, so
    // rounding in the summed frame times cannot leave it just short.
    fx.Frames(31);
    EXPECT_EQ(calls, std::vector<std::string>{"watched"});
    // Closing after the grant must not add "dismissed" to the list.
    ClickClose();
    fx.Frames(1);
    EXPECT_EQ(calls, std::vector<std::string>{"watched"});
    EXPECT_EQ(layer->Screen(), nullptr);
    EXPECT_EQ(fx.scene().Find("Advertisement"), nullptr);

    calls.clear();
    Rewarded();
    fx.Frames(10);
    // Only 10 of about 60 frames have passed. The dismissed continuation is expected from within
    // the click, with no further frame.
    ClickClose();  // before the reward
    EXPECT_EQ(calls, std::vector<std::string>{"dismissed"});
}

TEST_F(AdsTest, InterstitialContinuesWhateverHappens) {
    struct Case {
        hm::AdsAnswer answer;
        int atOnce, afterFrame;
    };
    // With nothing ready the continuation runs inside the request; the other two answers deliver
    // it during the following frames. The total is 1 in each case, so it neither gets lost nor
    // runs twice.
    for (Case c : {Case{hm::AdsAnswer::None, 1, 1}, Case{hm::AdsAnswer::Watch, 0, 1},
                   Case{hm::AdsAnswer::Close, 0, 1}}) {
        calls.clear();
        hm::AdsLayer::SetAnswer(c.answer);
        Inter();
        EXPECT_EQ(static_cast<int>(calls.size()), c.atOnce);
        fx.Frames(3);
        EXPECT_EQ(static_cast<int>(calls.size()), c.afterFrame);
    }
    // On screen it cannot be closed before its countdown has run out.
    calls.clear();
    hm::AdsLayer::SetAnswer(hm::AdsAnswer::Screen);
    Inter();
    // The press has to be ignored, not remembered: the continuation comes from the second press,
    // after 31 frames have used up the 0.5 seconds.
    ClickClose();
    EXPECT_TRUE(calls.empty());
    fx.Frames(31);
    ClickClose();
    EXPECT_EQ(calls, std::vector<std::string>{"continue"});
}

TEST_F(AdsTest, ARequestWhileOneIsUpIsNotReady) {
    hm::AdsLayer::SetAnswer(hm::AdsAnswer::Screen);
    Inter();
    Inter();  // the second answers at once; the first is still on screen
    // The single entry belongs to the second request, since the first one's screen has not been
    // closed.
    EXPECT_EQ(calls, std::vector<std::string>{"continue"});
    EXPECT_TRUE(layer->Showing());
}

TEST(AdsAnswerTest, ParsesTheCommandLineWords) {
    hm::AdsAnswer a{};
    EXPECT_TRUE(hm::AdsLayer::ParseAnswer("watch", a));
    EXPECT_EQ(a, hm::AdsAnswer::Watch);
    EXPECT_TRUE(hm::AdsLayer::ParseAnswer("close", a));
    EXPECT_EQ(a, hm::AdsAnswer::Close);
    EXPECT_TRUE(hm::AdsLayer::ParseAnswer("none", a));
    EXPECT_EQ(a, hm::AdsAnswer::None);
    // Matching is case-sensitive.
    EXPECT_FALSE(hm::AdsLayer::ParseAnswer("Watch", a));
    EXPECT_FALSE(hm::AdsLayer::ParseAnswer("", a));
}

}  // namespace
