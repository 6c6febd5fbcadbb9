/*
 * Drives the sound manager, the sound table and the volume-easing holder through a real scene
 * stepped in fixed 0.02 s frames, then checks what a listener would notice: which sources exist,
 * how loud they are and when they vanish. The manager's fixture builds a small table and a looping
 * music source, and its tests make a call, advance some steps and read the scene back. Time passes
 * through these steps, so durations become step counts, such as ten for a 0.2 s clip. The
 * remaining tests pick clips from single entries, check the shipped sound table and music tracks,
 * and ease a lone source's volume.
 */
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/assets/Assets.h"
#include "engine/audio/Audio.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "game/audio/SoundData.h"
#include "game/audio/SoundHolder.h"
#include "game/audio/SoundManagment.h"
#include "game/flow/GameData.h"
#include "tests/support/TestRuntime.h"
#include "tests/support/TestSupport.h"

namespace {

// A clip of silence `seconds` long; the clip clock, not the samples, decides when a source stops.
hm::AudioClip* ClipOf(const std::string& name, float seconds) {
    // Mono at 8000 samples a second, so the length sets the sample count: 0.1 s becomes 800
    // samples.
    return hm::AudioClip::Create(
        "test/" + name, std::vector<std::int16_t>(static_cast<std::size_t>(seconds * 8000), 0), 1, 8000);
}

class SoundTest : public ::testing::Test {
protected:
    static constexpr float kStep = 0.02f;  // one physics step per frame

    void SetUp() override {
        // The fixture never hands this object to the manager, yet the mute tests steer the manager
        // by setting flags on it.
        data = std::make_unique<game::GameData>();
        data->Init();

        sounds = std::make_unique<game::SoundData>();
        // "click" must stay first, because a later test edits it as soundItems[0]. Each entry has
        // a single clip, so the choice of variant is not random here.
        AddItem("click", {ClipOf("click", 0.1f)});
        AddItem("fail", {ClipOf("fail", 0.2f)});

        // The scope lasts until SetUp returns, so the manager's table, template and music source
        // are all set before it closes.
        hm::Scene::BuildScope build(scene());
        hm::GameObject* root = scene().CreateObject("SoundManager");
        manager = root->AddComponent<game::SoundManagment>();
        // The fixture keeps ownership of the table. The manager sees later edits to it, which is
        // how tests change an entry or add one after SetUp.
        manager->Data = sounds.get();
        manager->SoundSource = hm::Assets::LoadTemplate("templates/sound_source.json");
        hm::GameObject* musicObject = scene().CreateObject("Music", root->transform());
        music = musicObject->AddComponent<hm::AudioSource>();
        music->clip = ClipOf("music", 5);
        music->loop = true;
        music->volume = kMusicVolume;
        manager->MusicSource = music;
    }
    void AddItem(const std::string& id, const std::vector<hm::AudioClip*>& clips) {
        game::SoundItem item;
        item.id = id;
        item.Volume = 0.5f;
        item.SetClips(clips);
        sounds->soundItems.push_back(item);
    }
    // Counts top-level objects alone. The music object is a child of the manager, so it is never
    // counted, and a source parented under something else would be missed too.
    int Named(const std::string& name) {
        int n = 0;
        for (hm::GameObject* g : scene().Roots())
            if (g->Name() == name) ++n;
        return n;
    }
    void Steps(int n) { fx.Frames(n, kStep); }
    hm::Scene& scene() { return fx.scene(); }

