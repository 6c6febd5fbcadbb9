// A seeded boss level played headless by the bot, its mix written with --audio-out and measured from the
// file: headroom, hits over the music, the music stepping back on a kill, and sounds that vary.
//
// The level is played three times with one seed, in-process so that the mix can be taken apart: whole;
// with every sound effect muted at its source (the same random draws, so the same fight, but only the
// music); and with the music's duck turned off as well. Sounds never steer the game, so the three files
// line up sample for sample, and their ratios say what each part of the mix does.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/Program.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "game/audio/SoundManagment.h"
#include "tests/support/TestSupport.h"

namespace {

constexpr int kRate = 44100;

// Stereo frames folded to one channel's worth: the louder side of each frame.
struct Wav {
    std::vector<float> left, right;
    std::size_t Frames() const { return left.size(); }
};

Wav ReadWav(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Wav w;
    if (bytes.size() < 44) return w;
    const auto* pcm = reinterpret_cast<const std::int16_t*>(bytes.data() + 44);
    const std::size_t frames = (bytes.size() - 44) / 4;
    for (std::size_t i = 0; i < frames; ++i) {
        w.left.push_back(static_cast<float>(pcm[2 * i]) / 32768.0f);
        w.right.push_back(static_cast<float>(pcm[2 * i + 1]) / 32768.0f);
    }
    return w;
}

double Db(double ratio) {
    return 20 * std::log10(std::max(ratio, 1e-9));
}

// RMS of both channels over [from, from + seconds).
double Rms(const Wav& w, double from, double seconds) {
    const auto a = static_cast<std::size_t>(std::max(0.0, from) * kRate);
    const auto b = std::min(w.Frames(), static_cast<std::size_t>(std::max(0.0, from + seconds) * kRate));
    double sum = 0;
    for (std::size_t i = a; i < b; ++i) sum += w.left[i] * w.left[i] + w.right[i] * w.right[i];
    return b > a ? std::sqrt(sum / (2.0 * static_cast<double>(b - a))) : 0.0;
}

// Plays the boss level once with the bot and writes its mix; `tweak` changes the game before it starts.
std::string PlayBossLevel(const hm::test::TempDir& dir, const std::string& name,
                          const std::function<void(game::SoundManagment&)>& tweak) {
    const std::string file = (dir.Path() / (name + ".wav")).string();
    const std::string data = (dir.Path() / name).string();
    hm::app::Configuration config =
        hm::app::Configure({"--headless", "--seed", "1", "--autoplay", "--levels", "1", "--level", "9",
                            "--data-dir", data, "--audio-out", file});
    EXPECT_FALSE(config.exitCode);
    const hm::app::Options& o = config.options;
    hm::app::Session session;
    EXPECT_TRUE(hm::app::OpenServices(o, HM_PROGRAM, config.replay, session));
    auto game = std::make_unique<hm::app::Game>();
    EXPECT_TRUE(hm::app::LoadGame(o, session, *game));
    auto managers = game->scene->FindObjectsOfType<game::SoundManagment>();
    EXPECT_EQ(managers.size(), 1u);
    if (!managers.empty()) tweak(*managers.front());
    hm::app::LoopResult loop = hm::app::Loop(o, session, *game);
    EXPECT_EQ(hm::app::Report(o, session, *game, loop), 0);
    hm::app::Close(game, session);
    return file;
}

// The kills, found where the music steps back: the ducked music falling more than 2.5 dB in 20 ms
// against the same music undisturbed (the music's own swells are far slower). Seconds into the file.
std::vector<double> KillTimes(const Wav& ducked, const Wav& plain) {
    std::vector<double> kills;
    const double step = 0.005;
    auto ratio = [&](double t) { return Db(Rms(ducked, t, step) / std::max(Rms(plain, t, step), 1e-6)); };
    for (double t = 0.5; t + step < static_cast<double>(plain.Frames()) / kRate; t += step) {
        // Where the music is silent (a jingle holds it) there is no level to compare.
        if (Rms(plain, t - 0.02, 0.02 + step) < 1e-3) continue;
        if (ratio(t) - ratio(t - 0.02) < -2.5 && (kills.empty() || t - kills.back() > 0.1))
            kills.push_back(t - 0.015);  // about half way down the duck's 30 ms
    }
    return kills;
}

TEST(AudioMixProgramTest, ABossLevelsMixHoldsItsHeadroomAndMakesRoomForTheBlows) {
    hm::test::TempDir dir;
    const Wav whole = ReadWav(PlayBossLevel(dir, "whole", [](game::SoundManagment&) {}));
    auto muteEffects = [](game::SoundManagment& m) {
        m.SoundSource->GetComponent<hm::AudioSource>()->mute = true;
    };
    const Wav music = ReadWav(PlayBossLevel(dir, "music", muteEffects));
    const Wav plain = ReadWav(PlayBossLevel(dir, "plain", [&](game::SoundManagment& m) {
        muteEffects(m);
        m.DuckDb = 0;
    }));
    ASSERT_GT(whole.Frames(), static_cast<std::size_t>(10 * kRate));
    ASSERT_EQ(whole.Frames(), music.Frames());
    ASSERT_EQ(whole.Frames(), plain.Frames());

    float peak = 0;
    for (std::size_t i = 0; i < whole.Frames(); ++i)
        peak = std::max({peak, std::abs(whole.left[i]), std::abs(whole.right[i])});
    const double peakDb = Db(peak);
    EXPECT_LE(peakDb, -1.0);

    const std::vector<double> kills = KillTimes(music, plain);
    ASSERT_GE(kills.size(), 3u) << "the boss level has five kills";
    std::string levels = "peak " + std::to_string(peakDb) + " dBFS";
    for (std::size_t k = 0; k < kills.size(); ++k) {
        const double t = kills[k];
        // The duck is measured where no other kill follows soon enough to hold it down, and where the
        // music plays on (the last kill wins the level, and its jingle holds the music).
        const bool alone = (k + 1 == kills.size() || kills[k + 1] - t > 2.0) &&
                           Rms(plain, t + 0.1, 0.3) > 1e-3 && Rms(plain, t + 1.5, 0.3) > 1e-3;
        // The blow that kills, and the stinger, over the music of the same moment.
        const double hit = Db(Rms(whole, t, 0.1) / Rms(music, t, 0.1));
        // The music while the duck holds, and a second and a half on, against the same music unducked.
        const double duck = Db(Rms(music, t + 0.1, 0.3) / Rms(plain, t + 0.1, 0.3));
        const double after = Db(Rms(music, t + 1.5, 0.3) / Rms(plain, t + 1.5, 0.3));
        levels += "; at " + std::to_string(t) + " s: hit " + std::to_string(hit) +
                  " dB over the music, duck " + std::to_string(duck) + " dB, then " + std::to_string(after) +
                  " dB";
        EXPECT_GE(hit, 10.0) << t;
        if (!alone) continue;
        EXPECT_LE(duck, -4.0) << t;
        EXPECT_GE(duck, -8.0) << t;
        EXPECT_NEAR(after, 0.0, 0.5) << t;
    }
    std::printf("%s\n", levels.c_str());

    // Two kills sound alike but not the same: another variant, another pitch. The effects alone (the
    // whole mix less the music) of the first two kills, compared by normalised correlation.
    auto effects = [&](double t) {
        std::vector<double> e;
        for (auto i = static_cast<std::size_t>(t * kRate); i < static_cast<std::size_t>((t + 0.25) * kRate);
             ++i)
            e.push_back(whole.left[i] - music.left[i]);
        return e;
    };
    const std::vector<double> a = effects(kills[0]), b = effects(kills[1]);
    double best = 0;
    // Any shift within 20 ms, so that a few samples' difference in when the blow lands does not count.
    for (int shift = -882; shift <= 882; shift += 3) {
        double ab = 0, aa = 0, bb = 0;
        for (std::size_t i = 0; i < a.size(); ++i) {
            const auto j = static_cast<std::ptrdiff_t>(i) + shift;
            if (j < 0 || j >= static_cast<std::ptrdiff_t>(b.size())) continue;
            ab += a[i] * b[static_cast<std::size_t>(j)];
            aa += a[i] * a[i];
            bb += b[static_cast<std::size_t>(j)] * b[static_cast<std::size_t>(j)];
        }
        if (aa > 0 && bb > 0) best = std::max(best, ab / std::sqrt(aa * bb));
    }
    EXPECT_LT(best, 0.95);
    EXPECT_GT(Rms(whole, kills[0], 0.25), 0.0);
}

TEST(AudioMixProgramTest, AnAudioFileThatCannotBeWrittenStopsTheStart) {
    hm::test::TempDir dir;
    const std::string file = (dir.Path() / "no-such-folder" / "mix.wav").string();
    hm::app::Configuration config = hm::app::Configure({"--headless", "--frames", "2", "--audio-out", file});
    ASSERT_FALSE(config.exitCode);
    hm::app::Session session;
    ASSERT_TRUE(hm::app::OpenServices(config.options, HM_PROGRAM, config.replay, session));
    hm::app::Game game;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(hm::app::LoadGame(config.options, session, game));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("--audio-out " + file + ": cannot be written"),
              std::string::npos);
    testing::internal::CaptureStderr();
    EXPECT_EQ(hm::app::Configure({"--frames", "2", "--audio-out", file}).exitCode, 2);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("--audio-out needs --headless"), std::string::npos);
}

}  // namespace
