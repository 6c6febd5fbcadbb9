// Writes the game's sound clips as 16-bit mono WAV files at 44.1 kHz into the folder given on the command
// line (the build then encodes the music to Ogg Vorbis). Everything is synthesised from a fixed seed, so
// every build writes the same bytes.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr double kTau = 2 * std::numbers::pi;

using Buffer = std::vector<double>;

// A small linear-congruential noise source: the standard library's engines are exact too, but their
// distributions are not specified bit for bit across library versions.
class Noise {
public:
    explicit Noise(std::uint32_t seed) : state_(seed) {}
    double Next() {
        // The arithmetic is unsigned, so overflow wraps modulo 2^32 by definition. A signed state
        // would make it undefined.
        state_ = state_ * 1664525u + 1013904223u;
        // The lowest bits of such a generator repeat quickly, so they are dropped. The upper 24
        // bits map to -1 up to just below 1: 0 gives -1 and 2^23 gives 0.
        return static_cast<double>(state_ >> 8) / static_cast<double>(1u << 24) * 2.0 - 1.0;
    }

private:
    std::uint32_t state_;
};

// Truncates, so 0.25 s gives 5512 samples, not 5512.5. Times must not be negative, because callers
// cast the result to an unsigned size.
int Samples(double seconds) {
    return static_cast<int>(seconds * kRate);
}

Buffer Silence(double seconds) {
    return Buffer(static_cast<std::size_t>(Samples(seconds)), 0.0);
}

// Attack and exponential decay; keeps clicks out of every edge.
double Envelope(double t, double length, double attack, double decay) {
    if (t < 0 || t > length) return 0;
    // An attack of 0 means full level at once, and testing for it first avoids a division by zero.
    double a = attack > 0 ? std::min(1.0, t / attack) : 1.0;
    // The last 10 ms fall linearly to zero whatever the decay: 5 ms before the end the factor is
    // 0.5.
    double release = std::min(1.0, (length - t) / 0.01);
    // The decay is a rate per second. A value of 70 leaves about 3% of the level after 0.05 s.
    return a * std::exp(-t * decay) * release;
}

// A tone with a few harmonics, sliding from f0 to f1.
void AddTone(Buffer& b, double start, double length, double f0, double f1, double gain, double decay,
             std::vector<double> harmonics = {1.0}, double attack = 0.005) {
    // The phase is summed sample by sample because the frequency slides. Taking sin(kTau * f * t)
    // with a moving f would overshoot: a slide from 180 to 900 Hz would end at 1620 Hz.
    double phase = 0;
    const int first = Samples(start);
    const int n = Samples(length);
    // The buffer grows when the tone runs past its end and never shrinks here, so the length a
    // caller passes to Silence is only a minimum.
    if (b.size() < static_cast<std::size_t>(first + n)) b.resize(static_cast<std::size_t>(first + n), 0.0);
    for (int i = 0; i < n; ++i) {
        double t = static_cast<double>(i) / kRate;
        double f = f0 + (f1 - f0) * (t / length);
        phase += kTau * f / kRate;
        double v = 0;
        // Entry h sounds at h + 1 times the fundamental, and a 0 skips that harmonic. Multiplying
        // the shared phase keeps the harmonics locked together during a slide.
        for (std::size_t h = 0; h < harmonics.size(); ++h) v += harmonics[h] * std::sin(phase * (h + 1));
        // Adding mixes the tone with what is already there. Sums may pass 1, since Write rescales
        // the finished clip.
        b[static_cast<std::size_t>(first + i)] += v * gain * Envelope(t, length, attack, decay);
    }
}

// Noise through a one-pole low-pass whose cut-off slides from c0 to c1 (0..1 of the sample rate).
void AddNoise(Buffer& b, double start, double length, double c0, double c1, double gain, double decay,
              std::uint32_t seed, double attack = 0.002) {
    // A fresh source for each call makes the noise depend on its seed alone, not on which clips
    // were made earlier.
    Noise noise(seed);
    double y = 0;
    const int first = Samples(start);
    const int n = Samples(length);
    if (b.size() < static_cast<std::size_t>(first + n)) b.resize(static_cast<std::size_t>(first + n), 0.0);
    for (int i = 0; i < n; ++i) {
        double t = static_cast<double>(i) / kRate;
        double c = c0 + (c1 - c0) * (t / length);
        // Each sample closes the share c of the gap to the new noise value: from 0 towards 0.8
        // with c = 0.25 gives 0.2. Small values sound dull, 1 passes the noise unchanged, and
        // within 0..1 the result stays bounded.
        y += c * (noise.Next() - y);
        b[static_cast<std::size_t>(first + i)] += y * gain * Envelope(t, length, attack, decay);
    }
}

