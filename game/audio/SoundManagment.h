#pragma once
#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/SceneState.h"
#include "game/audio/SoundData.h"
#include "game/flow/ISoundManagment.h"

namespace game {

// Plays sound effects and music jingles by id from the sound table, and keeps the background music
// running. Every play gets its own source object under the current level, destroyed when its clip has
// ended, so rebuilding a level silences whatever it left playing.
class SoundManagment : public hm::Behaviour, public ISoundManagment {
public:
    static constexpr const char* kNotFound = "Звука с таким Id не найден: ";
    static constexpr const char* kSourcePrefix = "source: ";

    hm::Ref<SoundData> Data;
    // The object copied for every play; it must carry an audio source.
    hm::Ref<hm::GameObject> SoundSource;
    hm::Ref<hm::AudioSource> MusicSource;
    // Content path of the background tune, put on MusicSource at the first frame when it has no clip.
    std::string MusicClip;
    float MusicVol = 1;
    bool localMusicMute = false;

    static SoundManagment* Active() { return hm::SceneSingleton<SoundManagment>::Get(); }

    // `obj` places the sound at that object's position; the clip starts after `Delay` seconds.
    static void PlaySound(const std::string& id, hm::GameObject* obj = nullptr, float Delay = 0);
    // The same, with the background music silent until the sound has ended.
    static void PlayMusicSound(const std::string& id, hm::GameObject* obj = nullptr, float Delay = 0);
    static void PlayMusic();

    // The flow's way in (it cannot name this class).
    void PlayMusic(const std::string& id) override { PlayMusicSound(id); }

    static void Reflect(hm::TypeBuilder<SoundManagment>& t);

protected:
    void OnCreate() override;
    void OnFirstFrame() override;
    void OnPhysicsStep() override;

private:
    static bool EffectsMuted();
    // Steps shared by both plays: the lookup, the source object and its settings. Null when nothing plays.
    hm::AudioSource* Spawn(const std::string& id, hm::GameObject* obj, float delay);
    hm::Routine CleanUpCour(hm::Ref<hm::AudioSource> source, float delay);
    hm::Routine MusicCleanUpCour(hm::Ref<hm::AudioSource> source, float delay);
};

}  // namespace game