    static constexpr float kMusicVolume = 0.6f;
    // Declared before the scene so that it is constructed first and destroyed last; members are
    // torn down in reverse order.
    hm::test::TestRuntime runtime;
    hm::test::SceneFixture fx;
    std::unique_ptr<game::GameData> data;
    std::unique_ptr<game::SoundData> sounds;
    game::SoundManagment* manager = nullptr;
    hm::AudioSource* music = nullptr;
};

TEST_F(SoundTest, EachSourceOfOneFrameGoesWhenItsOwnClipEnds) {
    Steps(1);
    hm::LogCapture log;
    game::SoundManagment::PlaySound("click");
    // Same id in the same frame, but with a 0.2 s delay. It should end at 0.2 + 0.1 = 0.3 s,
    // independently of the first, which ends at 0.1 s.
    game::SoundManagment::PlaySound("click", nullptr, 0.2f);
    EXPECT_EQ(Named("source: click"), 2);
    // The level is not built: the sources wait at the top of the scene, after the level's own error.
    EXPECT_TRUE(log.Contains("No childs in LevelManager"));

    Steps(10);  // 0.2 s: the first clip (0.1 s) is over, the second has just begun
    EXPECT_EQ(Named("source: click"), 1);
    // Fourteen steps after the calls is 0.28 s, just short of the second clip's end. The three
    // steps that follow reach 0.34 s, which leaves room for removal a step or two late.
    Steps(4);
    EXPECT_EQ(Named("source: click"), 1);
    Steps(3);  // past 0.2 s delay + 0.1 s clip
    EXPECT_EQ(Named("source: click"), 0);
}

TEST_F(SoundTest, SourceTakesTheEntrysSettingsAndThePlaceOfTheObject) {
    hm::GameObject* where = scene().CreateObject("Where");
    where->transform()->SetPosition({3, 4, 5});
    // These edits come after the manager was set up, so the test also shows that settings are read
    // from the entry when the sound is played.
    sounds->soundItems[0].Pitch = 1.5f;
    sounds->soundItems[0].SpatialBlend = 1;
    sounds->soundItems[0].MaxDistance = 12;
    game::SoundManagment::PlaySound("click", where);
    hm::GameObject* made = scene().Find("source: click");
    ASSERT_NE(made, nullptr);
    auto* s = made->GetComponent<hm::AudioSource>();
    // Comparing against a fresh Clip() call works because "click" has one clip; with several
    // variants the second draw could differ.
    EXPECT_EQ(s->clip.Get(), sounds->soundItems[0].Clip());
    EXPECT_FLOAT_EQ(s->volume, 0.5f);
    EXPECT_FLOAT_EQ(s->pitch, 1.5f);
    EXPECT_FLOAT_EQ(s->spatialBlend, 1);
    EXPECT_FLOAT_EQ(s->maxDistance, 12);
    EXPECT_TRUE(s->IsPlaying());
    EXPECT_EQ(made->transform()->Position(), glm::vec3(3, 4, 5));
}

TEST_F(SoundTest, IdsMatchExactlyOrWarn) {
    // Near misses of "click" by case and by a trailing space, then an empty and an unknown id:
    // lookup neither folds case nor trims.
    for (const std::string id : {"Click", "CLICK", "click ", "", "missing"}) {
        hm::LogCapture log;
        game::SoundManagment::PlaySound(id);
        game::SoundManagment::PlayMusicSound(id);
        // Two warnings, one from each call, and the id must appear in the message exactly as
        // given.
        EXPECT_EQ(log.Count(std::string("Звука с таким Id не найден: ") + id), 2) << '"' << id << '"';
        // The single root is the manager itself, so no source was left behind. The mute flag
        // checked next must stay clear, or a mistyped jingle id would silence the music with
        // nothing to end it.
        EXPECT_EQ(scene().Roots().size(), 1u) << '"' << id << '"';
        EXPECT_FALSE(manager->localMusicMute);
    }
}

TEST_F(SoundTest, MutedEffectsPlayNothingAndLeaveTheMusicAlone) {
    data->MuteEffect = true;
    Steps(1);
    hm::LogCapture log;
    game::SoundManagment::PlayMusicSound("fail");
    // An unknown id normally warns, so the empty log shows that the mute check comes before the
    // lookup.
    game::SoundManagment::PlaySound("no such id");
    EXPECT_EQ(log.Lines().size(), 0u);
    Steps(1);
    EXPECT_EQ(Named("source: fail"), 0);
    EXPECT_FALSE(manager->localMusicMute);
    EXPECT_FLOAT_EQ(music->volume, kMusicVolume);
}

TEST_F(SoundTest, MusicIsSilentUnderAJingleAndBackOneStepAfter) {
    Steps(1);
    ASSERT_TRUE(music->IsPlaying());
    EXPECT_FLOAT_EQ(manager->MusicVol, kMusicVolume);
    game::SoundManagment::PlayMusicSound("fail");  // 0.2 s
    int silentSteps = 0;
    // Stays -1 until the jingle's source is gone, then holds the index of that step and ends the
    // loop. The clip needs about 10 steps; the cap of 30 stops a source that never ends from
    // hanging the test.
    int stepsAfterEnd = -1;
    for (int i = 0; i < 30 && stepsAfterEnd < 0; ++i) {
        Steps(1);
        if (music->volume == 0) ++silentSteps;
        if (Named("source: fail") == 0) stepsAfterEnd = i;
    }
    EXPECT_GE(silentSteps, 9);
    EXPECT_GE(stepsAfterEnd, 0);
    // The flag is already clear here while the volume is still 0: the music was set earlier in the
    // same step, so it needs one more step to return.
    EXPECT_FALSE(manager->localMusicMute);
    EXPECT_FLOAT_EQ(music->volume, 0) << "the step that ends the jingle has already set the music";
    Steps(1);
    EXPECT_FLOAT_EQ(music->volume, kMusicVolume);
    EXPECT_TRUE(music->IsPlaying());
}

// On a kill the music dips about 6 dB for a moment and the stinger plays; a second kill inside the dip
// keeps it down instead of starting it over; a second and a half later the music is back.
TEST_F(SoundTest, AKillDucksTheMusicForAMomentAndPlaysTheStinger) {
    // The fixture's table has no "kill" entry, so the stinger's clip is added before the kill is
    // reported.
    AddItem("kill", {ClipOf("kill", 0.3f)});
    Steps(1);
    manager->OnEnemyKilled();
    EXPECT_EQ(Named("source: kill"), 1);
    Steps(5);  // 0.1 s
    // Decibels relative to the normal volume: half the volume is 20 * log10(0.5), about -6.02. The
    // 0.3 tolerance accepts roughly 0.29 to 0.31 against a normal 0.6.
    EXPECT_NEAR(20 * std::log10(music->volume / kMusicVolume), -6.0, 0.3);
    manager->OnEnemyKilled();
    // Checked after each step, because a dip that started over would show as a brief rise in
    // volume.
    for (int i = 0; i < 3; ++i) {
        Steps(1);
        EXPECT_NEAR(20 * std::log10(music->volume / kMusicVolume), -6.0, 0.3) << i;
    }
    Steps(75);
    EXPECT_FLOAT_EQ(music->volume, kMusicVolume);
}

// A new track fades in on the music source while the old one fades out on a second source, at equal
// power; after the cross-fade only the new one plays, at the music's volume.
TEST_F(SoundTest, ChangingTheTrackCrossFades) {
    // Half a second is 25 steps, so 12 steps land near the middle and 20 more go well past the
    // end.
    manager->CrossFade = 0.5f;
    Steps(1);
    hm::AudioClip* before = music->clip.Get();
    manager->SwitchMusic("sounds/music_dojo.ogg");
    ASSERT_NE(music->clip.Get(), before);
    EXPECT_EQ(manager->CurrentMusic(), "sounds/music_dojo.ogg");
    auto sources = music->gameObject()->GetComponents<hm::AudioSource>();
    ASSERT_EQ(sources.size(), 2u);
    // The manager's own source takes the new clip, and the old track moves to a second source on
    // the same object. The order of the two is not assumed.
    hm::AudioSource* old = sources[0] == music ? sources[1] : sources[0];
    EXPECT_EQ(old->clip.Get(), before);
    Steps(12);  // half way
    EXPECT_GT(music->volume, 0.3f * kMusicVolume);
    EXPECT_GT(old->volume, 0.3f * kMusicVolume);
    // Equal power keeps the sum of squares constant at 0.36. Midway each source is near 0.6 *
    // 0.707 = 0.42; a linear fade would put both at 0.3 and give 0.18.
    EXPECT_NEAR(music->volume * music->volume + old->volume * old->volume, kMusicVolume * kMusicVolume, 0.01);
    Steps(20);
    EXPECT_FLOAT_EQ(music->volume, kMusicVolume);
    EXPECT_FALSE(old->IsPlaying());
    EXPECT_TRUE(music->IsPlaying());
    manager->SwitchMusic("sounds/music_dojo.ogg");  // already playing: nothing changes
    EXPECT_FLOAT_EQ(music->volume, kMusicVolume);
}

TEST_F(SoundTest, APitchJitterTunesEachPlayWithinItsRange) {
    game::SoundItem item;
    item.Pitch = 1.2f;
    EXPECT_FLOAT_EQ(item.PlayPitch(), 1.2f) << "no jitter, no random draw";
    // The jitter is in semitones, a factor of 2^(1/12) each way, so a pitch of 1.2 may land
    // between about 1.133 and 1.271.
    item.PitchJitter = 1;
    std::set<float> pitches;
    for (int i = 0; i < 50; ++i) {
        const float p = item.PlayPitch();
        EXPECT_GE(p, 1.2f * std::exp2(-1.0f / 12) - 1e-5f);
        EXPECT_LE(p, 1.2f * std::exp2(1.0f / 12) + 1e-5f);
        pitches.insert(p);
    }
    // Nearly all 50 draws must differ, which rules out a pitch picked once and reused or taken
    // from a few fixed steps.
    EXPECT_GT(pitches.size(), 40u);
}

TEST_F(SoundTest, MutedMusicStaysSilentAfterAJingle) {
    data->MuteMusic = true;
    Steps(1);
    EXPECT_FLOAT_EQ(music->volume, 0);
    game::SoundManagment::PlayMusicSound("fail");
    Steps(30);
    EXPECT_EQ(Named("source: fail"), 0);
    EXPECT_FALSE(manager->localMusicMute);
    EXPECT_FLOAT_EQ(music->volume, 0);
    // Unmuting must bring back the full volume in one step, so the stored music volume has to
    // survive both the mute and the jingle.
    data->MuteMusic = false;
    Steps(1);
    EXPECT_FLOAT_EQ(music->volume, kMusicVolume);
}

TEST(SoundItemTest, ThreeVariantsAreEquallyLikely) {
    game::SoundItem item;
    item.SetClips({ClipOf("v1", 0.1f), ClipOf("v2", 0.1f), ClipOf("v3", 0.1f)});
    // A fixed seed makes the counts repeatable. Each variant should come up about 2000 times in
    // 6000, give or take 200.
    hm::Random::Seed(7);
    std::map<const hm::AudioClip*, int> seen;
    const int n = 6000;
    for (int i = 0; i < n; ++i) ++seen[item.Clip()];
    ASSERT_EQ(seen.size(), 3u);
    for (const auto& [clip, count] : seen) EXPECT_NEAR(count, n / 3, n / 30) << clip->Name();
}

TEST(SoundItemTest, UnreadableOrEscapingClipIsAnErrorNamingTheFile) {
    hm::test::TestRuntime runtime;
    for (const std::string path : {"sounds/none.wav", "../CMakeLists.txt", "/etc/passwd"}) {
        game::SoundItem item;
        item.id = "x";
        // Paths are set directly instead of clip objects, so loading, and any error from it,
        // happens inside Clip().
        item._clips = {path};
        hm::LogCapture log;
        EXPECT_EQ(item.Clip(), nullptr) << path;
        // An assertion rather than an expectation, since the next line reads the first log entry
        // and needs one to exist.
        ASSERT_EQ(log.Count(hm::LogLevel::Error), 1) << path;
        EXPECT_NE(log.Lines()[0].text.find(path), std::string::npos) << log.Lines()[0].text;
        EXPECT_EQ(item.Clip(), nullptr);
        EXPECT_EQ(log.Count(hm::LogLevel::Error), 1) << "a broken file is reported once";
    }
}

// The shipped table: every id the game asks for, each with clips the build generated.
// Its runtime goes with it, also when an assertion ends it early.
TEST(ShippedSounds, EveryRequestedIdHasPlayableClips) {
    hm::test::TestRuntime runtime;
    auto* table = hm::Assets::LoadData<game::SoundData>("data/sound_data.json");
    int withVariants = 0;
    for (const char* id : {"click",         "no_money",      "fail",          "finish",
                           "money",         "bell",          "elevator_open", "character_damage",
                           "character_die", "swing",         "hit_object",    "hit_enemy",
                           "ouch",          "armor_hit",     "step",          "falling",
                           "collide",       "cleanet_getIn", "broke_cup",     "kill"}) {
        const game::SoundItem* item = table->Find(id);
        // Stops the test here if the id is absent, because the lines below dereference the entry.
        ASSERT_NE(item, nullptr) << id;
        ASSERT_FALSE(item->_clips.empty()) << id;
        if (item->_clips.size() > 1) ++withVariants;
    }
    EXPECT_GE(withVariants, 10);
    // Armour is heard as metal, not as the body under it.
    EXPECT_NE(table->Find("armor_hit")->_clips, table->Find("ouch")->_clips);
    EXPECT_NE(table->Find("armor_hit")->_clips, table->Find("hit_enemy")->_clips);
    EXPECT_LT(table->Find("step")->Volume, table->Find("hit_enemy")->Volume) << "steps sit under the fight";
    // Every variant of every entry, requested or designer-set, is a clip one can hear.
    for (const game::SoundItem& item : table->soundItems)
        for (const std::string& path : item._clips) {
            // A fresh capture per path ties an error to the clip being loaded.
            hm::LogCapture log;
            hm::AudioClip* c = hm::AudioClip::Load(hm::Assets::Resolve(path).string());
            ASSERT_NE(c, nullptr) << item.id << " " << path;
            EXPECT_GT(c->Length(), 0.03f) << path;
            EXPECT_LT(c->Length(), 2.0f) << path;
            EXPECT_GT(c->Peak(), 0.25f) << path << ": too quiet to hear";
            EXPECT_EQ(log.Count(hm::LogLevel::Error), 0) << path;
        }
    // Music is named by path, as in SwitchMusic, rather than by an id in the table, so the tracks
    // are listed here and held to their own limits: longer than 10 s, stereo, 44100 Hz.
    for (const char* track : {"sounds/music.ogg", "sounds/music_street.ogg", "sounds/music_warehouse.ogg",
                              "sounds/music_rooftop.ogg", "sounds/music_dojo.ogg"}) {
        hm::AudioClip* tune = hm::AudioClip::Load(hm::Assets::Resolve(track).string());
        ASSERT_NE(tune, nullptr) << track;
        EXPECT_GT(tune->Length(), 10.0f) << track;
        EXPECT_EQ(tune->Channels(), 2) << track;
        EXPECT_EQ(tune->Frequency(), 44100) << track;
        EXPECT_GT(tune->Peak(), 0.25f) << track;
    }
}

class SoundHolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The null backend needs no sound device, and sources still report whether they are
        // playing.
        hm::Audio::Open(hm::AudioBackend::Null);
        hm::Scene::BuildScope build(fx.scene());
        hm::GameObject* g = fx.scene().CreateObject("Loop");
        source = g->AddComponent<hm::AudioSource>();
        source->clip = ClipOf("loop", 2);
        source->loop = true;
        source->volume = 0.8f;
        holder = g->AddComponent<game::SoundHolder>();
    }
    void Step() { fx.Frames(1, 0.02f); }

    hm::test::SceneFixture fx;
    hm::AudioSource* source = nullptr;
    game::SoundHolder* holder = nullptr;
};

