/*
 * Runs the scene's music and plays sounds from the table by id. The music's loudness has three
 * parts kept apart: the step volume set in OnPhysicsStep, the duck worked out from the time of the
 * last kill, and the cross-fade moved on by OnFrame. ApplyMusicVolume multiplies them, so code
 * that changes one part calls it instead of writing the music sources itself. Effects take another
 * path: a static play call finds the active instance, Spawn sets up a copy of the template source,
 * and a routine destroys that copy once it has stopped.
 */
#include "game/audio/SoundManagment.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include "engine/assets/Assets.h"

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "game/flow/GameData.h"
#include "game/flow/GameManagement.h"
#include "game/flow/LevelManagement.h"

namespace game {

// Both registrations are made at creation because OnFirstFrame calls the static PlayMusic, which
// finds this object through Active().
void SoundManagment::OnCreate() {
    hm::SceneSingleton<SoundManagment>::Set(this, scene());
    ISoundManagment::SetCurrent(this);
}

namespace {

// A file that cannot be loaded is logged and comes back as null, which SwitchMusic takes as a
// reason to leave the present track alone.
hm::AudioClip* LoadMusic(const std::string& path) {
    try {
        return hm::AudioClip::Load(hm::Assets::Resolve(path).string());
    } catch (const hm::AssetError& e) {
        hm::Log::Error(std::string("Background music: ") + e.what());
    }
    return nullptr;
}

// The cast to unsigned char matters: tolower is undefined for the negative values a plain char can
// hold, as in names with non-ASCII bytes.
std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

void SoundManagment::OnFirstFrame() {
    if (hm::AudioSource* music = MusicSource.Get(); music && !music->clip && !MusicClip.empty()) {
        music->clip = LoadMusic(MusicClip);
        if (music->clip) currentMusic_ = MusicClip;
    }
    PlayMusic();
    // The fight has its theme's track; the start and done screens the calm one.
    hm::Scene* s = scene();
    // With theme "dojo" the pattern "sounds/music_{}.ogg" becomes "sounds/music_dojo.ogg". The
    // replacement works on a copy, so ThemeMusic keeps its "{}" for the next level. A level
    // without a theme leaves the current track playing.
    GameManagement::OnGameStarted(s).Subscribe(this, [this] {
        const std::string theme = LevelTheme();
        const std::size_t at = ThemeMusic.find("{}");
        if (!theme.empty() && at != std::string::npos)
            SwitchMusic(std::string(ThemeMusic).replace(at, 2, theme));
    });
    GameManagement::OnGameInit(s).Subscribe(this, [this] { SwitchMusic(MusicClip); });
    GameManagement::OnGameWin(s).Subscribe(this, [this] { SwitchMusic(MusicClip); });
    GameManagement::OnGameFailed(s).Subscribe(this, [this] { SwitchMusic(MusicClip); });
}

// A match nearer the level's root wins over a deeper one; within one name the order of Themes
// decides, so "Warehouse_Street" gives "street" with the default list. The result is spelled as in
// Themes, not as in the object's name.
std::string SoundManagment::LevelTheme() const {
    hm::Transform* level = LevelManagement::Default() ? LevelManagement::GetLevel() : nullptr;
    if (!level) return {};
    // Breadth first: the pieces of the road are the level's children, their names say what they are.
    std::vector<hm::Transform*> open = {level};
    // The loop goes by index because the list grows while it is walked. The limit of 4096 objects
    // bounds the search in a very large level.
    for (std::size_t i = 0; i < open.size() && i < 4096; ++i) {
        const std::string name = Lower(open[i]->gameObject()->Name());
        for (const std::string& theme : Themes)
            if (!theme.empty() && name.find(Lower(theme)) != std::string::npos) return theme;
        for (int c = 0; c < open[i]->ChildCount(); ++c) open.push_back(open[i]->GetChild(c));
    }
    return {};
}

// The new clip is loaded before either source is touched, so a failed load leaves the music as it
// was. A switch in the middle of a fade drops the older outgoing track and fades out the one that
// was coming in.
void SoundManagment::SwitchMusic(const std::string& clip) {
    hm::AudioSource* music = MusicSource.Get();
    if (!music || clip.empty() || clip == currentMusic_) return;
    hm::AudioClip* next = LoadMusic(clip);
    if (!next) return;
    if (!outgoing_) {
        outgoing_ = music->gameObject()->AddComponent<hm::AudioSource>();
        outgoing_->loop = true;
    }
    // The track playing now carries on, fading, on the second source; the music source starts the new one.
    outgoing_->Stop();
    // The old clip and its play position must be copied before music->clip is replaced below, or
    // the outgoing source would have nothing to carry on.
    outgoing_->clip = music->clip;
    outgoing_->spatialBlend = music->spatialBlend;
    if (music->IsPlaying() && music->clip) {
        outgoing_->Play();
        outgoing_->SetTime(music->Time());
    }
    music->clip = next;
    music->Play();
    currentMusic_ = clip;
    hm::Log::Info("Music: " + clip);
    // Without a cross-fade the value starts at 1, and the call below gives the new track its full
    // volume and stops the old one at once.
    fade_ = CrossFade > 0 ? 0.0f : 1.0f;
    ApplyMusicVolume();
}

// The jingle's silence and the mute switch are taken once per physics step; the duck is applied on top of
// them every frame, as it runs on unscaled time and a slowed or frozen game takes fewer steps.
void SoundManagment::OnPhysicsStep() {
    GameData* data = GameData::Default();
    const bool muteMusic = data && data->MuteMusic;
    // Muting gives 0 and not a negative value, so ApplyMusicVolume still runs and the track goes
    // on silently.
    stepVolume_ = MusicVol * (localMusicMute ? 0.0f : 1.0f) * (muteMusic ? 0.0f : 1.0f);
    ApplyMusicVolume();
}

void SoundManagment::OnFrame() {
    // The small floor keeps the division valid when CrossFade is 0. Unscaled time lets the fade
    // finish while the game is slowed or frozen.
    if (fade_ < 1) fade_ = std::min(1.0f, fade_ + hm::Time::UnscaledDeltaTime() / std::max(CrossFade, 1e-3f));
    ApplyMusicVolume();
}

void SoundManagment::ApplyMusicVolume() {
    // Before the music has started its authored volume is still to be read.
    if (stepVolume_ < 0) return;
    // Equal power: the two tracks together stay as loud as one through the fade.
    const float in = std::sin(fade_ * 1.5707964f), out = std::cos(fade_ * 1.5707964f);
    // Halfway through a fade both factors are about 0.707, and their squares add up to 1.
    if (hm::AudioSource* music = MusicSource.Get()) music->volume = stepVolume_ * DuckGain() * in;
    if (hm::AudioSource* old = outgoing_.Get()) {
        old->volume = stepVolume_ * DuckGain() * out;
        if (fade_ >= 1 && old->IsPlaying()) old->Stop();
    }
}

// Depth rises through the attack, stays at 1 for the hold and falls back in a straight line. With
// the default times, 0.73 s after a kill is 0.25 s into the 0.5 s release, so the depth is 0.5.
// The initial lastKill_ lies so far back that the depth is 0 before the first kill.
float SoundManagment::DuckDepth() const {
    const auto t = static_cast<float>(hm::Time::UnscaledTimeSinceStart() - lastKill_);
    if (t < 0 || t >= DuckAttack + DuckHold + DuckRelease) return 0;
    if (t < DuckAttack) return depthAtKill_ + (1 - depthAtKill_) * t / std::max(DuckAttack, 1e-4f);
    if (t <= DuckAttack + DuckHold) return 1;
    return 1 - (t - DuckAttack - DuckHold) / std::max(DuckRelease, 1e-4f);
}

// Decibels become an amplitude factor: -6 dB at full depth gives about 0.50, at half depth about
// 0.71.
float SoundManagment::DuckGain() const {
    return std::pow(10.0f, DuckDb * DuckDepth() / 20.0f);
}

void SoundManagment::OnEnemyKilled() {
    // A kill while the music is still down keeps it down rather than starting the dip over.
    depthAtKill_ = DuckDepth();
    // DuckDepth has to be read before this line: once lastKill_ moves, it starts from depthAtKill_
    // itself.
    lastKill_ = hm::Time::UnscaledTimeSinceStart();
    ApplyMusicVolume();
    // The table is asked first so that one without a kill sound does not log a warning at each
    // kill.
    if (!KillSound.empty() && Data && Data->Find(KillSound)) PlaySound(KillSound);
}

void SoundManagment::PlayMusic() {
    SoundManagment* self = Active();
    if (!self) return;
    hm::AudioSource* music = self->MusicSource.Get();
    if (!music) return;
    // The authored volume is taken here, before ApplyMusicVolume starts writing over it. Setting
    // stepVolume_ to it also lifts the negative mark that holds ApplyMusicVolume back.
    self->MusicVol = music->volume;
    self->stepVolume_ = music->volume;
    music->Play();
}

// Without game data effects count as audible.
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
        // The copy is already in the scene by now, so it has to be destroyed here; no clean-up
        // routine will be started for it.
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
    // The routine holds a Ref and not a bare pointer, because the source can be destroyed with its
    // level before the sound ends.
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
    // The delay is waited out before IsPlaying is first asked, so a sound still due to start is
    // not judged early.
    if (delay > 0) co_await hm::Seconds(delay);
    do {
        co_await hm::NextPhysicsStep();
    } while (source && source->IsPlaying());
    if (hm::AudioSource* s = source.Get()) scene()->Destroy(s->gameObject());
}

hm::Routine SoundManagment::MusicCleanUpCour(hm::Ref<hm::AudioSource> source, float delay) {
    if (delay > 0) co_await hm::Seconds(delay);
    // The mute starts after the delay, so the music plays on until the jingle is due; the next
    // physics step picks it up.
    localMusicMute = true;
    do {
        co_await hm::NextPhysicsStep();
    } while (source && source->IsPlaying());
    if (hm::AudioSource* s = source.Get()) scene()->Destroy(s->gameObject());
    // This is reached as well when the source vanished before its clip ended, so the music comes
    // back after a level is rebuilt.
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
