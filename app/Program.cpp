#include "app/Program.h"

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <random>
#include <system_error>
#include <thread>

#include <SDL.h>

#include "app/Drags.h"
#include "app/Lifecycle.h"
#include "app/Paths.h"
#include "app/StateHash.h"
#include "engine/animation/AnimatorController.h"
#include "engine/assets/Assets.h"
#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/input/ReplayInputSource.h"
#include "engine/input/ScriptedInputSource.h"
#include "engine/input/SdlInputSource.h"
#include "engine/render/Display.h"
#include "engine/render/RenderSystem.h"
#include "engine/storage/Settings.h"
#include "game/check/LevelCheck.h"
#include "game/flow/LevelManagement.h"
#include "platform/services/Services.h"

namespace hm::app {

namespace fs = std::filesystem;

namespace {

constexpr float kHeadlessFrame = 1.0f / 60.0f;
// A window shows its stats on screen; in a browser the page's console gets the line too.
#ifdef __EMSCRIPTEN__
constexpr bool kStatsToConsole = true;
#else
constexpr bool kStatsToConsole = false;
#endif
constexpr const char* kLevelCounterKey = game::LevelManagement::PREFS_KEY_LEVEL_ID;
constexpr double kDefaultHeadlessSeconds = 60.0;
// A run told to stop after N levels gives each this much game time: a level that cannot end (a player
// standing in a road that waits) still lets the run finish.
constexpr double kSecondsPerLevelAtMost = 600.0;
// Where the wall clock of a repeatable run starts: 2026-01-01T00:00:00Z.
constexpr std::chrono::seconds kRepeatableEpoch{1767225600};

// The scene file as the loader will be asked for it, or empty (with the message printed) when it is
// nowhere to be found: the message then names every place looked.
std::string FindScene(const Options& o, const fs::path& content, const fs::path& generated) {
    std::string scenePath = SceneRelativePath(o.scene, content);
    std::error_code ec;
    const std::vector<fs::path> places = ScenePlaces(o.scene, content, generated);
    for (const fs::path& place : places)
        if (fs::exists(place, ec)) return scenePath;
    std::string looked;
    for (const fs::path& place : places) looked += (looked.empty() ? "" : ", ") + place.string();
    std::fprintf(stderr, "hollowmere: --scene %s: file not found; looked in %s\n", o.scene.c_str(),
                 looked.c_str());
    return {};
}

// Loads the scene and, where it has a level list, every level of it and the --level-file: a broken level
// stops the start here rather than playing an empty world later. Any failure of the files is a bad-input
// error naming the file.
bool LoadSceneAndLevels(Scene& scene, const std::string& scenePath, const std::string& levelFile) {
    try {
        Assets::LoadScene(scene, scenePath);
        // The level is built at the first frame, so the file is in place before it.
        if (!levelFile.empty()) {
            game::LevelManagement* levels = game::LevelManagement::Default();
            if (!levels) {
                std::fprintf(stderr, "hollowmere: --level-file: the scene %s has no LevelManagement\n",
                             scenePath.c_str());
                return false;
            }
            levels->LevelFile = levelFile;
        }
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

// --screenshot FILE is written when its frame comes: a folder it cannot be written into is found now,
// with the reason, as --record and --summary-json are. Empty when it can be, else the reason.
std::string ScreenshotFolderProblem(const std::string& file) {
    const fs::path folder =
        fs::path(file).parent_path().empty() ? fs::path(".") : fs::path(file).parent_path();
    std::error_code ec;
    if (!fs::exists(folder, ec)) return "no such folder " + folder.string();
    if (!fs::is_directory(folder, ec)) return folder.string() + " is not a folder";
    if (access(folder.c_str(), W_OK | X_OK) != 0) return folder.string() + ": " + std::strerror(errno);
    if (fs::is_directory(file, ec)) return "a folder of that name is there";
    return {};
}

// A new folder of its own under the system's temporary folder; empty, with `why`, when none can be made.
fs::path MakeTemporaryDataDir(std::string& why) {
    std::error_code ec;
    fs::path base = fs::temp_directory_path(ec);
    if (ec) base = "/tmp";
    std::string pattern = (base / "hollowmere-run.XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        why = "cannot make a temporary data folder in " + base.string() + ": " + std::strerror(errno);
        return {};
    }
    return pattern;
}

// The input the game reads: the window's, the scripted drags, the replay's events, or the bot's (which
// replace the window's; the window still answers its close button).
bool OpenInput(const Options& o, Replay& replay, Session& session) {
    if (session.display->Mode() == DisplayMode::Window) {
        session.windowInput = std::make_shared<SdlInputSource>(session.display->Window());
        Input::SetSource(session.windowInput);
    } else if (!o.drags.empty()) {
        auto scripted = std::make_shared<ScriptedInputSource>();
        std::string why;
        if (!LoadDrags(o.drags, *scripted, why)) {
            std::fprintf(stderr, "hollowmere: --drags %s\n", why.c_str());
            return false;
        }
        Input::SetSource(scripted);
    } else if (!o.replay.empty()) {
        Input::SetSource(std::make_shared<ReplayInputSource>(std::move(replay.events)));
        session.replayed = std::move(replay);
    }
    if (o.autoplay) {
        auto botInput = std::make_shared<ScriptedInputSource>();
        Input::SetSource(botInput);
        session.bot = std::make_unique<Autoplay>(botInput, session.ads == AdsAnswer::Watch, !o.noSteer);
    }
    Input::SetScreenSize(session.display->Size());
    return true;
}

// Stops the recording however the run ends: the recorder the input system holds writes into the game.
void StopRecording() {
    Input::SetRecorder({});
}

bool StartRecording(const Options& o, const Session& session, Game& game) {
    if (o.record.empty()) return true;
    Replay start;
    start.seed = *o.seed;  // a recording always has one (see Configure)
    start.level = Settings::GetInt(kLevelCounterKey, 0);
    start.screenWidth = Input::ScreenSize().x;
    start.screenHeight = Input::ScreenSize().y;
    start.levelFile = game.levelFile;
    start.ads = session.adsWord;
    std::string why;
    if (!game.recording.Open(o.record, start, why)) {
        std::fprintf(stderr, "hollowmere: --record %s\n", why.c_str());
        return false;
    }
    Input::SetRecorder([&game](long frame, const InputEvent& e) { game.recording.Add(frame, e); });
    return true;
}

}  // namespace

Configuration Configure(const std::vector<std::string>& args) {
    Configuration c;
    std::string error;
    auto options = ParseOptions(args, error);
    if (!options) {
        std::fprintf(stderr, "hollowmere: %s\n%s", error.c_str(), Usage());
        c.exitCode = 2;
        return c;
    }
    c.options = std::move(*options);
    if (c.options.help) {
        std::fputs(Usage(), stdout);
        c.exitCode = 0;
        return c;
    }
    if (c.options.probeWindow) {
        c.exitCode = ProbeWindow();
        return c;
    }
    // A replay brings its own start: the seed, level counter, screen, level file, ads answer and length.
    if (!c.options.replay.empty()) {
        if (!LoadReplay(c.options.replay, c.replay, error)) {
            std::fprintf(stderr, "hollowmere: --replay %s\n", error.c_str());
            c.exitCode = 1;
            return c;
        }
        UseReplayStart(c.replay, c.options);
    }
    // Without its seed a recording could not be replayed: a run given none gets one, noted in the file.
    if (!c.options.record.empty() && !c.options.seed) {
        std::random_device device;
        c.options.seed = (static_cast<unsigned long long>(device()) << 32) | device();
    }
    return c;
}

bool OpenServices(const Options& o, const char* argv0, Replay& replay, Session& session) {
    std::string why;
    session.content = FindContentRoot(o.contentDir, argv0, why);
    if (session.content.empty()) {
        std::fprintf(stderr, "hollowmere: %s\n", why.c_str());
        return false;
    }
    session.open = true;
    Assets::SetContentRoot(session.content);
    session.generated = FindGeneratedRoot(argv0);
    Assets::SetGeneratedRoot(session.generated);
    AnimatorController::SetSearchRoots({session.content, session.generated});
    if (o.checkLevels) return true;

    if (o.freshStore) {
        session.dataDir = MakeTemporaryDataDir(why);
        if (session.dataDir.empty()) {
            std::fprintf(stderr, "hollowmere: %s\n", why.c_str());
            return false;
        }
        session.temporaryDataDir = true;
        std::fprintf(
            stderr,
            "hollowmere: a run for tests and reproductions: playing on a fresh store in %s, removed at "
            "the end (--data-dir keeps one)\n",
            session.dataDir.c_str());
    } else {
        session.dataDir = o.dataDir.empty() ? DefaultDataDir() : fs::path(o.dataDir);
    }
    // A store that cannot be written (a read-only folder or file, a full disk) has said why, once; the
    // game plays on with the defaults and saves nothing rather than refusing to start.
    Settings::Open(session.dataDir);
    // The designer's shortcut writes the saved level counter, so the scene starts there like any resumed
    // game.
    if (o.level) Settings::SetInt(kLevelCounterKey, *o.level);
    if (o.seed) Random::Seed(*o.seed);
    Time::Reset();
    // The date is state too (the first launch is saved): a repeatable run must not read the real one.
    if (o.headless && o.seed) Time::PinWallClock(std::chrono::system_clock::time_point(kRepeatableEpoch));
    Services::SetDataDir(session.dataDir);

    // A phone's back key reaches the game instead of closing the activity behind its back.
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
    // Headless runs draw nothing unless a screenshot is asked for; then they draw offscreen.
    DisplayOptions displayOptions;
    displayOptions.width = o.screenWidth;
    displayOptions.height = o.screenHeight;
    displayOptions.mode = !o.headless            ? DisplayMode::Window
                          : o.screenshot.empty() ? DisplayMode::Null
                                                 : DisplayMode::Offscreen;
    session.display = Display::Create(displayOptions);
    if (!session.display) return false;
    session.realTime = !o.headless && session.display->Mode() == DisplayMode::Window;
    Audio::Open(!o.headless          ? AudioBackend::Auto
                : o.audioOut.empty() ? AudioBackend::Null
                                     : AudioBackend::Loopback);
    session.ads = session.realTime ? AdsAnswer::Screen : AdsAnswer::Watch;
    session.adsWord = !o.ads.empty() ? o.ads : session.realTime ? "screen" : "watch";
    if (!o.ads.empty()) AdsLayer::ParseAnswer(o.ads, session.ads);  // the parser has checked the word
    AdsLayer::SetAnswer(session.ads);
    return OpenInput(o, replay, session);
}

void CloseServices(Session& session) {
    if (!session.open) return;
    session.open = false;
    StopRecording();
    session.bot.reset();
    Audio::Close();
    Settings::Close();
    session.windowInput.reset();
    session.display.reset();
    if (session.temporaryDataDir) {
        std::error_code ec;
        fs::remove_all(session.dataDir, ec);
        session.temporaryDataDir = false;
    }
}

Session::Session() = default;

Session::~Session() {
    CloseServices(*this);
}

// The level list the scene plays: the LevelsFile of its LevelManagement, read from the file without
// running the scene (no hooks, so the list itself is not loaded yet). Empty when the scene names none.
// Throws the loader's AssetError for a scene that does not load.
std::string SceneLevelList(const std::string& scenePath) {
    Scene stored("check", false);
    Assets::LoadScene(stored, scenePath);
    for (game::LevelManagement* levels : stored.FindObjectsOfType<game::LevelManagement>())
        if (!levels->LevelsFile.empty()) return levels->LevelsFile;
    return {};
}

int CheckLevels(const Options& o, const Session& session) {
    std::vector<game::LevelCheck> checks;
    std::vector<std::string> listProblems;
    const std::string scenePath = FindScene(o, session.content, session.generated);
    if (scenePath.empty()) return 1;
    std::string list;
    try {
        list = SceneLevelList(scenePath);
        if (list.empty() && o.levelFile.empty()) {
            std::fprintf(stderr,
                         "hollowmere: --check-levels: the scene %s names no level list (the LevelsFile of a "
                         "LevelManagement)\n",
                         scenePath.c_str());
            return 1;
        }
        if (!o.levelFile.empty()) {
            std::string why;
            const std::string file = ContentFilePath(o.levelFile, session.content, why);
            if (file.empty()) {
                std::fprintf(stderr, "hollowmere: --level-file %s\n", why.c_str());
                return 1;
            }
            const auto kind = list.empty() ? game::Level::LevelTypes::Simple : game::KindInList(list, file);
            checks.push_back(game::CheckLevelFile(file, kind));
        } else {
            checks = game::CheckLevelList(list);
            listProblems = game::CheckListKinds(list);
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
        std::fprintf(stderr, "hollowmere: %s: %s\n", list.c_str(), problem.c_str());
    if (failed == 0) return listProblems.empty() ? 0 : 1;
    std::fprintf(stderr, "hollowmere: --check-levels: %d of %zu levels cannot be played through\n", failed,
                 checks.size());
    return 1;
}

// The offscreen and dummy drivers open, but nobody sees what they show, so they count as no window.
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

Game::Game() = default;

Game::~Game() {
    StopRecording();
    if (display) display->SetEventListener({});
    statsOverlay.reset();
    report.reset();
    scene.reset();
}

bool LoadGame(const Options& o, Session& session, Game& game) {
    std::string why;
    // Before anything is played: a summary that could not be written would make the run worthless.
    if (!o.summaryJson.empty() && !game.summary.Open(o.summaryJson, why)) {
        std::fprintf(stderr, "hollowmere: --summary-json %s\n", why.c_str());
        return false;
    }
    if (!o.screenshot.empty()) {
        const std::string problem = ScreenshotFolderProblem(o.screenshot);
        if (!problem.empty()) {
            std::fprintf(stderr, "hollowmere: --screenshot %s: cannot be written (%s)\n",
                         o.screenshot.c_str(), problem.c_str());
            return false;
        }
    }
    if (!o.audioOut.empty()) {
        if (Audio::Backend() != AudioBackend::Loopback) {
            std::fprintf(stderr,
                         "hollowmere: --audio-out %s: OpenAL's loopback device is not available here\n",
                         o.audioOut.c_str());
            return false;
        }
        if (!game.audioOut.Open(o.audioOut, why)) {
            std::fprintf(stderr, "hollowmere: --audio-out %s\n", why.c_str());
            return false;
        }
    }
    game.scenePath = FindScene(o, session.content, session.generated);
    if (game.scenePath.empty()) return false;
    if (!o.levelFile.empty()) {
        game.levelFile = ContentFilePath(o.levelFile, session.content, why);
        if (game.levelFile.empty()) {
            // A replay's level file comes from the replay, not from the command line.
            const std::string from =
                o.replay.empty() ? "--level-file" : "--replay " + o.replay + ": level-file";
            std::fprintf(stderr, "hollowmere: %s %s\n", from.c_str(), why.c_str());
            return false;
        }
    }
    game.scene = std::make_unique<Scene>("game");
    if (session.windowInput) {
        game.display = session.display.get();
        game.display->SetEventListener(
            [source = session.windowInput.get(), scene = game.scene.get(), &game](const SDL_Event& e) {
                source->Feed(e);
                ForwardLifecycle(e, *scene);
                if (IsQuitRequest(e)) game.quitRequested = true;
            });
    }
    // Taken where every source's events enter, so that the replay hands the game the same events.
    if (!StartRecording(o, session, game)) return false;

    Input::Attach(*game.scene);
    if (!LoadSceneAndLevels(*game.scene, game.scenePath, game.levelFile)) return false;
    game.report = std::make_unique<LevelReport>(*game.scene);
    if (o.stats && !session.display->IsNull())
        game.statsOverlay = std::make_unique<StatsOverlay>(*game.scene);
    return true;
}

FrameLoop::FrameLoop(const Options& o, Session& session, Game& game)
    : options_(o),
      session_(session),
      game_(game),
      // A window runs until it is closed unless a limit is given; a headless run always has one.
      frameLimit_(o.frames ? *o.frames : -1),
      secondsLimit_(o.seconds  ? *o.seconds
                    : o.levels ? static_cast<double>(*o.levels) * kSecondsPerLevelAtMost
                               : (o.frames || session.realTime ? -1 : kDefaultHeadlessSeconds)),
      last_(std::chrono::steady_clock::now()),
      pacer_(last_) {
    if (o.stats) result_.meter.emplace(last_, session.display->RendererName());
}

bool FrameLoop::Step() {
    if (done_) return false;
    try {
        done_ = !Frame();
    } catch (const AssetError& e) {
        std::fprintf(stderr, "hollowmere: %s\n", e.what());
        result_.failed = true;
        done_ = true;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "hollowmere: stopped at frame %ld: %s\n", result_.frames, e.what());
        result_.failed = true;
        done_ = true;
    }
    return !done_;
}

std::chrono::steady_clock::time_point FrameLoop::NextStart() {
    return pacer_.NextStart(std::chrono::steady_clock::now(), Time::TargetFrameRate());
}

bool FrameLoop::Frame() {
    const Options& o = options_;
    Display& display = *session_.display;
    Scene& scene = *game_.scene;
    LoopResult& r = result_;
    long& frame = r.frames;
    if (frameLimit_ >= 0 && frame >= frameLimit_) return false;
    if (secondsLimit_ >= 0 && Time::UnscaledTimeSinceStart() + 1e-9 >= secondsLimit_) return false;
    if (!display.PumpEvents() || game_.quitRequested) return false;
    const auto frameStart = std::chrono::steady_clock::now();
    float dt = kHeadlessFrame;
    if (session_.realTime) {
        dt = std::chrono::duration<float>(frameStart - last_).count();
        last_ = frameStart;
    }
    if (session_.bot) session_.bot->Think(scene);
    scene.Frame(dt);
    game_.audioOut.Advance(dt);
    const auto& rows = game_.report->Results();
    for (; reported_ < rows.size(); ++reported_)
        std::printf("%s\n", LevelReport::Line(rows[reported_]).c_str());
    if (o.levels && reported_ >= static_cast<std::size_t>(*o.levels)) {
        ++frame;
        return false;
    }
    const auto frameEnd = std::chrono::steady_clock::now();
    if (r.meter && r.meter->AddFrame(frameEnd, std::chrono::duration<double>(frameEnd - frameStart).count(),
                                     RenderSystem::Of(scene).LastFrame())) {
        const auto lines = StatsLines(r.meter->Figures());
        if (game_.statsOverlay) game_.statsOverlay->SetLines(lines);
        if (!session_.realTime || kStatsToConsole) std::printf("stats: %s\n", JoinStats(lines).c_str());
        r.statsPrinted = true;
    } else if (game_.statsOverlay && frame == 0) {
        // Something to show from the first picture on; the first second's figures replace it.
        game_.statsOverlay->SetLines(StatsLines(r.meter->Current(frameEnd)));
    }
    if (!o.screenshot.empty() && frame + 1 == o.screenshotFrame) {
        r.screenshotTaken = true;
        r.screenshotOk = display.SaveScreenshot(o.screenshot);
        if (r.screenshotOk) Log::Info("screenshot written to " + o.screenshot);
        // A screenshot run without limits ends with its picture.
        if (!o.frames && !o.seconds) {
            ++frame;
            return false;
        }
    }
    display.Present();
    ++frame;
    return true;
}

LoopResult Loop(const Options& o, Session& session, Game& game) {
    FrameLoop loop(o, session, game);
    while (loop.Step()) {
        // Sleep, not spin, until the next frame is due: the target set by the game, else the default.
        if (session.realTime) std::this_thread::sleep_until(loop.NextStart());
    }
    return std::move(loop.Result());
}

int Report(const Options& o, const Session& session, Game& game, LoopResult& loop) {
    if (loop.failed) return 1;
    std::string why;
    bool recordingOk = true;
    bool summaryOk = true;
    bool screenshotOk = loop.screenshotOk;
    const std::uint64_t stateHash = StateHash(*game.scene);
    if (!o.record.empty() && !(recordingOk = game.recording.Finish(loop.frames, stateHash, why)))
        std::fprintf(stderr, "hollowmere: --record %s\n", why.c_str());
    bool audioOk = true;
    if (!o.audioOut.empty() && !(audioOk = game.audioOut.Finish(why)))
        std::fprintf(stderr, "hollowmere: --audio-out %s\n", why.c_str());
    if (loop.meter && !loop.statsPrinted && loop.meter->Flush(std::chrono::steady_clock::now()))
        std::printf("stats: %s\n", JoinStats(StatsLines(loop.meter->Figures())).c_str());
    if (!o.screenshot.empty() && !loop.screenshotTaken) {
        std::fprintf(stderr, "hollowmere: screenshot %s: the run ended after %ld frames, before frame %ld\n",
                     o.screenshot.c_str(), loop.frames, o.screenshotFrame);
        screenshotOk = false;
    }
    if (o.levels) {
        const auto& rows = game.report->Results();
        std::printf("%s\n", LevelReport::Total(rows).c_str());
        std::printf("game state: %s\n", LevelReport::GameStateName().c_str());
        if (rows.size() < static_cast<std::size_t>(*o.levels))
            std::fprintf(stderr, "hollowmere: --levels %ld: only %zu ended before the run's limit\n",
                         *o.levels, rows.size());
        if (!o.summaryJson.empty() && !game.summary.Write(rows, LevelReport::GameStateName(), why)) {
            std::fprintf(stderr, "hollowmere: --summary-json %s\n", why.c_str());
            summaryOk = false;
        }
    }
    if (o.stateHash) std::printf("%s\n", StateHashLine(stateHash).c_str());
    // An edited or stale recording is noticed, but it is still a run: the exit code stays 0.
    if (session.replayed) std::printf("%s\n", ReproducedLine(*session.replayed, stateHash).c_str());
    return screenshotOk && recordingOk && summaryOk && audioOk ? 0 : 1;
}

void Close(std::unique_ptr<Game>& game, Session& session) {
    game.reset();
    CloseServices(session);
}

}  // namespace hm::app
