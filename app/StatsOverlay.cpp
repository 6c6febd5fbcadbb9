/*
 * Turns per-frame timings into figures covering about a second and draws lines of text over the
 * scene, clear of the interface. The meter sums frames until a second has passed, then makes
 * figures from the sums and starts counting again. The overlay knows nothing of the meter: it
 * redraws the lines it was last given each time the scene's Render slot runs. Each draw measures
 * the text, finds a free spot among the widgets' boxes and hands quads to the scene's Overlay.
 */
#include "app/StatsOverlay.h"

#include <algorithm>
#include <cstdio>

#include "engine/render/Display.h"
#include "engine/render/Overlay.h"
#include "engine/render/Texture.h"
#include "engine/ui/Font.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"

namespace hm::app {

namespace {
constexpr float kMinTextHeight = 10;  // pixels: below this the font's glyphs do not read
// After the interface has added its quads (it draws at -100) and before the renderer takes them (0).
constexpr int kDrawOrder = -50;

// Inserts commas from the right, so earlier insertions do not shift the later positions: 1234567
// becomes 1234,567 and then 1,234,567. The sign is added last, which keeps it out of the digit
// count.
std::string Thousands(int n) {
    std::string digits = std::to_string(n < 0 ? -n : n);
    for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3)
        digits.insert(static_cast<std::size_t>(at), ",");
    return (n < 0 ? "-" : "") + digits;
}

// The screen boxes of the interface's visible widgets.
std::vector<ScreenBox> InterfaceBoxes(Scene& scene, float screenHeight) {
    std::vector<ScreenBox> boxes;
    for (const Graphic* g : UiSystem::Of(scene).Graphics()) {
        const RectTransform* rect = g->Rect();
        if (!rect || g->color.a * g->tint.a <= 0.01f) continue;
        glm::vec2 corners[4];
        rect->ScreenCorners(corners);
        // Starts from a real corner and grows over all four, so a rotated widget gets the upright
        // box around it.
        ScreenBox box{corners[0], corners[0]};
        for (const glm::vec2& c : corners) {
            box.min = glm::min(box.min, c);
            box.max = glm::max(box.max, c);
        }
        // Screen pixels have y up; the overlay's go down.
        boxes.push_back({{box.min.x, screenHeight - box.max.y}, {box.max.x, screenHeight - box.min.y}});
    }
    return boxes;
}
}  // namespace

float StatsTextHeight(glm::ivec2 screen) {
    return std::max(kMinTextHeight, static_cast<float>(std::min(screen.x, screen.y)) / 30.0f);
}

// With boxes {0,0}-{300,100} and {0,90}-{300,150}, a 200x80 box starts at y 0, moves to 100, then
// to 150, and the next pass moves nothing. An overlap implies the element's bottom is below the
// box's top, so the box only ever moves down.
glm::vec2 PlaceStats(glm::vec2 screen, glm::vec2 size, const std::vector<ScreenBox>& interface) {
    const float backdrop = screen.x * screen.y / 3.0f;
    ScreenBox box{{0, 0}, size};
    // Each move goes below one element, so as many moves as elements settle it.
    for (std::size_t moves = 0; moves <= interface.size(); ++moves) {
        bool moved = false;
        for (const ScreenBox& element : interface) {
            const glm::vec2 extent = element.max - element.min;
            if (extent.x * extent.y >= backdrop || !box.Overlaps(element)) continue;
            box.min.y = element.max.y;
            box.max.y = box.min.y + size.y;
            moved = true;
        }
        if (!moved) break;
    }
    // The inner max keeps the upper bound from going below zero when the box is taller than the
    // screen, as std::clamp needs ordered bounds. Staying on the screen wins over staying clear of
    // the interface.
    return {0, std::clamp(box.min.y, 0.0f, std::max(0.0f, screen.y - size.y))};
}

std::vector<std::string> StatsLines(const StatsFigures& f) {
    char head[96];
    std::snprintf(head, sizeof head, "%.0f fps  %.2f ms CPU", f.framesPerSecond, f.cpuMilliseconds);
    return {head, Thousands(f.drawCalls) + " draws  " + Thousands(f.triangles) + " triangles", f.renderer};
}

StatsMeter::StatsMeter(Clock::time_point start, std::string renderer) : since_(start) {
    figures_.renderer = std::move(renderer);
}

