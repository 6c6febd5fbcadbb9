#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

union SDL_Event;
struct SDL_Window;

namespace hm {

class RenderBackend;

enum class DisplayMode {
    Window,     // an SDL window; where no display can be opened, falls back to Offscreen with a warning
    Offscreen,  // real GL ES 3 with no window (SDL's offscreen driver), for screenshots and tests
    Null,       // no GL at all: headless runs
};

struct DisplayOptions {
    int width = 720;
    int height = 1280;
    DisplayMode mode = DisplayMode::Window;
    std::string title = "Hollowmere";
    bool resizable = true;
    bool vsync = true;
};

// The surface the renderer draws into and the owner of the SDL event loop. One at a time: the last one
// created is the current one, and every scene's renderer draws into it.
class Display {
public:
    // Logs a clear error and returns nullptr when neither a window nor an offscreen context can be made.
    static std::unique_ptr<Display> Create(const DisplayOptions& options);
    static Display* Current();
    // The current display's size, or the default 720x1280 when there is none.
    static glm::ivec2 SurfaceSize();
    // The current display's backend, or a shared null backend.
    static RenderBackend& ActiveBackend();
    // The largest size of the same shape as `wanted` that fits inside `room`; `wanted` itself when it fits.
    static glm::ivec2 FitInside(glm::ivec2 wanted, glm::ivec2 room);

    ~Display();
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;

    // Handles pending SDL events, handing each to the listener first (the input area feeds on them).
    // False once the window has been closed.
    bool PumpEvents();
    void SetEventListener(std::function<void(const SDL_Event&)> listener) { listener_ = std::move(listener); }
    // Shows the frame just drawn. Take screenshots before this: the back buffer is undefined after it.
    void Present();
    // Waits until the frame asked for is drawn: GL queues the work, so a timed frame ends here.
    void Finish();
    // The frame just drawn as a PNG. False (with a logged error naming the file) when it cannot be written
    // or when there is nothing to read (null mode).
    bool SaveScreenshot(const std::string& path);
    // The frame just drawn as RGBA rows, top row first.
    bool ReadPixels(std::vector<std::uint8_t>& rgba);

    glm::ivec2 Size() const { return size_; }
    DisplayMode Mode() const { return mode_; }
    bool IsNull() const { return mode_ == DisplayMode::Null; }
    SDL_Window* Window() const { return window_; }
    RenderBackend& Backend() { return *backend_; }
    // The GL renderer's own name (the driver and device), or "null" without GL.
    std::string RendererName() const;

private:
    Display() = default;
    bool Open(const DisplayOptions& options, DisplayMode mode, std::string& error);
    void Close();

    glm::ivec2 size_{720, 1280};
    DisplayMode mode_ = DisplayMode::Null;
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    bool sdlVideo_ = false;
    bool closed_ = false;
    std::unique_ptr<RenderBackend> backend_;
    std::function<void(const SDL_Event&)> listener_;
};

}  // namespace hm
