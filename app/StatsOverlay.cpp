/*
 * Measures frame rate and cost, turns the figures into text and draws that text over the scene.
 * StatsMeter gathers frames until a second has passed, then Flush stores what Current computes and
 * starts a new interval. StatsLines formats such figures, and the overlay keeps the lines it was
 * last given, redrawing them from its render slot callback. Meter and overlay share no state: the
 * caller carries the lines from one to the other.
 */
#include "app/StatsOverlay.h"

#include <cstdio>

#include "engine/render/Display.h"
#include "engine/render/Overlay.h"
#include "engine/render/Texture.h"
#include "engine/ui/Font.h"

namespace hm::app {

namespace {
constexpr float kTextHeight = 18;  // pixels
constexpr float kMargin = 6;
// After the interface has added its quads (it draws at -100) and before the renderer takes them (0).
constexpr int kDrawOrder = -50;

std::string Thousands(int n) {
    std::string digits = std::to_string(n < 0 ? -n : n);
    // Works from the right so that an inserted comma never shifts a position still to come:
    // 1234567 becomes 1234,567 at 4, then 1,234,567 at 1.
    for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3)
        digits.insert(static_cast<std::size_t>(at), ",");
    return (n < 0 ? "-" : "") + digits;
}
}  // namespace

std::vector<std::string> StatsLines(const StatsFigures& f) {
    char head[96];
    std::snprintf(head, sizeof head, "%.0f fps  %.2f ms CPU", f.framesPerSecond, f.cpuMilliseconds);
    return {head, Thousands(f.drawCalls) + " draws  " + Thousands(f.triangles) + " triangles", f.renderer};
}

StatsMeter::StatsMeter(Clock::time_point start, std::string renderer) : since_(start) {
    figures_.renderer = std::move(renderer);
}

bool StatsMeter::AddFrame(Clock::time_point now, double cpuSeconds, const FrameStats& drawn) {
    ++frames_;
    cpuSeconds_ += cpuSeconds;
    last_ = drawn;
    // The frame that crosses the second is already counted, so an interval usually runs a little
    // over; Current divides by the real elapsed time, and 61 frames in 1.02 s give 59.8 fps.
    if (now - since_ < std::chrono::seconds(1)) return false;
    return Flush(now);
}

StatsFigures StatsMeter::Current(Clock::time_point now) const {
    StatsFigures f = figures_;
    // With no new frames the previous figures stand, which also keeps the mean below from dividing
    // by zero.
    if (frames_ == 0) return f;
    const double seconds = std::chrono::duration<double>(now - since_).count();
    f.framesPerSecond = seconds > 0 ? frames_ / seconds : 0;
    // Seconds to milliseconds per frame: 0.3 s over 60 frames is 5 ms.
    f.cpuMilliseconds = cpuSeconds_ / frames_ * 1000.0;
    f.drawCalls = last_.drawCalls;
    f.triangles = last_.triangles;
    return f;
}

bool StatsMeter::Flush(Clock::time_point now) {
    if (frames_ == 0) return false;
    // Must come before the counters are cleared, since Current reads them.
    figures_ = Current(now);
    frames_ = 0;
    cpuSeconds_ = 0;
    since_ = now;
    return true;
}

StatsOverlay::StatsOverlay(Scene& scene)
    : scene_(scene),
      slot_(scene.AddToSlot(
          FrameSlot::Render, [this] { Draw(); }, kDrawOrder)) {}

StatsOverlay::~StatsOverlay() {
    // The slot's callback holds this object's address, so it has to go before the object does; the
    // scene must therefore outlive the overlay.
    scene_.RemoveFromSlot(slot_);
}

void StatsOverlay::Draw() {
    const Font* font = Font::Get();
    if (!font || lines_.empty() || !Display::Current() || Display::Current()->IsNull()) return;
    // The atlas is uploaded at the first draw that needs it and kept on the font for later ones.
    // The cast below is unchecked, so deviceTexture must only ever hold a Texture.
    if (!font->deviceTexture) {
        const auto& px = font->AtlasRgba();
        font->deviceTexture = Texture::FromPixels(Font::kAtlasSize, Font::kAtlasSize, px.data());
    }
    const auto atlas = std::static_pointer_cast<Texture>(font->deviceTexture);
    const float scale = kTextHeight / Font::kBaseSize;
    const float lineHeight = font->LineHeight() * scale;

    float width = 0;
    for (const std::string& line : lines_) {
        float w = 0;
        // Measured with the same substitution as the drawing below, or the box would not fit the
        // text. Each byte outside ASCII counts as one '?', so a two-byte UTF-8 character takes
        // two.
        for (unsigned char c : line) w += font->Find(c < 0x80 ? c : '?').advance * scale;
        width = std::max(width, w);
    }
    Overlay& overlay = Overlay::Of(scene_);
    OverlayQuad box;
    const glm::vec2 far(kMargin * 2 + width, kMargin * 2 + lineHeight * static_cast<float>(lines_.size()));
    box.corners[0] = {0, 0};
    box.corners[1] = {far.x, 0};
    box.corners[2] = far;
    box.corners[3] = {0, far.y};
    box.color = {0, 0, 0, 0.6f};
    overlay.Add(box);

    // Glyph boxes are relative to the baseline and y grows downwards, so the first baseline lies
    // one ascent below the margin.
    float baseline = kMargin + font->Ascent() * scale;
    for (const std::string& line : lines_) {
        float pen = kMargin;
        for (unsigned char c : line) {
            const Font::Glyph& g = font->Find(c < 0x80 ? c : '?');
            // A glyph with an empty box needs no quad, but the pen still moves on by its advance.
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
