#pragma once
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "engine/storage/Settings.h"
#include "game/flow/GameData.h"
#include "game/flow/GameManagement.h"
#include "game/flow/IKillsLine.h"
#include "game/flow/ISoundManagment.h"
#include "game/flow/IUIManager.h"
#include "game/flow/LevelManagement.h"
#include "game/flow/ScriptableInitializer.h"
#include "platform/services/Analytics.h"
#include "platform/services/Services.h"
#include "tests/support/TestRuntime.h"
#include "tests/support/TestSupport.h"

namespace flowtest {

// Stands in for the interface controller and the sound manager: records what the flow asks of them.
class Recorder : public hm::Behaviour, public game::IUIManager, public game::ISoundManagment {
public:
    std::vector<std::string> calls;
    std::vector<float> unlockProgress;

    void SetMoneyAmount() override { calls.push_back("money"); }
    void UnlockWeapon(const game::WeaponData& d, float progress, int pos) override {
        calls.push_back("unlock " + std::to_string(d.GetIndex()) + " at " + std::to_string(pos));
        unlockProgress.push_back(progress);
    }
    void OpenWeapon(int index) override { calls.push_back("open " + std::to_string(index)); }
    void OnNoMoney() override { calls.push_back("no money"); }
    void PlayDamage() override { calls.push_back("damage"); }
    void PlayMusic(const std::string& id) override { calls.push_back("music " + id); }

protected:
    void OnCreate() override {
        game::IUIManager::SetCurrent(this);
        game::ISoundManagment::SetCurrent(this);
    }
};

// A fresh runtime per test (its own settings store and analytics folder), the real content, and a
// scene to put managers in.
class FlowTest : public ::testing::Test {
protected:
    void SetUp() override { game::GameManagement::SetGameState(game::GameManagement::StateType::NotStarted); }

    hm::Scene& scene() { return fx.scene(); }
    game::GameData* RealData() { return hm::Assets::LoadData<game::GameData>("data/game_data.json"); }

    // The game manager, its initializer with `data` (the shipped game data when null) and a recorder.
    game::GameManagement* Managers(game::DataHolder* data = nullptr) {
        if (!data) data = RealData();
        hm::Scene::BuildScope build(scene());
        hm::GameObject* m = scene().CreateObject("Managers");
        gm = m->AddComponent<game::GameManagement>();
        rec = m->AddComponent<Recorder>();
        auto* init = scene().CreateObject("Initializer")->AddComponent<game::ScriptableInitializer>();
        init->_dataHolders = {data};
        return gm;
    }

    // A level manager on its own holder object, with the shipped list unless `levels` is given.
    game::LevelManagement* Levels(std::vector<game::Level> levels = {}, bool shippedList = true) {
        hm::Scene::BuildScope build(scene());
        lm = scene().CreateObject("LevelManager")->AddComponent<game::LevelManagement>();
        if (shippedList && levels.empty())
            lm->LevelsFile = "levels/levels.json";
        else
            lm->Levels = std::move(levels);
        return lm;
    }

    std::string LevelName() {
        hm::Transform* t = game::LevelManagement::GetLevel();
        return t ? t->gameObject()->Name() : "<none>";
    }

    std::vector<std::string> AnalyticsLines() {
        std::vector<std::string> out;
        std::ifstream in(runtime.DataDir() / "analytics.jsonl");
        for (std::string line; std::getline(in, line);) out.push_back(line);
        return out;
    }

    hm::test::TestRuntime runtime;
    hm::test::SceneFixture fx;
    hm::LogCapture log;
    game::GameManagement* gm = nullptr;
    game::LevelManagement* lm = nullptr;
    Recorder* rec = nullptr;
};

// A shop of `plain` sold weapons followed by special weapons with the given filling ratios.
inline std::unique_ptr<game::GameData> Shop(int plain, std::vector<float> supers) {
    auto d = std::make_unique<game::GameData>();
    for (int i = 0; i < plain; ++i) {
        game::WeaponData w;
        w.cost = 100 * (i + 1);
        d->ShopWeapons.push_back(w);
    }
    for (float r : supers) {
        game::WeaponData w;
        w.super = true;
        w.fillingRatio = r;
        d->ShopWeapons.push_back(w);
    }
    return d;
}

}  // namespace flowtest
