/*
 * Plays clips through OpenAL while keeping its own clock for each voice, so playback still
 * advances and ends when there is no device. An AudioScene per scene places the listener each
 * frame, advances the enabled sources, stops surplus voices and then sets the overall gain. A
 * source has one main voice and a list of one-shots. A voice on a device owns two OpenAL sources
 * playing the same buffer, one fixed at the listener and one placed in the world, and spatialBlend
 * fades between them. Their names are valid only for the device generation that made them.
 */
#include "engine/audio/AudioSource.h"

#include <AL/al.h>

#include <algorithm>
#include <cmath>

#include "engine/audio/Audio.h"
#include "engine/audio/AudioListener.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"

namespace hm {

namespace {

// Our world is left-handed (forward +z); OpenAL's is right-handed (forward -z).
glm::vec3 ToAl(const glm::vec3& v) {
    return {v.x, v.y, -v.z};
}

struct LiveListeners {
    std::vector<Ref<AudioListener>> list;
};

std::vector<Ref<AudioListener>>& Listeners() {
    return Runtime::Current().Part<LiveListeners>().list;
}

// Advances every enabled source of a scene once per frame, after the frame's own work.
struct AudioScene final : SceneExtension {
    explicit AudioScene(Scene& s) : scene(s) {
        token = s.AddToSlot(
            FrameSlot::Render, [this] { Update(); }, -100);
    }
    // The slot's callback captures `this`, so it has to go before the object does.
    ~AudioScene() override { scene.RemoveFromSlot(token); }
    void Update() {
        if (Audio::IsOpen() && Audio::Backend() != AudioBackend::Null) {
            if (AudioListener* l = AudioListener::Active()) {
                const Transform* t = l->transform();
                const glm::vec3 p = ToAl(t->Position()), f = ToAl(t->Forward()), u = ToAl(t->Up());
                alListener3f(AL_POSITION, p.x, p.y, p.z);
                const float orientation[6] = {f.x, f.y, f.z, u.x, u.y, u.z};
                alListenerfv(AL_ORIENTATION, orientation);
            }
        }
        const float dt = Time::UnscaledDeltaTime();
        std::erase_if(sources, [](const Ref<AudioSource>& r) { return !r; });
        // A source's advance may add or remove sources; the copy keeps its buffer between frames.
        snapshot.assign(sources.begin(), sources.end());
        for (const auto& r : snapshot)
            if (AudioSource* s = r.Get()) s->Advance(dt);
        // Capping comes before the headroom sum so that voices stopped here no longer hold the mix
        // down.
        CapVoices();
        KeepHeadroom(dt);
    }

    // Past the cap the quietest one-off sounds stop first; loops (music, ambience) are never dropped, as
    // they would not come back.
    void CapVoices() {
        int voices = 0;
        std::vector<AudioSource*> droppable;
        for (const auto& r : sources) {
            AudioSource* s = r.Get();
            if (!s || s->Voices() == 0) continue;
            voices += s->Voices();
            // A looping source is exempt as a whole, its one-shots included, though its voices
            // still count towards the cap.
            if (!s->loop) droppable.push_back(s);
        }
        if (voices <= kMaxVoices) return;
        std::stable_sort(droppable.begin(), droppable.end(), [](const AudioSource* a, const AudioSource* b) {
            return a->PeakLevel(kLookAhead) < b->PeakLevel(kLookAhead);
        });
        // Each step stops an entire source, delayed sounds included, so the count can land below
        // the cap: at 26 voices, dropping a source with 4 leaves 22.
        for (AudioSource* s : droppable) {
            if (voices <= kMaxVoices) break;
            voices -= s->Voices();
            s->Stop();
        }
    }

    // The sum of every voice's peak is held under the ceiling by one gain on the whole mix: it drops at
    // once when voices pile up and recovers over a few tenths of a second, so hits that land together
    // never clip and the music does not pump on every hit.
    void KeepHeadroom(float dt) {
        // Adding the peaks assumes that they all coincide, the worst case. At 60 frames a second
        // the window is 0.025 + 0.02 = 0.045 seconds.
        float sum = 0;
        for (const auto& r : sources)
            if (const AudioSource* s = r.Get()) sum += s->PeakLevel(std::max(dt, 0.0f) * 1.5f + kLookAhead);
        // A sum of 1.58 gives a target of 0.5, which brings the total back to the ceiling.
        const float target = sum > kCeiling ? kCeiling / sum : 1.0f;
        // The recovery is exponential and so independent of frame rate: about 63% of the gap
        // closes in kRecovery seconds, or some 9.5% in a 0.02 second frame.
        if (target < bus)
            bus = target;
        else
            bus += (target - bus) * (1 - std::exp(-std::max(dt, 0.0f) / kRecovery));
        if (Audio::IsOpen() && Audio::Backend() != AudioBackend::Null) alListenerf(AL_GAIN, bus);
    }

