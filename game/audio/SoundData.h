#pragma once
#include <string_view>
#include <vector>

#include "engine/assets/DataAsset.h"
#include "game/audio/SoundItem.h"

namespace game {

// The designers' sound table (content/data/sound_data.json).
class SoundData : public hm::DataAsset {
public:
    std::vector<SoundItem> soundItems;

    const std::vector<SoundItem>& Sounds() const { return soundItems; }
    // The first entry whose id equals `id` exactly (letter case counts); null when there is none.
    const SoundItem* Find(std::string_view id) const;

    static void Reflect(hm::TypeBuilder<SoundData>& t) {
        t.Base<hm::DataAsset>();
        t.Field("soundItems", &SoundData::soundItems);
    }
};

}  // namespace game
