#include "app/Options.h"

#include <charconv>
#include <cstdio>

namespace hm::app {

namespace {
template <class T>
bool ParseNumber(const std::string& text, T& out) {
    if constexpr (std::is_floating_point_v<T>) {
        try {
            std::size_t used = 0;
            out = static_cast<T>(std::stod(text, &used));
            return used == text.size();
        } catch (...) {
            return false;
        }
    } else {
        auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
        return ec == std::errc() && p == text.data() + text.size();
    }
}
}  // namespace

const char* Usage() {
    return "usage: hollowmere [options]\n"
           "  --headless            no window: null renderer and audio, fixed 1/60 s frames\n"
           "  --frames N            stop after N frames\n"
           "  --seconds S           stop after S seconds of game time\n"
           "  --seed N              seed of the random source; a headless run with a seed also starts its\n"
           "                        wall clock at a fixed date, so it repeats exactly\n"
           "  --data-dir DIR        settings store and service logs (default: ~/.local/share/hollowmere)\n"
           "  --content DIR         content root (default: found next to the program or in its source tree)\n"
           "  --scene FILE          scene to load, relative to the content root (default scenes/game.json)\n"
           "  --level N             start at level counter N (saved before the scene starts)\n"
           "  --level-file FILE     play this level template (inside the content root) at every counter,\n"
           "                        e.g. levels/test_course.json\n"
           "  --drags FILE          headless: scripted finger drags, a JSON list of\n"
           "                        {\"at\": frame, \"from\": [x, y], \"to\": [x, y], \"frames\": n}\n"
           "  --screen WxH          window size (default 720x1280)\n"
           "  --screenshot FILE     write frame --at-frame N as a PNG\n"
           "  --at-frame N          the frame of --screenshot (default 1)\n"
           "  --ads MODE            advertisements: watch, close (no reward), none (nothing ready) or screen\n"
           "                        (default: the advertisement screen in a window, watch when headless)\n"
           "  --state-hash          at exit, print \"state hash: <16 hex digits>\", a digest of the object\n"
           "                        poses, body velocities, saved settings and frame count\n"
           "  --help                this text\n";
}

std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& error) {
    Options o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](const char* what) -> const std::string* {
            if (i + 1 >= args.size()) {
                error = a + " needs " + what;
                return nullptr;
            }
            return &args[++i];
        };
        auto number = [&](auto& out, const char* what) {
            const std::string* v = value(what);
            if (!v) return false;
            if (!ParseNumber(*v, out)) {
                error = a + ": \"" + *v + "\" is not " + what;
                return false;
            }
            return true;
        };
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--state-hash") {
            o.stateHash = true;
        } else if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--frames") {
            long n = 0;
            if (!number(n, "a whole number")) return std::nullopt;
            if (n < 0) return error = "--frames must not be negative", std::nullopt;
            o.frames = n;
        } else if (a == "--seconds") {
            double s = 0;
            if (!number(s, "a number of seconds")) return std::nullopt;
            if (s < 0) return error = "--seconds must not be negative", std::nullopt;
            o.seconds = s;
        } else if (a == "--seed") {
            unsigned long long s = 0;
            if (!number(s, "a whole number")) return std::nullopt;
            o.seed = s;
        } else if (a == "--level") {
            int l = 0;
            if (!number(l, "a whole number")) return std::nullopt;
            if (l < 0) return error = "--level must not be negative", std::nullopt;
            o.level = l;
        } else if (a == "--at-frame") {
            long n = 0;
            if (!number(n, "a whole number")) return std::nullopt;
            o.screenshotFrame = n;
        } else if (a == "--data-dir" || a == "--content" || a == "--scene" || a == "--screenshot" ||
                   a == "--level-file" || a == "--drags") {
            const std::string* v = value("a path");
            if (!v) return std::nullopt;
            if (a == "--data-dir") o.dataDir = *v;
            else if (a == "--level-file") o.levelFile = *v;
            else if (a == "--drags") o.drags = *v;
            else if (a == "--content") o.contentDir = *v;
            else if (a == "--scene") o.scene = *v;
            else o.screenshot = *v;
        } else if (a == "--ads") {
            const std::string* v = value("watch, close, none or screen");
            if (!v) return std::nullopt;
            if (*v != "watch" && *v != "close" && *v != "none" && *v != "screen") {
                error = "--ads: \"" + *v + "\" is not watch, close, none or screen";
                return std::nullopt;
            }
            o.ads = *v;
        } else if (a == "--screen") {
            const std::string* v = value("a size like 720x1280");
            if (!v) return std::nullopt;
            auto x = v->find('x');
            int w = 0, h = 0;
            if (x == std::string::npos || !ParseNumber(v->substr(0, x), w) || !ParseNumber(v->substr(x + 1), h) ||
                w <= 0 || h <= 0) {
                error = "--screen: \"" + *v + "\" is not a size like 720x1280";
                return std::nullopt;
            }
            o.screenWidth = w;
            o.screenHeight = h;
        } else {
            error = "unknown option \"" + a + "\"";
            return std::nullopt;
        }
    }
    // A window takes the real fingers and mouse; scripted ones are for headless runs.
    if (!o.drags.empty() && !o.headless) return error = "--drags needs --headless", std::nullopt;
    return o;
}

}  // namespace hm::app
