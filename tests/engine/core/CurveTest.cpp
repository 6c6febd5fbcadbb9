#include "engine/core/Curve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace hm {
namespace {

using Key = Curve::Key;

TEST(CurveTest, EvaluatesHermiteSegmentsAndHoldsTheEndsOutsideTheKeys) {
    // Flat tangents: an ease between two keys, 0.5 in the middle, 0.15625 at a quarter (3s^2 - 2s^3).
    const Curve ease({{0, 0, 0, 0}, {2, 1, 0, 0}});
    // Slopes of 1 at both ends of a unit rise: the straight line.
    const Curve line({{0, 0, 1, 1}, {1, 1, 1, 1}});
    // A corner: rises at slope 2 into the key at 1, leaves it falling at slope -2.
    const Curve peak({{0, 0, 0, 2}, {1, 1, 2, -2}, {2, 0, 0, 0}});
    const Curve single({{3, 7, 5, 5}});
    const Curve none;
    struct Case {
        const char* name;
        const Curve& curve;
        float at, expected;
    } cases[] = {{"ease start", ease, 0, 0},
                 {"ease quarter", ease, 0.5f, 0.15625f},
                 {"ease middle", ease, 1, 0.5f},
                 {"ease end", ease, 2, 1},
                 {"before the first key", ease, -5, 0},
                 {"after the last key", ease, 9, 1},
                 {"not a number reads the first key", ease, std::numeric_limits<float>::quiet_NaN(), 0},
                 {"line", line, 0.3f, 0.3f},
                 {"line, outside, does not extrapolate", line, 1.5f, 1},
                 {"peak key", peak, 1, 1},
                 {"peak second segment", peak, 1.5f, 0.25f},
                 {"one key everywhere", single, -1, 7},
                 {"one key on it", single, 3, 7},
                 {"no keys", none, 0.5f, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(c.curve.Evaluate(c.at), c.expected, 1e-5f);
    }
    // Either side of the corner the curve runs at its own key's slopes.
    const float h = 1e-3f;
    EXPECT_NEAR((peak.Evaluate(1) - peak.Evaluate(1 - h)) / h, 2, 0.01f);
    EXPECT_NEAR((peak.Evaluate(1 + h) - peak.Evaluate(1)) / h, -2, 0.01f);
}

TEST(CurveTest, SmoothKeysTakeTheSlopeBetweenTheirNeighbours) {
    const Curve arc = Curve::Smooth({{0, 0}, {0.5f, 1}, {1, 0}});
    ASSERT_EQ(arc.Keys().size(), 3u);
    EXPECT_EQ(arc.Keys()[0], (Key{0, 0, 2, 2}));
    EXPECT_EQ(arc.Keys()[1], (Key{0.5f, 1, 0, 0}));
    EXPECT_EQ(arc.Keys()[2], (Key{1, 0, -2, -2}));
    // Symmetric, highest at the middle key, above the straight line between the keys.
    EXPECT_NEAR(arc.Evaluate(0.25f), arc.Evaluate(0.75f), 1e-6f);
    for (float t = 0.05f; t < 1; t += 0.05f) EXPECT_LE(arc.Evaluate(t), 1 + 1e-6f) << t;
    EXPECT_GT(arc.Evaluate(0.25f), 0.5f);
    EXPECT_EQ(Curve::Smooth({{4, 2}}).Keys()[0], (Key{4, 2, 0, 0}));
}

TEST(CurveTest, CheckNamesTheFirstKeyThatMakesNoCurve) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        std::vector<Key> keys;
        const char* fault;  // empty: a curve
    } cases[] = {{{}, ""},
                 {{{0, 1, 0, 0}, {1, 2, 0, 0}}, ""},
                 {{{0, 1, 0, 0}, {0, 2, 0, 0}}, "key 1: key time 0 is not after the previous key's 0"},
                 {{{1, 0, 0, 0}, {2, 0, 0, 0}, {1.5f, 0, 0, 0}}, "key 2: key time 1.5 is not after"},
                 {{{0, inf, 0, 0}}, "key 0: a key holds a number that is not finite"},
                 {{{0, 0, 0, 0}, {1, 0, nan, 0}}, "key 1: a key holds a number that is not finite"}};
    for (const Case& c : cases) {
        const auto why = Curve::Check(c.keys);
        if (!*c.fault) {
            EXPECT_FALSE(why) << *why;
            continue;
        }
        ASSERT_TRUE(why) << c.fault;
        EXPECT_EQ(why->rfind(c.fault, 0), 0u) << *why;
    }
}

}  // namespace
}  // namespace hm