    static constexpr int kMaxVoices = 24;
    // −2 dBFS: below the −1 dBFS the mix must never pass, with room for resampling overshoot and
    // for the panning of placed sounds.
    static constexpr float kCeiling = 0.79f;
    static constexpr float kRecovery = 0.2f;  // seconds
    // How far past the next frame each voice's peak is looked up: a frame late is not yet too late.
    static constexpr float kLookAhead = 0.02f;

    float bus = 1;
    Scene& scene;
    Scene::SlotToken token;
    std::vector<Ref<AudioSource>> sources;
    std::vector<Ref<AudioSource>> snapshot;
};

unsigned Buffer(AudioClip& c) {
    // A buffer from an earlier generation went with its device. Its number is overwritten, not
    // deleted, since the new device may use the same number for something else.
    if (c.deviceGeneration != Audio::Generation() || c.deviceBuffer == 0) {
        ALuint b = 0;
        alGenBuffers(1, &b);
        alBufferData(b, c.Channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, c.Samples().data(),
                     static_cast<ALsizei>(c.Samples().size() * sizeof(std::int16_t)), c.Frequency());
        c.deviceBuffer = b;
        c.deviceGeneration = Audio::Generation();
    }
    return c.deviceBuffer;
}

}  // namespace

void AudioSource::Reflect(TypeBuilder<AudioSource>& t) {
    t.Base<Behaviour>();
    t.Field("clip", &AudioSource::clip);
    t.Field("volume", &AudioSource::volume).Mark("range", "0 1");
    t.Field("pitch", &AudioSource::pitch);
    t.Field("spatialBlend", &AudioSource::spatialBlend).Mark("range", "0 1");
    t.Field("minDistance", &AudioSource::minDistance);
    t.Field("maxDistance", &AudioSource::maxDistance);
    t.Field("loop", &AudioSource::loop);
    t.Field("playOnAwake", &AudioSource::playOnAwake);
    t.Field("mute", &AudioSource::mute);
    t.Method("Play", &AudioSource::Play);
    t.Method("PlayDelayed", &AudioSource::PlayDelayed);
    t.Method("Stop", &AudioSource::Stop);
}

AudioSource::~AudioSource() {
    Release(main_);
    for (auto& v : shots_) Release(v);
}

void AudioSource::OnEnable() {
    auto& list = scene()->Extension<AudioScene>().sources;
    // A second entry would advance the source twice a frame and run its clock at double speed.
    if (std::none_of(list.begin(), list.end(), [this](const Ref<AudioSource>& r) { return r.Get() == this; }))
        list.push_back(this);
}

void AudioSource::OnFirstFrame() {
    if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() {
    Stop();
    if (auto* ext = scene()->FindExtension<AudioScene>())
        std::erase_if(ext->sources, [this](const Ref<AudioSource>& r) { return r.Get() == this; });
}

void AudioSource::OnDestroy() {
    Stop();
}

void AudioSource::Play() {
    PlayDelayed(0);
}

void AudioSource::PlayDelayed(float seconds) {
    // Only the main voice restarts; one-shots already sounding carry on.
    Release(main_);
    mainActive_ = false;
    if (!clip) return;
    main_ = Voice{};
    main_.clip = clip;
    main_.delay = std::max(seconds, 0.0f);
    main_.loop = loop;
    mainActive_ = true;
    // Without a delay the voice starts within this call; otherwise Advance counts the delay down
    // and starts it.
    if (main_.delay <= 0) StartVoice(main_);
}

void AudioSource::PlayOneShot(AudioClip* oneShot, float volumeScale) {
    if (!oneShot) return;
    Voice v;
    v.clip = oneShot;
    v.gainScale = volumeScale;
    v.oneShot = true;
    // Stored before it is started, because StartVoice writes the OpenAL names into the voice it is
    // given and the list's copy must hold them for Release.
    shots_.push_back(v);
    StartVoice(shots_.back());
}

void AudioSource::Stop() {
    Release(main_);
    mainActive_ = false;
    for (auto& v : shots_) Release(v);
    shots_.clear();
}

bool AudioSource::IsPlaying() const {
    // A main voice still waiting out its delay counts as playing.
    return mainActive_ || !shots_.empty();
}
float AudioSource::Time() const {
    return mainActive_ ? main_.time : 0.0f;
}

void AudioSource::SetTime(float seconds) {
    if (!mainActive_ || !main_.clip) return;
    // For a voice that is still waiting this sets only the clock, and StartVoice later begins at
    // that offset.
    main_.time = std::clamp(seconds, 0.0f, main_.clip->Length());
    if (main_.generation == Audio::Generation()) {
        for (unsigned s : {main_.flat, main_.placed})
            if (s) alSourcef(s, AL_SEC_OFFSET, main_.time);
    }
}

float AudioSource::AudibleGain() const {
    if (!IsPlaying() || mute) return 0;
    float distanceGain = 1;
    if (AudioListener* l = AudioListener::Active()) {
        const float d = glm::length(transform()->Position() - l->transform()->Position());
        // The far limit is kept above the near one so that the division below cannot be by zero.
        const float lo = std::max(minDistance, 0.0f), hi = std::max(maxDistance, lo + 1e-4f);
        // Linear fall-off like the device's distance model: with limits 2 and 10, a distance of 4
        // gives 0.75. With blend 0.5 and volume 1 the result is 0.5 + 0.375 = 0.875. Without a
        // listener, distance has no effect.
        distanceGain = std::clamp(1.0f - (std::clamp(d, lo, hi) - lo) / (hi - lo), 0.0f, 1.0f);
    }
    const float blend = std::clamp(spatialBlend, 0.0f, 1.0f);
    return std::max(volume, 0.0f) * ((1 - blend) + blend * distanceGain);
}

float AudioSource::PeakLevel(float seconds) const {
    if (mute || !IsPlaying()) return 0;
    // A placed sound leans into one channel, but no channel hears more than the source's gain.
    const float gain = AudibleGain();
    const float p = std::max(pitch, 0.01f);
    auto ahead = [&](const Voice& v) {
        if (!v.clip) return 0.0f;
        // A waiting voice sounds only in the rest of the window: a delay of 0.01 in a window of
        // 0.045 leaves 0.035 seconds, scaled by pitch into clip time.
        const float wait = v.started ? 0.0f : v.delay;
        if (wait >= seconds) return 0.0f;
        const float from = v.time, to = v.time + (seconds - wait) * p, length = v.clip->Length();
        float most = v.clip->Peak(from, to);
        // A loop about to wrap also looks at its beginning: in a 1 second clip, a window from 0.98
        // to 1.03 adds the first 0.03 seconds.
        if (v.loop && to > length) most = std::max(most, v.clip->Peak(0, to - length));
        return most * v.gainScale;
    };
    float sum = mainActive_ ? ahead(main_) : 0.0f;
    for (const Voice& v : shots_) sum += ahead(v);
    return gain * sum;
}

int AudioSource::Voices() const {
    int n = mainActive_ && main_.started ? 1 : 0;
    for (const Voice& v : shots_) n += v.started ? 1 : 0;
    return n;
}

void AudioSource::StartVoice(Voice& v) {
    // Set before anything can fail, so that a voice without a device still runs its clock to the
    // end and Advance does not try to start it every frame.
    v.started = true;
    if (!Audio::EnsureDevice() || !v.clip) return;
    const ALuint buffer = Buffer(*v.clip);
    ALuint ids[2] = {0, 0};
    alGenSources(2, ids);
    // When OpenAL has no sources left the voice stays silent with its names at 0, which makes Sync
    // and Release skip it.
    if (alGetError() != AL_NO_ERROR) return;
    v.flat = ids[0];
    v.placed = ids[1];
    v.generation = Audio::Generation();
    // Fixed to the listener with no roll-off, this source is heard alike at every distance.
    alSourcei(v.flat, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(v.flat, AL_POSITION, 0, 0, 0);
    alSourcef(v.flat, AL_ROLLOFF_FACTOR, 0);
    for (ALuint s : ids) {
        alSourcei(s, AL_BUFFER, static_cast<ALint>(buffer));
        alSourcei(s, AL_LOOPING, v.loop ? AL_TRUE : AL_FALSE);
        alSourcef(s, AL_SEC_OFFSET, v.time);
    }
    // Gain, pitch and position are set before playing, so the first samples already come out
    // right.
    Sync(v);
#ifdef __EMSCRIPTEN__
    // The browser's OpenAL (emscripten 3.1.6) mishandles the list forms; its sources all start on the
    // same audio clock tick within one call of ours anyway.
    for (ALuint s : ids) alSourcePlay(s);
#else
    // Both sources start together; an offset between two copies of one signal would colour the
    // sound wherever the blend mixes them.
    alSourcePlayv(2, ids);
#endif
}

void AudioSource::Sync(Voice& v) {
    if (!v.flat || v.generation != Audio::Generation()) return;
    const float blend = std::clamp(spatialBlend, 0.0f, 1.0f);
    const float gain = mute ? 0.0f : std::max(volume, 0.0f) * v.gainScale;
    // Advance and PeakLevel apply the same floor, which keeps their clip time in step with the
    // device.
    const float p = std::max(pitch, 0.01f);
    // The two gains add up to the full gain: 0.8 with a blend of 0.25 gives 0.6 flat and 0.2
    // placed.
    alSourcef(v.flat, AL_GAIN, gain * (1 - blend));
    alSourcef(v.placed, AL_GAIN, gain * blend);
    alSourcef(v.flat, AL_PITCH, p);
    alSourcef(v.placed, AL_PITCH, p);
    const glm::vec3 pos = ToAl(transform()->Position());
    alSource3f(v.placed, AL_POSITION, pos.x, pos.y, pos.z);
    alSourcef(v.placed, AL_REFERENCE_DISTANCE, std::max(minDistance, 0.0f));
    alSourcef(v.placed, AL_MAX_DISTANCE, std::max(maxDistance, minDistance + 1e-4f));
    alSourcef(v.placed, AL_ROLLOFF_FACTOR, 1);
}

void AudioSource::Release(Voice& v) {
    // After a reopen these numbers may belong to other voices, so stale ones are only forgotten.
    // Zeroing them below lets a second call do nothing.
    if (v.flat && v.generation == Audio::Generation() && Audio::IsOpen()) {
        ALuint ids[2] = {v.flat, v.placed};
#ifdef __EMSCRIPTEN__
        for (ALuint s : ids) alSourceStop(s);
#else
        alSourceStopv(2, ids);
#endif
        alDeleteSources(2, ids);
    }
    v.flat = v.placed = 0;
}

void AudioSource::Advance(float dt) {
    // Returns false once the voice has played to its end.
    auto step = [&](Voice& v) {
        if (!v.clip) return false;
        float t = dt;
        if (!v.started) {
            v.delay -= t;
            if (v.delay > 0) return true;
            // The time left over after the delay moves the clock on: 0.01 seconds of delay in a
            // 0.016 second frame leaves 0.006.
            t = -v.delay;
            v.delay = 0;
            StartVoice(v);
        }
        const float length = v.clip->Length();
        v.time += t * std::max(pitch, 0.01f);
        if (v.time >= length) {
            // An empty clip ends even when looping, since the remainder below cannot be taken by a
            // length of 0.
            if (!v.loop || length <= 0) return false;
            v.time = std::fmod(v.time, length);
        }
        Sync(v);
        return true;
    };
    if (mainActive_) {
        // The field is copied each frame, so changing `loop` during play takes effect on both the
        // clock and the device.
        main_.loop = loop;
        if (main_.flat && main_.generation == Audio::Generation()) {
            alSourcei(main_.flat, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
            alSourcei(main_.placed, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
        }
        if (!step(main_)) {
            Release(main_);
            mainActive_ = false;
            main_.time = 0;
        }
    }
    // Finished shots are marked by a null clip and erased afterwards, so the list does not change
    // while it is being walked.
    for (auto& v : shots_)
        if (!step(v)) Release(v), v.clip = nullptr;
    std::erase_if(shots_, [](const Voice& v) { return !v.clip; });
}

AudioListener* AudioListener::Active() {
    auto& l = Listeners();
    std::erase_if(l, [](const Ref<AudioListener>& r) { return !r; });
    // The list is in order of enabling, so its last entry is the newest listener.
    return l.empty() ? nullptr : l.back().Get();
}

void AudioListener::OnEnable() {
    Listeners().push_back(this);
}

void AudioListener::OnDisable() {
    // Removing the newest listener hands hearing back to the one enabled before it.
    std::erase_if(Listeners(), [this](const Ref<AudioListener>& r) { return !r || r.Get() == this; });
}

}  // namespace hm
