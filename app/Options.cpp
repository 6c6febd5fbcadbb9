/*
 * Turns the command line into an Options value, or into an error text when something in it cannot
 * be used. One pass over the arguments takes each flag with its value. Three local helpers share
 * the loop index and the error text, each later one building on the one before: fetch the next
 * argument, read it as a number, check its range. Checks between flags wait until the pass is
 * over, so the order of the flags does not matter. Paths are stored as typed, without a look at
 * the disk.
 */
#include "app/Options.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <set>
#include <type_traits>

namespace hm::app {

namespace {
// The longest run a flag may ask for: about 31 years of game time. Larger values are typing mistakes.
constexpr double kMaxSeconds = 1e9;
// The largest texture side GL ES 3 guarantees is 2048; drivers go to 16384. Beyond that no surface exists.
constexpr int kMaxScreenSide = 16384;

// Whole numbers are decimal digits with an optional minus sign: no "+", no spaces, no hex. Decimal
// numbers must be finite ("nan" and "inf" are not numbers of seconds).
template <class T>
bool ParseNumber(const std::string& text, T& out) {
    // stod skips leading spaces, so " 5" has to be refused here. The cast matters because isspace
    // is undefined for a negative char, which a non-ASCII byte can be.
    if (text.empty() || std::isspace(static_cast<unsigned char>(text.front()))) return false;
    if constexpr (std::is_floating_point_v<T>) {
        try {
            std::size_t used = 0;
            double v = std::stod(text, &used);
            // stod stops at the first character it cannot use: for "1.5s" it reads 3 of 4
            // characters, and the count gives the leftover away.
            if (used != text.size() || !std::isfinite(v)) return false;
            out = static_cast<T>(v);
            return true;
        } catch (...) {
            return false;
        }
    } else {
        // from_chars takes no minus sign for an unsigned type, which the --seed branch relies on.
        // For "12x" it stores 12 and stops at the x, so `out` may have changed even when the
        // result is false.
        auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
        return ec == std::errc() && p == text.data() + text.size();
    }
}

// A text that reads as a whole number but does not fit the type, so the message can say so.
bool LooksWhole(const std::string& text) {
    std::size_t start = !text.empty() && text[0] == '-' ? 1 : 0;
    return text.size() > start && text.find_first_not_of("0123456789", start) == std::string::npos;
}
}  // namespace

// Adjacent literals join into one string with static lifetime, so the pointer stays valid. The
// defaults quoted in it, such as 720x1280 and scenes/game.json, are plain text: a change in
// Options has to be repeated here.
const char* Usage() {
    return "usage: hollowmere [options]\n"
           "  --headless            no window: null renderer and audio, fixed 1/60 s frames\n"
           "  --frames N            stop after N frames\n"
           "  --seconds S           stop after S seconds of game time\n"
           "  --levels N            stop once N level attempts have ended; each one prints a line (number,\n"
           "                        kind, won or lost, kills, money, simulated and wall seconds)\n"
           "  --summary-json FILE   with --levels: write those rows and their total as JSON\n"
           "  --seed N              seed of the random source; a headless run with a seed also starts its\n"
           "                        wall clock at a fixed date, so it repeats exactly\n"
           "  --data-dir DIR        settings store and service logs (default: ~/.local/share/hollowmere;\n"
           "                        a fresh temporary one for --replay, --drags and headless --autoplay\n"
           "                        or --seed runs)\n"
           "  --content DIR         content root (default: found next to the program or in its source tree)\n"
           "  --scene FILE          scene to load, relative to the content root (default scenes/game.json)\n"
           "  --level N             start at level counter N (saved before the scene starts)\n"
           "  --level-file FILE     play this level template (inside the content root) at every counter,\n"
           "                        e.g. levels/test_course.json\n"
           "  --drags FILE          headless: scripted finger drags, a JSON list of\n"
           "                        {\"at\": frame, \"from\": [x, y], \"to\": [x, y], \"frames\": n}\n"
           "  --record FILE         write every input event the game receives, by frame, with the seed,\n"
           "                        level counter, screen, level file and ads answer (docs/REPLAYS.md)\n"
           "  --replay FILE         headless: play a recorded run back; it takes its seed, level counter,\n"
           "                        screen, level file, ads answer and length from the file\n"
           "  --audio-out FILE      headless: write the game's mix (44.1 kHz stereo WAV), exactly as long\n"
           "                        as the simulated time; the same bytes again with the same --seed\n"
           "  --check-levels        check every level of the list the --scene names (or the --level-file)\n"
           "                        and print one row per level; non-zero when a level has a problem\n"
           "  --autoplay            a bot plays through the input system: Play, swings at what comes near,\n"
           "                        the reward choices (watching advertisements per --ads) and Next\n"
           "  --no-steer            with --autoplay: press Play, then never swing (a level that is lost)\n"
           "  --screen WxH          window size (default 720x1280)\n"
           "  --screenshot FILE     write frame --at-frame N as a PNG\n"
           "  --at-frame N          the frame of --screenshot (default 1)\n"
           "  --ads MODE            advertisements: watch, close (no reward), none (nothing ready) or "
           "screen\n"
           "                        (default: the advertisement screen in a window, watch when headless)\n"
           "  --stats               show frames per second, frame CPU time, draw calls, triangles and the\n"
           "                        renderer at the top left, clear of the interface (printed when "
           "headless)\n"
           "  --state-hash          at exit, print \"state hash: <16 hex digits>\", a digest of the object\n"
           "                        poses, body velocities, saved settings and frame count\n"
           "  --probe-window        only check that a window can be opened here: exit 0 if so, else 1\n"
           "  --help                this text\n";
}

std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& error) {
    Options o;
    bool atFrameGiven = false;
    // Flags as typed, for checks that the stored values cannot answer: "--screen 720x1280" leaves
    // the same sizes as no --screen at all. Values are not entered, since value() moves the index
    // past them.
    std::set<std::string> given;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        given.insert(a);
        // Takes the following argument whatever it looks like, which is what lets "--seed -5"
        // through. The pointer leads into `args`; it is null, with `error` filled, when the flag
        // comes last.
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
                // Text of digits alone reaches this point only by overflowing: "--level
                // 3000000000" does not fit a 32-bit int and is reported as too large.
                if (LooksWhole(*v)) error += " this program can use (it is too large)";
                return false;
            }
            return true;
        };
        // A whole number from 0 up to max.
        auto count = [&](long& out, long max, const char* what) {
            if (!number(out, "a whole number")) return false;
            // ParseNumber lets a minus sign pass, so negatives are caught here. By now args[i] is
            // the value, no longer the flag: "--levels -1" ends as "--levels: "-1": the number of
            // levels must be a whole number from 0 to 1000000".
            if (out < 0 || out > max) {
                error = a + ": \"" + args[i] + "\": " + what + " must be a whole number from 0 to " +
                        std::to_string(max);
                return false;
            }
            return true;
        };
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--autoplay") {
            o.autoplay = true;
        } else if (a == "--no-steer") {
            o.noSteer = true;
        } else if (a == "--state-hash") {
            o.stateHash = true;
        } else if (a == "--help" || a == "-h") {
            // The pass goes on after --help, so an unknown flag later on the line still gives an
            // error instead of the plain help text.
            o.help = true;
        } else if (a == "--probe-window") {
            o.probeWindow = true;
        } else if (a == "--frames") {
            long n = 0;
            if (!count(n, kMaxFrames, "the number of frames")) return std::nullopt;
            o.frames = n;
        } else if (a == "--levels") {
            long n = 0;
            if (!count(n, 1'000'000, "the number of levels")) return std::nullopt;
            // Without --seconds the frame loop allows 600 s of game time per level; 0 levels would
            // make that limit 0 s and stop the run before its first frame.
            if (n == 0) {
                error = "--levels: \"0\": at least one level must end";
                return std::nullopt;
            }
            o.levels = n;
        } else if (a == "--seconds") {
            double s = 0;
            if (!number(s, "a number of seconds")) return std::nullopt;
            // ParseNumber has already refused "nan", which would slip through here because both
            // comparisons are false for it.
            if (s < 0 || s > kMaxSeconds) {
                error = "--seconds: \"" + args[i] + "\": the run must last from 0 to " +
                        std::to_string(static_cast<long>(kMaxSeconds)) + " seconds";
                return std::nullopt;
            }
            o.seconds = s;
        } else if (a == "--seed") {
            // Any 64-bit value seeds the source; a negative one counts back from 2^64, as C's casts do,
            // so "--seed -5" repeats like any other seed.
            const std::string* v = value("a whole number");
            if (!v) return std::nullopt;
            unsigned long long s = 0;
            long long negative = 0;
            // The unsigned read comes first and covers 0 to 2^64-1. It fails on a minus sign, so
            // "-5" goes on to the signed read and becomes 18446744073709551611; a value below
            // -2^63 fits neither and is refused.
            if (ParseNumber(*v, s)) {
                o.seed = s;
            } else if (!v->empty() && (*v)[0] == '-' && ParseNumber(*v, negative)) {
                o.seed = static_cast<unsigned long long>(negative);
            } else {
                error = "--seed: \"" + *v + "\" is not a whole number";
                if (LooksWhole(*v)) error += " of 64 bits (it is too large)";
                return std::nullopt;
            }
        } else if (a == "--level") {
            int l = 0;
            if (!number(l, "a whole number")) return std::nullopt;
            // Assignment binds tighter than the comma: the message is stored first, then the
            // nullopt after the comma is what gets returned. The checks further down use the same
            // form.
            if (l < 0)
                return error = "--level: \"" + args[i] + "\": the level must be a whole number of 0 or more",
                       std::nullopt;
            o.level = l;
        } else if (a == "--at-frame") {
            long n = 0;
            if (!count(n, kMaxFrames, "the frame")) return std::nullopt;
            // Frames count from 1: the first frame drawn is frame 1.
            if (n == 0)
                return error = "--at-frame: \"0\": frames count from 1 (the first frame drawn)", std::nullopt;
            o.screenshotFrame = n;
            atFrameGiven = true;
        } else if (a == "--stats") {
            o.stats = true;
        } else if (a == "--check-levels") {
            o.checkLevels = true;
        } else if (a == "--data-dir" || a == "--content" || a == "--scene" || a == "--screenshot" ||
                   a == "--level-file" || a == "--drags" || a == "--record" || a == "--replay" ||
                   a == "--summary-json" || a == "--audio-out") {
            const std::string* v = value("a path");
            if (!v) return std::nullopt;
            // A new path flag has to be added both to the condition above and to this chain. Left
            // out of the chain, it would fall to the last branch and be stored as the screenshot
            // path.
            if (a == "--data-dir")
                o.dataDir = *v;
            else if (a == "--level-file")
                o.levelFile = *v;
            else if (a == "--drags")
                o.drags = *v;
            else if (a == "--record")
                o.record = *v;
            else if (a == "--replay")
                o.replay = *v;
            else if (a == "--summary-json")
                o.summaryJson = *v;
            else if (a == "--audio-out")
                o.audioOut = *v;
            else if (a == "--content")
                o.contentDir = *v;
            else if (a == "--scene")
                o.scene = *v;
            else
                o.screenshot = *v;
        } else if (a == "--ads") {
            const std::string* v = value("watch, close, none or screen");
            if (!v) return std::nullopt;
            // OpenServices hands the word to AdsLayer::ParseAnswer without looking at a result, so
            // a wrong word has to be stopped here.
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
            // The npos test has to come first: npos + 1 wraps to 0, so "720" without an x would be
            // read twice, as 720x720. The split is at the first x, so "720x12x8" leaves "12x8" for
            // the height, which ParseNumber refuses.
            if (x == std::string::npos || !ParseNumber(v->substr(0, x), w) ||
                !ParseNumber(v->substr(x + 1), h) || w <= 0 || h <= 0 || w > kMaxScreenSide ||
                h > kMaxScreenSide) {
                error = "--screen: \"" + *v + "\" is not a size like 720x1280 (each side from 1 to " +
                        std::to_string(kMaxScreenSide) + ")";
                return std::nullopt;
            }
            o.screenWidth = w;
            o.screenHeight = h;
        } else {
            error = "unknown option \"" + a + "\"";
            return std::nullopt;
        }
    }
    if (atFrameGiven && o.screenshot.empty())
        return error = "--at-frame needs --screenshot FILE", std::nullopt;
    // The last frame itself is allowed: with --frames 10, --at-frame 10 passes and 11 does not.
    // The default frame is 1, so --frames 0 with --screenshot is refused too.
    if (!o.screenshot.empty() && o.frames && o.screenshotFrame > *o.frames) {
        error = "--at-frame " + std::to_string(o.screenshotFrame) + " is past the last frame (--frames " +
                std::to_string(*o.frames) + "); no screenshot would be written";
        return std::nullopt;
    }
    // A window takes the real fingers and mouse; scripted ones are for headless runs.
    if (!o.drags.empty() && !o.headless) return error = "--drags needs --headless", std::nullopt;
    // OpenInput sets the bot's input source after the one for the drags, so with both flags the
    // bot's would replace the drags.
    if (o.autoplay && !o.drags.empty())
        return error = "--autoplay and --drags both steer: give one", std::nullopt;
    if (!o.summaryJson.empty() && !o.levels)
        return error = "--summary-json needs --levels N: the rows it writes are the levels' ends",
               std::nullopt;
    // A window plays to the sound card in real time; the file is the mix of simulated time.
    if (!o.audioOut.empty() && !o.headless) return error = "--audio-out needs --headless", std::nullopt;
    if (o.noSteer && !o.autoplay) return error = "--no-steer needs --autoplay", std::nullopt;
    if (!o.replay.empty()) {
        // A replay is one input source and one start; anything that would change either breaks it.
        if (!o.record.empty()) return error = "--record and --replay cannot be used together", std::nullopt;
        if (!o.headless) return error = "--replay needs --headless", std::nullopt;
        if (!o.drags.empty()) return error = "--replay and --drags cannot be used together", std::nullopt;
        if (o.autoplay) return error = "--replay and --autoplay cannot be used together", std::nullopt;
        // `given` is asked rather than the stored values, so a flag that merely repeats a default,
        // such as "--screen 720x1280", is refused as well.
        for (const char* flag : {"--seed", "--level", "--level-file", "--screen", "--ads"})
            if (given.count(flag))
                return error = std::string(flag) + " cannot be given with --replay: the replay file sets it",
                       std::nullopt;
    }
    // For --check-levels OpenServices returns before it opens the store, the display and the
    // input, so these flags would have nothing to act on.
    if (o.checkLevels && (!o.record.empty() || !o.replay.empty() || !o.drags.empty() || o.autoplay))
        return error = "--check-levels plays nothing: leave out --record, --replay, --drags and --autoplay",
               std::nullopt;
    // Runs for tests and reproductions must neither read the player's progress nor rewind it.
    o.freshStore = o.dataDir.empty() && (!o.replay.empty() || !o.drags.empty() ||
                                         (o.headless && (o.autoplay || given.count("--seed"))));
    // Examples of the store decision: "--headless --seed 5" plays on a fresh store, "--seed 5" in
    // a window plays on the usual one, and a folder given with --data-dir is used in either case.
    return o;
}

}  // namespace hm::app
