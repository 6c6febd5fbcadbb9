#include <string>

#include <gtest/gtest.h>

#include "engine/animation/Animator.h"
#include "engine/core/ValueConvert.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "kit/objects/ObjectStateController.h"
#include "kit/objects/ObjectTimerController.h"
#include "tests/support/KitSandbox.h"

namespace hm::test {
namespace {

class ObjectStationsTest : public KitSandboxTest {
protected:
    static constexpr const char* kLamp = "Stations/Objects/State Lamp";

    // The one bulb lit, by name; "" when none or more than one is.
    std::string LitBulb() {
        std::string lit;
        for (const char* n : {"Red", "Amber", "Green"}) {
            if (!Find(std::string(kLamp) + "/" + n)->ActiveSelf()) continue;
            if (!lit.empty()) return "";
            lit = n;
        }
        return lit;
    }
    // Where an interface element's middle is drawn, in pixels from the top left.
    static glm::ivec2 Middle(const RectTransform& rt) {
        glm::vec2 c[4];
        rt.ScreenCorners(c);
        const glm::vec2 m = (c[0] + c[2]) * 0.5f;
        return {static_cast<int>(m.x), kScreen.y - 1 - static_cast<int>(m.y)};
    }
    static bool Near(glm::vec4 c, glm::vec3 want, float tol = 0.12f) {
        return glm::length(glm::vec3(c) - want) < tol;
    }
};

TEST_F(ObjectStationsTest, TheLampCyclesItsStatesOnTimeAndTheGaugeFollowsItsHeat) {
    auto* timer = Find(kLamp)->GetComponent<ObjectTimerController>();
    auto* states = Find(kLamp)->GetComponent<ObjectStateController>();
    auto* animator = Find(kLamp)->GetComponent<Animator>();
    auto* readout = Find("Interface/Gauge/Readout")->GetComponent<Label>();
    auto* needle = Find("Interface/Gauge/Scale/Needle")->GetComponent<RectTransform>();
    ASSERT_TRUE(timer && states && animator && readout && needle);
    const glm::vec3 bulb = Find(std::string(kLamp) + "/Red/Bulb")->transform()->Position();

    struct Step {
        int frame;  // shot at the end of this frame since the scene was loaded (60 a second)
        const char* state;
        glm::vec3 colour;
        const char* text;  // once the heat has settled; nullptr while it moves
        const char* shot;
    };
    // A state lasts one second, then the next; after the third the timer starts over.
    const Step steps[] = {
        {58, "Red", {0.95f, 0.15f, 0.1f}, "360.00", "kit_lamp_red.png"},
        {64, "Amber", {1, 0.62f, 0.05f}, nullptr, "kit_lamp_amber_rising.png"},
        {110, "Amber", {1, 0.62f, 0.05f}, "180.00", "kit_lamp_amber.png"},
        {170, "Green", {0.15f, 0.85f, 0.2f}, "0.00", "kit_lamp_green.png"},
        {236, "Red", {0.95f, 0.15f, 0.1f}, "360.00", "kit_lamp_red_again.png"},
    };
    int frame = 0;
    float lastNeedleX = -1;
    for (const Step& s : steps) {
        Frames(s.frame - 1 - frame);
        Shoot(s.shot);
        frame = s.frame;
        EXPECT_EQ(states->StateName(), s.state) << s.shot;
        EXPECT_EQ(LitBulb(), s.state) << s.shot;
        EXPECT_TRUE(Near(ColorAt(bulb + glm::vec3(0, 0.25f, 0)), s.colour)) << s.shot;

        // The readout and the needle carry this frame's heat.
        const float heat = animator->GetFloat("Heat");
        EXPECT_EQ(readout->text, FormatFloat(heat)) << s.shot;
        if (s.text) {
            EXPECT_EQ(readout->text, s.text) << s.shot;
        }
        EXPECT_NEAR(needle->AnchoredX(), heat, 1e-3f) << s.shot;
        // The needle is drawn where the heat puts it on the scale.
        const glm::ivec2 m = Middle(*needle);
        EXPECT_TRUE(Near(At(m.x, m.y), {1, 0.3f, 0.2f})) << s.shot;
        EXPECT_NE(static_cast<float>(m.x), lastNeedleX) << s.shot;
        lastNeedleX = static_cast<float>(m.x);
    }
    EXPECT_EQ(timer->CurrentSection(), 0) << "the second round runs";
}

}  // namespace
}  // namespace hm::test
