// The hollowmere program: finds its content, opens the settings store, loads the scene and runs the
// frame loop, headless or in a window.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <chrono>
#include <exception>
#include <memory>
#include <random>
#include <thread>

#include <SDL.h>

#include "app/Autoplay.h"
#include "app/Drags.h"
#include "app/FramePacer.h"
#include "app/LevelReport.h"
#include "app/LevelSummary.h"
#include "app/Lifecycle.h"
#include "app/Options.h"
#include "app/Paths.h"
#include "app/Replay.h"
#include "app/StateHash.h"
#include "app/StatsOverlay.h"
#include "engine/animation/AnimationTypes.h"
#include "engine/animation/AnimatorController.h"
#include "engine/assets/Assets.h"
#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/input/ReplayInputSource.h"
#include "engine/input/ScriptedInputSource.h"
#include "engine/input/SdlInputSource.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/render/Display.h"
#include "engine/render/RenderSystem.h"
#include "engine/storage/Settings.h"
#include "game/audio/GameAudioTypes.h"
#include "game/check/LevelCheck.h"
#include "game/flow/LevelManagement.h"
#include "game/services/GameServicesTypes.h"
#include "game/ui/GameUiTypes.h"
#include "game/world/GameWorldTypes.h"
#include "kit/objects/KitObjectsTypes.h"
#include "kit/physics/KitPhysicsTypes.h"
#include "platform/path/PlatformPathTypes.h"
#include "platform/services/AdsLayer.h"
#include "platform/services/Services.h"
#include "platform/tween/PlatformTweenTypes.h"

namespace fs = std::filesystem;
using namespace hm;

namespace {

constexpr float kHeadlessFrame = 1.0f / 60.0f;
constexpr const char* kLevelCounterKey = "CurrentLevelCount";
constexpr const char* kLevelList = "levels/levels.json";
constexpr double kDefaultHeadlessSeconds = 60.0;
// A run told to stop after N levels gives each this much game time: a level that cannot end (a player
// standing in a road that waits) still lets the run finish.
constexpr double kSecondsPerLevelAtMost = 600.0;
// Where the wall clock of a repeatable run starts: 2026-01-01T00:00:00Z.
constexpr std::chrono::seconds kRepeatableEpoch{1767225600};

// Every type a scene file may name. Each call registers an area and every area it stands on, so these
// are the areas nothing else stands on.
void RegisterTypes() {
    game::RegisterGameUiTypes();
    game::RegisterGameServicesTypes();
    game::RegisterGameAudioTypes();
    game::RegisterGameWorldTypes();
    RegisterKitPhysicsTypes();
    RegisterKitObjectsTypes();
    RegisterPlatformPathTypes();
    RegisterPlatformTweenTypes();
    RegisterPhysicsTypes();
    RegisterAnimationTypes();
}

// The scene file as the loader will be asked for it, or empty (with the message printed) when it is
// nowhere to be found: the message then names every place looked.
std::string FindScene(const app::Options& o, const fs::path& content, const fs::path& generated) {
    std::string scenePath = app::SceneRelativePath(o.scene, content);
    std::error_code ec;
    const std::vector<fs::path> places = app::ScenePlaces(o.scene, content, generated);
    for (const fs::path& place : places)
        if (fs::exists(place, ec)) return scenePath;
    std::string looked;
    for (const fs::path& place : places) looked += (looked.empty() ? "" : ", ") + place.string();
    std::fprintf(stderr, "hollowmere: --scene %s: file not found; looked in %s\n", o.scene.c_str(),
                 looked.c_str());
    return {};
}

// Loads the scene and, where it has a level list, every level of it: a broken level stops the start here
// rather than playing an empty world later. Any failure of the files is a bad-input error naming the file.
bool LoadGame(Scene& scene, const std::string& scenePath) {
    try {
        Assets::LoadScene(scene, scenePath);
        for (game::LevelManagement* levels : scene.FindObjectsOfType<game::LevelManagement>())
            levels->LoadEveryLevel();
        return true;
    } catch (const AssetError& e) {
        std::fprintf(stderr, "hollowmere: %s\n", e.what());
    } catch (const std::exception& e) {
        // The loader names what it can; anything else that escapes it is still the content's fault.
        std::fprintf(stderr, "hollowmere: %s: cannot be loaded: %s\n", scenePath.c_str(), e.what());
    }
    return false;
}

std::string JoinStats(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines) out += (out.empty() ? "" : " | ") + l;
    return out;
}

