#pragma once
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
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
    // The generated cycle: ten entries once generated, empty before; never saved.
    std::vector<Level> RandomLevels;
    bool GameInitialized = false;
    hm::Event<> OnSceneLoaded;

    static LevelManagement* Default() { return default_.Get(); }
    static int CurrentLevelIndex();
    // Child 0 of the level holder; null with the error "No childs in LevelManager" when there is none.
    static hm::Transform* GetLevel();
    static std::string GetLevelSubName();
    // The sky last applied by a level build; empty until a level names one. The renderer follows
    // OnSkyChanged.
    static const std::string& Sky() { return sky_; }
    inline static hm::Event<const std::string&> OnSkyChanged;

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

    inline static hm::Ref<LevelManagement> default_;
    inline static std::string sky_;
};

}  // namespace game
