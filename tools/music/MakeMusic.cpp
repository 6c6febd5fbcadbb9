// Writes the game's music and its instrument-like clips as Standard MIDI files into the folder given on
// the command line; the build renders them through a General MIDI sound bank and encodes them to Ogg.
// Every note is written from the code below, so every build writes the same bytes.
//
// A fight track per level theme (street, warehouse, rooftop, dojo): drums, a driving bass and the
// theme's own lead; a calm one for the start and done screens. Loops are written twice over: the build
// keeps the second pass, whose start carries the tail of the first, so the loop has no seam.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int kTicksPerBeat = 480;
constexpr int kDrums = 9;  // the General MIDI percussion channel

struct Note {
    int tick, length, channel, key, velocity;
};

struct Song {
    int bpm = 120;
    int beats = 0;                              // the length; a loop is exactly this long
    std::vector<std::pair<int, int>> programs;  // channel, General MIDI program (0-based)
    std::vector<Note> notes;

    void Add(double beat, double beatsLong, int channel, int key, int velocity) {
        notes.push_back({static_cast<int>(beat * kTicksPerBeat), static_cast<int>(beatsLong * kTicksPerBeat),
                         channel, key, velocity});
    }
};

void VarLen(std::vector<unsigned char>& out, std::uint32_t v) {
    unsigned char bytes[5];
    int n = 0;
    bytes[n++] = static_cast<unsigned char>(v & 0x7f);
    while (v >>= 7) bytes[n++] = static_cast<unsigned char>((v & 0x7f) | 0x80);
    while (n) out.push_back(bytes[--n]);
}

// One track, format 0: the tempo, the programs, then every note's on and off in time order.
bool WriteMidi(const std::filesystem::path& file, const Song& song, int passes) {
    struct Event {
        int tick, order;
        std::vector<unsigned char> bytes;
    };
    std::vector<Event> events;
    const int usPerBeat = 60'000'000 / song.bpm;
    events.push_back({0,
                      0,
                      {0xff, 0x51, 0x03, static_cast<unsigned char>(usPerBeat >> 16),
                       static_cast<unsigned char>(usPerBeat >> 8), static_cast<unsigned char>(usPerBeat)}});
    for (auto [channel, program] : song.programs)
        events.push_back(
            {0, 1, {static_cast<unsigned char>(0xc0 | channel), static_cast<unsigned char>(program)}});
    const int length = song.beats * kTicksPerBeat;
    for (int pass = 0; pass < passes; ++pass)
        for (const Note& n : song.notes) {
            const int at = n.tick + pass * length;
            events.push_back({at,
                              3,
                              {static_cast<unsigned char>(0x90 | n.channel),
                               static_cast<unsigned char>(n.key), static_cast<unsigned char>(n.velocity)}});
            events.push_back(
                {at + n.length,
                 2,
                 {static_cast<unsigned char>(0x80 | n.channel), static_cast<unsigned char>(n.key), 0}});
        }
    std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
        return a.tick != b.tick ? a.tick < b.tick : a.order < b.order;
    });
    std::vector<unsigned char> track;
    int last = 0;
    for (const Event& e : events) {
        VarLen(track, static_cast<std::uint32_t>(e.tick - last));
        last = e.tick;
        track.insert(track.end(), e.bytes.begin(), e.bytes.end());
    }
    // Two seconds past the end keep the tail that the instruments ring out; the build trims loops.
    VarLen(track, static_cast<std::uint32_t>(std::max(0, passes * length - last) +
                                             2 * song.bpm * kTicksPerBeat / 60));
    track.insert(track.end(), {0xff, 0x2f, 0x00});
    std::ofstream out(file, std::ios::binary);
    auto u32 = [&](std::uint32_t v) {
        const char b[4] = {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                           static_cast<char>(v)};
        out.write(b, 4);
    };
    out.write("MThd", 4);
    u32(6);
    out.write("\0\0\0\1", 4);  // format 0, one track
    out.put(static_cast<char>(kTicksPerBeat >> 8));
    out.put(static_cast<char>(kTicksPerBeat & 0xff));
    out.write("MTrk", 4);
    u32(static_cast<std::uint32_t>(track.size()));
    out.write(reinterpret_cast<const char*>(track.data()), static_cast<std::streamsize>(track.size()));
    if (!out) std::fprintf(stderr, "hm_make_music: cannot write %s\n", file.string().c_str());
    return static_cast<bool>(out);
}

