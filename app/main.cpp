// The hollowmere program: finds its content, opens the settings store, loads the scene and runs the
// frame loop, headless or in a window.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <chrono>
#include <thread>
#include <memory>

#include "app/Drags.h"
#include "app/Lifecycle.h"
#include "app/Options.h"
#include "app/Paths.h"
#include "app/StateHash.h"
#include "engine/animation/AnimationTypes.h"
#include "engine/animation/AnimatorController.h"
#include "engine/assets/Assets.h"
#include "engine/audio/Audio.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInputSource.h"
#include "engine/input/SdlInputSource.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/render/Display.h"
#include "game/audio/GameAudioTypes.h"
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

int Run(const app::Options& o, const char* argv0) {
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
    // The date is state too (the first launch is saved): a repeatable run must not read the real one.
    if (o.headless && o.seed) Time::PinWallClock(std::chrono::system_clock::time_point(kRepeatableEpoch));
    Services::SetDataDir(dataDir);

    // Headless runs draw nothing unless a screenshot is asked for; then they draw offscreen.
    DisplayOptions displayOptions;
    displayOptions.width = o.screenWidth;
    displayOptions.height = o.screenHeight;
    displayOptions.mode = !o.headless ? DisplayMode::Window
                          : o.screenshot.empty() ? DisplayMode::Null
                                                 : DisplayMode::Offscreen;
    std::unique_ptr<Display> display = Display::Create(displayOptions);
    if (!display) return 1;
    const bool realTime = !o.headless && display->Mode() == DisplayMode::Window;
    Audio::Open(o.headless ? AudioBackend::Null : AudioBackend::Auto);
    AdsAnswer ads = realTime ? AdsAnswer::Screen : AdsAnswer::Watch;
    if (!o.ads.empty()) AdsLayer::ParseAnswer(o.ads, ads);  // the parser has checked the word
    AdsLayer::SetAnswer(ads);

    std::string scenePath = app::SceneRelativePath(o.scene, content);
    std::string levelFile;
    if (!o.levelFile.empty()) {
        levelFile = app::ContentFilePath(o.levelFile, content, why);
        if (levelFile.empty()) {
            std::fprintf(stderr, "hollowmere: --level-file %s\n", why.c_str());
            return 1;
        }
    }
    Scene scene("game");

    std::shared_ptr<SdlInputSource> sdlInput;
    if (display->Mode() == DisplayMode::Window) {
        sdlInput = std::make_shared<SdlInputSource>(display->Window());
        display->SetEventListener([source = sdlInput.get(), &scene](const SDL_Event& e) {
            source->Feed(e);
            app::ForwardLifecycle(e, scene);
        });
        Input::SetSource(sdlInput);
    } else if (!o.drags.empty()) {
        auto scripted = std::make_shared<ScriptedInputSource>();
        if (!app::LoadDrags(o.drags, *scripted, why)) {
            std::fprintf(stderr, "hollowmere: --drags %s\n", why.c_str());
            return 1;
        }
        Input::SetSource(scripted);
    }
    Input::SetScreenSize(display->Size());

    Input::Attach(scene);
    try {
        Assets::LoadScene(scene, scenePath);
    } catch (const AssetError& e) {
        std::fprintf(stderr, "hollowmere: %s\n", e.what());
        return 1;
    }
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

    // A window runs until it is closed unless a limit is given; a headless run always has one.
    long frameLimit = o.frames ? *o.frames : -1;
    double secondsLimit = o.seconds ? *o.seconds : (o.frames || realTime ? -1 : kDefaultHeadlessSeconds);
    bool screenshotOk = true;
    auto last = std::chrono::steady_clock::now();
    for (long frame = 0;; ++frame) {
        if (frameLimit >= 0 && frame >= frameLimit) break;
        if (secondsLimit >= 0 && Time::UnscaledTimeSinceStart() + 1e-9 >= secondsLimit) break;
        if (!display->PumpEvents()) break;
        float dt = kHeadlessFrame;
        if (realTime) {
            auto now = std::chrono::steady_clock::now();
            dt = std::chrono::duration<float>(now - last).count();
            last = now;
        }
        scene.Frame(dt);
        if (!o.screenshot.empty() && frame + 1 == o.screenshotFrame) {
            screenshotOk = display->SaveScreenshot(o.screenshot);
            if (screenshotOk) Log::Info("screenshot written to " + o.screenshot);
            // A screenshot run without limits ends with its picture.
            if (!o.frames && !o.seconds) break;
        }
        display->Present();
        // A target frame rate set by the game paces windowed runs (vsync may pace them further).
        if (realTime && Time::TargetFrameRate() > 0) {
            auto budget = std::chrono::duration<double>(1.0 / Time::TargetFrameRate());
            std::this_thread::sleep_until(last + std::chrono::duration_cast<std::chrono::steady_clock::duration>(budget));
        }
    }
    if (o.stateHash) std::printf("%s\n", app::StateHashLine(app::StateHash(scene)).c_str());
    if (!screenshotOk) return 1;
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
    RegisterTypes();
    return Run(*options, argv[0]);
}