TEST_F(SoundHolderTest, DoesNothingBeforeInitThenEasesATenthPerStep) {
    Step();
    EXPECT_FLOAT_EQ(source->volume, 0.8f);
    EXPECT_FALSE(source->IsPlaying());

    holder->Init(false);
    EXPECT_FLOAT_EQ(holder->StartVolume(), 0.8f);
    EXPECT_FLOAT_EQ(holder->CurrantVolume(), 0);
    EXPECT_FLOAT_EQ(source->volume, 0);
    EXPECT_TRUE(source->IsPlaying());

    // Muting and unmuting move only the target; the source's own volume follows in later steps.
    holder->Mute(false);
    EXPECT_FLOAT_EQ(holder->CurrantVolume(), 0.8f);
    Step();
    // Each step closes a tenth of the remaining gap: 0.1 * 0.8 = 0.08, then 0.1 * (0.8 - 0.08) =
    // 0.072 more. With the target at 0 the same rule leaves nine tenths of the volume.
    EXPECT_NEAR(source->volume, 0.08f, 1e-6);
    Step();
    EXPECT_NEAR(source->volume, 0.08f + 0.072f, 1e-6);
    holder->Mute(true);
    float before = source->volume;
    Step();
    EXPECT_NEAR(source->volume, before * 0.9f, 1e-6);
}

