/*
 * Turns a Value of one kind into another, or gives nothing when it has no counterpart there.
 * Numbers and booleans are first widened to a double, which holds every int and float exactly,
 * while text goes through parsers that demand the whole string. The target kind then decides the
 * rounding, range check or formatting. No state is kept between calls.
 */
#include "engine/core/ValueConvert.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>

#include "engine/core/FromChars.h"

namespace hm {

namespace {

std::string_view Trimmed(std::string_view s) {
    auto space = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!s.empty() && space(s.front())) s.remove_prefix(1);
    while (!s.empty() && space(s.back())) s.remove_suffix(1);
    return s;
}

template <class N>
std::optional<N> Parse(std::string_view text) {
    text = Trimmed(text);
    // One leading plus is dropped, so "+5" reads as 5.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    N n{};
    auto [p, ec] = FromChars(text.data(), text.data() + text.size(), n);
    // Parsing can stop early, so the end must be reached too: "12px" stops after 12 and is
    // refused, as is a number too large for N.
    if (text.empty() || ec != std::errc() || p != text.data() + text.size()) return std::nullopt;
    return n;
}

std::optional<bool> ParseBool(std::string_view text) {
    text = Trimmed(text);
    auto is = [&](std::string_view word) {
        return text.size() == word.size() &&
               std::equal(text.begin(), text.end(), word.begin(),
                          [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
    };
    if (is("true")) return true;
    if (is("false")) return false;
    return std::nullopt;
}

// The value as a double when it is a number or a boolean.
std::optional<double> Number(const Value& v) {
    if (auto b = std::get_if<bool>(&v)) return *b ? 1.0 : 0.0;
    if (auto i = std::get_if<int>(&v)) return *i;
    if (auto f = std::get_if<float>(&v)) return *f;
    return std::nullopt;
}

}  // namespace

std::string FormatFloat(float f) {
    // Room for the largest float: 39 digits, a sign, the point, two decimals and the terminator
    // make 44 characters.
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f", static_cast<double>(f));
    std::string s = buf;
    if (s == "-0.00") s = "0.00";  // a small negative reads as nothing, not as a signed nothing
    return s;
}

std::optional<Value> ConvertValue(const Value& v, ValueKind to) {
    const ValueKind from = KindOf(v);
    if (from == to) return v;
    const auto text = std::get_if<std::string>(&v);
    const std::optional<double> number = Number(v);
    switch (to) {
        case ValueKind::Bool:
            if (number) return Value(*number != 0);
            if (text)
                if (auto b = ParseBool(*text)) return Value(*b);
            return std::nullopt;
        case ValueKind::Int: {
            std::optional<double> d = number;
            if (text) {
                // Text skips the rounding below: a float 1.5 becomes 2, but the text "1.5" gives
                // nothing.
                auto i = Parse<int>(*text);
                return i ? std::optional<Value>(Value(*i)) : std::nullopt;
            }
            if (!d || !std::isfinite(*d)) return std::nullopt;
            const double r = std::nearbyint(*d);
            // Must come before the cast, since casting a double outside int's range is undefined.
            if (r < INT_MIN || r > INT_MAX) return std::nullopt;
            return Value(static_cast<int>(r));
        }
        case ValueKind::Float:
            if (number) return Value(static_cast<float>(*number));
            if (text)
                if (auto f = Parse<float>(*text)) return Value(*f);
            return std::nullopt;
        case ValueKind::Text:
            if (auto f = std::get_if<float>(&v)) return Value(FormatFloat(*f));
            if (auto i = std::get_if<int>(&v)) return Value(std::to_string(*i));
            if (auto b = std::get_if<bool>(&v)) return Value(std::string(*b ? "true" : "false"));
            return std::nullopt;
        // Vectors, rotations, objects and records get a result only from the equal-kind return
        // above.
        default:
            return std::nullopt;
    }
}

}  // namespace hm
