#include "game/audio/SoundData.h"

#include <cmath>

#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"

namespace game {

const SoundItem* SoundData::Find(std::string_view id) const {
    for (const SoundItem& item : soundItems)
        if (item.id == id) return &item;
    return nullptr;
}

void SoundItem::SetClips(const std::vector<hm::AudioClip*>& clips) {
    _clips.clear();
    loaded_.clear();
    for (hm::AudioClip* c : clips) {
        _clips.push_back(c ? c->Name() : std::string());
        loaded_.emplace_back(c);
    }
    failed_.assign(clips.size(), false);
}

float SoundItem::PlayPitch() const {
    if (PitchJitter <= 0) return Pitch;
    return Pitch * std::exp2(hm::Random::Range(-PitchJitter, PitchJitter) / 12.0f);
}

hm::AudioClip* SoundItem::Clip() const {
    if (_clips.empty()) return nullptr;
    const auto i = static_cast<std::size_t>(hm::Random::Range(0, static_cast<int>(_clips.size())));
    if (loaded_.size() != _clips.size()) {
        loaded_.assign(_clips.size(), nullptr);
        failed_.assign(_clips.size(), false);
    }
    if (hm::AudioClip* c = loaded_[i].Get()) return c;
    // A file that failed once is not read again on every play; its error was logged the first time.
    if (failed_[i]) return nullptr;
    try {
        // The path stays inside the content root or the generated sounds, whatever the table says.
        const std::string file = hm::Assets::Resolve(_clips[i]).string();
        loaded_[i] = hm::AudioClip::Load(file);
    } catch (const hm::AssetError& e) {
        hm::Log::Error(std::string("Sound \"") + id + "\": " + e.what());
    }
    if (!loaded_[i]) failed_[i] = true;
    return loaded_[i].Get();
}

}  // namespace game
