/*
 * Converts between a time point and its saved text, and counts the days between two time points.
 * Parse tries four patterns in turn; each must match the whole text, and the first match decides
 * the order of the fields. The fields are then range-checked and become a time point through
 * either the device's time zone or the offset given in the text.
 */
#include "game/services/LaunchDate.h"

#include <cstdio>
#include <ctime>
#include <regex>

namespace game {

namespace {
using Clock = std::chrono::system_clock;

// The month is checked before it indexes the table. February is listed with 29 days and cut to 28
// outside leap years: 2000 and 2024 are leap years, 2100 is not.
bool ValidFields(int y, int mo, int d, int h, int mi, int s) {
    static const int days[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (y < 1 || y > 9999 || mo < 1 || mo > 12 || d < 1 || h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 ||
        s > 59)
        return false;
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return d <= (mo == 2 && !leap ? 28 : days[mo - 1]);
}

std::tm Fields(int y, int mo, int d, int h, int mi, int s) {
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = s;
    return tm;
}

std::optional<Clock::time_point> FromLocal(int y, int mo, int d, int h, int mi, int s) {
    if (!ValidFields(y, mo, d, h, mi, s)) return std::nullopt;
    std::tm tm = Fields(y, mo, d, h, mi, s);
    // A negative value lets mktime work out whether daylight saving applies on that date.
    tm.tm_isdst = -1;
    const std::time_t t = std::mktime(&tm);
    if (t == static_cast<std::time_t>(-1)) return std::nullopt;
    return Clock::from_time_t(t);
}

std::optional<Clock::time_point> FromOffset(int y, int mo, int d, int h, int mi, int s, long offsetSeconds) {
    if (!ValidFields(y, mo, d, h, mi, s)) return std::nullopt;
    std::tm tm = Fields(y, mo, d, h, mi, s);
    // timegm reads the fields as UTC, so subtracting the offset gives the real moment: 19:49:38 at
    // +03:00 becomes 16:49:38 UTC.
    const std::time_t utc = timegm(&tm);
    return Clock::from_time_t(utc - offsetSeconds);
}
}  // namespace

std::string LaunchDate::Format(Clock::time_point t) {
    const std::time_t tt = Clock::to_time_t(t);
    std::tm tm{};
    localtime_r(&tt, &tm);
    const long off = tm.tm_gmtoff;
    // The sign is printed separately, so hours and minutes are split from the absolute value:
    // -12600 seconds gives 12600, printed as -03:30.
    const int a = static_cast<int>((off < 0 ? -off : off) % 86400);
    char buf[96];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d%c%02d:%02d", tm.tm_year + 1900,
                  tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, off < 0 ? '-' : '+', a / 3600,
                  (a % 3600) / 60);
    return buf;
}

std::optional<Clock::time_point> LaunchDate::Parse(std::string_view text) {
    const std::string s(text);
    std::smatch m;
    auto n = [&m](int i) { return std::stoi(m[i].str()); };
    // ISO 8601: date, time, an optional fraction and an optional zone (none means local time).
    static const std::regex iso(
        R"(^(\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2}):(\d{2})(?:\.\d{1,9})?(Z|[+-]\d{2}:?\d{2})?$)");
    if (std::regex_match(s, m, iso)) {
        if (!m[7].matched) return FromLocal(n(1), n(2), n(3), n(4), n(5), n(6));
        long offset = 0;
        const std::string z = m[7].str();
        if (z != "Z") {
            const std::string digits = z.substr(1);
            const int hh = std::stoi(digits.substr(0, 2));
            // Minutes are taken from the end because the colon is optional: "03:30" and "0330"
            // both give 30.
            const int mm = std::stoi(digits.substr(digits.size() - 2));
            if (hh > 14 || mm > 59) return std::nullopt;
            offset = (z[0] == '-' ? -1 : 1) * (hh * 3600L + mm * 60L);
        }
        return FromOffset(n(1), n(2), n(3), n(4), n(5), n(6), offset);
    }
    // Month first with a 12-hour clock.
    static const std::regex us(R"(^(\d{1,2})/(\d{1,2})/(\d{4}) (\d{1,2}):(\d{2}):(\d{2}) ([AaPp][Mm])$)");
    if (std::regex_match(s, m, us)) {
        int h = n(4);
        if (h < 1 || h > 12) return std::nullopt;
        const bool pm = m[7].str()[0] == 'P' || m[7].str()[0] == 'p';
        // Twelve wraps to 0 before the afternoon half is added: 12 AM gives 0, 12 PM gives 12 and
        // 7 PM gives 19.
        h = h % 12 + (pm ? 12 : 0);
        return FromLocal(n(3), n(1), n(2), h, n(5), n(6));
    }
    // Month first with a 24-hour clock.
    static const std::regex invariant(R"(^(\d{1,2})/(\d{1,2})/(\d{4}) (\d{1,2}):(\d{2}):(\d{2})$)");
    if (std::regex_match(s, m, invariant)) return FromLocal(n(3), n(1), n(2), n(4), n(5), n(6));
    // Day first with dots.
    static const std::regex dotted(R"(^(\d{1,2})\.(\d{1,2})\.(\d{4}) (\d{1,2}):(\d{2}):(\d{2})$)");
    if (std::regex_match(s, m, dotted)) return FromLocal(n(3), n(2), n(1), n(4), n(5), n(6));
    return std::nullopt;
}

long long LaunchDate::WholeDays(Clock::time_point from, Clock::time_point to) {
    const long long seconds = std::chrono::duration_cast<std::chrono::seconds>(to - from).count();
    // The division drops the part day: 47 hours is 169200 seconds and gives 1.
    return seconds / 86400;
}

}  // namespace game
