/*
 * Turns a JSON list of drags into queued gestures: the whole file is parsed first, then each entry
 * is checked and handed to the input source in file order, and the first bad entry ends the load.
 */
#include "app/Drags.h"

#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/input/ScriptedInputSource.h"

namespace hm::app {

namespace {

bool Point(const nlohmann::json& j, glm::vec2& out) {
    if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_number()) return false;
    out = {j[0].get<float>(), j[1].get<float>()};
    return true;
}

}  // namespace

bool LoadDrags(const std::string& path, ScriptedInputSource& source, std::string& why) {
    std::ifstream in(path);
    if (!in) {
        why = path + ": cannot be read";
        return false;
    }
    // With exceptions off, malformed text gives a discarded value that the next test catches; the
    // last argument lets the file carry comments.
    nlohmann::json doc = nlohmann::json::parse(in, nullptr, false, true);
    if (doc.is_discarded() || !doc.is_array()) {
        why = path + ": expected a JSON list of drags";
        return false;
    }
    for (std::size_t i = 0; i < doc.size(); ++i) {
        const nlohmann::json& d = doc[i];
        const std::string where = path + ": drag " + std::to_string(i);
        glm::vec2 from, to;
        // The contains tests must come first, because indexing a const object by a missing key is
        // undefined.
        if (!d.is_object() || !d.contains("from") || !d.contains("to") || !Point(d["from"], from) ||
            !Point(d["to"], to)) {
            why = where + ": needs \"from\" and \"to\" as [x, y]";
            return false;
        }
        int at = 0, frames = 1, finger = 0;
        try {
            at = d.value("at", 0);
            frames = d.value("frames", 1);
            finger = d.value("finger", 0);
        } catch (const nlohmann::json::exception&) {
            why = where + ": \"at\", \"frames\" and \"finger\" are whole numbers";
            return false;
        }
        if (at < 0 || frames < 1 || finger < 0) {
            why = where + ": \"at\" and \"finger\" must not be negative, \"frames\" at least 1";
            return false;
        }
        // Drags queued before a refused entry stay on the source.
        source.Drag(finger, from, to, frames, at);
    }
    return true;
}

}  // namespace hm::app
