/*
 * Turns a run's input into a text file and back: a header, start lines, one line per event with
 * its frame, then a state hash and a frame count. Writing goes through ReplayWriter, whose calls
 * run Open, Add for each event, then Finish, all sharing one open file. Reading goes through
 * LoadReplay, which checks the order of the lines and passes the part of an event line after its
 * frame to ParseEvent, the inverse of EventText. UseReplayStart then copies the loaded start into
 * the options, and ReproducedLine compares the final hashes.
 */
#include "app/Replay.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>

#include "engine/core/FromChars.h"
#include "engine/input/Gamepad.h"
#include "engine/input/KeyCode.h"

namespace hm::app {

namespace {

using Kind = InputEvent::Kind;

// LoadReplay compares the first line that is neither blank nor a comment with this text exactly,
// so changing it makes existing recordings unreadable.
constexpr const char* kMagic = "hollowmere replay 1";

// One table serves both directions: EventText looks a name up by kind, ParseEvent a kind by name.
// A new kind needs a row here and a matching branch in both functions.
struct KindName {
    Kind kind;
    const char* name;
};
constexpr KindName kKinds[] = {
    {Kind::TouchDown, "touch-down"},     {Kind::TouchMove, "touch-move"},
    {Kind::TouchUp, "touch-up"},         {Kind::TouchCancel, "touch-cancel"},
    {Kind::MouseMove, "mouse-move"},     {Kind::MouseButton, "mouse-button"},
    {Kind::MouseWheel, "wheel"},         {Kind::Key, "key"},
    {Kind::PadConnected, "pad-connect"}, {Kind::PadDisconnected, "pad-disconnect"},
    {Kind::PadButton, "pad-button"},     {Kind::PadAxis, "pad-axis"},
};

// A pad's control in one word: its designer name without "Gamepad " and spaces ("A", "LeftStickX").
std::string ControlWord(const InputEvent& e) {
    std::string name(e.kind == Kind::PadButton ? Gamepads::Name(static_cast<GamepadButton>(e.control))
                                               : Gamepads::Name(static_cast<GamepadAxis>(e.control)));
    // rfind with position 0 tests only the start of the name, and 8 is the length of the prefix.
    // Spaces must go because ParseEvent splits its text on them: "Gamepad Left Stick X" would
    // become "LeftStickX", a single word.
    if (name.rfind("Gamepad ", 0) == 0) name.erase(0, 8);
    std::erase(name, ' ');
    return name;
}

// Searches by writing each control's word and comparing, so reading cannot drift from what
// ControlWord writes. The match is case-sensitive, and `out` keeps its value when nothing matches.
bool ParseControl(const std::string& word, Kind kind, int& out) {
    const int count = kind == Kind::PadButton ? static_cast<int>(GamepadButton::Count)
                                              : static_cast<int>(GamepadAxis::Count);
    for (int i = 0; i < count; ++i) {
        InputEvent e = InputEvent::Pad(kind, 0, i);
        if (ControlWord(e) == word) return out = i, true;
    }
    return false;
}

// These four kinds share one line layout: finger, x, y and an optional "mouse".
bool IsTouch(Kind k) {
    return k == Kind::TouchDown || k == Kind::TouchMove || k == Kind::TouchUp || k == Kind::TouchCancel;
}

// Splits on any run of whitespace; a blank line gives an empty vector, so callers check for that
// before they use the first word.
std::vector<std::string> Words(const std::string& line) {
    std::vector<std::string> words;
    std::istringstream in(line);
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

// Nine significant digits bring every float back exactly.
std::string Number(float v) {
    // The value 0.1f becomes "0.100000001". The longest results, such as "-1.17549435e-38", fit
    // the buffer easily.
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(v));
    return buf;
}

// Succeeds only when the number uses up the whole text: "12x" stops at the x and is refused, as
// are an empty text, a leading plus and a value too large for T. For "12x" `out` has already
// become 12, so a caller must not use it after false.
template <class T>
bool Whole(const std::string& text, T& out) {
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && p == text.data() + text.size();
}

// The same whole-text rule as Whole, and infinities and NaN are refused too, so no event carries a
// coordinate or axis value that is not finite.
bool Decimal(const std::string& text, float& out) {
    auto [p, ec] = FromChars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && p == text.data() + text.size() && std::isfinite(out);
}

// Leaves `down` alone when the word is neither of the two.
bool UpDown(const std::string& text, bool& down) {
    if (text != "down" && text != "up") return false;
    down = text == "down";
    return true;
}

// One line of at most kMaxReplayLine characters, without its line break. False at the end of the file;
// `tooLong` when the line goes on past the bound (the rest is not read).
bool ReadLine(std::istream& in, std::string& line, bool& tooLong) {
    line.clear();
    tooLong = false;
    for (int c; (c = in.get()) != std::char_traits<char>::eof();) {
        if (c == '\n') return true;
        // The line break is tested first, so a line of exactly kMaxReplayLine characters still
        // passes. Returning true with `tooLong` set lets LoadReplay report the line instead of
        // taking it for the end of the file.
        if (line.size() == kMaxReplayLine) return tooLong = true, true;
        line.push_back(static_cast<char>(c));
    }
    // A last line without a line break still counts as a line.
    return !line.empty();
}

// Sixteen hexadecimal digits are exactly 64 bits, so the value cannot overflow. The fixed length
// matches the zero-padded form Finish writes, and a "0x" prefix is refused.
bool HexHash(const std::string& text, std::uint64_t& out) {
    if (text.size() != 16) return false;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), out, 16);
    return ec == std::errc() && p == text.data() + text.size();
}

}  // namespace

