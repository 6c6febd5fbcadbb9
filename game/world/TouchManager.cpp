/*
 * Drags accumulate into two clamped axes, and each frame the current values go to the active
 * character. Drags count only while the game is started; otherwise OnFrame eases the axes back to
 * rest.
 */
#include "game/world/TouchManager.h"

#include <algorithm>

#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "game/flow/GameData.h"
#include "game/flow/GameManagement.h"
#include "game/world/Character.h"

namespace game {

void TouchManager::Reflect(hm::TypeBuilder<TouchManager>& t) {
    t.Base<hm::Behaviour>();
    t.Field("deltaX", &TouchManager::deltaX);
    t.Field("deltaY", &TouchManager::deltaY);
    t.Method("ClearDelta", &TouchManager::ClearDelta);
}

void TouchManager::OnDrag(hm::PointerEventData& e) {
    if (!GameManagement::Started()) return;
    const float width = static_cast<float>(hm::Input::ScreenSize().x);
    if (width <= 0) return;
    // Default settings, built once, stand in when no GameData is loaded.
    static const GameData kBuiltIn;
    const float k = (GameData::Default() ? GameData::Default() : &kBuiltIn)->TouchSensivity;
    // With k = 2 and a width of 1080, a 270 pixel drag adds 0.5 here, but only 0.33 vertically.
    deltaX = std::clamp(deltaX + e.delta.x * k / width, -1.0f, 1.0f);
    deltaY = std::clamp(deltaY + e.delta.y * k / width / kVerticalDamping, -1.0f, 1.0f);
    Dragged.Raise();
}

// Centres the weapon immediately, which differs from the lowered resting pose.
void TouchManager::ClearDelta() {
    deltaX = 0;
    deltaY = 0;
    if (Character* c = Character::Active()) c->MoveWeapon(0, 0);
}

void TouchManager::OnFirstFrame() {
    Apply();
}

void TouchManager::OnFrame() {
    if (!GameManagement::Started()) {
        // The clamp prevents overshoot on long frames: 0.3 s × 5 = 1.5 becomes 1 and lands exactly
        // on rest.
        const float t = std::clamp(hm::Time::DeltaTime() * kRelaxRate, 0.0f, 1.0f);
        deltaX += (kRestX - deltaX) * t;
        deltaY += (kRestY - deltaY) * t;
    }
    Apply();
}

void TouchManager::Apply() const {
    if (Character* c = Character::Active()) c->MoveWeapon(deltaX, deltaY);
}

}  // namespace game