// --check-levels: one row per level on the output; the problems, and a non-zero code, when any has one.
int CheckLevels(const app::Options& o, const fs::path& content) {
    std::vector<game::LevelCheck> checks;
    std::vector<std::string> listProblems;
    try {
        if (!o.levelFile.empty()) {
            std::string why;
            const std::string file = app::ContentFilePath(o.levelFile, content, why);
            if (file.empty()) {
                std::fprintf(stderr, "hollowmere: --level-file %s\n", why.c_str());
                return 1;
            }
            checks.push_back(game::CheckLevelFile(file, game::KindInList(kLevelList, file)));
        } else {
            checks = game::CheckLevelList(kLevelList);
            listProblems = game::CheckListKinds(kLevelList);
        }
    } catch (const AssetError& e) {
        std::fprintf(stderr, "hollowmere: --check-levels: %s\n", e.what());
        return 1;
    }
    int failed = 0;
    for (const game::LevelCheck& c : checks) {
        std::printf("%s\n", game::LevelCheckRow(c).c_str());
        if (!c.Ok()) ++failed;
    }
    std::fflush(stdout);
    for (const game::LevelCheck& c : checks) {
        std::string all;
        for (const std::string& problem : c.problems) all += (all.empty() ? "" : "; ") + problem;
        if (!c.Ok()) std::fprintf(stderr, "hollowmere: %s: %s\n", c.file.c_str(), all.c_str());
    }
    for (const std::string& problem : listProblems)
        std::fprintf(stderr, "hollowmere: %s: %s\n", kLevelList, problem.c_str());
    if (failed == 0) return listProblems.empty() ? 0 : 1;
    std::fprintf(stderr, "hollowmere: --check-levels: %d of %zu levels cannot be played through\n", failed,
                 checks.size());
    return 1;
}

// --probe-window: asks the video driver the game would use. The offscreen and dummy drivers open, but
// nobody sees what they show, so they count as no window.
int ProbeWindow() {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "hollowmere: no window can be opened here: %s\n", SDL_GetError());
        return 1;
    }
    const char* current = SDL_GetCurrentVideoDriver();
    const std::string driver = current ? current : "";
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (driver == "offscreen" || driver == "dummy") {
        std::fprintf(stderr, "hollowmere: no window can be opened here: the %s video driver shows nothing\n",
                     driver.c_str());
        return 1;
    }
    std::printf("window: the %s video driver can open one\n", driver.c_str());
    return 0;
}

// Stops the recording however the run ends: the recorder it holds lives in Run.
struct RecordingScope {
    ~RecordingScope() { Input::SetRecorder({}); }
};

