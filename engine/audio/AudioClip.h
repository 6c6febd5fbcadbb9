#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Reflection.h"

namespace hm {

// Sound samples in memory: 16-bit PCM, one or two channels. Clips are shared and live for the
// program's life; the backend uploads each to the device once, on first play.
class AudioClip final : public Object {
public:
    // Reads a WAV file (PCM 8/16/24/32-bit or 32-bit float, mono or stereo) or an Ogg Vorbis file (.ogg,
    // .oga, through libvorbisfile; told apart by their first bytes); cached by path. A missing or broken file
    // logs an error naming the file and the reason and gives nullptr (the sound stays silent). A WAV written
    // as a stream, its lengths left too large, plays to the end of the file.
    static AudioClip* Load(const std::string& path);
    // The decoding behind Load, on a file's bytes: an empty string on success, else the reason.
    static std::string DecodeFile(const std::vector<unsigned char>& data, std::vector<std::int16_t>& samples,
                                  int& channels, int& frequency);
    // A clip made in code (generators, tests); kept under `name` like a loaded one.
    static AudioClip* Create(std::string name, std::vector<std::int16_t> samples, int channels,
                             int frequency);

    const std::string& Name() const { return name_; }
    int Channels() const { return channels_; }
    int Frequency() const { return frequency_; }
    int SampleFrames() const { return static_cast<int>(samples_.size()) / channels_; }
    float Length() const { return static_cast<float>(SampleFrames()) / static_cast<float>(frequency_); }
    const std::vector<std::int16_t>& Samples() const { return samples_; }
    // The largest sample's size, 0 to 1, over the whole clip or over [from, to) seconds into it; what the
    // mix's headroom is reckoned from.
    float Peak() const;
    float Peak(float from, float to) const;

    static void Reflect(TypeBuilder<AudioClip>&) {}

    // Backend bookkeeping: the device buffer and the device generation it belongs to.
    unsigned deviceBuffer = 0;
    int deviceGeneration = -1;

private:
    std::string name_;
    int channels_ = 1;
    int frequency_ = 44100;
    std::vector<std::int16_t> samples_;
    mutable std::vector<float> blockPeaks_;  // per kPeakBlock frames, reckoned on first ask
    mutable float peak_ = -1;
    static constexpr int kPeakBlock = 256;
};

}  // namespace hm