// Quiet clips are raised as well as loud ones lowered, so the gains in the clip functions only set
// the balance within one clip.
void Normalise(Buffer& b, double peak) {
    double m = 0;
    for (double v : b) m = std::max(m, std::abs(v));
    // An empty or silent buffer has no peak to divide by and is left alone.
    if (m <= 0) return;
    for (double& v : b) v *= peak / m;
}

// The buffer is taken by value, so normalising does not touch the caller's samples. Returns false
// if the stream has failed.
bool Write(const std::filesystem::path& file, Buffer b, double peak = 0.8) {
    Normalise(b, peak);
    std::vector<std::int16_t> pcm(b.size());
    // At a peak of 0.8 the loudest sample becomes 26214. The clamp keeps the conversion within 16
    // bits if a larger peak is asked for.
    for (std::size_t i = 0; i < b.size(); ++i)
        pcm[i] = static_cast<std::int16_t>(std::lround(std::clamp(b[i], -1.0, 1.0) * 32767.0));
    std::ofstream out(file, std::ios::binary);
    // These helpers write bytes in the machine's own order. WAV fields are little-endian, so the
    // tool relies on a little-endian host.
    auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    const auto bytes = static_cast<std::uint32_t>(pcm.size() * 2);
    out.write("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 36 bytes of remaining header plus the
    // samples.
    u32(36 + bytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(1);
    u32(kRate);
    // Bytes per second: one channel of 2 bytes per sample, so 44100.
    u32(kRate * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(bytes);
    out.write(reinterpret_cast<const char*>(pcm.data()), static_cast<std::streamsize>(bytes));
    // Stream errors stick, so this one test also catches a failed open or an earlier failed write.
    if (!out) std::fprintf(stderr, "hm_make_sounds: cannot write %s\n", file.string().c_str());
    return static_cast<bool>(out);
}

// The layers hits are built from: each a short source of its own, so that one impact is a bright crack,
// a body underneath and, for cuts, a wet part, mixed at the levels each sound wants.

// A transient: a few milliseconds of noise with its low end taken away, the part that makes a hit land.
void AddCrack(Buffer& b, double start, double length, double gain, std::uint32_t seed) {
    Noise noise(seed);
    double low = 0;
    const int first = Samples(start);
    const int n = Samples(length);
    if (b.size() < static_cast<std::size_t>(first + n)) b.resize(static_cast<std::size_t>(first + n), 0.0);
    for (int i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double x = noise.Next();
        low += 0.08 * (x - low);
        b[static_cast<std::size_t>(first + i)] +=
            (x - low) * gain * Envelope(t, length, 0.0005, 6.0 / length);
    }
}

// A body: a low sine dropping fast in pitch, the weight of a blow into something soft and heavy.
void AddThump(Buffer& b, double start, double length, double f0, double f1, double gain) {
    double phase = 0;
    const int first = Samples(start);
    const int n = Samples(length);
    if (b.size() < static_cast<std::size_t>(first + n)) b.resize(static_cast<std::size_t>(first + n), 0.0);
    for (int i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double f = f1 + (f0 - f1) * std::exp(-t * 30.0);
        phase += kTau * f / kRate;
        // A little saturation gives the thump a chest rather than a pure tone.
        const double v = std::tanh(1.8 * std::sin(phase)) / std::tanh(1.8);
        b[static_cast<std::size_t>(first + i)] += v * gain * Envelope(t, length, 0.001, 5.0 / length);
    }
}

// A wet part: band-passed noise opened and closed by small random blips, the squelch of a cut.
void AddWet(Buffer& b, double start, double length, double gain, std::uint32_t seed) {
    Noise noise(seed), blips(seed * 7u + 3u);
    double lo = 0, hi = 0, gate = 0;
    const int first = Samples(start);
    const int n = Samples(length);
    if (b.size() < static_cast<std::size_t>(first + n)) b.resize(static_cast<std::size_t>(first + n), 0.0);
    for (int i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double x = noise.Next();
        hi += 0.25 * (x - hi);
        lo += 0.03 * (x - lo);
        if (i % Samples(0.008) == 0) gate = 0.4 + 0.6 * std::abs(blips.Next());
        b[static_cast<std::size_t>(first + i)] +=
            (hi - lo) * gate * gain * Envelope(t, length, 0.004, 3.5 / length);
    }
}

// Metal: inharmonic partials ringing down, a blade on armour.
void AddClank(Buffer& b, double start, double length, double f, double gain) {
    const double ratios[] = {1.0, 2.32, 4.25, 6.63};
    const double gains[] = {1.0, 0.6, 0.35, 0.2};
    for (int k = 0; k < 4; ++k)
        AddTone(b, start, length * (1.0 - 0.18 * k), f * ratios[k], f * ratios[k] * 0.998, gain * gains[k],
                (5.0 + 3.0 * k) / length, {1.0}, 0.0008);
}

// Air: noise through a band that sweeps up and back down, loudest in the middle, a blade passing.
void AddWhoosh(Buffer& b, double start, double length, double gain, double brightness, std::uint32_t seed) {
    Noise noise(seed);
    double lo = 0, hi = 0;
    const int first = Samples(start);
    const int n = Samples(length);
    if (b.size() < static_cast<std::size_t>(first + n)) b.resize(static_cast<std::size_t>(first + n), 0.0);
    for (int i = 0; i < n; ++i) {
        const double u = static_cast<double>(i) / n;
        const double bell = std::sin(std::numbers::pi * u);
        const double c = 0.02 + brightness * bell * bell;
        const double x = noise.Next();
        hi += c * (x - hi);
        lo += 0.2 * c * (x - lo);
        b[static_cast<std::size_t>(first + i)] += (hi - lo) * gain * std::pow(bell, 1.5);
    }
}

Buffer BodyHit(int v) {
    const auto s = static_cast<std::uint32_t>(v);
    Buffer b = Silence(0.35);
    AddCrack(b, 0, 0.010 + 0.003 * v, 0.9, 201u + s);
    AddThump(b, 0.002, 0.22 + 0.03 * v, 170.0 - 15 * v, 48.0 + 4 * v, 0.9);
    AddNoise(b, 0, 0.06, 0.3, 0.08, 0.5, 40, 211u + s);  // the slap of skin and cloth
    AddWet(b, 0.01, 0.09 + 0.02 * v, 0.35 + 0.15 * v, 221u + s);
    return b;
}

Buffer ObjectHit(int v) {
    const auto s = static_cast<std::uint32_t>(v);
    Buffer b = Silence(0.35);
    AddCrack(b, 0, 0.008, 0.8, 231u + s);
    AddTone(b, 0, 0.18, 410.0 + 70 * v, 360.0 + 70 * v, 0.55, 26, {1.0, 0.0, 0.45, 0.2});
    AddThump(b, 0.001, 0.15, 140, 70, 0.45);
    if (v == 2) AddClank(b, 0, 0.3, 820, 0.25);
    return b;
}

// A blade on worn armour: a hard, bright crack, the plate ringing at a pitch of its own, and a dull knock
// of the body behind it; no flesh.
Buffer ArmorHit(int v) {
    const auto s = static_cast<std::uint32_t>(v);
    Buffer b = Silence(0.45);
    AddCrack(b, 0, 0.006 + 0.002 * v, 1.0, 301u + s);
    AddClank(b, 0.001, 0.38 - 0.04 * v, 1180.0 + 230.0 * v, 0.5);
    AddClank(b, 0.001, 0.22, 2630.0 - 170.0 * v, 0.18);  // a second, thinner plate edge
    AddThump(b, 0.002, 0.09, 240.0, 120.0, 0.25);
    return b;
}

// A footfall on the road: a soft heel thump and the scuff of the sole, quiet and low so that it sits under
// a fight.
Buffer Step(int v) {
    const auto s = static_cast<std::uint32_t>(v);
    Buffer b = Silence(0.2);
    AddThump(b, 0, 0.09 + 0.01 * v, 120.0 + 12 * v, 60.0, 1.0);
    AddNoise(b, 0.012, 0.11 + 0.02 * v, 0.18 + 0.04 * v, 0.05, 0.45, 22, 311u + s, 0.01);
    return b;
}

Buffer Swing(int v) {
    Buffer b = Silence(0.3);
    AddWhoosh(b, 0, 0.24 + 0.03 * v, 1.0, 0.18 + 0.05 * v, 51u + static_cast<std::uint32_t>(v));
    return b;
}

Buffer Collide(int v) {
    const auto s = static_cast<std::uint32_t>(v);
    Buffer b = Silence(0.32);
    AddThump(b, 0, 0.28, 110.0 + 12 * v, 40, 1.0);
    AddCrack(b, 0, 0.006, 0.35, 241u + s);
    AddNoise(b, 0, 0.08, 0.12, 0.04, 0.5, 35, 251u + s);  // dust and cloth
    return b;
}

// The kill: a deep hit with a bright ring over it, short enough to sit under the next blow.
Buffer KillStinger(int v) {
    const auto s = static_cast<std::uint32_t>(v);
    Buffer b = Silence(0.9);
    AddCrack(b, 0, 0.015, 0.8, 261u + s);
    AddThump(b, 0, 0.55, 95.0 + 10 * v, 32, 1.0);
    AddClank(b, 0.005, 0.8, v == 0 ? 1046.5 : 1174.7, 0.28);
    AddNoise(b, 0, 0.4, 0.25, 0.02, 0.3, 7, 271u + s, 0.001);  // the air after it
    return b;
}

// Each variant is 250 Hz higher, so v = 1 slides from 2150 to 1750 Hz. The 12 ms noise burst
// supplies the initial tick.
Buffer Click(int v) {
    Buffer b = Silence(0.06);
    AddTone(b, 0, 0.05, 1900.0 + 250.0 * v, 1500.0 + 250.0 * v, 0.6, 70, {1.0, 0.3});
    AddNoise(b, 0, 0.012, 0.6, 0.3, 0.3, 200, 11u + static_cast<std::uint32_t>(v));
    return b;
}

Buffer Buzz() {
    // The pulses start at 0 and 0.18 s and last 0.15 s, leaving a 30 ms gap between them. The zero
    // harmonics leave only odd ones, near the 1, 1/3, 1/5 of a square wave.
    Buffer b = Silence(0.36);
    // Two low square-ish pulses: a friendly "nope".
    for (int k = 0; k < 2; ++k)
        AddTone(b, 0.18 * k, 0.15, 150, 140, 0.5, 6, {1.0, 0.0, 0.33, 0.0, 0.2}, 0.004);
    return b;
}

Buffer SlidingDoor() {
    Buffer b = Silence(1.0);
    AddNoise(b, 0, 0.9, 0.04, 0.12, 0.6, 1.0, 41u, 0.15);
    AddTone(b, 0, 0.9, 90, 120, 0.2, 1.5, {1.0, 0.5}, 0.1);
    AddTone(b, 0.85, 0.12, 300, 200, 0.3, 20, {1.0, 0.3});  // the stop
    return b;
}

// The rough value is the gain of the breath noise against the tone's 0.5, so a higher value sounds
// hoarser.
Buffer Voice(double f0, double f1, double length, double rough, std::uint32_t seed) {
    Buffer b = Silence(length);
    // A rough vowel: a buzzy fundamental with formant-like harmonics, plus breath.
    AddTone(b, 0, length, f0, f1, 0.5, 2.5, {1.0, 0.8, 0.6, 0.5, 0.3, 0.25, 0.15}, 0.02);
    AddNoise(b, 0, length, 0.2, 0.1, rough, 3.0, seed, 0.01);
    return b;
}

Buffer Whistle() {
    Buffer b = Silence(1.2);
    AddTone(b, 0, 1.15, 1800, 500, 0.5, 0.4, {1.0}, 0.05);
    return b;
}

Buffer Thud(int v) {
    Buffer b = Silence(0.3);
    AddTone(b, 0, 0.25, 95.0 + 15 * v, 45, 0.8, 14, {1.0, 0.25});
    AddNoise(b, 0, 0.05, 0.15, 0.05, 0.4, 60, 81u + static_cast<std::uint32_t>(v));
    return b;
}

Buffer Slurp() {
    Buffer b = Silence(0.7);
    AddTone(b, 0, 0.6, 180, 900, 0.4, 1.5, {1.0, 0.6, 0.3}, 0.05);
    AddNoise(b, 0, 0.6, 0.05, 0.3, 0.5, 2.0, 91u, 0.05);
    return b;
}

Buffer Crockery(int v) {
    Buffer b = Silence(0.6);
    Noise pick(101u + static_cast<std::uint32_t>(v));
    // A crack, the cup's body giving, then shards ringing at scattered high pitches.
    AddCrack(b, 0, 0.01, 0.9, 281u + static_cast<std::uint32_t>(v));
    AddThump(b, 0, 0.08, 420, 260, 0.3);
    AddNoise(b, 0, 0.08, 0.8, 0.4, 0.6, 30, 111u + static_cast<std::uint32_t>(v));
    for (int k = 0; k < 7; ++k) {
        double start = 0.02 + 0.06 * k + 0.02 * pick.Next();
        double f = 2600 + 1400 * pick.Next();
        AddTone(b, std::max(0.0, start), 0.15, f, f * 0.98, 0.25, 25, {1.0, 0.3});
    }
    return b;
}

Buffer Splinter(int v) {
    Buffer b = Silence(0.55);
    Noise pick(131u + static_cast<std::uint32_t>(v));
    // A dry crack, the body of the wood giving way, then boards clattering down at woody pitches.
    AddCrack(b, 0, 0.012, 0.9, 291u + static_cast<std::uint32_t>(v));
    AddNoise(b, 0, 0.06, 0.9, 0.3, 0.7, 45, 141u + static_cast<std::uint32_t>(v));
    AddThump(b, 0, 0.22, 150.0 - 10 * v, 60, 0.6);
    for (int k = 0; k < 5; ++k) {
        const double start = 0.05 + 0.07 * k + 0.02 * pick.Next();
        const double f = 380 + 160 * pick.Next();
        AddTone(b, std::max(0.0, start), 0.1, f, f * 0.9, 0.3, 40, {1.0, 0.0, 0.5});
        AddNoise(b, std::max(0.0, start), 0.03, 0.5, 0.2, 0.25, 90, 151u + static_cast<std::uint32_t>(k));
    }
    return b;
}

Buffer Creak() {
    Buffer b = Silence(0.8);
    AddTone(b, 0, 0.7, 210, 160, 0.35, 1.5, {1.0, 0.7, 0.5, 0.4}, 0.05);
    AddTone(b, 0.7, 0.1, 120, 90, 0.4, 25, {1.0, 0.4});
    return b;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: hm_make_sounds <output folder>\n");
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    struct Clip {
        const char* name;
        std::function<Buffer()> make;
    };
    const std::vector<Clip> clips = {
        {"click_1", [] { return Click(0); }},
        {"click_2", [] { return Click(1); }},
        {"no_money", Buzz},
        {"elevator_open", SlidingDoor},
        {"character_damage_1", [] { return Voice(180, 140, 0.3, 0.3, 21u); }},
        {"character_damage_2", [] { return Voice(200, 150, 0.28, 0.35, 22u); }},
        {"character_die", [] { return Voice(260, 90, 1.0, 0.4, 23u); }},
        {"swing_1", [] { return Swing(0); }},
        {"swing_2", [] { return Swing(1); }},
        {"swing_3", [] { return Swing(2); }},
        {"hit_object_1", [] { return ObjectHit(0); }},
        {"hit_object_2", [] { return ObjectHit(1); }},
        {"hit_object_3", [] { return ObjectHit(2); }},
        {"hit_enemy_1", [] { return BodyHit(0); }},
        {"hit_enemy_2", [] { return BodyHit(1); }},
        {"hit_enemy_3", [] { return BodyHit(2); }},
        {"ouch_1", [] { return Voice(320, 240, 0.25, 0.2, 31u); }},
        {"ouch_2", [] { return Voice(290, 210, 0.3, 0.2, 32u); }},
        {"falling", Whistle},
        {"collide_1", [] { return Collide(0); }},
        {"collide_2", [] { return Collide(1); }},
        {"collide_3", [] { return Collide(2); }},
        {"cleanet_getIn", Slurp},
        {"broke_cup_1", [] { return Crockery(0); }},
        {"broke_cup_2", [] { return Crockery(1); }},
        {"broke_cup_3", [] { return Crockery(3); }},
        {"door_kick", [] { return Thud(2); }},
        {"door_creak", Creak},
        {"prop_break", [] { return Crockery(2); }},
        {"wood_break_1", [] { return Splinter(0); }},
        {"wood_break_2", [] { return Splinter(1); }},
        {"wood_break_3", [] { return Splinter(2); }},
        {"armor_hit_1", [] { return ArmorHit(0); }},
        {"armor_hit_2", [] { return ArmorHit(1); }},
        {"armor_hit_3", [] { return ArmorHit(2); }},
        {"step_1", [] { return Step(0); }},
        {"step_2", [] { return Step(1); }},
        {"step_3", [] { return Step(2); }},
        {"kill_1", [] { return KillStinger(0); }},
        {"kill_2", [] { return KillStinger(1); }},
    };
    bool ok = true;
    for (const Clip& c : clips) ok = Write(dir / (std::string(c.name) + ".wav"), c.make(), 0.8) && ok;
    return ok ? 0 : 1;
}
