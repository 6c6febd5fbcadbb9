/*
 * Checks easing curves and the tweens built on them. The scene fixture runs frames of a chosen
 * length, so a tween's expected value can be worked out from the time passed and compared with
 * EaseValue or a plain fraction. Callbacks count updates and completions, which shows that a tween
 * ends once and then stays quiet. The later tests cover killing, values reached through getter and
 * setter functions, and the punch curve.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "platform/tween/Ease.h"
#include "platform/tween/TweenSystem.h"
#include "platform/tween/Tweens.h"
#include "tests/support/TestSupport.h"

namespace hm {
namespace {

using test::SceneFixture;

TEST(Ease, NamedCurvesAtKnownPoints) {
    struct Case {
        const char* name;
        float t;
        float want;
    };
    const float s = 1.70158f;  // the usual back overshoot
    // The names mix upper and lower case, hyphens, spaces, an "ease" prefix and a long form, which
    // the parser must all accept. Worked values: out-quad at 0.5 is 1 - 0.5 * 0.5 = 0.75, and
    // quadraticInOut at 0.25 is 2 * 0.25 * 0.25 = 0.125.
    const Case cases[] = {
        {"Linear", 0.25f, 0.25f},
        {"out-quad", 0.5f, 0.75f},
        {"InQuad", 0.5f, 0.25f},
        {"in out sine", 0.25f, (1 - std::cos(3.14159265f * 0.25f)) / 2},
        {"InOutSine", 0.5f, 0.5f},
        {"OutBack", 0.5f, 1 + (s + 1) * std::pow(-0.5f, 3.0f) + s * std::pow(-0.5f, 2.0f)},
        {"InOutExpo", 0.25f, 0.5f * std::pow(2.0f, 10 * (0.5f - 1))},
        {"easeOutCubic", 0.5f, 0.875f},
        {"quadraticInOut", 0.25f, 0.125f},
        {"OutBounce", 1.0f, 1.0f},
        {"InOutElastic", 1.0f, 1.0f},
    };
    for (const auto& c : cases) {
        auto e = ParseEase(c.name);
        // This has to be an assert, since the next line dereferences the result.
        ASSERT_TRUE(e) << c.name;
        EXPECT_NEAR(EaseValue(*e, c.t), c.want, 1e-4f) << c.name;
    }
    EXPECT_FALSE(ParseEase("wobbly"));
    // Elastic curves overshoot on the way: they are not clamped into [0, 1].
    bool outside = false;
    for (float t = 0; t < 1; t += 0.01f) outside |= EaseValue(Ease::OutElastic, t) > 1.0f;
    EXPECT_TRUE(outside);
}

class TweenTest : public ::testing::Test, public SceneFixture {
protected:
    Transform* MakeObject(const char* name = "Box") { return scene().CreateObject(name)->transform(); }
};

TEST_F(TweenTest, MoveFollowsTheCurveAndCompletesOnce) {
    Transform* box = MakeObject();
    box->SetPosition({0, 0, 0});
    int updates = 0, completes = 0;
    Tween tw = TweenMove(box, {10, 0, 0}, 1.0f)
                   .SetEase(Ease::InOutSine)
                   .OnUpdate([&] { ++updates; })
                   .OnComplete([&] { ++completes; });
    // Three frames of 0.1 s bring the tween to 0.3 of its one second, and the seven after them to
    // its end, which makes ten updates.
    Frames(3, 0.1f);
    EXPECT_NEAR(box->Position().x, 10 * EaseValue(Ease::InOutSine, 0.3f), 1e-3f);
    Frames(7, 0.1f);
    EXPECT_NEAR(box->Position().x, 10.0f, 1e-5f);
    EXPECT_EQ(completes, 1);
    EXPECT_EQ(updates, 10);
    EXPECT_FALSE(tw.IsActive());
    // Frames after the end must change neither counter.
    Frames(3, 0.1f);
    EXPECT_EQ(completes, 1);
    EXPECT_EQ(updates, 10);
}

TEST_F(TweenTest, DefaultEaseIsOutQuadAndDelayTakesTheStartLate) {
    Transform* box = MakeObject();
    box->SetLocalScale(glm::vec3(1));
    TweenScale(box, 3.0f, 1.0f).SetDelay(0.5f);
    // Four frames reach 0.4 s, still inside the delay of 0.5 s.
    Frames(4, 0.1f);
    box->SetLocalScale(glm::vec3(2));  // moved before the delay ends: the tween starts from here
    EXPECT_FLOAT_EQ(box->LocalScale().x, 2.0f);
    Frames(2, 0.1f);  // 0.1 s into the tween
    // The tween now runs from 2 to 3, and OutQuad at 0.1 is 1 - 0.9 * 0.9 = 0.19, so the scale
    // should be 2.19. Had it kept the scale of 1 from its creation, the result would be 1.38.
    EXPECT_NEAR(box->LocalScale().x, 2 + 1 * EaseValue(Ease::OutQuad, 0.1f), 1e-4f);
}

TEST_F(TweenTest, PhysicsStepTweensUpdateOncePerStep) {
    Time::SetFixedDeltaTime(0.02f);
    float last = -1;
    int completes = 0;
    Tween tw = TweenValue(0, 1, 1.0f, [&](float v) { last = v; })
                   .SetEase(Ease::Linear)
                   .SetPhysicsUpdate()
                   .OnComplete([&] { ++completes; });
    Frames(3, 0.1f);  // 15 steps
    EXPECT_EQ(tw.Updates(), 15);
    EXPECT_NEAR(last, 0.3f, 1e-4f);
    Frames(10, 0.1f);
    // 13 frames of 0.1 s hold 65 steps of 0.02 s, but the tween is complete after 50 and takes no
    // more.
    EXPECT_EQ(tw.Updates(), 50);
    EXPECT_EQ(completes, 1);
    EXPECT_FLOAT_EQ(last, 1.0f);
}

TEST_F(TweenTest, ScaledAndUnscaledTime) {
    Time::SetTimeScale(0.5f);
    float scaled = 0, unscaled = 0;
    TweenValue(0, 1, 1.0f, [&](float v) { scaled = v; }).SetEase(Ease::Linear);
    TweenValue(0, 1, 1.0f, [&](float v) { unscaled = v; }).SetEase(Ease::Linear).SetUnscaledTime();
    // 0.4 s pass on the real clock. At half speed the scaled tween sees 0.2 s of them, the
    // unscaled one the full 0.4 s.
    Frames(4, 0.1f);
    EXPECT_NEAR(scaled, 0.2f, 1e-4f);
    EXPECT_NEAR(unscaled, 0.4f, 1e-4f);
}

TEST_F(TweenTest, KilledWithItsTargetAndByHand) {
    Transform* a = MakeObject("A");
    Transform* b = MakeObject("B");
    int completes = 0;
    TweenLocalMove(a, {5, 0, 0}, 1.0f).OnComplete([&] { ++completes; });
    Tween tb = TweenLocalMove(b, {5, 0, 0}, 1.0f).OnComplete([&] { ++completes; });
    Frames(2, 0.1f);
    Destroy(a->gameObject());
    // The frames let the destruction take effect and the system drop the tween of the lost target,
    // which leaves one.
    Frames(1, 0.1f);
    auto& system = scene().Extension<TweenSystem>();
    Frames(1, 0.1f);
    EXPECT_EQ(system.Count(), 1u);
    const float bx = b->LocalPosition().x;
    // A kill by hand leaves the object where it is and does not call OnComplete, unlike the call
    // with true further down.
    tb.Kill();
    Frames(3, 0.1f);
    EXPECT_FLOAT_EQ(b->LocalPosition().x, bx);
    EXPECT_EQ(completes, 0);
    EXPECT_EQ(system.Count(), 0u);

    Transform* c = MakeObject("C");
    TweenLocalMove(c, {7, 0, 0}, 1.0f).OnComplete([&] { ++completes; });
    EXPECT_EQ(KillTweens(c->gameObject(), true), 0);  // the tween belongs to the transform, not the object
    // With true the tween is first brought to its end, so the object jumps to 7 and the completion
    // is counted. The return value is the number of tweens killed.
    EXPECT_EQ(KillTweens(c, true), 1);
    EXPECT_FLOAT_EQ(c->LocalPosition().x, 7.0f);
    EXPECT_EQ(completes, 1);
}

TEST_F(TweenTest, RotationColourAndFloatThroughAccessors) {
    Transform* box = MakeObject();
    const glm::quat to = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0));
    TweenRotate(box, to, 0.5f).SetEase(Ease::Linear);
    glm::vec4 colour(1, 1, 1, 1);
    TweenColor(
        box->gameObject(), [&] { return colour; }, [&](const glm::vec4& c) { colour = c; },
        glm::vec4(1, 0, 0, 0), 1.0f)
        .SetEase(Ease::Linear);
    float field = 2;
    TweenFloat(
        nullptr, [&] { return field; }, [&](float v) { field = v; }, 4, 1.0f)
        .SetEase("OutBack");
    // 0.25 s pass, which is half of the rotation and a quarter of the other two. That gives 45
    // degrees, and 0.75 for a channel going from 1 to 0.
    Frames(5, 0.05f);
    EXPECT_NEAR(glm::angle(box->Rotation()), glm::radians(45.0f), 1e-3f);
    EXPECT_NEAR(colour.g, 0.75f, 1e-4f);
    EXPECT_NEAR(colour.a, 0.75f, 1e-4f);
    EXPECT_NEAR(field, 2 + 2 * EaseValue(Ease::OutBack, 0.25f), 1e-4f);
}

TEST_F(TweenTest, PunchShakesAroundTheStartAndSettlesThere) {
    Transform* box = MakeObject();
    box->SetLocalScale(glm::vec3(2));
    float highest = 0, lowest = 10;
    int crossings = 0;
    float previous = 2;
    PunchScale(box, glm::vec3(0.2f), 1.0f, 10, 1.0f).SetEase(Ease::Linear).OnUpdate([&] {
        const float x = box->LocalScale().x;
        highest = std::max(highest, x);
        lowest = std::min(lowest, x);
        // The product is negative when two neighbouring samples lie on different sides of the
        // start. Leaving the start does not count, as previous is then exactly 2 and the product
        // 0, so ten swings give nine crossings.
        if ((x - 2) * (previous - 2) < 0) ++crossings;
        previous = x;
    });
    // Such short frames sample the curve finely enough to catch the peaks and the sign changes.
    Frames(400, 1.0f / 400);
    EXPECT_FLOAT_EQ(box->LocalScale().x, 2.0f);
    EXPECT_NEAR(highest, 2.19f, 0.01f);  // the first swing nearly reaches the full punch
    EXPECT_LT(lowest, 1.9f);             // full elasticity swings back past the start
    EXPECT_EQ(crossings, 9);

    // Without elasticity the scale never drops below where it started.
    lowest = 10;
    for (float x = 0; x <= 1; x += 0.001f) lowest = std::min(lowest, PunchCurve(x, 10, 0));
    EXPECT_GE(lowest, 0.0f);
}

}  // namespace
}  // namespace hm
