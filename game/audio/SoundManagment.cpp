/*
 * Plays the background music and one-off sounds picked by id from the sound table. The play calls
 * act on the Active() instance and do nothing without one. Spawn copies the source template, sets
 * the copy up from the table entry and starts it, then a routine waits for the sound to end and
 * destroys the copy. The routine for music sounds also raises localMusicMute, which OnPhysicsStep
 * reads when it sets the music volume.
 */
#include "game/audio/SoundManagment.h"

#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "game/flow/GameData.h"
#include "game/flow/LevelManagement.h"

namespace game {

void SoundManagment::OnCreate() {
    hm::SceneSingleton<SoundManagment>::Set(this, scene());
    ISoundManagment::SetCurrent(this);
}

void SoundManagment::OnFirstFrame() {
    // A clip already on the source wins over MusicClip. A failed load is logged and the start goes
    // on.
    if (hm::AudioSource* music = MusicSource.Get(); music && !music->clip && !MusicClip.empty()) {
        try {
            music->clip = hm::AudioClip::Load(hm::Assets::Resolve(MusicClip).string());
        } catch (const hm::AssetError& e) {
            hm::Log::Error(std::string("Background music: ") + e.what());
        }
    }
    PlayMusic();
}

void SoundManagment::OnPhysicsStep() {
    hm::AudioSource* music = MusicSource.Get();
    if (!music) return;
    GameData* data = GameData::Default();
    const bool muteMusic = data && data->MuteMusic;
    // Computed afresh from MusicVol each step, so clearing the mutes brings the level back: 0.6
    // becomes 0 while either is set, then 0.6 again.
    music->volume = MusicVol * (localMusicMute ? 0.0f : 1.0f) * (muteMusic ? 0.0f : 1.0f);
}

void SoundManagment::PlayMusic() {
    SoundManagment* self = Active();
    if (!self) return;
    hm::AudioSource* music = self->MusicSource.Get();
    if (!music) return;
    // The source's own volume is taken as the unmuted level, which OnPhysicsStep then multiplies.
    self->MusicVol = music->volume;
    music->Play();
}

// Without game data, effects count as not muted.
bool SoundManagment::EffectsMuted() {
    GameData* d = GameData::Default();
    return d && d->MuteEffect;
}

// Returns null when the id, the template or its audio source is missing, so callers start a
// clean-up routine only for a real source.
hm::AudioSource* SoundManagment::Spawn(const std::string& id, hm::GameObject* obj, float delay) {
    const SoundItem* item = Data ? Data->Find(id) : nullptr;
    if (!item) {
        hm::Log::Warning(kNotFound + id);
        return nullptr;
    }
    hm::GameObject* tmpl = SoundSource.Get();
    if (!tmpl) {
        hm::Log::Error("SoundManagment: no sound source template is set, \"" + id + "\" stays silent");
        return nullptr;
    }
    // Without a level the sound goes to the top of the scene; GetLevel has said why.
    hm::Transform* level = LevelManagement::GetLevel();
    hm::GameObject* copy = scene()->Instantiate(*tmpl, level);
    if (obj) copy->transform()->SetPosition(obj->transform()->Position());
    copy->SetName(kSourcePrefix + id);
    hm::AudioSource* source = copy->GetComponent<hm::AudioSource>();
    if (!source) {
        hm::Log::Error("SoundManagment: the sound source template has no audio source");
        // The copy is already in the scene by now, so it has to go again.
        scene()->Destroy(copy);
        return nullptr;
    }
    source->clip = item->Clip();
    source->volume = item->Volume;
    source->pitch = item->Pitch;
    source->spatialBlend = item->SpatialBlend;
    source->maxDistance = item->MaxDistance;
    source->PlayDelayed(delay);
    return source;
}

void SoundManagment::PlaySound(const std::string& id, hm::GameObject* obj, float Delay) {
    SoundManagment* self = Active();
    if (!self || EffectsMuted()) return;
    // The routine gets the same delay as the source, so it starts checking only once the sound is
    // due.
    if (hm::AudioSource* source = self->Spawn(id, obj, Delay))
        self->StartRoutine(self->CleanUpCour(hm::Ref<hm::AudioSource>(source), Delay));
}

void SoundManagment::PlayMusicSound(const std::string& id, hm::GameObject* obj, float Delay) {
    SoundManagment* self = Active();
    if (!self || EffectsMuted()) return;
    if (hm::AudioSource* source = self->Spawn(id, obj, Delay))
        self->StartRoutine(self->MusicCleanUpCour(hm::Ref<hm::AudioSource>(source), Delay));
}

// The source is held by Ref and tested after each wait, because it may be destroyed with its level
// meanwhile.
hm::Routine SoundManagment::CleanUpCour(hm::Ref<hm::AudioSource> source, float delay) {
    if (delay > 0) co_await hm::Seconds(delay);
    // Waits at least one physics step before first asking whether the source plays.
    do {
        co_await hm::NextPhysicsStep();
    } while (source && source->IsPlaying());
    if (hm::AudioSource* s = source.Get()) scene()->Destroy(s->gameObject());
}

hm::Routine SoundManagment::MusicCleanUpCour(hm::Ref<hm::AudioSource> source, float delay) {
    if (delay > 0) co_await hm::Seconds(delay);
    // Set after the delay, so the music goes on until the sound is due.
    localMusicMute = true;
    do {
        co_await hm::NextPhysicsStep();
    } while (source && source->IsPlaying());
    if (hm::AudioSource* s = source.Get()) scene()->Destroy(s->gameObject());
    // Reached also when the source vanished early, so the music does not stay silent.
    localMusicMute = false;
}

void SoundManagment::Reflect(hm::TypeBuilder<SoundManagment>& t) {
    t.Base<hm::Behaviour>();
    t.Field("Data", &SoundManagment::Data);
    t.Field("SoundSource", &SoundManagment::SoundSource);
    t.Field("MusicSource", &SoundManagment::MusicSource);
    t.Field("MusicClip", &SoundManagment::MusicClip);
}

}  // namespace game
