/*
 * Keeps a shop icon's opened and selected state in step with its images and plays its tweens.
 * SetOpened and SetSelected apply a state at once, while DoOpen shrinks the lock away over time. A
 * click on an opened icon goes to UIManager::SelectWeapon, which comes back through SetSelected; a
 * closed icon only punches and sounds a failure. Clicks and the shop's flashes share one punch
 * guard, so they cannot stack.
 */
#include "game/ui/WeaponIcon.h"

#include "engine/core/GameObject.h"
#include "game/audio/SoundManagment.h"
#include "game/ui/UIManager.h"
#include "game/world/Character.h"
#include "platform/tween/Tweens.h"

namespace game {

void WeaponIcon::Reflect(hm::TypeBuilder<WeaponIcon>& t) {
    t.Base<hm::Behaviour>();
    t.Field("randSelect", &WeaponIcon::randSelect);
    t.Field("_iconBackGroundImg", &WeaponIcon::_iconBackGroundImg);
    t.Field("_weaponIconImg", &WeaponIcon::_weaponIconImg);
    t.Field("_lockImg", &WeaponIcon::_lockImg);
    t.Field("_selectedSprite", &WeaponIcon::_selectedSprite);
    t.Field("_unselectedSprite", &WeaponIcon::_unselectedSprite);
    t.Field("_locket", &WeaponIcon::_locket);
    t.Field("Index", &WeaponIcon::Index);
    t.Method("OnClick", &WeaponIcon::OnClick);
}

void WeaponIcon::SetOpened(bool value) {
    if (_locket) {
        // DoOpen may still be shrinking this transform, so its tweens are ended before the new
        // state is set.
        hm::KillTweens(_locket->transform());
        _locket->gameObject()->SetActive(!value);
        // DoOpen leaves the lock at scale 0; without this reset a lock shown again would be active
        // but invisible.
        if (!value) _locket->transform()->SetLocalScale(glm::vec3(1));
    }
    opened = value;
}

void WeaponIcon::SetSelected(bool value) {
    if (_iconBackGroundImg) _iconBackGroundImg->sprite = value ? _selectedSprite : _unselectedSprite;
    if (value)
        if (Character* c = Character::Active()) c->CreateWeapon();
    selected = value;
}

void WeaponIcon::OnClick() {
    if (opened) {
        if (UIManager* ui = UIManager::Active()) ui->SelectWeapon(Index);
        SoundManagment::PlaySound("click");
    } else {
        PlayClosedAnimation();
        SoundManagment::PlaySound("fail");
    }
}

bool WeaponIcon::Punch() {
    if (inAnimation) return false;
    inAnimation = true;
    hm::Transform* t = transform();
    // The punch is sized from the current scale, so starting at 1 keeps its strength at 0.1 each
    // time.
    t->SetLocalScale(glm::vec3(1));
    hm::Ref<WeaponIcon> self(this);
    hm::PunchScale(t, t->LocalScale() * 0.1f, kPunchTime, 10, 1).OnComplete([self] {
        if (WeaponIcon* icon = self.Get()) icon->inAnimation = false;
    });
    return true;
}

void WeaponIcon::RandSelectAnimation() {
    // Punch runs first, so an icon without a lock image still punches, and one already punching
    // skips the flash too.
    if (!Punch() || !_lockImg) return;
    hm::Ref<hm::Image> lock = _lockImg;
    hm::TweenColor(_lockImg.Get(), randSelect, kFlashTime).SetEase(hm::Ease::InOutSine).OnComplete([lock] {
        // The fade back ends at plain white, not at whatever colour the image had before.
        if (hm::Image* img = lock.Get())
            hm::TweenColor(img, glm::vec4(1), kFlashTime).SetEase(hm::Ease::InOutSine);
    });
}

void WeaponIcon::PlayClosedAnimation() {
    Punch();
}

void WeaponIcon::DoOpen() {
    // Set before the tween starts, so a click during the 0.5 s shrink already selects the weapon.
    opened = true;
    if (_locket) {
        hm::GameObject* locket = _locket->gameObject();
        locket->SetActive(true);
        hm::Ref<hm::GameObject> ref(locket);
        hm::TweenScale(locket->transform(), 0.0f, kOpenTime).SetEase(hm::Ease::InOutSine).OnComplete([ref] {
            if (hm::GameObject* g = ref.Get()) g->SetActive(false);
        });
    }
    if (_iconBackGroundImg) {
        hm::Transform* bg = _iconBackGroundImg->transform();
        hm::PunchScale(bg, bg->LocalScale() * 0.25f, kOpenTime, 10, 1).SetEase(hm::Ease::InOutSine);
    }
}

void WeaponIcon::SetIcon(hm::Sprite* picture) {
    if (_weaponIconImg) _weaponIconImg->sprite = picture;
}

}  // namespace game
