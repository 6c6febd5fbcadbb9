#pragma once
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "game/flow/ISoundManagment.h"

namespace game {

// Plays sound effects and music jingles by id. The sound table and the sources arrive with the sound
// work; until then every id is unknown and reported as such.
class SoundManagment : public hm::Behaviour, public ISoundManagment {
public:
    static SoundManagment* Active() { return active_.Get(); }

    static void PlaySound(const std::string& id);
    static void PlayMusicSound(const std::string& id);

    void PlayMusic(const std::string& id) override { PlayMusicSound(id); }

    static void Reflect(hm::TypeBuilder<SoundManagment>& t) { t.Base<hm::Behaviour>(); }

protected:
    void OnCreate() override;

private:
    static bool Muted();
    static void NotFound(const std::string& id);
    inline static hm::Ref<SoundManagment> active_;
};

}  // namespace game
