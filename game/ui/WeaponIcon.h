#pragma once
#include <glm/vec4.hpp>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Sprite.h"

namespace game {

// One icon of the shop: the weapon's picture, a lock while it is closed and a background that shows
// whether it is the weapon in hand. The flags live only here; the shop rebuilds them from the saved
// progress whenever it opens.
class WeaponIcon : public hm::Behaviour {
public:
    static constexpr float kPunchTime = 0.25f;
    static constexpr float kFlashTime = 0.25f;
    static constexpr float kOpenTime = 0.5f;

    glm::vec4 randSelect{1, 0.85f, 0.2f, 1};
    hm::Ref<hm::Image> _iconBackGroundImg;
    hm::Ref<hm::Image> _weaponIconImg;
    hm::Ref<hm::Image> _lockImg;
    hm::Ref<hm::Sprite> _selectedSprite;
    hm::Ref<hm::Sprite> _unselectedSprite;
    hm::Ref<hm::RectTransform> _locket;
    // The icon's shop index; given by the interface controller at its creation step.
    int Index = 0;

    bool Opened() const { return opened; }
    void SetOpened(bool value);
    bool Selected() const { return selected; }
    // Selecting also hands the player character the saved weapon.
    void SetSelected(bool value);
    bool InAnimation() const { return inAnimation; }

    void OnClick();
    void DoOpen();
    void RandSelectAnimation();
    void PlayClosedAnimation();
    void SetIcon(hm::Sprite* picture);

    static void Reflect(hm::TypeBuilder<WeaponIcon>& t);

private:
    // Punches the icon unless a punch is running; false when one was.
    bool Punch();

    bool inAnimation = false;
    bool opened = false;
    bool selected = false;
};

}  // namespace game
