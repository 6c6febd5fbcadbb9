// The hollowmere program: finds its content, opens the settings store, loads the scene and runs the
// frame loop, headless or in a window.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "app/Options.h"
#include "app/Paths.h"
#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/storage/Settings.h"

namespace fs = std::filesystem;
using namespace hm;

namespace {

constexpr float kHeadlessFrame = 1.0f / 60.0f;
constexpr const char* kLevelCounterKey = "CurrentLevelCount";
constexpr double kDefaultHeadlessSeconds = 60.0;

int Run(const app::Options& o, const char* argv0) {
    std::string why;
    fs::path content = app::FindContentRoot(o.contentDir, argv0, why);
    if (content.empty()) {
        std::fprintf(stderr, "hollowmere: %s\n", why.c_str());
        return 1;
    }
    Assets::SetContentRoot(content);

    fs::path dataDir = o.dataDir.empty() ? app::DefaultDataDir() : fs::path(o.dataDir);
    if (!Settings::Open(dataDir)) {
        std::fprintf(stderr, "hollowmere: cannot use the data directory %s\n", dataDir.string().c_str());
        return 1;
    }
    app::SetDataDir(dataDir);

    // The designer's shortcut writes the saved level counter, so the scene starts there like any resumed game.
    if (o.level) Settings::SetInt(kLevelCounterKey, *o.level);
    if (o.seed) Random::Seed(*o.seed);
    Time::Reset();

    std::string scenePath = app::SceneRelativePath(o.scene, content);
    Scene scene("game");
    try {
        Assets::LoadScene(scene, scenePath);
    } catch (const AssetError& e) {
        std::fprintf(stderr, "hollowmere: %s\n", e.what());
        return 1;
    }

    long frameLimit = o.frames ? *o.frames : -1;
    double secondsLimit = o.seconds ? *o.seconds : (o.frames ? -1 : kDefaultHeadlessSeconds);
    for (long frame = 0;; ++frame) {
        if (frameLimit >= 0 && frame >= frameLimit) break;
        if (secondsLimit >= 0 && Time::UnscaledTimeSinceStart() + 1e-9 >= secondsLimit) break;
        scene.Frame(kHeadlessFrame);
    }
    Settings::Close();
    return 0;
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
    return Run(*options, argv[0]);
}
