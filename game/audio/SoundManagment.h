#pragma once
#include <string>
#include <vector>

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
    // On a kill the music steps back for a moment: down by DuckDb within DuckAttack seconds, held for
    // DuckHold, back over DuckRelease; the kill stinger (KillSound, when set) plays over it.
    float DuckDb = -6;
    float DuckAttack = 0.03f;
    float DuckHold = 0.45f;
    float DuckRelease = 0.5f;
    std::string KillSound = "kill";
    // The fight music of a level is chosen by its theme: the first of Themes named by a piece of the level
    // (its objects' names, any case), played from ThemeMusic with "{}" replaced by the theme. The start
    // and done screens play MusicClip. A change of track cross-fades over CrossFade seconds.
    std::vector<std::string> Themes = {"street", "warehouse", "rooftop", "dojo"};
    std::string ThemeMusic = "sounds/music_{}.ogg";
    float CrossFade = 1.5f;

    static SoundManagment* Active() { return hm::SceneSingleton<SoundManagment>::Get(); }

    // `obj` places the sound at that object's position; the clip starts after `Delay` seconds.
    static void PlaySound(const std::string& id, hm::GameObject* obj = nullptr, float Delay = 0);
    // The same, with the background music silent until the sound has ended.
    static void PlayMusicSound(const std::string& id, hm::GameObject* obj = nullptr, float Delay = 0);
    static void PlayMusic();

    // The flow's way in (it cannot name this class).
    void PlayMusic(const std::string& id) override { PlayMusicSound(id); }
    void OnEnemyKilled() override;

    // The music's share of its volume the duck leaves it now: 1 when no kill is near.
    float DuckGain() const;
    // Cross-fades to the clip at a content path (nothing when it is the one playing or cannot be read).
    void SwitchMusic(const std::string& clip);
    // The theme of the level being played, or empty when no piece of it names one.
    std::string LevelTheme() const;
    const std::string& CurrentMusic() const { return currentMusic_; }

    static void Reflect(hm::TypeBuilder<SoundManagment>& t);

protected:
    void OnCreate() override;
    void OnFirstFrame() override;
    void OnPhysicsStep() override;
    void OnFrame() override;

private:
    static bool EffectsMuted();
    void ApplyMusicVolume();
    // Steps shared by both plays: the lookup, the source object and its settings. Null when nothing plays.
    hm::AudioSource* Spawn(const std::string& id, hm::GameObject* obj, float delay);
    hm::Routine CleanUpCour(hm::Ref<hm::AudioSource> source, float delay);
    hm::Routine MusicCleanUpCour(hm::Ref<hm::AudioSource> source, float delay);

    float DuckDepth() const;  // the share of DuckDb applied now, 0 to 1

    double lastKill_ = -1e9;  // unscaled seconds: a slow-motion finisher does not stretch the duck
    float depthAtKill_ = 0;
    float stepVolume_ = -1;
    std::string currentMusic_;
    hm::Ref<hm::AudioSource> outgoing_;  // the track fading out, on the music's object
    float fade_ = 1;  // 0 to 1 through a cross-fade  // the music's volume as the last physics step set it,
                      // before the duck
};

}  // namespace game
