#pragma once
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflection.h"

namespace game {

// One shop entry. Plain value: the special-weapon list holds copies that remember their shop index.
struct WeaponData {
    hm::Ref<hm::GameObject> weapon;  // root of the weapon template the character instantiates
    std::string icon;                // sprite path, content-relative
    int cost = 0;
    bool super = false;
    float fillingRatio = 0;

    WeaponData() = default;
    WeaponData(const WeaponData& other, int index)
        : weapon(other.weapon),
          icon(other.icon),
          cost(other.cost),
          super(other.super),
          fillingRatio(other.fillingRatio),
          index(index) {}

    int GetIndex() const { return index; }

    static void Reflect(hm::TypeBuilder<WeaponData>& t) {
        t.Field("weapon", &WeaponData::weapon);
        t.Field("icon", &WeaponData::icon);
        t.Field("cost", &WeaponData::cost);
        t.Field("super", &WeaponData::super);
        t.Field("fillingRatio", &WeaponData::fillingRatio);
    }

private:
    int index = 0;
};

}  // namespace game
