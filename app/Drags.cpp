#include "app/Drags.h"

#include <limits>

#include "engine/assets/AssetError.h"
#include "engine/assets/ContentJson.h"
#include "engine/input/ScriptedInputSource.h"

namespace hm::app {

namespace {

constexpr int kMaxDragFrames = 3600;  // a minute at 60 frames a second

bool Point(const Json& j, glm::vec2& out) {
    if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_number()) return false;
    out = {j[0].get<float>(), j[1].get<float>()};
    return true;
}

// A whole number that fits an int, or the key left out (`out` keeps its default).
bool Whole(const Json& d, const char* key, int& out) {
    const auto it = d.find(key);
    if (it == d.end()) return true;
    if (!it->is_number_integer()) return false;
    const auto v = it->get<long long>();
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return false;
    out = static_cast<int>(v);
    return true;
}

}  // namespace

bool LoadDrags(const std::string& path, ScriptedInputSource& source, std::string& why) {
    // The content files' reader: repeated keys, comments, 1e400 and syntax errors are refused with
    // the same words, and the line and column where the parser stopped.
    Json doc;
    try {
        doc = ReadContentJson(path, path);
    } catch (const AssetError& e) {
        why = e.what();
        return false;
    }
    if (!doc.is_array()) {
        why = path + ": expected a JSON list of drags, got " + std::string(doc.type_name());
        return false;
    }
    for (std::size_t i = 0; i < doc.size(); ++i) {
        const Json& d = doc[i];
        const std::string where = path + ": drag " + std::to_string(i);
        glm::vec2 from, to;
        if (!d.is_object() || !d.contains("from") || !d.contains("to") || !Point(d["from"], from) ||
            !Point(d["to"], to)) {
            why = where + ": needs \"from\" and \"to\" as [x, y]";
            return false;
        }
        for (auto it = d.begin(); it != d.end(); ++it) {
            const std::string& key = it.key();
            if (key != "at" && key != "from" && key != "to" && key != "frames" && key != "finger") {
                why = where + ": unknown key \"" + key + "\" (at, from, to, frames, finger)";
                return false;
            }
        }
        int at = 0, frames = 1, finger = 0;
        if (!Whole(d, "at", at) || !Whole(d, "frames", frames) || !Whole(d, "finger", finger)) {
            why = where + ": \"at\", \"frames\" and \"finger\" are whole numbers";
            return false;
        }
        if (at < 0 || frames < 1 || finger < 0) {
            why = where + ": \"at\" and \"finger\" must not be negative, \"frames\" at least 1";
            return false;
        }
        // A drag queues an event for each of its frames: a bound keeps a typing mistake from filling the
        // memory, and the frame the finger lifts at from passing the counter's range.
        if (frames > kMaxDragFrames || at > std::numeric_limits<int>::max() - kMaxDragFrames - 2) {
            why = where + ": \"frames\" is at most " + std::to_string(kMaxDragFrames) +
                  " and \"at\" at most " +
                  std::to_string(std::numeric_limits<int>::max() - kMaxDragFrames - 2);
            return false;
        }
        source.Drag(finger, from, to, frames, at);
    }
    return true;
}

}  // namespace hm::app
