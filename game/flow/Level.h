#pragma once
#include <cstdint>
#include <string>

#include "engine/core/Reflection.h"

namespace game {

// One designed level: the template of the whole course, its sky and its kind. The template is named
// by its content path and loaded when the level is built, so that one broken file costs one level,
// not the whole list.
struct Level {
    enum class LevelTypes : std::int32_t {
        Simple = 0,
        BonusSpear = 1,
        BonusCleaner = 2,
        BonusKatana = 3,
        Boss = 4
    };

    std::string LevelPrefab;     // content path of the level template; empty means none
    std::string SkyboxMaterial;  // sky name; empty keeps the sky already shown
    LevelTypes LevelType = LevelTypes::Simple;

    static bool IsBonus(LevelTypes t) {
        return t == LevelTypes::BonusSpear || t == LevelTypes::BonusCleaner || t == LevelTypes::BonusKatana;
    }

    static void Reflect(hm::TypeBuilder<Level>& t) {
        t.Field("template", &Level::LevelPrefab);
        t.Field("sky", &Level::SkyboxMaterial);
        t.Field("kind", &Level::LevelType);
    }
};

}  // namespace game

HM_ENUM_NAMES(game::Level::LevelTypes, {"Simple", game::Level::LevelTypes::Simple},
              {"BonusSpear", game::Level::LevelTypes::BonusSpear},
              {"BonusCleaner", game::Level::LevelTypes::BonusCleaner},
              {"BonusKatana", game::Level::LevelTypes::BonusKatana}, {"Boss", game::Level::LevelTypes::Boss})
