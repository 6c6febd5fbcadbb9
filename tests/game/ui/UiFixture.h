#pragma once
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorController.h"
#include "engine/assets/Assets.h"
#include "engine/audio/Audio.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/storage/Settings.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "game/audio/SoundData.h"
#include "game/audio/SoundManagment.h"
#include "game/flow/GameData.h"
#include "game/flow/GameManagement.h"
#include "game/flow/LevelManagement.h"
#include "game/flow/ScriptableInitializer.h"
#include "game/services/ADS.h"
#include "game/ui/KillsLine.h"
#include "game/ui/LevelLine.h"
#include "game/ui/UIManager.h"
#include "platform/services/AdsLayer.h"
#include "platform/services/Services.h"
#include "tests/support/TestRuntime.h"
#include "tests/support/TestSupport.h"

namespace uitest {

using game::GameManagement;
using game::UIManager;
using LT = game::Level::LevelTypes;
using UIState = UIManager::UIState;

// Shop prices in shop order; the last three entries are special weapons.
inline const std::vector<int> kCosts = {0, 200, 350, 500, 700, 900, 1200, 1500, 2000};
inline const std::vector<float> kFilling = {0.25f, 0.2f, 0.34f};
constexpr float kStep = 0.02f;  // one physics step per frame

// A test interface: the real managers (game flow, levels, ads, sounds) and an interface canvas with a
// widget for every name the controller binds, each set through the controller's registered fields as
// the scene file would. Levels are empty templates of the kinds given.
class UiTest : public ::testing::Test {
protected:
    void SetUp() override {
        hm::AdsLayer::SetAnswer(hm::AdsAnswer::Watch);
        GameManagement::SetGameState(GameManagement::StateType::NotStarted);
        fx = std::make_unique<hm::test::SceneFixture>();
    }
    void TearDown() override { fx.reset(); }

    // A fresh scene and an empty store, for one more case of a table.
    void Reset() {
        fx = std::make_unique<hm::test::SceneFixture>();
        hm::Settings::DeleteAll();
        GameManagement::SetGameState(GameManagement::StateType::NotStarted);
        ui = nullptr;
    }

    hm::Scene& scene() { return fx->scene(); }
    void Frames(int n) { fx->Frames(n, kStep); }

    // Builds the scene at level counter `counter` and runs its first frame.
    void Build(std::vector<LT> kinds = std::vector<LT>(12, LT::Simple), int counter = 0);

    hm::GameObject* Widget(const std::string& name) const;
    std::string Text(const std::string& label) const;
    float Scale(const std::string& widget) const;
    int Shown() const { return std::stoi(Text("GemNum")); }
    // How many times a sound was asked for (each play is a source object of its own).
    int Played(const std::string& id) const;
    int Icons() const;  // money icons alive
    int Counter() const { return game::LevelManagement::CurrentLevelIndex(); }
    // Reaches a screen state through the game events, as play does.
    void Reach(UIState state);

    hm::test::TestRuntime runtime{hm::test::SourceDir() / "tests" / "game" / "ui"};
    std::unique_ptr<hm::test::SceneFixture> fx;
    hm::LogCapture log;
    std::unique_ptr<game::GameData> data;
    std::unique_ptr<game::SoundData> sounds;
    UIManager* ui = nullptr;
    GameManagement* gm = nullptr;
    hm::Animator* animator = nullptr;
    hm::GameObject* canvas = nullptr;
};

}  // namespace uitest
