// A sound or the music a designer replaces with their own file: WAV or Ogg Vorbis. Both targets (wav,
// ogg) run this one entry point, which tells the formats apart by their first bytes; only their seeds
// and corpora differ.
#include "engine/audio/AudioClip.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<unsigned char> bytes(data, data + size);
    std::vector<std::int16_t> samples;
    int channels = 0, frequency = 0;
    if (hm::AudioClip::DecodeFile(bytes, samples, channels, frequency).empty() &&
        (channels < 1 || channels > 2 || frequency <= 0))
        __builtin_trap();  // a clip the mixer cannot play was accepted
    return 0;
}
