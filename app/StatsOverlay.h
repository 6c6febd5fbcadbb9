#pragma once
#include <chrono>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/core/Scene.h"
#include "engine/render/RenderBackend.h"

namespace hm::app {

// What --stats shows, measured over about a second of wall time.
struct StatsFigures {
    double framesPerSecond = 0;
    double cpuMilliseconds = 0;  // the mean time a frame spent computing, without the wait for the next one
    int drawCalls = 0;           // of the last frame
    int triangles = 0;
    std::string renderer;
};

// The figures as lines of text, the renderer's name last.
std::vector<std::string> StatsLines(const StatsFigures& f);

class StatsMeter {
public:
    using Clock = std::chrono::steady_clock;
    StatsMeter(Clock::time_point start, std::string renderer);

    // One finished frame. True when a second has passed since the figures were last made; Figures()
    // then holds the new ones.
    bool AddFrame(Clock::time_point now, double cpuSeconds, const FrameStats& drawn);
    // Makes figures of the frames since the last ones, however short the time; false when there were none.
    bool Flush(Clock::time_point now);
    // The figures the frames since the last ones would make now, leaving the second running.
    StatsFigures Current(Clock::time_point now) const;
    const StatsFigures& Figures() const { return figures_; }

private:
    Clock::time_point since_;
    int frames_ = 0;
    double cpuSeconds_ = 0;
    FrameStats last_;
    StatsFigures figures_;
};

// A rectangle on the screen in pixels, from the top-left corner with y down (as the overlay draws).
struct ScreenBox {
    glm::vec2 min{0}, max{0};
    bool Overlaps(const ScreenBox& o) const {
        return min.x < o.max.x && o.min.x < max.x && min.y < o.max.y && o.min.y < max.y;
    }
};

// The figures' text height for a screen: a thirtieth of its short side (12 px on 360x640, 36 px on
// 1080x1920), so that they read alike on every screen.
float StatsTextHeight(glm::ivec2 screen);

// Where a box of `size` goes: the top-left corner, moved down below each interface element it would
// cover there (the buttons and counters stay visible and pressable). Elements that cover a third of the
// screen or more are backdrops and do not count. Kept on the screen.
glm::vec2 PlaceStats(glm::vec2 screen, glm::vec2 size, const std::vector<ScreenBox>& interface);

// Lines of text on a dark box in the top-left corner, clear of the interface, every frame while it lives.
class StatsOverlay {
public:
    explicit StatsOverlay(Scene& scene);
    ~StatsOverlay();
    StatsOverlay(const StatsOverlay&) = delete;
    StatsOverlay& operator=(const StatsOverlay&) = delete;

    void SetLines(std::vector<std::string> lines) { lines_ = std::move(lines); }

private:
    void Draw();

    Scene& scene_;
    Scene::SlotToken slot_;
    std::vector<std::string> lines_;
};

}  // namespace hm::app
