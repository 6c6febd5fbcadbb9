#include "game/audio/SoundManagment.h"

#include "engine/core/Log.h"
#include "game/flow/GameData.h"

namespace game {

void SoundManagment::OnCreate() {
    active_ = this;
    ISoundManagment::SetCurrent(this);
}

bool SoundManagment::Muted() {
    GameData* d = GameData::Default();
    return d && d->MuteEffect;
}

void SoundManagment::NotFound(const std::string& id) {
    hm::Log::Warning("Звука с таким Id не найден: " + id);
}

void SoundManagment::PlaySound(const std::string& id) {
    if (!Active() || Muted()) return;
    NotFound(id);
}

void SoundManagment::PlayMusicSound(const std::string& id) {
    if (!Active() || Muted()) return;
    NotFound(id);
}

HM_REGISTER(SoundManagment);

}  // namespace game
