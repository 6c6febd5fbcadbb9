/*
 * Plays a random clip of a numbered sound variant through the object's AudioSource. OnCreate finds
 * the source, and PlaySound, called from there or from bound calls, checks the source, index and
 * clips before it plays.
 */
#include "kit/objects/ObjectOverallAudio.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"

namespace hm {

void SoundVariant::Reflect(TypeBuilder<SoundVariant>& t) {
    t.Field("clips", &SoundVariant::clips);
}

void ObjectOverallAudio::OnCreate() {
    source = gameObject()->GetComponent<AudioSource>();
    if (!source)
        Log::Error("ObjectOverallAudio on \"" + gameObject()->Name() + "\": no AudioSource on the object");
    // Comes after the lookup, since PlaySound does nothing without a source. The empty test keeps
    // an object without variants from logging an error.
    if (PlayOnAwake && !SoundVariants.empty()) PlaySound(0);
}

void ObjectOverallAudio::PlaySound(int index) {
    AudioSource* s = source.Get();
    // Quiet here, because OnCreate has already logged a missing source.
    if (!s) return;
    const std::string where = "ObjectOverallAudio on \"" + gameObject()->Name() + "\": ";
    if (index < 0 || index >= static_cast<int>(SoundVariants.size())) {
        Log::Error(where + "no sound variant " + std::to_string(index));
        return;
    }
    const SoundVariant& variant = SoundVariants[index];
    if (variant.clips.empty()) {
        Log::Error(where + "sound variant " + std::to_string(index) + " has no clips");
        return;
    }
    AudioClip* clip = variant.clips[Random::Range(0, variant.Length())].Get();
    if (!clip) {
        Log::Error(where + "a clip of sound variant " + std::to_string(index) + " is missing");
        return;
    }
    // Read only when a sound starts: a time scale of 0.5 gives pitch 0.5, and this class does not
    // adjust it again until the next play.
    s->pitch = Time::TimeScale();
    s->PlayOneShot(clip);
}

void ObjectOverallAudio::Reflect(TypeBuilder<ObjectOverallAudio>& t) {
    t.Base<Behaviour>();
    t.Field("PlayOnAwake", &ObjectOverallAudio::PlayOnAwake)
        .Field("SoundVariants", &ObjectOverallAudio::SoundVariants)
        .Field("source", &ObjectOverallAudio::source);
    t.Method("PlaySound", &ObjectOverallAudio::PlaySound);
}

}  // namespace hm
