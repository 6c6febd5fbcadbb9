#pragma once
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflection.h"

namespace game {

// One entry of the sound table: an id, its clip variants and how its source is set up.
struct SoundItem {
    std::string name;
    std::string id;
    // Content paths of the variants (WAV files of the content root or of the generated sounds).
    std::vector<std::string> _clips;
    float Volume = 1;
    float Pitch = 1;
    float SpatialBlend = 0;
    float MaxDistance = 500;
    // Each play is tuned up or down by up to this many semitones (the engine's seeded random source), so a
    // sound heard many times in a fight does not repeat itself exactly.
    float PitchJitter = 0;

    // The pitch of one play: Pitch, moved by the jitter.
    float PlayPitch() const;

    // One variant, each equally likely; loaded on first use. Null (with an error naming the file) when
    // the chosen file cannot be read, or when the entry has no clip at all.
    hm::AudioClip* Clip() const;

    // Puts clips made in code in place of the files (generators and tests).
    void SetClips(const std::vector<hm::AudioClip*>& clips);

    static void Reflect(hm::TypeBuilder<SoundItem>& t) {
        t.Field("name", &SoundItem::name);
        t.Field("id", &SoundItem::id);
        t.Field("_clips", &SoundItem::_clips);
        t.Field("Volume", &SoundItem::Volume).Mark("range", "0 1");
        t.Field("Pitch", &SoundItem::Pitch);
        t.Field("SpatialBlend", &SoundItem::SpatialBlend).Mark("range", "0 1");
        t.Field("MaxDistance", &SoundItem::MaxDistance);
        t.Field("PitchJitter", &SoundItem::PitchJitter);
    }

private:
    mutable std::vector<hm::Ref<hm::AudioClip>> loaded_;
    mutable std::vector<bool> failed_;
};

}  // namespace game
