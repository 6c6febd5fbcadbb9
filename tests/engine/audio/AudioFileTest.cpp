// Sound files as designers and level packs bring them. The fixtures are made by
// tests/fixtures/sounds/make_sounds.py.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <tuple>

#include <gtest/gtest.h>

#include "engine/audio/AudioClip.h"
#include "engine/core/Log.h"
#include "tests/support/TestSupport.h"

namespace hm::test {
namespace {

std::string Sound(const char* name) {
    return (FixturesDir() / "sounds" / name).string();
}

TEST(AudioFileTest, AStreamedWavPlaysToTheEndOfTheFile) {
    // Both written with lengths past the file: 0xFFFFFFFF, and a data chunk of 4000 bytes holding 800.
    for (const char* name : {"streamed.wav", "data_past_end.wav"}) {
        LogCapture log;
        AudioClip* clip = AudioClip::Load(Sound(name));
        ASSERT_NE(clip, nullptr) << name;
        EXPECT_EQ(log.Count(LogLevel::Error), 0) << name;
        EXPECT_EQ(clip->Frequency(), 8000);
        ASSERT_EQ(clip->SampleFrames(), 400) << name;
        for (int i = 0; i < 400; ++i) ASSERT_EQ(clip->Samples()[i], i * 80 - 16000) << name << " " << i;
    }
}

TEST(AudioFileTest, OggVorbisDecodesToTheSameTone) {
    AudioClip* clip = AudioClip::Load(Sound("tone.ogg"));
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->Channels(), 1);
    EXPECT_EQ(clip->Frequency(), 8000);
    EXPECT_EQ(clip->SampleFrames(), 2000);
    // A lossy codec: the tone's loudness and pitch survive, not each sample.
    double energy = 0;
    int crossings = 0;
    const auto& s = clip->Samples();
    for (std::size_t i = 0; i < s.size(); ++i) {
        energy += static_cast<double>(s[i]) * s[i];
        if (i > 0 && (s[i - 1] < 0) != (s[i] < 0)) ++crossings;
    }
    EXPECT_NEAR(std::sqrt(energy / s.size()), 12000 / std::sqrt(2.0), 1000);
    EXPECT_NEAR(crossings, 2 * 440 / 4, 4);  // 110 cycles in a quarter second
}

TEST(AudioFileTest, TheFormatIsReadFromTheBytesNotTheName) {
    // The browser's data holds its effects as Ogg Vorbis under the .wav names content gives them.
    TempDir dir;
    for (const auto& [fixture, name, frames] :
         {std::tuple{"tone.ogg", "effect.wav", 2000}, std::tuple{"streamed.wav", "effect.ogg", 400}}) {
        const std::string file = (dir.Path() / name).string();
        std::filesystem::copy_file(Sound(fixture), file, std::filesystem::copy_options::overwrite_existing);
        LogCapture log;
        AudioClip* clip = AudioClip::Load(file);
        ASSERT_NE(clip, nullptr) << name;
        EXPECT_EQ(log.Count(LogLevel::Error), 0) << name;
        EXPECT_EQ(clip->Frequency(), 8000) << name;
        EXPECT_EQ(clip->SampleFrames(), frames) << name;
    }
}

TEST(AudioFileTest, BrokenOggAndWavFilesAreRefusedByName) {
    TempDir dir;
    std::ifstream in(Sound("tone.ogg"), std::ios::binary);
    const std::string ogg((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const struct {
        const char* name;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"cut.ogg", ogg.substr(0, 60), "not an Ogg Vorbis file"},
        {"junk.oga", "OggS and nothing more", "not an Ogg Vorbis file"},
        {"fmt.wav", std::string("RIFF\xff\xff\xff\xffWAVEfmt \x40\0\0\0\1\0", 22),
         "a chunk runs past the end"},
    };
    for (const auto& c : cases) {
        const std::string file = (dir.Path() / c.name).string();
        std::ofstream(file, std::ios::binary) << c.bytes;
        LogCapture log;
        EXPECT_EQ(AudioClip::Load(file), nullptr) << c.name;
        EXPECT_TRUE(log.Contains(file + ": " + c.reason)) << c.name;
    }
}

}  // namespace
}  // namespace hm::test
