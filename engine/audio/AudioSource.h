#pragma once
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Behaviour.h"

namespace hm {

// Plays clips at its object's position. The spatial blend fades between a plain 2D sound (0) and a
// sound placed in the world (1) that falls off linearly from minDistance to silence at maxDistance.
// The source keeps its own clip clock, advanced by unscaled frame time × pitch, so IsPlaying and
// Time behave the same with and without a sound device.
class AudioSource final : public Behaviour {
public:
    Ref<AudioClip> clip;
    float volume = 1;
    float pitch = 1;
    float spatialBlend = 0;
    float minDistance = 1;
    float maxDistance = 500;
    bool loop = false;
    bool playOnAwake = false;
    bool mute = false;

    void Play();
    void PlayDelayed(float seconds);
    void PlayOneShot(AudioClip* oneShot, float volumeScale = 1);
    void Stop();  // the clip and every one-shot
    // True from Play (or PlayDelayed, during the delay too) until the clip ends or Stop; one-shots count.
    bool IsPlaying() const;
    float Time() const;  // seconds into the clip
    void SetTime(float seconds);

    // The gain the listener hears from this source now (volume, mute, distance); for tests and meters.
    float AudibleGain() const;
    // The most this source can add to either channel of the mix over the next `seconds`: each voice's
    // gain times the peak of the stretch of its clip it will play (voices whose delay ends in that time
    // count too). The mix keeps the sum over all sources under its ceiling.
    float PeakLevel(float seconds) const;
    int Voices() const;  // sounding voices: the clip and every one-shot, delays over

    static void Reflect(TypeBuilder<AudioSource>& t);

    // Called once per frame by the audio system.
    void Advance(float dt);

    ~AudioSource() override;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnFirstFrame() override;
    void OnDestroy() override;

private:
    struct Voice {
        Ref<AudioClip> clip;
        float delay = 0;
        float time = 0;
        float gainScale = 1;
        bool loop = false;
        bool oneShot = false;
        bool started = false;           // the delay is over
        unsigned flat = 0, placed = 0;  // device sources (2D and 3D halves); 0 without a device
        int generation = -1;            // of the output the device sources belong to
    };
    void StartVoice(Voice& v);
    void Sync(Voice& v);
    void Release(Voice& v);
    void Launch(AudioClip* c, float delay, float gainScale, bool oneShot);

    Voice main_;
    bool mainActive_ = false;
    std::vector<Voice> shots_;
};

}  // namespace hm