// The frame that completes the second is counted before the check, so it belongs to the figures
// being closed: 60 frames in 1.2 s give 50 fps.
bool StatsMeter::AddFrame(Clock::time_point now, double cpuSeconds, const FrameStats& drawn) {
    ++frames_;
    cpuSeconds_ += cpuSeconds;
    last_ = drawn;
    if (now - since_ < std::chrono::seconds(1)) return false;
    return Flush(now);
}

StatsFigures StatsMeter::Current(Clock::time_point now) const {
    // Starting from the last figures keeps the renderer's name, and returns them unchanged when no
    // frame has arrived since.
    StatsFigures f = figures_;
    if (frames_ == 0) return f;
    const double seconds = std::chrono::duration<double>(now - since_).count();
    f.framesPerSecond = seconds > 0 ? frames_ / seconds : 0;
    f.cpuMilliseconds = cpuSeconds_ / frames_ * 1000.0;
    f.drawCalls = last_.drawCalls;
    f.triangles = last_.triangles;
    return f;
}

bool StatsMeter::Flush(Clock::time_point now) {
    if (frames_ == 0) return false;
    // Must come before the resets below, since Current reads the sums they clear.
    figures_ = Current(now);
    frames_ = 0;
    cpuSeconds_ = 0;
    since_ = now;
    return true;
}

// The slot's callback holds this object's address, so the destructor must remove it, and the scene
// must outlive the overlay.
StatsOverlay::StatsOverlay(Scene& scene)
    : scene_(scene),
      slot_(scene.AddToSlot(
          FrameSlot::Render, [this] { Draw(); }, kDrawOrder)) {}

StatsOverlay::~StatsOverlay() {
    scene_.RemoveFromSlot(slot_);
}

void StatsOverlay::Draw() {
    const Font* font = Font::Get();
    if (!font || lines_.empty() || !Display::Current() || Display::Current()->IsNull()) return;
    // The texture is made at the first draw that needs it and kept on the font for later draws.
    if (!font->deviceTexture) {
        const auto& px = font->AtlasRgba();
        font->deviceTexture = Texture::FromPixels(Font::kAtlasSize, Font::kAtlasSize, px.data());
    }
    const auto atlas = std::static_pointer_cast<Texture>(font->deviceTexture);
    const glm::ivec2 screen = Display::Current()->Size();
    const float textHeight = StatsTextHeight(screen);
    const float margin = textHeight / 3;
    const float scale = textHeight / Font::kBaseSize;
    const float lineHeight = font->LineHeight() * scale;

    float width = 0;
    for (const std::string& line : lines_) {
        float w = 0;
        // Must pick glyphs as the drawing loop below does, or the box would not fit the text.
        // Bytes outside ASCII count as one '?' each.
        for (unsigned char c : line) w += font->Find(c < 0x80 ? c : '?').advance * scale;
        width = std::max(width, w);
    }
    Overlay& overlay = Overlay::Of(scene_);
    const glm::vec2 size(margin * 2 + width, margin * 2 + lineHeight * static_cast<float>(lines_.size()));
    const glm::vec2 at =
        PlaceStats(glm::vec2(screen), size, InterfaceBoxes(scene_, static_cast<float>(screen.y)));
    OverlayQuad box;
    box.corners[0] = at;
    box.corners[1] = at + glm::vec2(size.x, 0);
    box.corners[2] = at + size;
    box.corners[3] = at + glm::vec2(0, size.y);
    box.color = {0, 0, 0, 0.6f};
    overlay.Add(box);

    float baseline = at.y + margin + font->Ascent() * scale;
    for (const std::string& line : lines_) {
        float pen = at.x + margin;
        for (unsigned char c : line) {
            const Font::Glyph& g = font->Find(c < 0x80 ? c : '?');
            // A glyph without width, such as a blank, adds no quad but still advances the pen.
            if (g.x1 > g.x0) {
                OverlayQuad q;
                const float x0 = pen + g.x0 * scale, x1 = pen + g.x1 * scale;
                const float y0 = baseline + g.y0 * scale, y1 = baseline + g.y1 * scale;
                q.corners[0] = {x0, y0};
                q.corners[1] = {x1, y0};
                q.corners[2] = {x1, y1};
                q.corners[3] = {x0, y1};
                q.uv[0] = {g.u0, g.v0};
                q.uv[1] = {g.u1, g.v0};
                q.uv[2] = {g.u1, g.v1};
                q.uv[3] = {g.u0, g.v1};
                q.color = {1, 1, 0.6f, 1};
                q.texture = atlas;
                overlay.Add(q);
            }
            pen += g.advance * scale;
        }
        baseline += lineHeight;
    }
}

}  // namespace hm::app