std::string EventText(const InputEvent& e) {
    // A kind with no row in kKinds is written as "?", which ParseEvent refuses.
    const char* name = "?";
    for (const KindName& k : kKinds)
        if (k.kind == e.kind) name = k.name;
    std::string text = name;
    // The order of the fields in each branch must match the word positions ParseEvent reads. A
    // touch of finger 0 at 10, 20.5 made from the mouse reads "touch-down 0 10 20.5 mouse".
    if (IsTouch(e.kind)) {
        text += " " + std::to_string(e.id) + " " + Number(e.position.x) + " " + Number(e.position.y);
        if (e.fromMouse) text += " mouse";
    } else if (e.kind == Kind::MouseMove) {
        text += " " + Number(e.position.x) + " " + Number(e.position.y) + " " + Number(e.delta.x) + " " +
                Number(e.delta.y);
    } else if (e.kind == Kind::MouseButton) {
        text += " " + std::to_string(e.id) + (e.down ? " down " : " up ") + Number(e.position.x) + " " +
                Number(e.position.y);
    } else if (e.kind == Kind::MouseWheel) {
        text += " " + Number(e.delta.x) + " " + Number(e.delta.y);
    } else if (e.kind == Kind::PadConnected || e.kind == Kind::PadDisconnected) {
        text += " " + std::to_string(e.id);
    } else if (e.kind == Kind::PadButton) {
        text += " " + std::to_string(e.id) + " " + ControlWord(e) + (e.down ? " down" : " up");
    } else if (e.kind == Kind::PadAxis) {
        text += " " + std::to_string(e.id) + " " + ControlWord(e) + " " + Number(e.value);
    } else {
        text += " " + std::string(KeyCodeName(e.key)) + (e.down ? " down" : " up");
    }
    return text;
}

