#pragma once
// Header-only, so that only the test programs that include it need the game's libraries.
// The stage of the tests that put game objects into a live game scene: a test runtime (a fresh settings
// store and services folder, the shipped content with its generated models and clips), and, on request,
// the managers the game scene holds (the game manager, the initializer publishing the shipped game data,
// a level manager, the sound manager with the shipped sound table). The runtime goes with the test.
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/animation/AnimatorController.h"
#include "engine/assets/Assets.h"
#include "engine/audio/Audio.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/storage/Settings.h"
#include "game/audio/SoundData.h"
#include "game/audio/SoundManagment.h"
#include "game/flow/GameData.h"
#include "game/flow/GameManagement.h"
#include "game/flow/LevelManagement.h"
#include "game/flow/ScriptableInitializer.h"
#include "platform/services/Services.h"
#include "tests/support/TestRuntime.h"
#include "tests/support/TestSupport.h"

namespace hm::test {

// `Stage` holds the scene: SceneFixture, or PhysicsFixture where the test wants the physics world and
// its helpers from the start (its arguments are passed on). The runtime comes before it, so the scene
// goes before the runtime.
template <class Stage = SceneFixture>
class GameSceneTest : public ::testing::Test, protected WithTestRuntime, public Stage {
protected:
    template <class... Args>
    explicit GameSceneTest(Args&&... args) : Stage(std::forward<Args>(args)...) {}

    void SetUp() override {
        // One build scope, as a scene file is loaded: the initializer's creation step runs first, so
        // the managers find the game data published at theirs.
        Scene::BuildScope build(this->scene());
        BuildScene();
    }

    // What the test puts into the scene before it starts, with the Add and Publish calls below.
    virtual void BuildScene() {}

    game::GameManagement* AddGameManager() {
        Scene::BuildScope build(this->scene());
        return this->scene().CreateObject("Managers")->template AddComponent<game::GameManagement>();
    }

    // The initializer that publishes the shipped game data.
    void PublishGameData() {
        Scene::BuildScope build(this->scene());
        auto* init =
            this->scene().CreateObject("Initializer")->template AddComponent<game::ScriptableInitializer>();
        init->_dataHolders = {Assets::LoadData<game::GameData>("data/game_data.json")};
    }

    // A level manager whose levels are these level files, in order.
    game::LevelManagement* AddLevelManager(const std::vector<std::string>& prefabs) {
        Scene::BuildScope build(this->scene());
        auto* levels =
            this->scene().CreateObject("LevelManager")->template AddComponent<game::LevelManagement>();
        for (const std::string& prefab : prefabs) {
            game::Level level;
            level.LevelPrefab = prefab;
            levels->Levels.push_back(level);
        }
        return levels;
    }

    // The sound manager with the shipped sound table, heard through the null audio backend.
    game::SoundManagment* AddSoundManager() {
        Audio::Open(AudioBackend::Null);
        Scene::BuildScope build(this->scene());
        auto* sound =
            this->scene().CreateObject("SoundManager")->template AddComponent<game::SoundManagment>();
        sound->Data = Assets::LoadData<game::SoundData>("data/sound_data.json");
        sound->SoundSource = Assets::LoadTemplate("templates/sound_source.json");
        return sound;
    }

    LogCapture log;
};

}  // namespace hm::test
