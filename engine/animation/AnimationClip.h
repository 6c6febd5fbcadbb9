#pragma once
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <nlohmann/json_fwd.hpp>

#include "engine/core/Value.h"

namespace hm {

enum class TrackProperty { Position, Rotation, Scale, Active, Field };
enum class Interpolation { Linear, Step };

// One animated value of one object below the animator. Values are held as vec4: positions and scales
// in xyz, rotations as quaternions (x, y, z, w), flags and fields in x.
struct AnimationTrack {
    std::string path;  // "Hips/Spine" from the animator's object; "" is the object itself
    TrackProperty property = TrackProperty::Position;
    std::string component;  // Field tracks: registered component type and field name
    std::string field;
    Interpolation interpolation = Interpolation::Linear;
    std::vector<float> times;
    std::vector<glm::vec4> values;

    glm::vec4 Sample(float time) const;
};

// A call made on the behaviours of the animator's object when the clip passes `time`.
struct AnimationEvent {
    float time = 0;
    std::string function;
    Value argument;          // plain argument, or
    std::string objectPath;  // an object below the animator, passed as the argument
};

class AnimationClip {
public:
    std::string name;
    float length = 0;
    std::vector<AnimationTrack> tracks;
    std::vector<AnimationEvent> events;  // sorted by time

    void SortEvents();

    // {"length": s, "tracks": [{"path", "property": "position|rotation|eulerAngles|scale|active|field",
    //   "component", "field", "interpolation": "linear|step", "keys": [[t, value], ...]}],
    //  "events": [{"time", "function", "argument" | "object"}]}. `where` names the file in errors.
    static std::shared_ptr<AnimationClip> FromJson(const nlohmann::json& j, const std::string& name,
                                                   const std::string& where);
    // Events from JSON (also used for the events a glTF file keeps in an animation's extras).
    static std::vector<AnimationEvent> EventsFromJson(const nlohmann::json& j, const std::string& where);
};

}  // namespace hm
