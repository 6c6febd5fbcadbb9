#pragma once
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace game {

// The first launch's local date and time as saved under "LaunchDate". New values are written in the
// round-trip ISO 8601 form with the local offset ("2026-12-22T19:49:38+03:00"), which reads back the
// same on any device language. Values saved by earlier builds in a device's date format are still read:
// "12/22/2026 7:49:38 PM", "12/22/2026 19:49:38" and "22.12.2026 19:49:38".
class LaunchDate {
public:
    static constexpr const char* kKey = "LaunchDate";

    static std::string Format(std::chrono::system_clock::time_point t);
    // Empty when the text is none of the forms above (or names a date that does not exist).
    static std::optional<std::chrono::system_clock::time_point> Parse(std::string_view text);
    // Whole days from `from` to `to`, truncated towards zero.
    static long long WholeDays(std::chrono::system_clock::time_point from,
                               std::chrono::system_clock::time_point to);
};

}  // namespace game
