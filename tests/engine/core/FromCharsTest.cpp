#include "engine/core/FromChars.h"

#include <gtest/gtest.h>

#include <string>

namespace hm {
namespace {

// The strtod-based reading (the browser build's) must agree with std::from_chars on what it accepts,
// where it stops, and the value, for both floating-point types.
template <class T>
void ExpectSameAsStandard(const std::string& text) {
    const char* first = text.data();
    const char* last = text.data() + text.size();
    T expected = T(-7), got = T(-7);
    const auto want = std::from_chars(first, last, expected);
    const auto have = FromCharsByStrtod(first, last, got);
    EXPECT_EQ(have.ec, want.ec) << '"' << text << '"';
    EXPECT_EQ(have.ptr - first, want.ptr - first) << '"' << text << '"';
    if (want.ec != std::errc()) {
        EXPECT_EQ(got, T(-7)) << '"' << text << '"';  // left alone
    } else if (expected == expected) {                // not NaN
        EXPECT_EQ(got, expected) << '"' << text << '"';
    }
}

TEST(FromCharsTest, StrtodReadingMatchesTheStandardOne) {
    for (const char* text :
         {"0",     "1.5",    "-2.25", ".5",        "5.",  "1e3",   "1E-3",  "-0",      "3.4028235e38",
          "1e400", "1e-400", "inf",   "-infinity", "nan", "0x1p3", "12abc", "1.2.3",   "",
          "-",     "+1",     " 1",    "abc",       "1e",  "1e+",   "-.e1",  "00012.50"}) {
        ExpectSameAsStandard<float>(text);
        ExpectSameAsStandard<double>(text);
    }
}

}  // namespace
}  // namespace hm
