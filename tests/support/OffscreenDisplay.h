#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include <gtest/gtest.h>
#include <glm/glm.hpp>

#include "engine/render/Display.h"

namespace hm::test {

// Base of the tests that look at what was drawn: a real GL ES 3 surface with no window (SDL's offscreen
// driver). SetUp opens it and skips the test where this machine cannot make one; a derived SetUp calls
// this one first and returns when IsSkipped().
class OffscreenDisplayTest : public ::testing::Test {
protected:
    enum class Lifetime {
        Test,     // opened for each test and closed after it, so that no other test sees its size
        Program,  // opened once and kept: making contexts is the slow part of a suite of many draws
    };
    explicit OffscreenDisplayTest(glm::ivec2 size, Lifetime lifetime = Lifetime::Test);

    void SetUp() override;
    void TearDown() override;

    // Reads the frame just drawn into `pixels`; take it before the display presents.
    void ReadFrame();
    // Pixel (x, y) of the frame read, from the top left, 0..1 per channel.
    glm::vec4 At(int x, int y) const;

    Display* display = nullptr;
    std::vector<std::uint8_t> pixels;

private:
    glm::ivec2 size_;
    Lifetime lifetime_;
    std::unique_ptr<Display> own_;
};

}  // namespace hm::test
