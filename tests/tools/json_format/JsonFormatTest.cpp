/*
 * Checks the content formatter against exact expected text, by parsing its output back, and by
 * formatting that output again. Numbers must keep their bits and their kind, and input that would
 * lose something must raise JsonFormatError. The last test covers SameJsonValue, the comparison
 * that is strict about numbers and indifferent to key order.
 */
#include "tools/json_format/JsonFormat.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>

namespace hm {
namespace {

TEST(JsonFormat, WritesTheCanonicalLayout) {
    // Identity keys first, trees last, the rest in file order; scalar arrays on one line; empty
    // containers closed at once.
    const std::string in = R"({"children": [], "scale": [1, 1, 1], "name": "Crate", "zeta": {}, "alpha": 1,
        "components": [{"mass": 2.5, "type": "Rigidbody", "tags": ["a", true, null]}], "template": "t.json",
        "grid": [[0, 1], [2, 3]]})";
    const std::string want = R"({
  "template": "t.json",
  "name": "Crate",
  "scale": [1, 1, 1],
  "zeta": {},
  "alpha": 1,
  "grid": [
    [0, 1],
    [2, 3]
  ],
  "components": [
    {
      "type": "Rigidbody",
      "mass": 2.5,
      "tags": ["a", true, null]
    }
  ],
  "children": []
}
)";
    EXPECT_EQ(FormatContentJsonText(in), want);
    // Canonical text is a fixed point: a second pass must change nothing.
    EXPECT_EQ(FormatContentJsonText(want), want);
}

TEST(JsonFormat, NumbersKeepTheirValueAndKind) {
    struct Case {
        const char* in;
        const char* out;
    };
    // 1e2 becomes 100.0 and not 100, which would read back as an integer. The last case is the
    // largest unsigned 64-bit value, which a double cannot hold exactly.
    for (const Case& c : {Case{"10.0", "10.0"}, Case{"1.50", "1.5"}, Case{"0.1", "0.1"}, Case{"1e2", "100.0"},
                          Case{"-0.0", "-0.0"}, Case{"7", "7"}, Case{"-7", "-7"}, Case{"1e300", "1e+300"},
                          Case{"0.30000000000000004", "0.30000000000000004"},
                          Case{"18446744073709551615", "18446744073709551615"}}) {
        const std::string text = std::string("[") + c.in + "]";
        EXPECT_EQ(FormatContentJsonText(text), std::string("[") + c.out + "]\n") << c.in;
    }
    // Any finite double reads back to the same bits.
    std::mt19937_64 rng(3);
    // Random bit patterns reach both signs and the extreme exponents; the fixed seed makes a
    // failure repeat. NaN and infinity are skipped because JSON has no number for them.
    for (int i = 0; i < 2000; ++i) {
        std::uint64_t bits = rng();
        double d;
        std::memcpy(&d, &bits, sizeof d);
        if (!std::isfinite(d)) continue;
        const std::string out = FormatContentJson(nlohmann::ordered_json::array({d}));
        const double back = nlohmann::json::parse(out)[0].get<double>();
        // Compared as bytes, since 0.0 == -0.0 would hide a lost sign.
        ASSERT_EQ(std::memcmp(&back, &d, sizeof d), 0) << out;
    }
}

TEST(JsonFormat, AnArrayTooWideForItsLineGoesOnePerLine) {
    // The same twelve numbers fit at the top level and not three levels down behind a long key.
    const std::string numbers =
        "[1000.5, 1000.5, 1000.5, 1000.5, 1000.5, 1000.5, 1000.5, 1000.5, 1000.5, 1000.5, 1000.5]";
    EXPECT_EQ(FormatContentJsonText(numbers), numbers + "\n");
    // The list alone takes 88 characters; behind six spaces of indent and 30 characters of key,
    // quotes and colon it would need 124.
    const std::string deep =
        FormatContentJsonText(R"({"a": {"b": {"aVeryLongDesignerFieldName": )" + numbers + "}}}");
    EXPECT_NE(deep.find("\"aVeryLongDesignerFieldName\": [\n        1000.5,\n"), std::string::npos) << deep;
    // The output ends in a newline, so this walk measures the last line too.
    for (std::size_t start = 0, end; (end = deep.find('\n', start)) != std::string::npos; start = end + 1)
        EXPECT_LE(end - start, kJsonLineLimit);
    EXPECT_EQ(FormatContentJsonText(deep), deep);
}

TEST(JsonFormat, KeepsUtf8AsItIsAndEscapesOnlyWhatJsonNeeds) {
    const std::string in = "{\"text\": \"Gr\xC3\xBC\xC3\x9F \xE2\x9C\x93 \\\"q\\\" \\n <color=#fff>\"}";
    EXPECT_EQ(FormatContentJsonText(in),
              "{\n  \"text\": \"Gr\xC3\xBC\xC3\x9F \xE2\x9C\x93 \\\"q\\\" \\n <color=#fff>\"\n}\n");
}

TEST(JsonFormat, RefusesWhatItCannotKeepWhole) {
    struct Case {
        const char* text;
        const char* reason;
    };
    // The first case repeats a key inside the nested object; the outer "a" is no clash. The others
    // fail to parse: a comment, a mismatched bracket and a UTF-8 lead byte with nothing after it.
    for (const Case& c : {Case{R"({"a": 1, "b": {"a": 2, "a": 3}})", "duplicate key \"a\""},
                          Case{"{\"a\": 1 // note\n}", "malformed JSON"}, Case{"{\"a\": [1, 2}", "line 1"},
                          Case{"{\"a\": \"\xC3\"}", "malformed JSON"}}) {
        try {
            FormatContentJsonText(c.text);
            ADD_FAILURE() << "accepted " << c.text;
        } catch (const JsonFormatError& e) {
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
        }
    }
}

TEST(JsonFormat, SameValueTellsNumberKindsApartButNotKeyOrder) {
    using nlohmann::json;
    EXPECT_TRUE(SameJsonValue(json::parse(R"({"a": [1, 2.5], "b": "x"})"),
                              json::parse(R"({"b": "x", "a": [1, 2.5]})")));
    // The JSON library's own == calls both of these pairs equal.
    EXPECT_FALSE(SameJsonValue(json::parse("[1]"), json::parse("[1.0]")));
    EXPECT_FALSE(SameJsonValue(json::parse("[0.0]"), json::parse("[-0.0]")));
    EXPECT_FALSE(SameJsonValue(json::parse(R"({"a": 1})"), json::parse(R"({"a": 1, "b": 2})")));
}

}  // namespace
}  // namespace hm
