/*
 * Evaluates the named curves through tweeny and translates between curves and text. For parsing,
 * the input and the names registered in the header are both reduced to bare lower-case letters and
 * digits and then compared. A new curve therefore needs its enumerator, its entry in that name
 * table and its case in EaseValue.
 */
#include "platform/tween/Ease.h"

#include <cctype>
#include <string>

#include <tweeny/tweeny.h>

namespace hm {

float EaseValue(Ease ease, float t) {
    using E = tweeny::easing;
    // Each case runs its curve from 0 to 1, so the result is a fraction callers can blend with.
    // There is no default label, which lets a compiler warn when an enumerator has no case.
    switch (ease) {
        case Ease::Linear:
            return E::linear.run(t, 0.0f, 1.0f);
        case Ease::InQuad:
            return E::quadraticIn.run(t, 0.0f, 1.0f);
        case Ease::OutQuad:
            return E::quadraticOut.run(t, 0.0f, 1.0f);
        case Ease::InOutQuad:
            return E::quadraticInOut.run(t, 0.0f, 1.0f);
        case Ease::InCubic:
            return E::cubicIn.run(t, 0.0f, 1.0f);
        case Ease::OutCubic:
            return E::cubicOut.run(t, 0.0f, 1.0f);
        case Ease::InOutCubic:
            return E::cubicInOut.run(t, 0.0f, 1.0f);
        case Ease::InQuart:
            return E::quarticIn.run(t, 0.0f, 1.0f);
        case Ease::OutQuart:
            return E::quarticOut.run(t, 0.0f, 1.0f);
        case Ease::InOutQuart:
            return E::quarticInOut.run(t, 0.0f, 1.0f);
        case Ease::InQuint:
            return E::quinticIn.run(t, 0.0f, 1.0f);
        case Ease::OutQuint:
            return E::quinticOut.run(t, 0.0f, 1.0f);
        case Ease::InOutQuint:
            return E::quinticInOut.run(t, 0.0f, 1.0f);
        case Ease::InSine:
            return E::sinusoidalIn.run(t, 0.0f, 1.0f);
        case Ease::OutSine:
            return E::sinusoidalOut.run(t, 0.0f, 1.0f);
        case Ease::InOutSine:
            return E::sinusoidalInOut.run(t, 0.0f, 1.0f);
        case Ease::InExpo:
            return E::exponentialIn.run(t, 0.0f, 1.0f);
        case Ease::OutExpo:
            return E::exponentialOut.run(t, 0.0f, 1.0f);
        case Ease::InOutExpo:
            return E::exponentialInOut.run(t, 0.0f, 1.0f);
        case Ease::InCirc:
            return E::circularIn.run(t, 0.0f, 1.0f);
        case Ease::OutCirc:
            return E::circularOut.run(t, 0.0f, 1.0f);
        case Ease::InOutCirc:
            return E::circularInOut.run(t, 0.0f, 1.0f);
        case Ease::InBounce:
            return E::bounceIn.run(t, 0.0f, 1.0f);
        case Ease::OutBounce:
            return E::bounceOut.run(t, 0.0f, 1.0f);
        case Ease::InOutBounce:
            return E::bounceInOut.run(t, 0.0f, 1.0f);
        case Ease::InElastic:
            return E::elasticIn.run(t, 0.0f, 1.0f);
        case Ease::OutElastic:
            return E::elasticOut.run(t, 0.0f, 1.0f);
        case Ease::InOutElastic:
            return E::elasticInOut.run(t, 0.0f, 1.0f);
        case Ease::InBack:
            return E::backIn.run(t, 0.0f, 1.0f);
        case Ease::OutBack:
            return E::backOut.run(t, 0.0f, 1.0f);
        case Ease::InOutBack:
            return E::backInOut.run(t, 0.0f, 1.0f);
    }
    // A value outside the enumerators is treated as linear.
    return t;
}

namespace {

// Drops everything but letters and digits and lowers the case, so "Out-Back" and "out back" both
// become "outback". The casts matter because the cctype functions are undefined for negative char
// values.
std::string Squash(std::string_view s) {
    std::string out;
    for (char c : s)
        if (std::isalnum(static_cast<unsigned char>(c)))
            out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The long family names tweeny uses, folded onto the short ones.
void Shorten(std::string& s) {
    // Short names pass through untouched, since "quad" does not contain "quadratic"; the "cubic"
    // pair changes nothing.
    static const std::pair<const char*, const char*> words[] = {
        {"quadratic", "quad"},  {"cubic", "cubic"},      {"quartic", "quart"}, {"quintic", "quint"},
        {"sinusoidal", "sine"}, {"exponential", "expo"}, {"circular", "circ"},
    };
    for (const auto& [lng, shrt] : words) {
        auto at = s.find(lng);
        if (at != std::string::npos) s.replace(at, std::string_view(lng).size(), shrt);
    }
}

}  // namespace

std::optional<Ease> ParseEase(std::string_view name) {
    std::string s = Squash(name);
    // A prefix test: "easeInOutSine" is "easeinoutsine" by now and becomes "inoutsine". A bare
    // "ease" becomes empty and matches no name.
    if (s.rfind("ease", 0) == 0) s.erase(0, 4);
    Shorten(s);
    for (const auto& [n, v] : EnumNames<Ease>()) {
        std::string want = Squash(n);
        if (s == want) return v;
        // tweeny writes the direction last: "quadout", "sineinout".
        for (std::string_view dir : {"inout", "in", "out"}) {
            // Moves the direction to the end before comparing. For "quadraticOut", s is "quadout";
            // the known name "outquad" starts with "out", and "quad" plus "out" gives the match.
            // "Linear" has no direction and matches only as a whole.
            if (want.rfind(dir, 0) == 0 && s == want.substr(dir.size()) + std::string(dir)) return v;
        }
    }
    return std::nullopt;
}

std::string_view EaseName(Ease ease) {
    for (const auto& [n, v] : EnumNames<Ease>())
        if (v == ease) return n;
    // Used for values absent from the name table, in line with the linear fallback of EaseValue.
    return "Linear";
}

}  // namespace hm