// General MIDI percussion keys.
enum Drum {
    Kick = 36,
    Snare = 38,
    Clap = 39,
    ClosedHat = 42,
    OpenHat = 46,
    Crash = 49,
    Ride = 51,
    Taiko = 116
};

struct Theme {
    int bpm;
    int root;                 // MIDI key of the bass root
    std::vector<int> chords;  // semitones from the root, one per bar
    int leadProgram, padProgram, bassProgram;
    std::vector<int> riff;  // lead, semitones from root + 24, one per eighth of a bar (-1 rest)
    bool halfTimeSnare;     // the dojo's heavy drums
};

// A loop's tempo is one whose 32 beats are a whole number of samples at 44.1 kHz (tools/music/CMakeLists.txt
// trims the second pass by sample count): 84, 128, 140, 150 and 160 are.

// Eight bars of a fight: kick and snare on a driving beat, eighth-note hats, a pumping bass on the
// chord roots, the theme's riff and a pad holding the chord.
Song Fight(const Theme& t) {
    Song s;
    s.bpm = t.bpm;
    s.beats = 32;
    s.programs = {{0, t.leadProgram}, {1, t.padProgram}, {2, t.bassProgram}};
    for (int bar = 0; bar < 8; ++bar) {
        const double b0 = bar * 4.0;
        const int chord = t.root + t.chords[static_cast<std::size_t>(bar) % t.chords.size()];
        if (bar == 0) s.Add(b0, 2, kDrums, Crash, 100);
        for (int e = 0; e < 8; ++e) {
            const double at = b0 + e * 0.5;
            s.Add(at, 0.25, kDrums, e == 7 && bar % 2 == 1 ? OpenHat : ClosedHat, e % 2 == 0 ? 80 : 60);
            s.Add(at, 0.45, 2, chord, e % 2 == 0 ? 105 : 85);  // the bass drives on every eighth
        }
        const int kicks[] = {0, 3, 4, 6};  // eighths: 1, 2-and, 3, 4
        for (int k : kicks) s.Add(b0 + k * 0.5, 0.25, kDrums, t.halfTimeSnare ? Taiko : Kick, 115);
        if (t.halfTimeSnare) {
            s.Add(b0 + 2, 0.25, kDrums, Snare, 110);
            s.Add(b0, 0.25, kDrums, Kick, 120);
        } else {
            s.Add(b0 + 1, 0.25, kDrums, Snare, 110);
            s.Add(b0 + 3, 0.25, kDrums, Snare, 115);
        }
        if (bar == 7)
            for (int k = 0; k < 4; ++k)
                s.Add(b0 + 3 + k * 0.25, 0.2, kDrums, Snare, 80 + 10 * k);  // the fill
        // The pad: the chord's root, minor third and fifth, an octave up.
        for (int i : {12, 15, 19}) s.Add(b0, 3.9, 1, chord + i, 55);
        for (std::size_t e = 0; e < t.riff.size(); ++e)
            if (t.riff[e] >= 0 && (bar % 4 != 3 || e < 4))
                s.Add(b0 + static_cast<double>(e) * 0.5, 0.45, 0, chord + 24 + t.riff[e], 95);
    }
    return s;
}

