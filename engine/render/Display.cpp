/*
 * Opens the SDL window and GL ES context that frames are drawn into, or a null backend for
 * headless runs, and keeps track of which display is current. Create() tries the requested mode,
 * falls back from a window to offscreen, and makes a successful display current. Open() acquires
 * SDL video, window, context and backend in that order, and Close() releases them in reverse.
 * After that PumpEvents() keeps the size and the closed flag up to date, while drawing and reading
 * go through the backend.
 */
#include "engine/render/Display.h"

#include <GLES3/gl3.h>
#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>
#include <link.h>
#endif

#include <stb_image_write.h>

#include "engine/core/Log.h"
#include "engine/render/GlesBackend.h"
#include "engine/render/NullBackend.h"

namespace hm {

namespace {

#if defined(__SANITIZE_ADDRESS__)
// The leak check runs at exit, after the GL driver has been unloaded (SDL and the driver close their
// libraries); its leaks then come from "<unknown module>", which no suppression can name. Sanitizer builds
// keep the driver's libraries loaded, so tests/lsan.supp can match their leaks by library.
void KeepGlDriversLoaded() {
    // Visits each loaded library; returning 0 carries on to the next, where any other value would
    // stop the walk.
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void*) {
            static const char* const kDriverParts[] = {"libEGL",     "libGLX",   "libGL",
                                                       "libGLES",    "libglapi", "/dri/",
                                                       "libgallium", "libLLVM",  "libdrm"};
            const char* name = info->dlpi_name;
            if (!name || !*name) return 0;
            for (const char* part : kDriverParts)
                if (std::strstr(name, part)) {
                    // NOLOAD finds the library only if it is already loaded, and NODELETE then
                    // keeps it mapped after its last dlclose. The handle is dropped on purpose.
                    dlopen(name, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
                    break;
                }
            return 0;
        },
        nullptr);
}
#else
// Other builds get an empty version, so Open() can call it without a condition.
void KeepGlDriversLoaded() {}
#endif

// Neither this pointer nor the list owns a display; the caller of Create() does, and the
// destructor takes the display out of both.
Display* current = nullptr;
// Every live display, newest last: when the current one goes, the one before it takes over.
std::vector<Display*> live;
}  // namespace

Display* Display::Current() {
    return current;
}

glm::ivec2 Display::SurfaceSize() {
    // Code that asks for a size before any display exists gets a portrait default.
    return current ? current->Size() : glm::ivec2(720, 1280);
}

RenderBackend& Display::ActiveBackend() {
    // A static fallback lets callers hold a valid reference even with no display.
    static NullBackend fallback;
    return current ? current->Backend() : fallback;
}

// Shrinks but never enlarges, using the tighter of the two ratios: 720x1280 in a room of 1920x1040
// scales by 0.8125 to 585x1040. An empty room leaves the size as it was.
glm::ivec2 Display::FitInside(glm::ivec2 wanted, glm::ivec2 room) {
    if (room.x <= 0 || room.y <= 0 || (wanted.x <= room.x && wanted.y <= room.y)) return wanted;
    const double scale =
        std::min(static_cast<double>(room.x) / wanted.x, static_cast<double>(room.y) / wanted.y);
    // Keeps a very thin shape from rounding down to 0 pixels.
    return {std::max(1, static_cast<int>(wanted.x * scale)), std::max(1, static_cast<int>(wanted.y * scale))};
}

std::string Display::RendererName() const {
    if (!context_) return "null";
    const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    // glGetString can return null, which a std::string must not be built from.
    return name ? name : "unknown";
}

// Returns null when no context can be made. A display joins the live list only after it has
// opened, so a failed one never becomes current.
std::unique_ptr<Display> Display::Create(const DisplayOptions& options) {
    std::unique_ptr<Display> d(new Display());
    d->size_ = {std::max(1, options.width), std::max(1, options.height)};
    if (options.mode == DisplayMode::Null) {
        d->mode_ = DisplayMode::Null;
        d->backend_ = std::make_unique<NullBackend>();
        live.push_back(current = d.get());
        return d;
    }
    std::string error;
    if (d->Open(options, options.mode, error)) {
        live.push_back(current = d.get());
        return d;
    }
    if (options.mode == DisplayMode::Window) {
        // A separate string keeps the window's own error for the warning or the final message.
        std::string offscreenError;
        if (d->Open(options, DisplayMode::Offscreen, offscreenError)) {
            Log::Warning("display: no window could be opened (" + error + "); drawing offscreen instead");
            live.push_back(current = d.get());
            return d;
        }
        error += "; offscreen: " + offscreenError;
    }
    Log::Error("display: cannot create a GL ES 3 context (" + error +
               "). Run with a display, set SDL_VIDEODRIVER=offscreen, or run headless.");
    return nullptr;
}