int Run(const app::Options& o, const char* argv0, std::vector<ReplayInputSource::Entry>* replay) {
    // The run's services, opened below in the order they are first used and torn down in reverse when
    // the run ends, after everything declared after this line.
    Runtime runtime;
    std::string why;
    fs::path content = app::FindContentRoot(o.contentDir, argv0, why);
    if (content.empty()) {
        std::fprintf(stderr, "hollowmere: %s\n", why.c_str());
        return 1;
    }
    Assets::SetContentRoot(content);
    const fs::path generated = app::FindGeneratedRoot(argv0);
    Assets::SetGeneratedRoot(generated);
    AnimatorController::SetSearchRoots({content, generated});
    if (o.checkLevels) return CheckLevels(o, content);
    // Before anything is played: a summary that could not be written would make the run worthless.
    app::LevelSummaryFile summary;
    if (!o.summaryJson.empty() && !summary.Open(o.summaryJson, why)) {
        std::fprintf(stderr, "hollowmere: --summary-json %s\n", why.c_str());
        return 1;
    }

    fs::path dataDir = o.dataDir.empty() ? app::DefaultDataDir() : fs::path(o.dataDir);
    // A store that cannot be written (a read-only folder or file, a full disk) has said why, once; the
    // game plays on with the defaults and saves nothing rather than refusing to start.
    Settings::Open(dataDir);
    app::SetDataDir(dataDir);

    // The designer's shortcut writes the saved level counter, so the scene starts there like any resumed
    // game.
    if (o.level) Settings::SetInt(kLevelCounterKey, *o.level);
    if (o.seed) Random::Seed(*o.seed);
    Time::Reset();
    // The date is state too (the first launch is saved): a repeatable run must not read the real one.
    if (o.headless && o.seed) Time::PinWallClock(std::chrono::system_clock::time_point(kRepeatableEpoch));
    Services::SetDataDir(dataDir);

    // A phone's back key reaches the game instead of closing the activity behind its back.
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
    // Headless runs draw nothing unless a screenshot is asked for; then they draw offscreen.
    DisplayOptions displayOptions;
    displayOptions.width = o.screenWidth;
    displayOptions.height = o.screenHeight;
    displayOptions.mode = !o.headless            ? DisplayMode::Window
                          : o.screenshot.empty() ? DisplayMode::Null
                                                 : DisplayMode::Offscreen;
    std::unique_ptr<Display> display = Display::Create(displayOptions);
    if (!display) return 1;
    const bool realTime = !o.headless && display->Mode() == DisplayMode::Window;
    Audio::Open(o.headless ? AudioBackend::Null : AudioBackend::Auto);
    AdsAnswer ads = realTime ? AdsAnswer::Screen : AdsAnswer::Watch;
    const std::string adsWord = !o.ads.empty() ? o.ads : realTime ? "screen" : "watch";
    if (!o.ads.empty()) AdsLayer::ParseAnswer(o.ads, ads);  // the parser has checked the word
    AdsLayer::SetAnswer(ads);

    const std::string scenePath = FindScene(o, content, generated);
    if (scenePath.empty()) return 1;
    std::string levelFile;
    if (!o.levelFile.empty()) {
        levelFile = app::ContentFilePath(o.levelFile, content, why);
        if (levelFile.empty()) {
            // A replay's level file comes from the replay, not from the command line.
            const std::string from =
                o.replay.empty() ? "--level-file" : "--replay " + o.replay + ": level-file";
            std::fprintf(stderr, "hollowmere: %s %s\n", from.c_str(), why.c_str());
            return 1;
        }
    }
    auto scene = std::make_unique<Scene>("game");

    bool quitRequested = false;
    std::shared_ptr<SdlInputSource> sdlInput;
    if (display->Mode() == DisplayMode::Window) {
        sdlInput = std::make_shared<SdlInputSource>(display->Window());
        display->SetEventListener([source = sdlInput.get(), &scene, &quitRequested](const SDL_Event& e) {
            source->Feed(e);
            app::ForwardLifecycle(e, *scene);
            if (app::IsQuitRequest(e)) quitRequested = true;
        });
        Input::SetSource(sdlInput);
    } else if (!o.drags.empty()) {
        auto scripted = std::make_shared<ScriptedInputSource>();
        if (!app::LoadDrags(o.drags, *scripted, why)) {
            std::fprintf(stderr, "hollowmere: --drags %s\n", why.c_str());
            return 1;
        }
        Input::SetSource(scripted);
    } else if (replay) {
        Input::SetSource(std::make_shared<ReplayInputSource>(std::move(*replay)));
    }
    std::unique_ptr<app::Autoplay> bot;
    if (o.autoplay) {
        // The bot's touches replace the window's; the window still answers its close button.
        auto botInput = std::make_shared<ScriptedInputSource>();
        Input::SetSource(botInput);
        bot = std::make_unique<app::Autoplay>(botInput, ads == AdsAnswer::Watch, !o.noSteer);
    }
    Input::SetScreenSize(display->Size());

    // Taken where every source's events enter, so that the replay hands the game the same events.
    RecordingScope recordingScope;
    app::ReplayWriter recording;
    if (!o.record.empty()) {
        app::Replay start;
        start.seed = *o.seed;  // a recording always has one (see main)
        start.level = Settings::GetInt(kLevelCounterKey, 0);
        start.screenWidth = Input::ScreenSize().x;
        start.screenHeight = Input::ScreenSize().y;
        start.levelFile = levelFile;
        start.ads = adsWord;
        if (!recording.Open(o.record, start, why)) {
            std::fprintf(stderr, "hollowmere: --record %s\n", why.c_str());
            return 1;
        }
        Input::SetRecorder([&recording](long frame, const InputEvent& e) { recording.Add(frame, e); });
    }

    Input::Attach(*scene);
    if (!LoadGame(*scene, scenePath)) return 1;
    // The level is built at the first frame, so the file is in place before it.
    if (!levelFile.empty()) {
        game::LevelManagement* levels = game::LevelManagement::Default();
        if (!levels) {
            std::fprintf(stderr, "hollowmere: --level-file: the scene %s has no LevelManagement\n",
                         scenePath.c_str());
            return 1;
        }
        levels->LevelFile = levelFile;
    }

    auto report = std::make_unique<app::LevelReport>(*scene);
    std::size_t reported = 0;

    std::unique_ptr<app::StatsOverlay> statsOverlay;
    if (o.stats && !display->IsNull()) statsOverlay = std::make_unique<app::StatsOverlay>(*scene);
    app::StatsMeter meter(std::chrono::steady_clock::now(), display->RendererName());
    bool statsPrinted = false;

    // A window runs until it is closed unless a limit is given; a headless run always has one.
    long frameLimit = o.frames ? *o.frames : -1;
    double secondsLimit = o.seconds  ? *o.seconds
                          : o.levels ? static_cast<double>(*o.levels) * kSecondsPerLevelAtMost
                                     : (o.frames || realTime ? -1 : kDefaultHeadlessSeconds);
    bool screenshotOk = true;
    bool screenshotTaken = false;
    auto last = std::chrono::steady_clock::now();
    app::FramePacer pacer(last);
    long frame = 0;
    try {
        for (;; ++frame) {
            if (frameLimit >= 0 && frame >= frameLimit) break;
            if (secondsLimit >= 0 && Time::UnscaledTimeSinceStart() + 1e-9 >= secondsLimit) break;
            if (!display->PumpEvents() || quitRequested) break;
            const auto frameStart = std::chrono::steady_clock::now();
            float dt = kHeadlessFrame;
            if (realTime) {
                dt = std::chrono::duration<float>(frameStart - last).count();
                last = frameStart;
            }
            if (bot) bot->Think(*scene);
            scene->Frame(dt);
            for (; reported < report->Results().size(); ++reported)
                std::printf("%s\n", app::LevelReport::Line(report->Results()[reported]).c_str());
            if (o.levels && reported >= static_cast<std::size_t>(*o.levels)) {
                ++frame;
                break;
            }
            const auto frameEnd = std::chrono::steady_clock::now();
            if (o.stats &&
                meter.AddFrame(frameEnd, std::chrono::duration<double>(frameEnd - frameStart).count(),
                               RenderSystem::Of(*scene).LastFrame())) {
                const auto lines = app::StatsLines(meter.Figures());
                if (statsOverlay) statsOverlay->SetLines(lines);
                if (!realTime) std::printf("stats: %s\n", JoinStats(lines).c_str());
                statsPrinted = true;
            } else if (statsOverlay && frame == 0) {
                // Something to show from the first picture on; the first second's figures replace it.
                statsOverlay->SetLines(app::StatsLines(meter.Current(frameEnd)));
            }
            if (!o.screenshot.empty() && frame + 1 == o.screenshotFrame) {
                screenshotTaken = true;
                screenshotOk = display->SaveScreenshot(o.screenshot);
                if (screenshotOk) Log::Info("screenshot written to " + o.screenshot);
                // A screenshot run without limits ends with its picture.
                if (!o.frames && !o.seconds) {
                    ++frame;
                    break;
                }
            }
            display->Present();
            // Sleep, not spin, until the next frame is due: the target set by the game, else the default.
            if (realTime)
                std::this_thread::sleep_until(
                    pacer.NextStart(std::chrono::steady_clock::now(), Time::TargetFrameRate()));
        }
    } catch (const AssetError& e) {
        std::fprintf(stderr, "hollowmere: %s\n", e.what());
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "hollowmere: stopped at frame %ld: %s\n", frame, e.what());
        return 1;
    }
    bool recordingOk = true;
    bool summaryOk = true;
    if (!o.record.empty() && !(recordingOk = recording.Finish(frame, why)))
        std::fprintf(stderr, "hollowmere: --record %s\n", why.c_str());
    if (o.stats && !statsPrinted && meter.Flush(std::chrono::steady_clock::now()))
        std::printf("stats: %s\n", JoinStats(app::StatsLines(meter.Figures())).c_str());
    if (!o.screenshot.empty() && !screenshotTaken) {
        std::fprintf(stderr, "hollowmere: screenshot %s: the run ended after %ld frames, before frame %ld\n",
                     o.screenshot.c_str(), frame, o.screenshotFrame);
        screenshotOk = false;
    }
    if (o.levels) {
        std::printf("%s\n", app::LevelReport::Total(report->Results()).c_str());
        std::printf("game state: %s\n", app::LevelReport::GameStateName().c_str());
        if (report->Results().size() < static_cast<std::size_t>(*o.levels))
            std::fprintf(stderr, "hollowmere: --levels %ld: only %zu ended before the run's limit\n",
                         *o.levels, report->Results().size());
        if (!o.summaryJson.empty() &&
            !summary.Write(report->Results(), app::LevelReport::GameStateName(), why)) {
            std::fprintf(stderr, "hollowmere: --summary-json %s\n", why.c_str());
            summaryOk = false;
        }
    }
    if (o.stateHash) std::printf("%s\n", app::StateHashLine(app::StateHash(*scene)).c_str());
    // The scene goes first: what its objects save as they are destroyed still reaches the store. What
    // watches the scene goes before it.
    report.reset();
    statsOverlay.reset();
    scene.reset();
    Audio::Close();
    Settings::Close();
    return screenshotOk && recordingOk && summaryOk ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    auto options = app::ParseOptions(args, error);
    if (!options) {
        std::fprintf(stderr, "hollowmere: %s\n%s", error.c_str(), app::Usage());
        return 2;
    }
    if (options->help) {
        std::fputs(app::Usage(), stdout);
        return 0;
    }
    if (options->probeWindow) return ProbeWindow();
    // A replay brings its own start: the seed, level counter, screen, level file, ads answer and length.
    app::Replay replay;
    if (!options->replay.empty()) {
        if (!app::LoadReplay(options->replay, replay, error)) {
            std::fprintf(stderr, "hollowmere: --replay %s\n", error.c_str());
            return 1;
        }
        app::UseReplayStart(replay, *options);
    }
    // Without its seed a recording could not be replayed: a run given none gets one, noted in the file.
    if (!options->record.empty() && !options->seed) {
        std::random_device device;
        options->seed = (static_cast<unsigned long long>(device()) << 32) | device();
    }
    RegisterTypes();
    return Run(*options, argv[0], options->replay.empty() ? nullptr : &replay.events);
}