// Fills a local event and copies it to `out` only at the end, so a refused line leaves `out`
// untouched and the reason in `why`. In each branch the word count is tested first, which keeps
// the indexing after it within bounds.
bool ParseEvent(const std::string& text, InputEvent& out, std::string& why) {
    const std::vector<std::string> w = Words(text);
    if (w.empty()) return why = "an event is missing", false;
    const KindName* kind = nullptr;
    for (const KindName& k : kKinds)
        if (w[0] == k.name) kind = &k;
    if (!kind) return why = "\"" + w[0] + "\" is not an event", false;
    InputEvent e;
    e.kind = kind->kind;
    // Returns false so that a branch can set the reason and leave in one statement.
    auto shape = [&](const char* form) {
        why = std::string(kind->name) + " takes " + form;
        return false;
    };
    if (IsTouch(e.kind)) {
        // A fifth word is accepted only if it is "mouse"; anything else there fails the size test
        // below.
        const bool mouse = w.size() == 5 && w[4] == "mouse";
        if ((w.size() != 4 && !mouse) || !Whole(w[1], e.id) || e.id < 0 || !Decimal(w[2], e.position.x) ||
            !Decimal(w[3], e.position.y))
            return shape("a finger (0 or more), x and y, and \"mouse\" for a touch made from the mouse");
        e.fromMouse = mouse;
    } else if (e.kind == Kind::MouseMove) {
        if (w.size() != 5 || !Decimal(w[1], e.position.x) || !Decimal(w[2], e.position.y) ||
            !Decimal(w[3], e.delta.x) || !Decimal(w[4], e.delta.y))
            return shape("x, y and the movement dx, dy");
    } else if (e.kind == Kind::MouseButton) {
        if (w.size() != 5 || !Whole(w[1], e.id) || e.id < 0 || e.id > 2 || !UpDown(w[2], e.down) ||
            !Decimal(w[3], e.position.x) || !Decimal(w[4], e.position.y))
            return shape("a button (0 left, 1 right, 2 middle), down or up, x and y");
    } else if (e.kind == Kind::MouseWheel) {
        if (w.size() != 3 || !Decimal(w[1], e.delta.x) || !Decimal(w[2], e.delta.y))
            return shape("the notches dx and dy");
    } else if (e.kind == Kind::PadConnected || e.kind == Kind::PadDisconnected) {
        if (w.size() != 2 || !Whole(w[1], e.id) || e.id < 0 || e.id >= Gamepads::kMaxPads)
            return shape("a pad slot (0 to 3)");
    } else if (e.kind == Kind::PadButton) {
        if (w.size() != 4 || !Whole(w[1], e.id) || e.id < 0 || e.id >= Gamepads::kMaxPads ||
            !ParseControl(w[2], e.kind, e.control) || !UpDown(w[3], e.down))
            return shape(
                "a pad slot (0 to 3), a button (\"A\", \"LeftShoulder\", \"DPadUp\", ...) and down or up");
    } else if (e.kind == Kind::PadAxis) {
        if (w.size() != 4 || !Whole(w[1], e.id) || e.id < 0 || e.id >= Gamepads::kMaxPads ||
            !ParseControl(w[2], e.kind, e.control) || !Decimal(w[3], e.value))
            return shape(
                "a pad slot (0 to 3), an axis (\"LeftStickX\", \"RightTrigger\", ...) and its value");
    } else {
        // The name of KeyCode::None is refused as well, since an event must be about a real key.
        const auto key = w.size() == 3 ? ParseKeyCode(w[1]) : std::nullopt;
        if (!key || *key == KeyCode::None || !UpDown(w[2], e.down))
            return shape("a key name (\"Space\", \"A\", \"Escape\", ...) and down or up");
        e.key = *key;
    }
    out = e;
    return true;
}

