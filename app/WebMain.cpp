// The hollowmere program in a browser (the emscripten build, cmake/Web.cmake): the phases of main.cpp,
// with the frame loop stepped by the page's animation frames instead of a loop of its own, which a
// browser cannot run. The flags come from the page's address (app/web/shell.html); the settings store
// lives in the browser's storage (app/web/storage.js), copied out after every save.
#include <emscripten.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/Program.h"
#include "engine/storage/Settings.h"

// The page's side (app/web/shell.html, app/web/storage.js).
EM_JS(void, hm_page_exit, (int code), { Module.hmExit(code); });
EM_JS(void, hm_page_saved, (), { Module.hmSaved(); });

namespace {

using namespace hm::app;

// Everything the run holds between frames: main returns at once, and the frames that follow reach it
// here.
struct WebRun {
    Configuration config;
    Session session;
    std::unique_ptr<Game> game = std::make_unique<Game>();
    std::unique_ptr<FrameLoop> loop;
};

WebRun* run = nullptr;

void Finish(int code) {
    std::fflush(stdout);
    std::fflush(stderr);
    hm_page_exit(code);
}

// A headless run (fixed steps, nothing drawn) is not held to the screen's rate: each animation frame
// runs as many of its frames as fit in this much wall time, and the page stays responsive between them.
constexpr auto kHeadlessSlice = std::chrono::milliseconds(12);

void StepFrame() {
    bool more = run->loop->Step();
    if (!run->session.realTime) {
        const auto end = std::chrono::steady_clock::now() + kHeadlessSlice;
        while (more && std::chrono::steady_clock::now() < end) more = run->loop->Step();
    }
    if (more) return;
    emscripten_cancel_main_loop();
    const int code = Report(run->config.options, run->session, *run->game, run->loop->Result());
    run->loop.reset();
    Close(run->game, run->session);
    delete run;
    run = nullptr;
    Finish(code);
}

}  // namespace

int main(int argc, char** argv) {
    run = new WebRun;
    run->config = Configure(std::vector<std::string>(argv + 1, argv + argc));
    if (run->config.exitCode) {
        Finish(*run->config.exitCode);
        return *run->config.exitCode;
    }
    const Options& o = run->config.options;
    RegisterProgramTypes();
    hm::Settings::OnSaved([] { hm_page_saved(); });

    if (!OpenServices(o, argv[0], run->config.replay, run->session)) {
        Finish(1);
        return 1;
    }
    if (o.checkLevels) {
        const int code = CheckLevels(o, run->session);
        Finish(code);
        return code;
    }
    if (!LoadGame(o, run->session, *run->game)) {
        Finish(1);
        return 1;
    }
    run->loop = std::make_unique<FrameLoop>(o, run->session, *run->game);
    std::printf("hollowmere: playing\n");  // the page has loaded everything (a test waits for this)
    // The browser's own frame rate (the screen's), and main returns: the page keeps the program.
    emscripten_set_main_loop(StepFrame, 0, false);
    return 0;
}
