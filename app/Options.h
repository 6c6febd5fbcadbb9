#pragma once
#include <algorithm>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace hm::app {

// The longest run in frames a flag or a replay may ask for: about 31 years at 60 per second, or half
// what a 32-bit long holds (about 200 days) where long is that small (WebAssembly, 32-bit phones).
// Larger values are mistakes (or an edited file), and they would overflow the frame counter's arithmetic.
inline constexpr long kMaxFrames =
    static_cast<long>(std::min<long long>(60'000'000'000LL, std::numeric_limits<long>::max() / 2));

struct Options {
    bool headless = false;
    std::optional<long> frames;
    std::optional<double> seconds;
    std::optional<long> levels;  // stop once this many level attempts have ended (won or lost)
    std::string summaryJson;     // with levels: the level rows and their total, written as JSON
    std::optional<unsigned long long> seed;
    std::string dataDir;
    // Set by the parser for a run that is for tests and reproductions (--replay, --drags, headless
    // --autoplay or --seed) without --data-dir: it plays on a fresh temporary store.
    bool freshStore = false;
    std::string contentDir;
    std::string scene = "scenes/game.json";
    std::optional<int> level;
    std::string levelFile;  // one level template to play, relative to the content root
    std::string drags;      // a file of scripted finger drags fed through the input system (headless)
    std::string record;     // write every input event the game receives, and what the run started from
    std::string replay;     // play a recorded run back through the input system (headless)
    std::string audioOut;   // headless: the game's own mix, rendered for the simulated time, as a WAV file
    // Check every level of the list (or the --level-file) instead of playing.
    bool checkLevels = false;
    int screenWidth = 720;
    int screenHeight = 1280;
    std::string screenshot;
    long screenshotFrame = 1;
    std::string ads;  // watch | close | none | screen; empty: the screen in a window, watch headless
    // Print a digest of the final state at exit.
    bool stateHash = false;
    // Show (or, headless, print) the frame rate, frame time, draw calls, triangles and renderer.
    bool stats = false;
    // A bot plays through the input system; with noSteer it presses Play and then lets go.
    bool autoplay = false;
    bool noSteer = false;
    bool help = false;
    // Only say whether a window could be opened here (exit 0) or not (exit 1, with the reason).
    bool probeWindow = false;
};

// Parses the command line; on a bad or unknown flag fills `error` and returns nothing.
std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& error);
const char* Usage();

}  // namespace hm::app
