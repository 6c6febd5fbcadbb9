/*
 * Gives a test an offscreen display to draw into and reads its pixels back. A test has its own
 * display or borrows one that the whole program shares, depending on its lifetime setting.
 * ReadFrame must run before At, which looks colours up in the pixels it stored.
 */
#include "tests/support/OffscreenDisplay.h"

#include <algorithm>
#include <cstdlib>

namespace hm::test {

namespace {

std::unique_ptr<Display> Open(glm::ivec2 size) {
    // The variable, not only the display's own hint: SDL lets the environment override hints.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    DisplayOptions o;
    o.width = size.x;
    o.height = size.y;
    o.mode = DisplayMode::Offscreen;
    return Display::Create(o);
}

struct Shared {
    // Remembers the attempt, not its success, so a machine without a context is asked once and
    // later tests skip at once.
    bool tried = false;
    glm::ivec2 size{0};
    std::unique_ptr<Display> display;
};

Shared& SharedDisplay() {
    static Shared shared;
    return shared;
}

}  // namespace

OffscreenDisplayTest::OffscreenDisplayTest(glm::ivec2 size, Lifetime lifetime)
    : size_(size), lifetime_(lifetime) {}

void OffscreenDisplayTest::SetUp() {
    if (lifetime_ == Lifetime::Test) {
        own_ = Open(size_);
        display = own_.get();
    } else {
        Shared& shared = SharedDisplay();
        if (!shared.tried) {
            shared.tried = true;
            shared.size = size_;
            shared.display = Open(size_);
        }
        ASSERT_EQ(shared.size, size_) << "one program shares one offscreen display size";
        display = shared.display.get();
    }
    if (!display) GTEST_SKIP() << "no offscreen GL ES 3 context on this machine";
}

void OffscreenDisplayTest::TearDown() {
    display = nullptr;
    // Frees a display made for this test; the shared one stays open for the next.
    own_.reset();
}

void OffscreenDisplayTest::ReadFrame() {
    ASSERT_NE(display, nullptr);
    ASSERT_TRUE(display->ReadPixels(pixels));
}

glm::vec4 OffscreenDisplayTest::At(int x, int y) const {
    const glm::ivec2 size = display->Size();
    EXPECT_TRUE(x >= 0 && y >= 0 && x < size.x && y < size.y) << x << "," << y;
    x = std::clamp(x, 0, size.x - 1);
    y = std::clamp(y, 0, size.y - 1);
    // Four bytes a pixel, row after row: at width 480, pixel (2, 1) starts at (480 + 2) * 4 =
    // 1928.
    const std::size_t i = (static_cast<std::size_t>(y) * size.x + x) * 4;
    if (i + 3 >= pixels.size()) {
        ADD_FAILURE() << "no frame read at this size";
        return glm::vec4(0);
    }
    return glm::vec4(pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]) / 255.0f;
}

}  // namespace hm::test