// The start and done screens: slow, no drums, an electric piano over a soft pad and bass.
Song Calm() {
    Song s;
    s.bpm = 84;
    s.beats = 32;
    s.programs = {{0, 4}, {1, 89}, {2, 32}};  // electric piano, warm pad, acoustic bass
    const int roots[] = {48, 45, 41, 43};     // C, A, F, G
    const int shapes[4][4] = {{0, 4, 7, 11}, {0, 3, 7, 10}, {0, 4, 7, 11}, {0, 4, 7, 10}};
    for (int bar = 0; bar < 8; ++bar) {
        const int c = bar % 4;
        const double b0 = bar * 4.0;
        s.Add(b0, 3.8, 2, roots[c] - 12, 70);
        for (int i = 0; i < 4; ++i) s.Add(b0, 3.9, 1, roots[c] + 12 + shapes[c][i], 45);
        const int pattern[] = {0, 2, 1, 3, 2, 1, 3, 2};
        for (int e = 0; e < 8; ++e) s.Add(b0 + e * 0.5, 0.9, 0, roots[c] + 24 + shapes[c][pattern[e]], 62);
    }
    return s;
}

Song Jingle(int bpm, int program, const std::vector<std::pair<double, int>>& notes, double hold,
            int velocity) {
    Song s;
    s.bpm = bpm;
    s.programs = {{0, program}};
    double end = 0;
    for (auto [beat, key] : notes) {
        s.Add(beat, hold, 0, key, velocity);
        end = std::max(end, beat + hold);
    }
    s.beats = static_cast<int>(end + 0.999);
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: hm_make_music <output folder>\n");
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    const Theme street{150,  40, {0, 0, 3, 5}, 29, 48, 33, {0, -1, 0, 3, -1, 5, 3, -1},
                       false};  // overdriven guitar
    const Theme warehouse{140,  38, {0, 1, 0, -2}, 81, 90, 38, {0, 0, 7, 0, 10, 0, 7, 12},
                          false};  // saw lead, synth bass
    const Theme rooftop{160,  43, {0, -4, -2, -5}, 61, 48, 33, {7, -1, 5, 7, -1, 10, 7, 5},
                        false};  // brass, strings
    const Theme dojo{128, 45, {0, 0, -2, -5}, 77, 107, 33, {0, 3, 5, 7, -1, 10, 7, 5},
                     true};  // shakuhachi, koto, taiko
    struct Out {
        const char* name;
        std::function<Song()> make;
        int passes;
    };
    const std::vector<Out> outs = {
        {"music_street", [&] { return Fight(street); }, 2},
        {"music_warehouse", [&] { return Fight(warehouse); }, 2},
        {"music_rooftop", [&] { return Fight(rooftop); }, 2},
        {"music_dojo", [&] { return Fight(dojo); }, 2},
        {"music", Calm, 2},
        // A falling phrase on a muted trumpet: the level is lost.
        {"fail",
         [] {
             return Jingle(100, 59, {{0, 67}, {0.5, 66}, {1, 65}, {1.5, 62}}, 1.2, 100);
         },
         1},
        // A rising fanfare on brass: the level is won.
        {"finish",
         [] {
             return Jingle(132, 61, {{0, 60}, {0.33, 64}, {0.67, 67}, {1, 72}, {1, 76}}, 1.5, 110);
         },
         1},
        // The lift's bell: tubular bells, two pitches.
        {"bell_1",
         [] {
             return Jingle(120, 14, {{0, 84}}, 1, 110);
         },
         1},
        {"bell_2",
         [] {
             return Jingle(120, 14, {{0, 81}}, 1, 110);
         },
         1},
        // Coins: a glockenspiel's quick run.
        {"money_1",
         [] {
             return Jingle(160, 9, {{0, 88}, {0.25, 91}, {0.5, 96}}, 0.6, 100);
         },
         1},
        {"money_2",
         [] {
             return Jingle(160, 9, {{0, 89}, {0.25, 93}, {0.5, 98}}, 0.6, 100);
         },
         1},
    };
    bool ok = true;
    for (const Out& o : outs) ok = WriteMidi(dir / (std::string(o.name) + ".mid"), o.make(), o.passes) && ok;
    return ok ? 0 : 1;
}
