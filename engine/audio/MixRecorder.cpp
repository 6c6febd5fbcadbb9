#include "engine/audio/MixRecorder.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "engine/audio/Audio.h"

namespace hm {

namespace {

constexpr int kChannels = 2;
constexpr int kBytesPerSample = 2;
// Frames rendered per call: large enough to be cheap, small enough to keep the buffer small.
constexpr int kChunk = 4096;

void U32(std::ofstream& out, std::uint32_t v) {
    const unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                                static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
    out.write(reinterpret_cast<const char*>(b), 4);
}

void U16(std::ofstream& out, std::uint16_t v) {
    const unsigned char b[2] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8)};
    out.write(reinterpret_cast<const char*>(b), 2);
}

}  // namespace

MixRecorder::~MixRecorder() {
    std::string why;
    if (out_.is_open()) Finish(why);
}

bool MixRecorder::Open(const std::string& path, std::string& why) {
    out_.open(path, std::ios::binary | std::ios::trunc);
    if (!out_) {
        why = path + ": cannot be written (" + std::strerror(errno) + ")";
        out_ = std::ofstream();
        return false;
    }
    path_ = path;
    seconds_ = 0;
    frames_ = 0;
    WriteHeader(0);
    return static_cast<bool>(out_);
}

void MixRecorder::WriteHeader(std::uint32_t dataBytes) {
    out_.write("RIFF", 4);
    U32(out_, 36 + dataBytes);
    out_.write("WAVEfmt ", 8);
    U32(out_, 16);
    U16(out_, 1);  // PCM
    U16(out_, kChannels);
    U32(out_, Audio::kLoopbackFrequency);
    U32(out_, Audio::kLoopbackFrequency * kChannels * kBytesPerSample);
    U16(out_, kChannels * kBytesPerSample);
    U16(out_, 8 * kBytesPerSample);
    out_.write("data", 4);
    U32(out_, dataBytes);
}

void MixRecorder::Advance(double seconds) {
    if (!out_.is_open()) return;
    seconds_ += std::max(seconds, 0.0);
    // Counted from the start, not per call, so that frames of 1/60 s add up to the run's length exactly.
    const auto due = static_cast<std::int64_t>(std::llround(seconds_ * Audio::kLoopbackFrequency));
    std::vector<std::int16_t> pcm;
    while (frames_ < due) {
        const int n = static_cast<int>(std::min<std::int64_t>(due - frames_, kChunk));
        std::vector<float> mix = Audio::RenderMix(n);
        // Without a loopback output the time still passes, in silence.
        mix.resize(static_cast<std::size_t>(n) * kChannels, 0.0f);
        pcm.resize(mix.size());
        for (std::size_t i = 0; i < mix.size(); ++i)
            pcm[i] = static_cast<std::int16_t>(std::lround(std::clamp(mix[i], -1.0f, 1.0f) * 32767.0f));
        out_.write(reinterpret_cast<const char*>(pcm.data()),
                   static_cast<std::streamsize>(pcm.size() * sizeof(std::int16_t)));
        frames_ += n;
    }
}

bool MixRecorder::Finish(std::string& why) {
    if (!out_.is_open()) return true;
    const std::int64_t bytes = frames_ * kChannels * kBytesPerSample;
    // A WAV file counts its bytes in 32 bits: a longer run keeps the largest length it can say.
    const auto said = static_cast<std::uint32_t>(
        std::min<std::int64_t>(bytes, std::numeric_limits<std::uint32_t>::max() - 36));
    out_.seekp(0);
    WriteHeader(said);
    out_.close();
    if (out_.fail()) {
        why = path_ + ": could not be written whole";
        return false;
    }
    return true;
}

}  // namespace hm
