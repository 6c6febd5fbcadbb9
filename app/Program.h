#pragma once
// The program as phases, each a function main calls in turn: configure (the flags) → open (the
// services) → load (the scene) → loop (the frames) → report (what the run printed and wrote) → close.
// Each phase prints its own errors ("hollowmere: ...") and says whether the run goes on.
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/Autoplay.h"
#include "app/FramePacer.h"
#include "app/LevelReport.h"
#include "app/LevelSummary.h"
#include "app/Options.h"
#include "app/Replay.h"
#include "app/StatsOverlay.h"
#include "engine/audio/MixRecorder.h"
#include "engine/core/Runtime.h"
#include "platform/services/AdsLayer.h"

namespace hm {
class Display;
class Scene;
class SdlInputSource;
}  // namespace hm

namespace hm::app {

// Every type a scene file may name: generated from the libraries the program links (app/CMakeLists.txt).
void RegisterProgramTypes();

// Configure: the command line as a run to make. `exitCode` is set when the run ends here: the usage
// (0), a flag the parser refused (2, the usage printed after the reason), the window probe, a replay
// that cannot be read (1).
struct Configuration {
    Options options;
    Replay replay;  // the start and the events of --replay; empty otherwise
    std::optional<int> exitCode;
};
Configuration Configure(const std::vector<std::string>& args);

// What the run opened, closed in reverse order by CloseServices (or the destructor).
struct Session {
    Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
    ~Session();

    // The run's services; first here so that it is made before and ended after everything else the
    // run opens.
    Runtime runtime;
    std::filesystem::path content;    // the content root
    std::filesystem::path generated;  // generated models and sounds
    std::filesystem::path dataDir;    // where the settings store lives
    bool temporaryDataDir = false;    // made for this run (Options::freshStore) and removed at its close
    std::unique_ptr<Display> display;
    bool realTime = false;  // frames follow the wall clock (a window); else each is a fixed step
    AdsAnswer ads = AdsAnswer::Watch;
    std::string adsWord;  // the answer as a recording writes it
    std::shared_ptr<SdlInputSource> windowInput;
    std::unique_ptr<Autoplay> bot;
    std::optional<Replay> replayed;  // the start and end of --replay (its events went to the input)
    bool open = false;
};

// Open: the content roots, the settings store, the seed and the clocks, the display, the audio, the
// advertisement answer and the input source. A --check-levels run needs only the content roots and
// opens nothing else. False, with the reason printed, when the run cannot start.
bool OpenServices(const Options& o, const char* argv0, Replay& replay, Session& session);
void CloseServices(Session& session);

// --check-levels: one row per level of the list the scene names (or of the --level-file); the
// problems, and exit code 1, when any has one.
int CheckLevels(const Options& o, const Session& session);

// --probe-window: whether the video driver the game would use can show a window (0) or not (1).
int ProbeWindow();

// The scene and what watches it. Destroyed in the order the run needs: what watches the scene before
// it, the scene (what its objects save as they go still reaches the store) before the services.
struct Game {
    Game();
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;
    ~Game();

    std::string scenePath;  // content-relative
    std::string levelFile;  // content-relative; empty when the level list is played
    LevelSummaryFile summary;
    ReplayWriter recording;
    MixRecorder audioOut;  // --audio-out; finished before the audio output closes
    std::unique_ptr<Scene> scene;
    std::unique_ptr<LevelReport> report;
    std::unique_ptr<StatsOverlay> statsOverlay;
    bool quitRequested = false;
    Display* display = nullptr;  // whose event listener reaches the scene until the game goes
};

// Load: finds the scene, checks the output files and the level file, starts the recording, loads the
// scene and every level it lists. False, with the file and the reason printed, on bad input.
bool LoadGame(const Options& o, Session& session, Game& game);

// How the frame loop ended.
struct LoopResult {
    long frames = 0;
    bool failed = false;  // stopped by an error (printed)
    bool screenshotTaken = false;
    bool screenshotOk = true;
    bool statsPrinted = false;
    std::optional<StatsMeter> meter;  // with --stats
};

// The frame loop's state, stepped one frame at a time: by Loop's own `while` natively, by the browser's
// animation frames on the web (which cannot block in a loop of its own). Step runs one frame, prints
// each level row as it ends and the stats each second, and says whether another frame follows; the run
// ends at a limit, the window's close, the levels asked for or an error (printed).
class FrameLoop {
public:
    FrameLoop(const Options& o, Session& session, Game& game);
    bool Step();
    // When the next frame may start (a window's frame rate); only meaningful after a Step that said true.
    std::chrono::steady_clock::time_point NextStart();
    LoopResult& Result() { return result_; }

private:
    bool Frame();  // one frame; false when the loop ends with it (not counting a frame it did not start)

    const Options& options_;
    Session& session_;
    Game& game_;
    LoopResult result_;
    std::size_t reported_ = 0;
    long frameLimit_;
    double secondsLimit_;
    std::chrono::steady_clock::time_point last_;
    FramePacer pacer_;
    bool done_ = false;
};

// Loop: a FrameLoop stepped to its end, sleeping between the frames of a window.
LoopResult Loop(const Options& o, Session& session, Game& game);

// Report: the recording's end, the last stats, the level total and the game state, the summary file,
// the state hash and whether a replay reproduced its recording. The program's exit code: 0 unless
// something asked for could not be done.
int Report(const Options& o, const Session& session, Game& game, LoopResult& loop);

// Close: the game, then the services.
void Close(std::unique_ptr<Game>& game, Session& session);

}  // namespace hm::app
