#include "game/audio/SoundManagment.h"

#include <cmath>
#include "engine/assets/Assets.h"

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "game/flow/GameData.h"
#include "game/flow/LevelManagement.h"

namespace game {

void SoundManagment::OnCreate() {
    hm::SceneSingleton<SoundManagment>::Set(this, scene());
    ISoundManagment::SetCurrent(this);
}

void SoundManagment::OnFirstFrame() {
    if (hm::AudioSource* music = MusicSource.Get(); music && !music->clip && !MusicClip.empty()) {
        try {
            music->clip = hm::AudioClip::Load(hm::Assets::Resolve(MusicClip).string());
        } catch (const hm::AssetError& e) {
            hm::Log::Error(std::string("Background music: ") + e.what());
        }
    }
    PlayMusic();
}

// The jingle's silence and the mute switch are taken once per physics step; the duck is applied on top of
// them every frame, as it runs on unscaled time and a slowed or frozen game takes fewer steps.
void SoundManagment::OnPhysicsStep() {
    GameData* data = GameData::Default();
    const bool muteMusic = data && data->MuteMusic;
    stepVolume_ = MusicVol * (localMusicMute ? 0.0f : 1.0f) * (muteMusic ? 0.0f : 1.0f);
    ApplyMusicVolume();
}

void SoundManagment::OnFrame() {
    ApplyMusicVolume();
}

void SoundManagment::ApplyMusicVolume() {
    // Before the music has started its authored volume is still to be read.
    if (stepVolume_ < 0) return;
    if (hm::AudioSource* music = MusicSource.Get()) music->volume = stepVolume_ * DuckGain();
}

float SoundManagment::DuckDepth() const {
    const auto t = static_cast<float>(hm::Time::UnscaledTimeSinceStart() - lastKill_);
    if (t < 0 || t >= DuckAttack + DuckHold + DuckRelease) return 0;
    if (t < DuckAttack) return depthAtKill_ + (1 - depthAtKill_) * t / std::max(DuckAttack, 1e-4f);
    if (t <= DuckAttack + DuckHold) return 1;
    return 1 - (t - DuckAttack - DuckHold) / std::max(DuckRelease, 1e-4f);
}

float SoundManagment::DuckGain() const {
    return std::pow(10.0f, DuckDb * DuckDepth() / 20.0f);
}

void SoundManagment::OnEnemyKilled() {
    // A kill while the music is still down keeps it down rather than starting the dip over.
    depthAtKill_ = DuckDepth();
    lastKill_ = hm::Time::UnscaledTimeSinceStart();
    ApplyMusicVolume();
    if (!KillSound.empty() && Data && Data->Find(KillSound)) PlaySound(KillSound);
}

void SoundManagment::PlayMusic() {
    SoundManagment* self = Active();
    if (!self) return;
    hm::AudioSource* music = self->MusicSource.Get();
    if (!music) return;
    self->MusicVol = music->volume;
    self->stepVolume_ = music->volume;
    music->Play();
}

bool SoundManagment::EffectsMuted() {
    GameData* d = GameData::Default();
    return d && d->MuteEffect;
}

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
        scene()->Destroy(copy);
        return nullptr;
    }
    source->clip = item->Clip();
    source->volume = item->Volume;
    source->pitch = item->PlayPitch();
    source->spatialBlend = item->SpatialBlend;
    source->maxDistance = item->MaxDistance;
    source->PlayDelayed(delay);
    return source;
}

void SoundManagment::PlaySound(const std::string& id, hm::GameObject* obj, float Delay) {
    SoundManagment* self = Active();
    if (!self || EffectsMuted()) return;
    if (hm::AudioSource* source = self->Spawn(id, obj, Delay))
        self->StartRoutine(self->CleanUpCour(hm::Ref<hm::AudioSource>(source), Delay));
}

void SoundManagment::PlayMusicSound(const std::string& id, hm::GameObject* obj, float Delay) {
    SoundManagment* self = Active();
    if (!self || EffectsMuted()) return;
    if (hm::AudioSource* source = self->Spawn(id, obj, Delay))
        self->StartRoutine(self->MusicCleanUpCour(hm::Ref<hm::AudioSource>(source), Delay));
}

hm::Routine SoundManagment::CleanUpCour(hm::Ref<hm::AudioSource> source, float delay) {
    if (delay > 0) co_await hm::Seconds(delay);
    do {
        co_await hm::NextPhysicsStep();
    } while (source && source->IsPlaying());
    if (hm::AudioSource* s = source.Get()) scene()->Destroy(s->gameObject());
}

hm::Routine SoundManagment::MusicCleanUpCour(hm::Ref<hm::AudioSource> source, float delay) {
    if (delay > 0) co_await hm::Seconds(delay);
    localMusicMute = true;
    do {
        co_await hm::NextPhysicsStep();
    } while (source && source->IsPlaying());
    if (hm::AudioSource* s = source.Get()) scene()->Destroy(s->gameObject());
    localMusicMute = false;
}

void SoundManagment::Reflect(hm::TypeBuilder<SoundManagment>& t) {
    t.Base<hm::Behaviour>();
    t.Field("Data", &SoundManagment::Data);
    t.Field("SoundSource", &SoundManagment::SoundSource);
    t.Field("MusicSource", &SoundManagment::MusicSource);
    t.Field("MusicClip", &SoundManagment::MusicClip);
    t.Field("DuckDb", &SoundManagment::DuckDb);
    t.Field("DuckAttack", &SoundManagment::DuckAttack);
    t.Field("DuckHold", &SoundManagment::DuckHold);
    t.Field("DuckRelease", &SoundManagment::DuckRelease);
    t.Field("KillSound", &SoundManagment::KillSound);
}

}  // namespace game