// Collects everything in a local Replay and moves it to `out` after the last check, so a failed
// load leaves `out` as it was. Reasons name the file and, once reading has begun, mostly the line.
bool LoadReplay(const std::string& path, Replay& out, std::string& why) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return why = path + ": cannot be read", false;
    Replay r;
    bool magic = false, seed = false, level = false, screen = false, levelFile = false, ads = false;
    bool tooLong = false;
    long lineNumber = 0;
    std::string line;
    auto fail = [&](const std::string& reason) {
        why = path + ": line " + std::to_string(lineNumber) + ": " + reason;
        return false;
    };
    while (ReadLine(in, line, tooLong)) {
        ++lineNumber;
        if (tooLong)
            return fail("longer than " + std::to_string(kMaxReplayLine) +
                        " characters (this is not a replay file)");
        // The file is opened in binary, so the carriage return of a Windows line ending arrives
        // here and has to be dropped, or the exact comparison with kMagic would fail.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::vector<std::string> w = Words(line);
        if (w.empty() || w[0][0] == '#') continue;
        if (!magic) {
            if (line != kMagic)
                return fail(std::string("expected \"") + kMagic + "\" (this is not a replay file)");
            magic = true;
            continue;
        }
        // Blank and comment lines were skipped above, so those may still follow the end line.
        if (r.end) return fail("nothing may follow the end line");
        const std::string& word = w[0];
        const bool started = !r.events.empty();
        // Guards the start lines: each may appear once and only before the first event. On false
        // the reason is already set, so callers just return.
        auto once = [&](bool& seen) {
            if (seen) return fail("a second " + word + " line");
            if (started) return fail("the " + word + " line belongs before the first event");
            seen = true;
            return true;
        };
        if (word == "seed") {
            if (!once(seed)) return false;
            if (w.size() != 2 || !Whole(w[1], r.seed)) return fail("seed takes a whole number of 64 bits");
        } else if (word == "level") {
            if (!once(level)) return false;
            if (w.size() != 2 || !Whole(w[1], r.level) || r.level < 0)
                return fail("level takes the level counter, a whole number of 0 or more");
        } else if (word == "screen") {
            if (!once(screen)) return false;
            // "720x1280" splits at its first x into 720 and 1280. In "720x1280x2" the second part
            // is "1280x2", which Whole refuses.
            const auto x = w.size() == 2 ? w[1].find('x') : std::string::npos;
            if (x == std::string::npos || !Whole(w[1].substr(0, x), r.screenWidth) ||
                !Whole(w[1].substr(x + 1), r.screenHeight) || r.screenWidth <= 0 || r.screenHeight <= 0 ||
                r.screenWidth > 16384 || r.screenHeight > 16384)
                return fail("screen takes a size like 720x1280");
        } else if (word == "level-file") {
            if (!once(levelFile)) return false;
            // The path is cut from the line itself rather than from the split words, so spaces
            // inside it survive: "level-file my levels/one" gives "my levels/one".
            const auto at = line.find("level-file") + std::strlen("level-file");
            const auto from = line.find_first_not_of(" \t", at);
            if (w.size() < 2 || from == std::string::npos) return fail("level-file takes a content path");
            r.levelFile = line.substr(from);
            // No path holds a control character (a NUL would end it early wherever it is used).
            for (unsigned char c : r.levelFile)
                if (c < 0x20 || c == 0x7f) return fail("level-file: the path holds a control character");
        } else if (word == "ads") {
            if (!once(ads)) return false;
            if (w.size() != 2 || (w[1] != "watch" && w[1] != "close" && w[1] != "none" && w[1] != "screen"))
                return fail("ads takes watch, close, none or screen");
            r.ads = w[1];
        } else if (word == "state-hash") {
            std::uint64_t hash = 0;
            // Does not use `once`, which would refuse this line after the first event, where it
            // belongs.
            if (r.stateHash) return fail("a second state-hash line");
            if (w.size() != 2 || !HexHash(w[1], hash))
                return fail("state-hash takes the 16 hexadecimal digits of the run's last state hash");
            r.stateHash = hash;
        } else if (word == "end") {
            long frames = 0;
            if (w.size() != 2 || !Whole(w[1], frames) || frames < 0 || frames > kMaxFrames)
                return fail("end takes the number of frames the run lasted, from 0 to " +
                            std::to_string(kMaxFrames) + " (as --frames)");
            // Frames count from 0 while `end` is a number of frames, so an event at frame 119
            // needs an end of at least 120.
            if (started && frames <= r.events.back().update)
                return fail("the run ends at frame " + w[1] + ", before its last event (frame " +
                            std::to_string(r.events.back().update) + ")");
            r.end = frames;
        } else {
            ReplayInputSource::Entry entry;
            // Any other first word must be a frame number, so a misspelt start line also ends up
            // here and is reported.
            if (!Whole(word, entry.update) || entry.update < 0)
                return fail("\"" + word +
                            "\" is neither a start line (seed, level, screen, level-file, ads) nor " +
                            "the frame of an event");
            if (entry.update >= kMaxFrames)
                return fail("frame " + word + " is past the longest run, " + std::to_string(kMaxFrames) +
                            " frames (as --frames)");
            if (r.stateHash) return fail("the state-hash line belongs after the last event");
            // Only seed and level are required; the screen, level-file and ads lines may be
            // absent.
            if (!seed || !level) return fail("the seed and level lines come before the first event");
            // Equal frames are fine, since several events can fall in one frame.
            if (started && entry.update < r.events.back().update)
                return fail("frame " + word + " comes after frame " + std::to_string(r.events.back().update) +
                            ": events are in the order of their frames");
            std::string reason;
            if (!ParseEvent(line.substr(line.find(word) + word.size()), entry.event, reason))
                return fail(reason);
            r.events.push_back(entry);
        }
    }
    // ReadLine returns false both at the end of the file and on a read error; this tells them
    // apart, so a file cut short by an error is not accepted as complete.
    if (in.bad()) return why = path + ": cannot be read", false;
    if (!magic) return why = path + ": empty (not a replay file)", false;
    // Reached when the file has no events, as the first event already demands both lines. The
    // number reported is the one after the last line read.
    if (!seed || !level) {
        lineNumber += 1;
        return fail(std::string("the file ends without its ") + (!seed ? "seed" : "level") + " line");
    }
    out = std::move(r);
    return true;
}

