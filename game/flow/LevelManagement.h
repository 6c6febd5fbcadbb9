#pragma once
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneState.h"
#include "game/flow/Level.h"

namespace game {

// Turns the saved level counter into a playable level: builds it as the only child of its own object
// (the level holder), clears the previous level and the fracture debris, and starts the game flow for
// it. Past the designed list, levels come from a generated cycle of ten.
class LevelManagement : public hm::Behaviour {
public:
    static constexpr const char* PREFS_KEY_LEVEL_ID = "CurrentLevelCount";
    static constexpr int kCycleLength = 10;

    // Designed levels in play order. Filled from LevelsFile at creation when that is set.
    std::vector<Level> Levels;
    // Content path of a LevelList asset; empty keeps Levels as the scene gives them.
    std::string LevelsFile;
    // Content path of one level template that every counter builds instead of the list's (a designer
    // playing a single course); empty uses the list. Not saved: the counter still advances as usual.
    std::string LevelFile;
    // The generated cycle: ten entries once generated, empty before; never saved.
    std::vector<Level> RandomLevels;
    bool GameInitialized = false;
    hm::Event<> OnSceneLoaded;

    static LevelManagement* Default() { return hm::SceneSingleton<LevelManagement>::Get(); }
    static int CurrentLevelIndex();
    // The level as the player counts it (the index + 1), stopping at the largest int.
    static int CurrentLevelNumber();
    // Child 0 of the level holder; null with the error "No childs in LevelManager" when there is none.
    static hm::Transform* GetLevel();
    static std::string GetLevelSubName();
    // The sky last applied by a level build; empty until a level names one. OnSkyChanged follows it.
    static const std::string& Sky() { return State().sky; }
    static hm::Event<const std::string&>& OnSkyChanged() { return State().onSkyChanged; }
    // The material file of a sky name: "skies/<name>.json", or the name itself when it is a .json path.
    static std::string SkyMaterialPath(const std::string& sky);

    Level::LevelTypes GetLevelType(int index);
    // The level at counter i: designed, or drawn from the cycle past the list; null when there is none
    // (an empty list, or a kind with nothing to draw from).
    const Level* GetLevelData(int i);
    void SelectLevel(int levelIndex);
    void StartGame();
    void RestartLevel();
    void NextLevel();
    void PrevLevel();
    void RecomputeLevels();
    // Reads the level list and every level template it names, and the LevelFile, so that a broken file
    // stops the start instead of a level later. Throws the first AssetError (naming the file and the reason);
    // an empty list is one too. Loaded templates stay cached for the builds.
    void LoadEveryLevel();

    static void Reflect(hm::TypeBuilder<LevelManagement>& t);

protected:
    void OnCreate() override;
    void OnFirstFrame() override;

private:
    static void SetCurrentLevelIndex(int v);
    void SetLevelParams(const Level& level, hm::GameObject& levelTemplate);
    void ClearChilds();
    void InitGame();
    const Level* PickRandom(bool (*fits)(Level::LevelTypes), const char* kindName);
    std::string Source() const;

    void ApplySky(const std::string& sky);

    struct PerScene {
        std::string sky;
        hm::Event<const std::string&> onSkyChanged;
    };
    static PerScene& State(hm::Scene* scene = hm::Scene::Current()) {
        return hm::SceneState<PerScene>(scene);
    }
};

}  // namespace game
