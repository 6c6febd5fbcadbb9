/*
 * Turns WAV and Ogg Vorbis bytes into interleaved 16-bit samples and keeps the resulting clips by
 * name in the current runtime. Load tries the map, reads the whole file, lets DecodeFile pick a
 * decoder by the first four bytes and hands the result to Create, which stores it. A decoder
 * reports failure as a non-empty reason, so a failed load stores nothing and the next call tries
 * again. Peak levels are worked out from the samples on first request and then reused.
 */
#include "engine/audio/AudioClip.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>

#include <vorbis/vorbisfile.h>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

namespace hm {

namespace {

struct Clips {
    std::map<std::string, std::unique_ptr<AudioClip>> byPath;
};

std::map<std::string, std::unique_ptr<AudioClip>>& Cache() {
    return Runtime::Current().Part<Clips>().byPath;
}

std::uint32_t U32(const unsigned char* p) {
    // The top byte is widened to unsigned first: as an int, a byte of 0x80 or more shifted by 24
    // would not fit.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t(p[3]) << 24);
}
std::uint16_t U16(const unsigned char* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

// Decodes a RIFF/WAVE image; returns an empty string on success, else the reason.
std::string Decode(const std::vector<unsigned char>& d, std::vector<std::int16_t>& out, int& channels,
                   int& rate) {
    if (d.size() < 12 || std::memcmp(d.data(), "RIFF", 4) != 0 || std::memcmp(d.data() + 8, "WAVE", 4) != 0)
        return "not a RIFF/WAVE file";
    int format = 0, bits = 0;
    bool haveFmt = false;
    std::size_t pos = 12;
    // Walks the chunks, each a four-byte tag and a four-byte length before its body; fewer than 8
    // bytes left over end the walk.
    while (pos + 8 <= d.size()) {
        std::size_t size = U32(&d[pos + 4]);
        const std::size_t body = pos + 8;
        // A writer that streams (to a pipe, say) cannot go back to fill in the lengths and leaves them
        // too large, often 0xFFFFFFFF; its samples run to the end of the file. The RIFF length is never
        // trusted for the same reason.
        if (body + size > d.size() && std::memcmp(&d[pos], "data", 4) == 0) size = d.size() - body;
        if (body + size > d.size()) return "a chunk runs past the end of the file";
        if (std::memcmp(&d[pos], "fmt ", 4) == 0) {
            // The last field read below, the bit depth, ends at byte 16.
            if (size < 16) return "the format chunk is too short";
            format = U16(&d[body]);
            channels = U16(&d[body + 2]);
            rate = static_cast<int>(U32(&d[body + 4]));
            bits = U16(&d[body + 14]);
            // The sub-format sits in bytes 24 and 25, hence the minimum of 26. In a shorter chunk
            // the format stays 0xFFFE and the data branch refuses it.
            if (format == 0xFFFE && size >= 26) format = U16(&d[body + 24]);  // extensible: the sub-format
            haveFmt = true;
        } else if (std::memcmp(&d[pos], "data", 4) == 0) {
            if (!haveFmt) return "the data chunk comes before the format chunk";
            if (channels < 1 || channels > 2) return "only mono and stereo are supported";
            if (rate <= 0) return "the sample rate is 0";
            const bool pcm = format == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
            const bool flt = format == 3 && bits == 32;
            if (!pcm && !flt)
                return "unsupported sample format " + std::to_string(format) + "/" + std::to_string(bits);
            const std::size_t bytes = static_cast<std::size_t>(bits / 8);
            const std::size_t n = size / bytes;
            // Drops a trailing partial frame: 10 bytes of 16-bit stereo give n = 5, and 4 samples
            // are kept.
            out.resize(n - n % static_cast<std::size_t>(channels));
            for (std::size_t i = 0; i < out.size(); ++i) {
                const unsigned char* p = &d[body + i * bytes];
                if (flt) {
                    float f;
                    std::memcpy(&f, p, 4);
                    // Clamped before the cast, because converting a float outside the 16-bit range
                    // is undefined.
                    f = f > 1 ? 1 : (f < -1 ? -1 : (f == f ? f : 0));  // NaN: silence
                    out[i] = static_cast<std::int16_t>(f * 32767.0f);
                } else if (bits == 8) {
                    // 8-bit WAV samples are unsigned around 128: 0 becomes -32768, 128 becomes 0
                    // and 255 becomes 32512.
                    out[i] = static_cast<std::int16_t>((p[0] - 128) << 8);
                } else {
                    // Keep the top 16 bits of 16/24/32-bit little-endian samples.
                    out[i] = static_cast<std::int16_t>(p[bytes - 2] | (p[bytes - 1] << 8));
                }
            }
            return {};
        }
        // Chunk bodies are padded to an even length that the size field leaves out, so a body of 5
        // bytes advances by 6.
        pos = body + size + (size & 1);
    }
    return haveFmt ? "no data chunk" : "no format chunk";
}

// The longest clip decoded: a few bytes of a hostile file must not make us allocate gigabytes.
constexpr std::size_t kMaxFrames = std::size_t(48000) * 60 * 20;

// libvorbisfile reads through these from the file's bytes in memory.
struct MemoryStream {
    const std::vector<unsigned char>& bytes;
    std::size_t at = 0;
};
std::size_t StreamRead(void* to, std::size_t size, std::size_t count, void* stream) {
    auto* s = static_cast<MemoryStream*>(stream);
    // A read near the end is cut to what is left; at the end it returns 0, which the library takes
    // as end of file.
    const std::size_t want = size * count, left = s->bytes.size() - s->at, n = want < left ? want : left;
    std::memcpy(to, s->bytes.data() + s->at, n);
    s->at += n;
    return size ? n / size : 0;
}
int StreamSeek(void* stream, ogg_int64_t offset, int whence) {
    auto* s = static_cast<MemoryStream*>(stream);
    const ogg_int64_t base = whence == SEEK_SET   ? 0
                             : whence == SEEK_CUR ? static_cast<ogg_int64_t>(s->at)
                                                  : static_cast<ogg_int64_t>(s->bytes.size());
    const ogg_int64_t to = base + offset;
    // A target outside the bytes is refused with the position unchanged, which keeps the
    // subtraction in StreamRead from wrapping below zero.
    if (to < 0 || to > static_cast<ogg_int64_t>(s->bytes.size())) return -1;
    s->at = static_cast<std::size_t>(to);
    return 0;
}
long StreamTell(void* stream) {
    return static_cast<long>(static_cast<MemoryStream*>(stream)->at);
}

// Decodes an Ogg Vorbis image (with libvorbisfile, whose checks a hostile stream has been thrown at far
// more than stb_vorbis's); returns an empty string on success, else the reason.
std::string DecodeVorbis(const std::vector<unsigned char>& d, std::vector<std::int16_t>& out, int& channels,
                         int& rate) {
    MemoryStream stream{d};
    OggVorbis_File vf;
    // No close callback: the stream only borrows the caller's bytes, so ov_clear has nothing to
    // close.
    const ov_callbacks io{StreamRead, StreamSeek, nullptr, StreamTell};
    if (const int e = ov_open_callbacks(&stream, &vf, nullptr, 0, io); e != 0)
        return "not an Ogg Vorbis file (decoder error " + std::to_string(e) + ")";
    std::string why;
    const vorbis_info* info = ov_info(&vf, -1);
    channels = info ? info->channels : 0;
    rate = info ? static_cast<int>(info->rate) : 0;
    if (channels < 1 || channels > 2)
        why = "only mono and stereo are supported";
    else if (rate <= 0)
        why = "the sample rate is 0";
    char chunk[8192];
    int section = 0, holes = 0;
    while (why.empty()) {
        // 16-bit little-endian signed samples, interleaved; a stream whose layout changes part way
        // (a chained file) is cut there.
        const long got = ov_read(&vf, chunk, sizeof chunk, 0, 2, 1, &section);
        // Up to 999 gaps are skipped; the 1000th falls through to the error below, so a stream
        // made of gaps cannot keep the loop busy.
        if (got == OV_HOLE && ++holes < 1000) continue;  // a gap in the data: vorbisfile goes on after it
        if (got < 0) {
            why = "a damaged stream (decoder error " + std::to_string(got) + ")";
            break;
        }
        if (got == 0) break;
        const vorbis_info* now = ov_info(&vf, -1);
        // What was decoded before the change is kept and counts as success.
        if (!now || now->channels != channels || now->rate != rate) break;
        const std::size_t first = out.size();
        out.resize(first + static_cast<std::size_t>(got) / 2);
        std::memcpy(out.data() + first, chunk, static_cast<std::size_t>(got) / 2 * 2);
        // Checked after each chunk, so the samples overshoot the limit by no more than one chunk,
        // 4096 values.
        if (out.size() / static_cast<std::size_t>(channels) > kMaxFrames) why = "longer than 20 minutes";
    }
    ov_clear(&vf);
    // Channels may be 0 here when the header gave no info, so the divisor falls back to 1.
    out.resize(out.size() - out.size() % static_cast<std::size_t>(channels > 0 ? channels : 1));
    if (why.empty() && out.empty()) why = "no samples";
    return why;
}

}  // namespace

std::string AudioClip::DecodeFile(const std::vector<unsigned char>& data, std::vector<std::int16_t>& samples,
                                  int& channels, int& frequency) {
    // DecodeVorbis appends to the samples, so they must start empty.
    samples.clear();
    channels = frequency = 0;
    if (data.size() >= 4 && std::memcmp(data.data(), "OggS", 4) == 0)
        return DecodeVorbis(data, samples, channels, frequency);
    return Decode(data, samples, channels, frequency);
}

AudioClip* AudioClip::Load(const std::string& path) {
    auto& cache = Cache();
    // The key is the path exactly as written, so two spellings of one file make two clips. A clip
    // made by Create under this name is found here too.
    if (auto it = cache.find(path); it != cache.end()) return it->second.get();
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Log::Error("Audio clip " + path + ": cannot open the file");
        return nullptr;
    }
    std::vector<unsigned char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::int16_t> samples;
    int channels = 0, rate = 0;
    if (std::string why = DecodeFile(data, samples, channels, rate); !why.empty()) {
        Log::Error("Audio clip " + path + ": " + why);
        return nullptr;
    }
    return Create(path, std::move(samples), channels, rate);
}

AudioClip* AudioClip::Create(std::string name, std::vector<std::int16_t> samples, int channels,
                             int frequency) {
    auto clip = std::make_unique<AudioClip>();
    clip->name_ = name;
    // Out-of-range values are coerced instead of refused; SampleFrames and Length divide by these
    // two fields, so neither may be 0.
    clip->channels_ = channels < 1 ? 1 : (channels > 2 ? 2 : channels);
    clip->frequency_ = frequency > 0 ? frequency : 44100;
    clip->samples_ = std::move(samples);
    clip->samples_.resize(clip->samples_.size() -
                          clip->samples_.size() % static_cast<std::size_t>(clip->channels_));
    AudioClip* raw = clip.get();
    Cache()[std::move(name)] = std::move(clip);
    return raw;
}

float AudioClip::Peak() const {
    // A negative peak means not yet measured. One pass fills both the overall peak and the table
    // per block, with the block count rounded up: 600 frames need 3 blocks of 256.
    if (peak_ < 0) {
        const int frames = SampleFrames();
        const int blocks = (frames + kPeakBlock - 1) / kPeakBlock;
        blockPeaks_.assign(static_cast<std::size_t>(blocks), 0.0f);
        peak_ = 0;
        for (int i = 0; i < frames * channels_; ++i) {
            // Dividing by 32768 puts the lowest sample, -32768, at exactly 1.
            const float v = std::abs(static_cast<float>(samples_[static_cast<std::size_t>(i)])) / 32768.0f;
            float& block = blockPeaks_[static_cast<std::size_t>(i / channels_ / kPeakBlock)];
            block = std::max(block, v);
            peak_ = std::max(peak_, v);
        }
    }
    return peak_;
}

float AudioClip::Peak(float from, float to) const {
    // Called for its side effect: it fills the block table used below.
    Peak();
    if (blockPeaks_.empty() || to <= from) return 0;
    const auto blocks = static_cast<int>(blockPeaks_.size());
    // The range widens to whole blocks, so the result may be louder than the exact span. At 44100
    // Hz, 0.01 to 0.02 seconds is frames 441 to 882, which takes in blocks 1 to 3, frames 256 to
    // 1023.
    const int first =
        std::clamp(static_cast<int>(from * static_cast<float>(frequency_)) / kPeakBlock, 0, blocks);
    const int last =
        std::clamp(static_cast<int>(to * static_cast<float>(frequency_)) / kPeakBlock + 1, 0, blocks);
    float most = 0;
    for (int b = first; b < last; ++b) most = std::max(most, blockPeaks_[static_cast<std::size_t>(b)]);
    return most;
}

}  // namespace hm