// The recording's start replaces what the options held. Its end is only a default: a recording of
// 600 frames sets a limit of 600 unless a frame or second limit is already set.
void UseReplayStart(const Replay& replay, Options& o) {
    o.seed = replay.seed;
    o.level = replay.level;
    o.screenWidth = replay.screenWidth;
    o.screenHeight = replay.screenHeight;
    o.levelFile = replay.levelFile;
    o.ads = replay.ads;
    if (replay.end && !o.frames && !o.seconds) o.frames = *replay.end;
}

std::string ReproducedLine(const Replay& replay, std::uint64_t stateHash) {
    // Sixteen digits and the terminating NUL.
    char now[17];
    std::snprintf(now, sizeof now, "%016llx", static_cast<unsigned long long>(stateHash));
    if (!replay.stateHash)
        return std::string("replay: the recording has no state hash to compare with; this run ended at ") +
               now;
    char recorded[17];
    std::snprintf(recorded, sizeof recorded, "%016llx", static_cast<unsigned long long>(*replay.stateHash));
    if (*replay.stateHash == stateHash)
        return std::string("replay: reproduced the recorded state hash ") + now;
    return std::string("replay: did not reproduce the recording: state hash ") + now + ", recorded " +
           recorded;
}

// Closes a recording that Finish never reached. Such a file lacks its state-hash and end lines,
// but LoadReplay accepts it without them.
ReplayWriter::~ReplayWriter() {
    if (file_) std::fclose(file_);
}

bool ReplayWriter::Open(const std::string& path, const Replay& start, std::string& why) {
    file_ = std::fopen(path.c_str(), "w");
    if (!file_) return why = path + ": cannot be written: " + std::strerror(errno), false;
    path_ = path;
    std::fprintf(file_, "%s\nseed %llu\nlevel %d\nscreen %dx%d\n", kMagic, start.seed, start.level,
                 start.screenWidth, start.screenHeight);
    // Empty values are left out because LoadReplay refuses these lines without a value.
    if (!start.levelFile.empty()) std::fprintf(file_, "level-file %s\n", start.levelFile.c_str());
    if (!start.ads.empty()) std::fprintf(file_, "ads %s\n", start.ads.c_str());
    std::fputs("# frame event\n", file_);
    // Flushed so that a run that dies before its first event still leaves its start lines.
    std::fflush(file_);
    return true;
}

// Does nothing when no recording is open, so callers need not check. Frames must not decrease from
// one call to the next, or LoadReplay will refuse the file.
void ReplayWriter::Add(long frame, const InputEvent& e) {
    if (!file_) return;
    std::fprintf(file_, "%ld %s\n", frame, EventText(e).c_str());
    // A run that dies leaves everything up to its last event.
    std::fflush(file_);
}

bool ReplayWriter::Finish(long frames, std::uint64_t stateHash, std::string& why) {
    if (!file_) return true;
    // The hash goes first because LoadReplay accepts no further entries after the end line.
    std::fprintf(file_, "state-hash %016llx\nend %ld\n", static_cast<unsigned long long>(stateHash), frames);
    // The stream's error flag stays set, so this also catches a write that failed in an earlier
    // Add. It must be read before fclose, whose own result covers the data flushed at closing.
    const bool ok = std::ferror(file_) == 0;
    const bool closed = std::fclose(file_) == 0;
    // Keeps the destructor from closing the file again, and turns later calls to Add or Finish
    // into no-ops.
    file_ = nullptr;
    if (!ok || !closed) return why = path_ + ": cannot be written completely", false;
    return true;
}

}  // namespace hm::app
