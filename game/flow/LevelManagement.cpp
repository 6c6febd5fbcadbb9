/*
 * Turns the saved level counter into a built level. Restart, next and previous all go through
 * SelectLevel, which finds the entry, loads its template and hands both to SetLevelParams to
 * replace the old level, initialise the game and change the sky. Counters past the designed list
 * play from a randomly drawn cycle instead. GameInitialized ties the steps together: clearing the
 * old level resets it, and InitGame sets it once GameManagement has been initialised.
 */
#include "game/flow/LevelManagement.h"

#include "engine/assets/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/render/Material.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Skybox.h"
#include "engine/storage/Settings.h"
#include "game/flow/GameManagement.h"
#include "game/flow/LevelList.h"
#include "platform/fracture/FractureManager.h"

namespace game {

using LT = Level::LevelTypes;

void LevelManagement::Reflect(hm::TypeBuilder<LevelManagement>& t) {
    t.Base<hm::Behaviour>();
    t.Field("Levels", &LevelManagement::Levels);
    t.Field("LevelsFile", &LevelManagement::LevelsFile);
    t.Field("LevelFile", &LevelManagement::LevelFile);
    t.Method("StartGame", &LevelManagement::StartGame);
    t.Method("RestartLevel", &LevelManagement::RestartLevel);
    t.Method("NextLevel", &LevelManagement::NextLevel);
    t.Method("PrevLevel", &LevelManagement::PrevLevel);
}

int LevelManagement::CurrentLevelIndex() {
    return hm::Settings::GetInt(PREFS_KEY_LEVEL_ID, 0);
}
// The saved counter starts at 0 and the number at 1, so index 4 is level 5; at the integer limit
// it stays put instead of wrapping.
int LevelManagement::CurrentLevelNumber() {
    return hm::SaturatingAdd(CurrentLevelIndex(), 1);
}
void LevelManagement::SetCurrentLevelIndex(int v) {
    hm::Settings::SetInt(PREFS_KEY_LEVEL_ID, v);
}

std::string LevelManagement::Source() const {
    return LevelsFile.empty() ? "the scene's level list" : LevelsFile;
}

void LevelManagement::OnCreate() {
    hm::SceneSingleton<LevelManagement>::Set(this, scene());
    if (LevelsFile.empty()) return;
    try {
        // The list is assigned only after the load has returned, so a throw leaves the old one
        // whole.
        Levels = hm::Assets::LoadData<LevelList>(LevelsFile)->Levels;
    } catch (const std::exception& e) {  // an AssetError, or anything else the files set off
        // Keep whatever the scene gave; the first build then reports what is missing.
        hm::Log::Error(std::string("LevelManagement: ") + e.what());
    }
}

// Loads every template without building anything and lets errors reach the caller, unlike
// SelectLevel, which logs them. The error points at the entry: a third level without a template is
// reported at "/Levels/2/template".
void LevelManagement::LoadEveryLevel() {
    if (!LevelsFile.empty()) Levels = hm::Assets::LoadData<LevelList>(LevelsFile)->Levels;
    if (Levels.empty())
        throw hm::AssetError(Source(), LevelsFile.empty() ? "" : "/Levels", "the level list is empty");
    for (std::size_t i = 0; i < Levels.size(); ++i) {
        const Level& level = Levels[i];
        if (level.LevelPrefab.empty())
            throw hm::AssetError(Source(), "/Levels/" + std::to_string(i) + "/template",
                                 "the level names no template");
        hm::Assets::LoadTemplate(level.LevelPrefab);
    }
    if (!LevelFile.empty()) hm::Assets::LoadTemplate(LevelFile);
}

void LevelManagement::OnFirstFrame() {
    SelectLevel(CurrentLevelIndex());
    // Does nothing after a successful build, which has already initialised the game; it matters
    // when SelectLevel returned early for want of a template.
    InitGame();
}

// ---- building ------------------------------------------------------------------------------

void LevelManagement::SelectLevel(int levelIndex) {
    // Saved first, so that the next start resumes here even if this build stops early.
    SetCurrentLevelIndex(levelIndex);
    const Level* found = GetLevelData(levelIndex);
    // A copy, because the override below changes it and the shared list must stay as designed.
    // With no entry found, the empty Level has no template and the build stops unless LevelFile
    // supplies one.
    Level level = found ? *found : Level{};
    if (!LevelFile.empty()) {
        level.LevelPrefab = LevelFile;  // the list's sky for this counter stays
        level.LevelType = LT::Simple;
    }
    hm::GameObject* levelTemplate = nullptr;
    if (!level.LevelPrefab.empty()) {
        try {
            levelTemplate = hm::Assets::LoadTemplate(level.LevelPrefab);
        } catch (const std::exception& e) {  // an AssetError, or anything else the files set off
            hm::Log::Error(std::string("LevelManagement: level ") + std::to_string(levelIndex) + ": " +
                           e.what());
        }
    }
    // Returning before SetLevelParams leaves whatever level is already standing in place.
    if (!levelTemplate) {
        hm::Log::Info("<color=red>There is no prefab attached!</color>");
        return;
    }
    SetLevelParams(level, *levelTemplate);
}

void LevelManagement::SetLevelParams(const Level& level, hm::GameObject& levelTemplate) {
    // The order matters: the old level goes first, and the new one is in place before OnGameInit
    // and then OnSceneLoaded are raised, so listeners to either can find it through GetLevel.
    ClearChilds();
    scene()->Instantiate(levelTemplate, transform());
    InitGame();
    OnSceneLoaded.Raise();
    if (!level.SkyboxMaterial.empty()) ApplySky(level.SkyboxMaterial);
}

// A bare name is looked up among the skies, so "dusk" becomes "skies/dusk.json"; a name ending in
// ".json" is taken as a full path.
std::string LevelManagement::SkyMaterialPath(const std::string& sky) {
    if (sky.ends_with(".json")) return sky;
    return "skies/" + sky + ".json";
}

void LevelManagement::ApplySky(const std::string& sky) {
    // The scene's sky takes the level's material, so it stays when a later level names none. A scene
    // without a sky gets one on the level holder, which lives as long as the scene. A missing material
    // file is reported by the loader, naming the file, and drawn in its stand-in colour.
    hm::Skybox* target = hm::RenderSystem::Of(*scene()).ActiveSky();
    if (!target) target = gameObject()->AddComponent<hm::Skybox>();
    target->material = hm::Material::LoadShared(SkyMaterialPath(sky));
    // Recorded before the event, so a listener that reads the state finds the new name.
    State(scene()).sky = sky;
    OnSkyChanged().Raise(sky);
}

void LevelManagement::ClearChilds() {
    // Without this reset InitGame would return at once and the new level would start with the
    // previous attempt's state.
    GameInitialized = false;
    // Immediately, so that the new level is child 0 within this same frame.
    std::vector<hm::GameObject*> old;
    // Pointers are gathered first because destroying a child at once changes the list being
    // walked.
    for (const auto& ch : gameObject()->Children()) old.push_back(ch.get());
    for (hm::GameObject* g : old) scene()->DestroyImmediate(g);

    // The fracture manager's children are removed as well, so pieces of the old level do not
    // linger in the new one; its pools are kept.
    if (hm::GameObject* fracture = hm::FractureManager::FindManagerObject(*scene())) {
        for (const auto& ch : fracture->Children())
            if (!hm::FractureManager::IsPool(ch->Name())) scene()->Destroy(ch.get());
    }
}

void LevelManagement::InitGame() {
    if (GameInitialized) return;
    GameManagement* gm = GameManagement::Active();
    if (!gm) {
        hm::Log::Error("LevelManagement: there is no GameManagement in the scene");
        return;
    }
    gm->Init();
    // Set only after Init has run, so a call that found no GameManagement can be repeated later.
    GameInitialized = true;
}

void LevelManagement::StartGame() {
    InitGame();
    if (GameManagement* gm = GameManagement::Active()) gm->StartGame();
}

void LevelManagement::RestartLevel() {
    SelectLevel(CurrentLevelIndex());
}

void LevelManagement::NextLevel() {
    SetCurrentLevelIndex(hm::SaturatingAdd(CurrentLevelIndex(), 1));
    SelectLevel(CurrentLevelIndex());
}

void LevelManagement::PrevLevel() {
    SetCurrentLevelIndex(hm::SaturatingAdd(CurrentLevelIndex(), -1));
    SelectLevel(CurrentLevelIndex());
}

// ---- the list and the cycle ----------------------------------------------------------------

const Level* LevelManagement::GetLevelData(int i) {
    if (Levels.empty()) {
        hm::Log::Error(Source() + ": the level list is empty");
        return nullptr;
    }
    const int count = static_cast<int>(Levels.size());
    if (i >= count) {
        // The slot comes from the counter itself, not from the distance past the list: with a
        // cycle of 10 and 12 designed levels, counter 12 plays slot 2 first.
        const int p = i % kCycleLength;
        // Slot 0 begins a new draw. The empty check covers entering in mid-cycle, as when a saved
        // counter resumes at slot 4.
        if (p == 0 || RandomLevels.empty()) RecomputeLevels();
        const Level& slot = RandomLevels[static_cast<std::size_t>(p)];
        // A slot whose draw found no fitting level was left empty and counts as no level.
        return slot.LevelPrefab.empty() ? nullptr : &slot;
    }
    // Stepping back from the first level saves -1; negative counters play the first level.
    if (i < 0) return &Levels[0];
    return &Levels[static_cast<std::size_t>(i)];
}

// Each fitting entry has an equal chance and earlier draws are not excluded, so one level can fill
// several slots of a cycle.
const Level* LevelManagement::PickRandom(bool (*fits)(LT), const char* kindName) {
    std::vector<const Level*> pool;
    for (const Level& l : Levels)
        if (fits(l.LevelType)) pool.push_back(&l);
    if (pool.empty()) {
        hm::Log::Error(Source() + ": there is no " + kindName + " level to draw the level cycle from");
        return nullptr;
    }
    return pool[static_cast<std::size_t>(hm::Random::Range(0, static_cast<int>(pool.size())))];
}

void LevelManagement::RecomputeLevels() {
    // These lambdas capture nothing, so the unary plus below can turn them into the plain function
    // pointers that PickRandom takes.
    auto simple = [](LT t) { return t == LT::Simple; };
    auto boss = [](LT t) { return t == LT::Boss; };
    std::vector<Level> cycle(kCycleLength);
    // Slots 2 and 6 are bonus levels, slot 9 is a boss or a simple level on a coin toss, and the
    // rest are simple.
    for (int p = 0; p < kCycleLength; ++p) {
        const Level* pick = nullptr;
        if (p == 2 || p == 6) {
            pick = PickRandom(&Level::IsBonus, "bonus");
        } else if (p == 9) {
            // When the coin passes the boss over, the last slot still plays: a simple level.
            if (hm::Random::Range(0, 2) == 0)
                pick = PickRandom(+boss, "Boss");
            else
                pick = PickRandom(+simple, "Simple");
        } else {
            pick = PickRandom(+simple, "Simple");
        }
        if (pick) cycle[static_cast<std::size_t>(p)] = *pick;
    }
    RandomLevels = std::move(cycle);
    hm::Log::Info("<color=green>Levels Recomputed</color>");
}

Level::LevelTypes LevelManagement::GetLevelType(int index) {
    const Level* l = GetLevelData(index);
    return l ? l->LevelType : LT::Simple;
}

std::string LevelManagement::GetLevelSubName() {
    LevelManagement* lm = Default();
    if (!lm) return "";
    int i = CurrentLevelIndex();
    // Counters outside the designed list, the random cycle included, get no label.
    if (i < 0 || i >= static_cast<int>(lm->Levels.size())) return "";
    LT t = lm->Levels[static_cast<std::size_t>(i)].LevelType;
    if (t == LT::Boss) return "BOSS ";
    if (Level::IsBonus(t)) return "BONUS ";
    return "";
}

// Relies on ClearChilds removing the old level at once, which leaves the current one as the first
// child. Null before the first successful build, so callers must check.
hm::Transform* LevelManagement::GetLevel() {
    LevelManagement* lm = Default();
    if (!lm || lm->gameObject()->Children().empty()) {
        hm::Log::Error("No childs in LevelManager");
        return nullptr;
    }
    return lm->gameObject()->Children().front()->transform();
}

}  // namespace game