bool Display::Open(const DisplayOptions& options, DisplayMode mode, std::string& error) {
    // Create() may call this twice on one display, so whatever an earlier attempt acquired is
    // released first.
    Close();
    // Hints outlast the display that set them, so window mode sets this one again instead of
    // inheriting "offscreen".
    if (mode == DisplayMode::Offscreen)
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    else
        SDL_SetHint(SDL_HINT_VIDEODRIVER,
                    std::getenv("SDL_VIDEODRIVER") ? std::getenv("SDL_VIDEODRIVER") : "");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = SDL_GetError();
        return false;
    }
    sdlVideo_ = true;
    SDL_SetHint(SDL_HINT_OPENGL_ES_DRIVER, "1");
    // SDL reads these attributes when it creates the window and context, so they must be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    Uint32 flags = SDL_WINDOW_OPENGL;
    if (mode == DisplayMode::Window && options.resizable) flags |= SDL_WINDOW_RESIZABLE;
    // Offscreen mode still needs a window to carry the context, but it stays hidden.
    if (mode == DisplayMode::Offscreen) flags |= SDL_WINDOW_HIDDEN;
    glm::ivec2 windowSize = size_;
    if (mode == DisplayMode::Window) {
        // A window taller than the screen opens with its bottom (or its title bar) out of reach; shrink it,
        // keeping its shape. The frame then follows the window, and so does the interface.
        SDL_Rect usable{};
        // Asks about the first screen; if the query fails, the requested size stands.
        if (SDL_GetDisplayUsableBounds(0, &usable) == 0) {
            windowSize = FitInside(size_, {usable.w, usable.h});
            if (windowSize != size_)
                Log::Info("display: a " + std::to_string(size_.x) + "x" + std::to_string(size_.y) +
                          " window does not fit the screen's usable " + std::to_string(usable.w) + "x" +
                          std::to_string(usable.h) + "; opening it at " + std::to_string(windowSize.x) + "x" +
                          std::to_string(windowSize.y));
        }
    }
    window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               windowSize.x, windowSize.y, flags);
    if (!window_) {
        // Copied before Close(), whose SDL calls could replace the message.
        error = SDL_GetError();
        Close();
        return false;
    }
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
        error = SDL_GetError();
        Close();
        return false;
    }
    SDL_GL_MakeCurrent(window_, context_);
    if (mode == DisplayMode::Window) SDL_GL_SetSwapInterval(options.vsync ? 1 : 0);
    int w = windowSize.x, h = windowSize.y;
    // size_ counts drawable pixels, which can differ from the window size that was asked for. An
    // empty result is ignored.
    SDL_GL_GetDrawableSize(window_, &w, &h);
    if (w > 0 && h > 0) size_ = {w, h};
    auto gl = std::make_unique<GlesBackend>();
    if (!gl->Init(error)) {
        // The half-made backend goes before Close() deletes the context its GL objects belong to.
        gl.reset();
        Close();
        return false;
    }
    backend_ = std::move(gl);
    mode_ = mode;
    // The driver's libraries are loaded by now, since the context exists.
    KeepGlDriversLoaded();
    return true;
}

// Each handle is tested and then cleared, so this works on a partly opened display and may run
// more than once.
void Display::Close() {
    if (context_ && window_) SDL_GL_MakeCurrent(window_, context_);
    backend_.reset();  // GL objects go while their context is still current
    if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    context_ = nullptr;
    if (window_) SDL_DestroyWindow(window_);
    window_ = nullptr;
    if (sdlVideo_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    sdlVideo_ = false;
}

Display::~Display() {
    Close();
    // Removed before the next current display is chosen, or back() could return the one being
    // destroyed.
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
    if (current == this) current = live.empty() ? nullptr : live.back();
}

// Returns false once a close was requested, and keeps doing so because closed_ is not reset here.
// A display without a window has no events to read.
bool Display::PumpEvents() {
    if (!window_) return !closed_;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        // The listener sees each event first, including the ones that close or resize the display.
        if (listener_) listener_(e);
        if (e.type == SDL_QUIT) closed_ = true;
        if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE) closed_ = true;
        if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
            int w = 0, h = 0;
            SDL_GL_GetDrawableSize(window_, &w, &h);
            // An empty drawable keeps the last usable size, so size_ stays at least 1x1.
            if (w > 0 && h > 0) size_ = {w, h};
        }
    }
    return !closed_;
}

void Display::Present() {
    if (window_) SDL_GL_SwapWindow(window_);
}

void Display::Finish() {
    backend_->Finish();
}

bool Display::ReadPixels(std::vector<std::uint8_t>& rgba) {
    return backend_->ReadPixels(size_, rgba);
}

bool Display::SaveScreenshot(const std::string& path) {
    std::vector<std::uint8_t> rgba;
    if (!ReadPixels(rgba)) {
        Log::Error("screenshot " + path + ": nothing to read (" +
                   (IsNull() ? std::string("headless runs draw nothing; use an offscreen display")
                             : "GL read failed") +
                   ")");
        return false;
    }
    // Four bytes per pixel with no padding between rows: at a width of 720 each row is 2880 bytes.
    if (!stbi_write_png(path.c_str(), size_.x, size_.y, 4, rgba.data(), size_.x * 4)) {
        Log::Error("screenshot " + path + ": cannot write the file");
        return false;
    }
    return true;
}

}  // namespace hm
