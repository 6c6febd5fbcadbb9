/*
 * Tests the frame's touches against a rectangle given in screen fractions.
 */
#include "kit/input/TouchArea.h"

namespace hm {

std::optional<Touch> FirstTouchIn(const RectTransform& area) {
    const glm::vec2 lo = area.anchorMin, hi = area.anchorMax;
    const glm::vec2 screen = glm::vec2(Input::ScreenSize());
    // Also keeps the division below from dividing by zero.
    if (!(hi.x > lo.x && hi.y > lo.y) || screen.x <= 0 || screen.y <= 0) return std::nullopt;
    for (const Touch& t : Input::Touches()) {
        // On a 1000 by 500 screen, (250, 250) becomes (0.25, 0.5).
        const glm::vec2 p = t.position / screen;
        if (p.x >= lo.x && p.y >= lo.y && p.x < hi.x && p.y < hi.y) return t;
    }
    return std::nullopt;
}

}  // namespace hm
