#pragma once
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflection.h"

namespace hm {

// One sound with its takes: each play picks one of them at random, so a repeated footstep or knock
// does not sound mechanical.
struct SoundVariant {
    std::vector<Ref<AudioClip>> clips;
    int Length() const { return static_cast<int>(clips.size()); }

    static void Reflect(TypeBuilder<SoundVariant>& t);
};

// Plays its sounds on the AudioSource of its object, each overlapping what already sounds. The pitch
// follows the time scale, so slow motion slows the sound with it.
class ObjectOverallAudio : public Behaviour {
public:
    bool PlayOnAwake = false;
    std::vector<SoundVariant> SoundVariants;
    Ref<AudioSource> source;

    // A random take of SoundVariants[index]. An index without a variant or a variant without takes is
    // a mistake in the scene: logged, naming the object, and nothing plays.
    void PlaySound(int index);

    static void Reflect(TypeBuilder<ObjectOverallAudio>& t);

protected:
    void OnCreate() override;
};

}  // namespace hm
