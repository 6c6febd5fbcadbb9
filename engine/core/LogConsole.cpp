/*
 * Turns the rich-text tags of a log line into ANSI escapes, or drops them where colours cannot be
 * shown. ConsoleColorsOf decides what a stream supports, and ConsoleText then scans the line once,
 * tracking open spans so that nested tags restore the style around them. Colours are parsed to RGB
 * and matched to the nearest entry of the 16 or 256 colour palette. A tag that is not understood,
 * or a closing tag with nothing open, stays in the text.
 */
#include "engine/core/LogConsole.h"

#include <unistd.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

namespace hm {

namespace {

struct Rgb {
    int r, g, b;
};

// The same names the interface's labels know, with the same values.
std::optional<Rgb> ParseColor(std::string_view v) {
    static constexpr std::pair<const char*, Rgb> kNamed[] = {
        {"red", {255, 0, 0}},      {"green", {0, 128, 0}},     {"blue", {0, 0, 255}},
        {"yellow", {255, 255, 0}}, {"white", {255, 255, 255}}, {"black", {0, 0, 0}},
        {"grey", {128, 128, 128}}, {"gray", {128, 128, 128}},  {"orange", {255, 166, 0}},
        {"cyan", {0, 255, 255}},   {"magenta", {255, 0, 255}}, {"lime", {0, 255, 0}},
        {"purple", {128, 0, 128}},
    };
    // Quotes are removed only as a matching pair, so both "red" and 'red' work in either quote
    // style.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.substr(1, v.size() - 2);
    for (const auto& [name, rgb] : kNamed)
        if (v == name) return rgb;
    if (v.empty() || v[0] != '#') return std::nullopt;
    v.remove_prefix(1);
    // Eight digits are accepted but the last two, the alpha, are not used: #ff800040 gives 255,
    // 128, 0.
    if ((v.size() != 6 && v.size() != 8) ||
        v.find_first_not_of("0123456789abcdefABCDEF") != std::string_view::npos)
        return std::nullopt;
    auto byte = [&](int i) {
        return static_cast<int>(std::strtol(std::string(v.substr(i * 2, 2)).c_str(), nullptr, 16));
    };
    return Rgb{byte(0), byte(1), byte(2)};
}

// Squared distance is enough, since results are only compared with one another.
int Distance(Rgb a, Rgb b) {
    return (a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) + (a.b - b.b) * (a.b - b.b);
}

// The xterm values of the 16 standard colours, in SGR order (30-37, then the bright 90-97).
constexpr std::array<Rgb, 16> kBasic = {{{0, 0, 0},
                                         {205, 0, 0},
                                         {0, 205, 0},
                                         {205, 205, 0},
                                         {0, 0, 238},
                                         {205, 0, 205},
                                         {0, 205, 205},
                                         {229, 229, 229},
                                         {127, 127, 127},
                                         {255, 0, 0},
                                         {0, 255, 0},
                                         {255, 255, 0},
                                         {92, 92, 255},
                                         {255, 0, 255},
                                         {0, 255, 255},
                                         {255, 255, 255}}};

std::string BasicEscape(Rgb c) {
    int best = 0;
    for (int i = 1; i < 16; ++i)
        if (Distance(c, kBasic[i]) < Distance(c, kBasic[best])) best = i;
    // Pure red matches entry 9 exactly and gives 90 + 9 - 8 = 91. Orange (255, 166, 0) is nearest
    // to entry 3 and gives 33.
    return "\033[" + std::to_string(best < 8 ? 30 + best : 90 + best - 8) + "m";
}

// The nearest entry of the 6x6x6 cube or of the grey ramp of the 256-colour palette.
std::string FullEscape(Rgb c) {
    static constexpr int kLevels[6] = {0, 95, 135, 175, 215, 255};
    auto level = [](int v) {
        int best = 0;
        for (int i = 1; i < 6; ++i)
            if (std::abs(v - kLevels[i]) < std::abs(v - kLevels[best])) best = i;
        return best;
    };
    const int r = level(c.r), g = level(c.g), b = level(c.b);
    // The cube starts at index 16, after the basic colours. Orange (255, 166, 0) has levels 5, 3,
    // 0 and gives 16 + 180 + 18 = 214.
    int index = 16 + 36 * r + 6 * g + b;
    const Rgb cube{kLevels[r], kLevels[g], kLevels[b]};
    // The ramp has 24 greys from 8 to 238 in steps of 10; adding 5 rounds to the nearest. Grey 128
    // gives step 12, exactly 128, which beats the cube's 135 and becomes index 244. On a tie the
    // cube entry stays.
    const int grey = std::min(23, std::max(0, ((c.r + c.g + c.b) / 3 - 8 + 5) / 10));
    const int greyValue = 8 + 10 * grey;
    if (Distance(c, {greyValue, greyValue, greyValue}) < Distance(c, cube)) index = 232 + grey;
    return "\033[38;5;" + std::to_string(index) + "m";
}

}  // namespace

std::string ConsoleText(std::string_view text, ConsoleColors colors) {
    const bool ansi = colors != ConsoleColors::None;
    std::string out;
    out.reserve(text.size());
    std::vector<std::string> colorStack;  // the escape of every open colour span
    int bold = 0, italic = 0, sizes = 0;
    bool styled = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '<') {
            const std::size_t end = text.find('>', i);
            if (end != std::string_view::npos) {
                const std::string_view tag = text.substr(i + 1, end - i - 1);
                std::string escape;
                bool known = true;
                if (tag.substr(0, 6) == "color=") {
                    if (auto c = ParseColor(tag.substr(6))) {
                        // Pushed even when no colours are shown, so that the closing tag is
                        // recognised and dropped too.
                        colorStack.push_back(colors == ConsoleColors::Full ? FullEscape(*c)
                                                                           : BasicEscape(*c));
                        escape = colorStack.back();
                    } else {
                        known = false;
                    }
                } else if (tag == "/color" && !colorStack.empty()) {
                    colorStack.pop_back();
                    // Closing an inner colour repeats the escape of the one around it; code 39,
                    // the default foreground, is used only when none is left.
                    escape = colorStack.empty() ? "\033[39m" : colorStack.back();
                } else if (tag == "b") {
                    // Only the outermost pair writes escapes, so in <b>a<b>b</b>c</b> the c is
                    // still bold.
                    if (bold++ == 0) escape = "\033[1m";
                } else if (tag == "/b" && bold > 0) {
                    if (--bold == 0) escape = "\033[22m";
                } else if (tag == "i") {
                    if (italic++ == 0) escape = "\033[3m";
                } else if (tag == "/i" && italic > 0) {
                    // As with bold, the style ends only when the last open span closes.
                    if (--italic == 0) escape = "\033[23m";
                } else if (tag.substr(0, 5) == "size=" && std::atof(std::string(tag.substr(5)).c_str()) > 0) {
                    ++sizes;  // a terminal has one size
                } else if (tag == "/size" && sizes > 0) {
                    --sizes;
                } else {
                    known = false;
                }
                if (known) {
                    if (ansi && !escape.empty()) {
                        out += escape;
                        styled = true;
                    }
                    // Moves to the '>', which the loop's own increment then steps over.
                    i = end;
                    continue;
                }
            }
        }
        // Of an unknown tag only the '<' is copied before scanning resumes, so in "a < b <b>x</b>"
        // the real <b> is still found.
        out.push_back(text[i]);
    }
    // An unclosed span must not colour what the terminal prints next.
    if (styled && (!colorStack.empty() || bold > 0 || italic > 0)) out += "\033[0m";
    return out;
}

ConsoleColors ConsoleColorsOf(int fileDescriptor) {
    if (!isatty(fileDescriptor)) return ConsoleColors::None;
    // An empty NO_COLOR counts as unset.
    if (const char* no = std::getenv("NO_COLOR"); no && *no) return ConsoleColors::None;
    const char* term = std::getenv("TERM");
    if (!term || std::strcmp(term, "dumb") == 0) return ConsoleColors::None;
    const char* colorTerm = std::getenv("COLORTERM");
    // Any non-empty COLORTERM is taken as support for the 256-colour palette.
    if (std::strstr(term, "256color") || (colorTerm && *colorTerm)) return ConsoleColors::Full;
    return ConsoleColors::Basic;
}

}  // namespace hm
