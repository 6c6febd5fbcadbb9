/*
 * Turns the JSON form of a clip into tracks and events, and samples a track at a given time.
 * FromJson builds each track key by key through ReadValue, which packs the value of each property
 * into a vec4, and hands the event list to EventsFromJson. Bad data found by their checks goes to
 * Fail, which throws an AnimationError naming the file and the place inside it. Sample relies on
 * what the loader checks: times ascend, and times and values run in parallel.
 */
#include "engine/animation/AnimationClip.h"

#include <algorithm>

#include <glm/gtc/quaternion.hpp>

#include "engine/animation/AnimationError.h"
#include "engine/core/JsonCodecs.h"

namespace hm {

// Outside the keys the nearest end value holds, and a track without keys gives zero. Between them
// the two neighbouring keys are blended by how far time lies from one to the other: with keys at
// 0, 1 and 3, time 1.5 gives hi 2, lo 1 and f = 0.5 / 2 = 0.25.
glm::vec4 AnimationTrack::Sample(float time) const {
    if (times.empty()) return glm::vec4(0);
    if (time <= times.front() || times.size() == 1) return values.front();
    if (time >= times.back()) return values.back();
    // The first key strictly later than time. The tests above make sure that it exists and is not
    // the first, so hi - 1 is valid. Of two keys at the same time the later one wins, which lets a
    // linear track jump: with times 0, 1, 1, 2, time 1 starts from the third key.
    auto it = std::upper_bound(times.begin(), times.end(), time);
    const std::size_t hi = static_cast<std::size_t>(it - times.begin());
    const std::size_t lo = hi - 1;
    // A flag has no value halfway, so an Active track holds its earlier key even when marked
    // linear.
    if (interpolation == Interpolation::Step || property == TrackProperty::Active) return values[lo];
    const float span = times[hi] - times[lo];
    const float f = span > 0 ? (time - times[lo]) / span : 0;
    if (property == TrackProperty::Rotation) {
        const glm::vec4& a = values[lo];
        const glm::vec4& b = values[hi];
        // glm::quat takes w first while the vec4 keeps it last, hence the reordering on the way in
        // and out. slerp keeps unit length, which a plain mix would not.
        glm::quat q = glm::slerp(glm::quat(a.w, a.x, a.y, a.z), glm::quat(b.w, b.x, b.y, b.z), f);
        return glm::vec4(q.x, q.y, q.z, q.w);
    }
    return glm::mix(values[lo], values[hi], f);
}

// Stable, so events at the same time keep the order they were listed in.
void AnimationClip::SortEvents() {
    std::stable_sort(events.begin(), events.end(),
                     [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
}

namespace {

[[noreturn]] void Fail(const std::string& where, const std::string& at, const std::string& reason) {
    throw AnimationError(where + ": " + at + ": " + reason);
}

glm::vec4 ReadValue(const nlohmann::json& v, TrackProperty prop, const std::string& where,
                    const std::string& at) {
    auto number = [&](const nlohmann::json& n) {
        if (n.is_boolean()) return n.get<bool>() ? 1.0f : 0.0f;
        if (!n.is_number()) Fail(where, at, "expected a number");
        return n.get<float>();
    };
    switch (prop) {
        case TrackProperty::Active:
        case TrackProperty::Field:
            return glm::vec4(number(v), 0, 0, 0);
        case TrackProperty::Rotation:
            if (v.is_array() && v.size() == 4)  // quaternion x, y, z, w as glTF writes it
                return glm::vec4(number(v[0]), number(v[1]), number(v[2]), number(v[3]));
            if (v.is_array() && v.size() == 3) {  // Euler angles in degrees
                // The number of elements picks the form, not the property name: "rotation" and
                // "eulerAngles" both land here. glm expects the angles in radians.
                glm::quat q(glm::radians(glm::vec3(number(v[0]), number(v[1]), number(v[2]))));
                return glm::vec4(q.x, q.y, q.z, q.w);
            }
            Fail(where, at, "a rotation is [x, y, z, w] or Euler degrees [x, y, z]");
        default:
            if (v.is_number()) return glm::vec4(glm::vec3(number(v)), 0);  // uniform scale
            if (!v.is_array() || v.size() != 3) Fail(where, at, "expected [x, y, z]");
            return glm::vec4(number(v[0]), number(v[1]), number(v[2]), 0);
    }
}

}  // namespace

// Keeps the order of the list; a caller that needs the events by time has to sort them afterwards,
// as FromJson does.
std::vector<AnimationEvent> AnimationClip::EventsFromJson(const nlohmann::json& j, const std::string& where) {
    std::vector<AnimationEvent> out;
    if (!j.is_array()) Fail(where, "events", "expected a list");
    for (std::size_t i = 0; i < j.size(); ++i) {
        const auto& e = j[i];
        const std::string at = "events/" + std::to_string(i);
        if (!e.is_object() || !e.contains("time") || !e["time"].is_number() || !e.contains("function") ||
            !e["function"].is_string())
            Fail(where, at, "an event needs a \"time\" and a \"function\"");
        AnimationEvent ev;
        ev.time = e["time"].get<float>();
        ev.function = e["function"].get<std::string>();
        // An "object" path takes precedence: an "argument" beside it is not read.
        if (e.contains("object")) {
            if (!e["object"].is_string()) Fail(where, at, "\"object\" is a path below the animator");
            ev.objectPath = e["object"].get<std::string>();
        } else if (e.contains("argument")) {
            const auto& a = e["argument"];
            if (a.is_boolean())
                ev.argument = a.get<bool>();
            else if (a.is_number_integer())
                ev.argument = a.get<int>();
            else if (a.is_number())
                ev.argument = a.get<float>();
            else if (a.is_string())
                ev.argument = a.get<std::string>();
            else
                Fail(where, at, "an argument is a number, a flag or a string");
        }
        out.push_back(std::move(ev));
    }
    return out;
}

std::shared_ptr<AnimationClip> AnimationClip::FromJson(const nlohmann::json& j, const std::string& name,
                                                       const std::string& where) {
    const std::string base = "clips/" + name;
    if (!j.is_object()) Fail(where, base, "a clip is an object");
    auto clip = std::make_shared<AnimationClip>();
    clip->name = name;
    if (j.contains("tracks")) {
        const auto& tracks = j["tracks"];
        if (!tracks.is_array()) Fail(where, base + "/tracks", "expected a list");
        for (std::size_t i = 0; i < tracks.size(); ++i) {
            const auto& t = tracks[i];
            const std::string at = base + "/tracks/" + std::to_string(i);
            if (!t.is_object()) Fail(where, at, "a track is an object");
            AnimationTrack track;
            track.path = t.value("path", std::string());
            const std::string prop = t.value("property", std::string());
            if (prop == "position")
                track.property = TrackProperty::Position;
            else if (prop == "rotation" || prop == "eulerAngles")
                track.property = TrackProperty::Rotation;
            else if (prop == "scale")
                track.property = TrackProperty::Scale;
            else if (prop == "active")
                track.property = TrackProperty::Active;
            else if (prop == "field")
                track.property = TrackProperty::Field;
            else
                Fail(where, at, "unknown property \"" + prop + "\"");
            if (track.property == TrackProperty::Field) {
                track.component = t.value("component", std::string());
                track.field = t.value("field", std::string());
                if (track.component.empty() || track.field.empty())
                    Fail(where, at, "a field track names its \"component\" and \"field\"");
            }
            const std::string interp = t.value("interpolation", std::string("linear"));
            if (interp == "step")
                track.interpolation = Interpolation::Step;
            else if (interp != "linear")
                Fail(where, at, "interpolation is \"linear\" or \"step\"");
            if (!t.contains("keys") || !t["keys"].is_array() || t["keys"].empty())
                Fail(where, at, "a track needs a list of [time, value] keys");
            float last = -1e30f;
            for (std::size_t k = 0; k < t["keys"].size(); ++k) {
                const auto& key = t["keys"][k];
                const std::string kat = at + "/keys/" + std::to_string(k);
                if (!key.is_array() || key.size() != 2 || !key[0].is_number())
                    Fail(where, kat, "a key is [time, value]");
                const float time = key[0].get<float>();
                // Equal times pass, since Sample reads a pair of them as a jump. Ascending order
                // is what its binary search depends on.
                if (time < last) Fail(where, kat, "key times must not go backwards");
                last = time;
                track.times.push_back(time);
                track.values.push_back(ReadValue(key[1], track.property, where, kat));
            }
            // Without an explicit "length" the clip ends at its latest key over all tracks: last
            // keys at 1.5 and 2 give 2.
            clip->length = std::max(clip->length, track.times.back());
            clip->tracks.push_back(std::move(track));
        }
    }
    if (j.contains("events")) {
        try {
            clip->events = EventsFromJson(j["events"], where);
        } catch (const AnimationError& e) {
            // EventsFromJson knows no clip name and reports just "events/2", so the clip is added
            // to the message here.
            throw AnimationError(std::string(e.what()) + " (in " + base + ")");
        }
    }
    if (j.contains("length")) {
        if (!j["length"].is_number() || j["length"].get<float>() < 0) Fail(where, base, "bad \"length\"");
        // Replaces the length found from the keys, even by a shorter one: a looping clip with keys
        // up to 2 and a length of 1.5 wraps at 1.5.
        clip->length = j["length"].get<float>();
    }
    clip->SortEvents();
    return clip;
}

}  // namespace hm