TEST_F(SoundHolderTest, ChangeVolumeTakesAShareOfTheAuthoredVolume) {
    holder->Init(true);
    EXPECT_FLOAT_EQ(source->volume, 0.8f);
    struct Case {
        float ratio, target;
    };
    // The sign is dropped and the size capped at 1, so -2 and 3 both give the full 0.8. Each share
    // is taken from the authored volume, not the last target: -0.25 after 0.5 gives 0.2, not 0.1.
    for (Case c : {Case{-2, 0.8f}, Case{0.5f, 0.4f}, Case{-0.25f, 0.2f}, Case{3, 0.8f}, Case{0, 0}}) {
        holder->ChangeVolume(c.ratio);
        EXPECT_FLOAT_EQ(holder->CurrantVolume(), c.target) << c.ratio;
    }
}

TEST_F(SoundHolderTest, InitWithoutASourceSaysSo) {
    hm::GameObject* bare = fx.scene().CreateObject("Bare");
    auto* h = bare->AddComponent<game::SoundHolder>();
    hm::LogCapture log;
    h->Init(true);
    EXPECT_EQ(log.Count(hm::LogLevel::Error), 1);
    EXPECT_EQ(h->Source(), nullptr);
    // Stepping on after the failed Init checks that the holder's update copes with having no
    // source.
    fx.Frames(2, 0.02f);
}

}  // namespace
