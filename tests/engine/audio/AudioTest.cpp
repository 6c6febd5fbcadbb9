/*
 * Checks playback state, loudness and the rendered sound of audio sources, and the reading of WAV
 * files. The fixture opens a backend and builds a scene with a listener and one source; tests set
 * the source's fields, start it, then let time pass through Tick, which runs a scene frame and
 * renders a matching stretch of mix. State checks run on both the null and the loopback backend.
 * Tests that measure the samples with Measure run on loopback alone. The clip reader is tested
 * without the fixture, on files written to a temporary directory.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "engine/audio/Audio.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "tests/support/TestSupport.h"

namespace hm {
namespace {

constexpr float kDt = 1.0f / 60.0f;
// Stereo sample frames rendered per scene frame, so that the mix advances by the same 1/60 s as
// the scene clock.
constexpr int kFramesPerTick = Audio::kLoopbackFrequency / 60;

// Builds a mono clip of a sine with peak 16000, a little under half of the 16-bit range. The
// length is seconds times rate, so 0.5 s at 44100 gives 22050 samples.
AudioClip* Sine(const std::string& name, float seconds, float hz = 440, int rate = 44100) {
    std::vector<std::int16_t> s(static_cast<std::size_t>(seconds * static_cast<float>(rate)));
    for (std::size_t i = 0; i < s.size(); ++i)
        s[i] = static_cast<std::int16_t>(16000 * std::sin(2 * M_PI * hz * static_cast<double>(i) / rate));
    return AudioClip::Create(name, std::move(s), 1, rate);
}

struct Mix {
    double left = 0, right = 0;  // RMS
    int crossings = 0;           // rising zero crossings of the left channel
    // Averages the power of the two channels, so equal channels give their own level: 0.3 and 0.3
    // make 0.3.
    double Rms() const { return std::sqrt((left * left + right * right) / 2); }
};

// Expects interleaved samples, left at 2 * i and right at 2 * i + 1. A rising crossing comes once
// per cycle of a plain tone, so the count over a fixed time stands for its frequency.
Mix Measure(const std::vector<float>& m) {
    Mix r;
    const std::size_t n = m.size() / 2;
    for (std::size_t i = 0; i < n; ++i) {
        r.left += m[2 * i] * m[2 * i];
        r.right += m[2 * i + 1] * m[2 * i + 1];
        if (i > 0 && m[2 * i - 2] < 0 && m[2 * i] >= 0) ++r.crossings;
    }
    // The divisor is at least 1, so an empty mix measures as silence instead of dividing by zero.
    r.left = std::sqrt(r.left / static_cast<double>(std::max<std::size_t>(n, 1)));
    r.right = std::sqrt(r.right / static_cast<double>(std::max<std::size_t>(n, 1)));
    return r;
}

class AudioTest : public ::testing::TestWithParam<AudioBackend> {
protected:
    AudioTest() {
        backend = Audio::Open(GetParam());
        camera = fx.scene().CreateObject("Camera");
        camera->AddComponent<AudioListener>();
        source = fx.scene().CreateObject("Speaker")->AddComponent<AudioSource>();
    }
    // The destructor body runs before the members are destroyed, so audio is closed while the
    // scene and its sources still exist.
    ~AudioTest() override { Audio::Close(); }

    // One frame, and the same stretch of time mixed through the loopback device.
    std::vector<float> Tick(int frames = 1) {
        std::vector<float> all;
        for (int i = 0; i < frames; ++i) {
            fx.Frames(1, kDt);
            auto m = Audio::RenderMix(kFramesPerTick);
            all.insert(all.end(), m.begin(), m.end());
        }
        return all;
    }

    test::SceneFixture fx;
    AudioBackend backend;
    // Both pointers refer to objects held by the fixture's scene; the fixture does not delete
    // them.
    GameObject* camera;
    AudioSource* source;
};

TEST_P(AudioTest, IsPlayingEndsWithTheClipAndScalesWithPitch) {
    // The clip lasts 30 frames at pitch 1, 15 at pitch 2 and 60 at pitch 0.5. The two checks stand
    // two frames before and two after that end, which leaves room for rounding.
    struct Case {
        float pitch;
        int playingAtFrame, stoppedAtFrame;
    } cases[] = {{1, 28, 32}, {2, 13, 17}, {0.5f, 58, 62}};  // a 0.5 s clip
    source->clip = Sine("half-second", 0.5f);
    for (const auto& c : cases) {
        source->pitch = c.pitch;
        source->Play();
        Tick(c.playingAtFrame);
        EXPECT_TRUE(source->IsPlaying()) << "pitch " << c.pitch;
        Tick(c.stoppedAtFrame - c.playingAtFrame);
        EXPECT_FALSE(source->IsPlaying()) << "pitch " << c.pitch;
    }
}

// The 0.5 s delay is 30 frames. At frame 20 the source counts as playing though its clock still
// reads 0; at frame 35 the clock reads 35/60 - 0.5, about 0.083 s.
TEST_P(AudioTest, DelayedPlayStartsTheClockLaterAndLoopingKeepsPlaying) {
    source->clip = Sine("short", 0.2f);
    source->PlayDelayed(0.5f);
    Tick(20);
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_EQ(source->Time(), 0.0f);
    Tick(15);
    EXPECT_NEAR(source->Time(), 35 * kDt - 0.5f, 1e-3);
    // Looping is switched on at frame 35, before the 12-frame clip would end at frame 42. Sixty
    // frames later only the loop can explain that it still plays.
    source->loop = true;
    Tick(60);
    EXPECT_TRUE(source->IsPlaying());
    source->Stop();
    EXPECT_FALSE(source->IsPlaying());
}

// No clip is set on the source here, so IsPlaying must take the one-shot into account. The blip
// lasts 6 frames and is over by the eighth.
TEST_P(AudioTest, OneShotsPlayBesideTheClip) {
    source->PlayOneShot(Sine("blip", 0.1f), 0.5f);
    EXPECT_TRUE(source->IsPlaying());
    Tick(8);
    EXPECT_FALSE(source->IsPlaying());
}

TEST_P(AudioTest, AudibleGainFollowsVolumeBlendAndDistance) {
    source->clip = Sine("long", 2);
    source->maxDistance = 10;
    source->Play();
    source->transform()->SetPosition({5.5f, 0, 0});
    // At 5.5 units the fully spatial gain is 0.5, and blend mixes between 1 and that value before
    // volume scales it. Blend 0.5 gives 0.5 * 1 + 0.5 * 0.5 = 0.75; volume 0.4 at blend 1 gives
    // 0.4 * 0.5 = 0.2.
    struct Case {
        float volume, blend, gain;
    } cases[] = {{1, 0, 1}, {0.5f, 0, 0.5f}, {1, 1, 0.5f}, {1, 0.5f, 0.75f}, {0.4f, 1, 0.2f}};
    for (const auto& c : cases) {
        source->volume = c.volume;
        source->spatialBlend = c.blend;
        EXPECT_NEAR(source->AudibleGain(), c.gain, 1e-4) << c.volume << " " << c.blend;
    }
    // Twenty units is past maxDistance, and the last case left the blend at 1, so the gain must be
    // exactly zero and not merely small.
    source->transform()->SetPosition({0, 0, 20});
    EXPECT_EQ(source->AudibleGain(), 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Backends, AudioTest, ::testing::Values(AudioBackend::Null, AudioBackend::Loopback),
                         [](const auto& info) {
                             return info.param == AudioBackend::Null ? "Null" : "Loopback";
                         });

// A fixture type of its own lets the sample-measuring tests be instantiated for loopback alone,
// without repeating the tests of AudioTest.
class LoopbackMixTest : public AudioTest {};

TEST_P(LoopbackMixTest, MixIsAudibleWhilePlayingAndSilentAfter) {
    ASSERT_EQ(backend, AudioBackend::Loopback);
    source->clip = Sine("quarter", 0.25f);
    Mix before = Measure(Tick(3));
    source->Play();
    Mix during = Measure(Tick(10));
    // The clip lasts 15 frames. The first ten are measured above, and these ten carry playback
    // past the end, so the next measurement should hold silence only.
    Tick(10);
    Mix after = Measure(Tick(5));
    EXPECT_LT(before.Rms(), 1e-4);
    EXPECT_GT(during.Rms(), 0.05);
    EXPECT_LT(after.Rms(), 1e-4);
    EXPECT_FALSE(source->IsPlaying());
}

TEST_P(LoopbackMixTest, VolumeAndPitchShapeTheMix) {
    // At 441 Hz and 44100 samples per second one cycle is exactly 100 samples, so the 3 s clip
    // holds whole cycles and loops without a jump that could add crossings.
    source->clip = Sine("tone", 3, 441);
    source->loop = true;
    source->Play();
    // Two frames are thrown away after a change of settings, here and below, so that the measured
    // stretch does not include the changeover.
    Tick(2);
    Mix full = Measure(Tick(10));
    source->volume = 0.5f;
    Tick(2);
    Mix half = Measure(Tick(10));
    source->volume = 1;
    source->pitch = 2;
    Tick(2);
    Mix fast = Measure(Tick(10));
    EXPECT_NEAR(half.Rms() / full.Rms(), 0.5, 0.05);
    // Ten frames are 1/6 s, about 73 cycles at pitch 1 and 147 at pitch 2. The ratio therefore
    // lands near 2 but need not be exact, as a cycle may be cut at either end.
    EXPECT_NEAR(static_cast<double>(fast.crossings) / full.crossings, 2.0, 0.1);
}

TEST_P(LoopbackMixTest, SpatialBlendPansTowardsThePlacedSource) {
    source->clip = Sine("panned", 3);
    source->loop = true;
    source->maxDistance = 50;
    source->transform()->SetPosition({5, 0, 0});  // to the listener's right
    source->Play();
    source->spatialBlend = 0;
    Tick(2);
    Mix flat = Measure(Tick(6));
    source->spatialBlend = 1;
    Tick(2);
    Mix placed = Measure(Tick(6));
    // The source stays fully spatial while it moves from within maxDistance to 80 units, past the
    // limit of 50, where the mix must fall silent.
    source->transform()->SetPosition({80, 0, 0});
    Tick(2);
    Mix beyond = Measure(Tick(6));
    EXPECT_NEAR(flat.left, flat.right, 0.1 * flat.left);
    EXPECT_GT(placed.right, 2 * placed.left);
    EXPECT_LT(beyond.Rms(), 1e-4);
}

// Thirty loud hits landing together, each at nearly full scale: the mix keeps under -1 dBFS, the voices
// past the cap stop (the quietest first), and once the pile has passed a lone sound is heard at its level.
TEST_P(LoopbackMixTest, OverlappingSoundsNeitherClipNorPassTheVoiceCap) {
    std::vector<std::int16_t> loud(44100 / 2);
    for (std::size_t i = 0; i < loud.size(); ++i)
        loud[i] =
            static_cast<std::int16_t>(32000 * std::sin(2 * M_PI * 220 * static_cast<double>(i) / 44100));
    AudioClip* hit = AudioClip::Create("loud", std::move(loud), 1, 44100);
    source->clip = Sine("alone", 3);
    source->loop = true;
    source->Play();
    Tick(2);
    // Six frames are 0.1 s, or 44 whole cycles of the 440 Hz tone, so the level does not depend on
    // where in the cycle the measurement starts.
    const double alone = Measure(Tick(6)).Rms();
    std::vector<AudioSource*> pile;
    for (int i = 0; i < 30; ++i) {
        AudioSource* s = fx.scene().CreateObject("Hit")->AddComponent<AudioSource>();
        s->clip = hit;
        s->volume = 0.5f + 0.01f * static_cast<float>(i);  // the first is the quietest
        s->Play();
        pile.push_back(s);
    }
    // The first frame after the hits start is kept and joined with the later ones, because the
    // peak check must include the moment they land together.
    std::vector<float> mix = Tick(1);
    int playing = 0;
    for (AudioSource* s : pile) playing += s->IsPlaying() ? 1 : 0;
    EXPECT_EQ(playing, 23) << "24 voices, the loop among them";
    // The hits last 30 frames, so 40 more carry the recording past their end.
    const std::vector<float> rest = Tick(40);
    mix.insert(mix.end(), rest.begin(), rest.end());
    float peak = 0;
    for (float v : mix) peak = std::max(peak, std::abs(v));
    // A level of -1 dB is a peak of about 0.891. The lower bound that follows stops a mix that was
    // simply muted from passing.
    EXPECT_LE(20 * std::log10(peak), -1.0);
    EXPECT_GT(peak, 0.3f);
    Tick(60);
    EXPECT_NEAR(Measure(Tick(6)).Rms() / alone, 1.0, 0.05);
}

TEST_P(AudioTest, PastTheVoiceCapTheQuietestSoundsStopFirst) {
    source->clip = Sine("loop", 2);
    source->loop = true;
    source->volume = 0.01f;  // the quietest of all, but a loop: it plays on
    source->Play();
    AudioClip* shortClip = Sine("short", 0.5f);
    std::vector<AudioSource*> pile;
    for (int i = 0; i < 30; ++i) {
        AudioSource* s = fx.scene().CreateObject("Hit")->AddComponent<AudioSource>();
        s->clip = shortClip;
        // Volumes rise strictly from 0.2 to 0.78, so which sounds are the quietest is never a tie.
        // With the loop there are 31 voices for 24 places, hence the first seven must stop.
        s->volume = 0.2f + 0.02f * static_cast<float>(i);
        s->Play();
        pile.push_back(s);
    }
    Tick(1);
    int playing = 0;
    for (AudioSource* s : pile) playing += s->IsPlaying() ? 1 : 0;
    EXPECT_EQ(playing, 23) << "a cap of 24 voices, one of them the loop";
    EXPECT_TRUE(source->IsPlaying());
    for (int i = 0; i < 7; ++i) EXPECT_FALSE(pile[static_cast<std::size_t>(i)]->IsPlaying()) << i;
    EXPECT_TRUE(pile.back()->IsPlaying());
}

INSTANTIATE_TEST_SUITE_P(Loopback, LoopbackMixTest, ::testing::Values(AudioBackend::Loopback));

TEST(AudioClipTest, ReadsWavAndNamesTheFileOnBadInput) {
    test::TempDir dir;
    const std::string good = (dir.Path() / "good.wav").string();
    {
        // The inner scope closes the stream, so the whole file is written out before the clip is
        // loaded.
        std::ofstream f(good, std::ios::binary);
        // Integers are written in the machine's own byte order, which matches WAV only on a
        // little-endian host.
        auto u32 = [&](std::uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
        auto u16 = [&](std::uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
        const std::int16_t samples[] = {0, 1000, -1000, 2000, -2000, 3000};
        f.write("RIFF", 4);
        u32(36 + sizeof samples);
        f.write("WAVEfmt ", 8);
        // Format fields in file order: chunk size 16, PCM, 2 channels, sample rate, bytes per
        // second, 4 bytes per sample frame and 16 bits per sample.
        u32(16), u16(1), u16(2), u32(22050), u32(22050 * 4), u16(4), u16(16);
        f.write("data", 4);
        u32(sizeof samples);
        f.write(reinterpret_cast<const char*>(samples), sizeof samples);
    }
    AudioClip* clip = AudioClip::Load(good);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->Channels(), 2);
    EXPECT_EQ(clip->Frequency(), 22050);
    // Six samples over two channels make three frames. Index 3 of the interleaved data is then the
    // right channel of the second frame.
    EXPECT_EQ(clip->SampleFrames(), 3);
    EXPECT_EQ(clip->Samples()[3], 2000);
    // Loading the same path again must return the same clip object, not an equal copy.
    EXPECT_EQ(AudioClip::Load(good), clip);

    const std::string broken = (dir.Path() / "broken.wav").string();
    std::ofstream(broken) << "RIFF....WAVEjunk";
    LogCapture log;
    EXPECT_EQ(AudioClip::Load(broken), nullptr);
    EXPECT_EQ(AudioClip::Load((dir.Path() / "missing.wav").string()), nullptr);
    EXPECT_TRUE(log.Contains(broken));
    EXPECT_TRUE(log.Contains("missing.wav: cannot open the file"));
}

}  // namespace
}  // namespace hm
