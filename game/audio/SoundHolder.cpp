/*
 * Fades an audio source by splitting the work: the calls only set a target volume, and
 * OnPhysicsStep moves the source towards it. Init must come first, since it finds the source and
 * records the start volume that the other calls scale.
 */
#include "game/audio/SoundHolder.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace game {

void SoundHolder::Init(bool PlayOnAwake) {
    _source = GetComponent<hm::AudioSource>();
    if (!_source) {
        hm::Log::Error("SoundHolder on " + gameObject()->Name() + ": there is no audio source on the object");
        return;
    }
    startVolume = _source->volume;
    currantVolume = PlayOnAwake ? startVolume : 0.0f;
    _source->volume = currantVolume;
    _source->Play();
}

void SoundHolder::ChangeVolume(float Ratio) {
    // The sign is dropped and the ratio capped: from a start volume of 0.8, -0.5 gives 0.4 and 3
    // gives 0.8.
    currantVolume = startVolume * std::min(std::abs(Ratio), 1.0f);
}

void SoundHolder::Mute(bool on) {
    currantVolume = on ? 0.0f : startVolume;
}

void SoundHolder::OnPhysicsStep() {
    hm::AudioSource* s = _source.Get();
    if (!s) return;
    s->volume += (currantVolume - s->volume) * kEasing;
}

void SoundHolder::Reflect(hm::TypeBuilder<SoundHolder>& t) {
    t.Base<hm::Behaviour>();
    t.Field("CurrantVolume", &SoundHolder::currantVolume);
    t.Field("StartVolume", &SoundHolder::startVolume);
    t.Method("Init", &SoundHolder::Init);
    t.Method("ChangeVolume", &SoundHolder::ChangeVolume);
    t.Method("Mute", &SoundHolder::Mute);
}

}  // namespace game
