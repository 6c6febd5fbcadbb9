#pragma once
#include <string_view>

namespace game {

// Scene tags that connect combat objects. Templates and levels spell them exactly so.
namespace Tags {
inline constexpr std::string_view Human = "Human";
inline constexpr std::string_view Armor = "Armor";
inline constexpr std::string_view Bullet = "Bullet";
inline constexpr std::string_view Destroyable = "Destroyable";
inline constexpr std::string_view Objects = "Objects";
inline constexpr std::string_view Fall = "Fall";
inline constexpr std::string_view Hole = "Hole";
inline constexpr std::string_view Stena = "Stena";
inline constexpr std::string_view Player = "Player";
}  // namespace Tags

// The layers weapon models are drawn on. The camera set-up of the scene draws TopWeapon last, over
// everything else; change the numbers here and in the scene's cameras together.
namespace Layers {
inline constexpr int Weapon = 9;
inline constexpr int TopWeapon = 10;
}  // namespace Layers

}  // namespace game
