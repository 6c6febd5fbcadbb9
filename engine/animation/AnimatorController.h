#pragma once
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/animation/AnimationClip.h"

namespace hm {

enum class ParameterType { Float, Int, Bool, Trigger };

struct AnimatorParameter {
    std::string name;
    ParameterType type = ParameterType::Float;
    float defaultFloat = 0;
    int defaultInt = 0;
    bool defaultBool = false;
};

enum class ConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

struct AnimatorCondition {
    int parameter = -1;
    ConditionMode mode = ConditionMode::If;
    float threshold = 0;
};

struct AnimatorTransition {
    int from = -1;  // -1: from any state
    int to = -1;
    std::vector<AnimatorCondition> conditions;
    bool hasExitTime = false;
    float exitTime = 1;                // normalised
    float duration = 0;                // cross-fade, seconds
    float offset = 0;                  // normalised start time in the destination
    bool canTransitionToSelf = false;  // any-state transitions only
};

struct AnimatorState {
    std::string name;
    std::string clip;  // clip slot: the clip's name in the controller, replaceable by an override
    float speed = 1;
    int speedParameter = -1;  // float parameter multiplying the speed
    bool loop = true;
};

struct AnimatorLayer {
    std::string name;
    float weight = 1;
    int defaultState = 0;
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> transitions;  // in priority order; any-state ones first

    int FindState(std::string_view n) const;
};

// A controller graph loaded from JSON:
// {"clipSources": ["models/humanoid.glb", "animation/ui.clips.json"], "clips": {name: clip},
//  "parameters": [{"name", "type": "float|int|bool|trigger", "default"}],
//  "layers": [{"name", "weight", "defaultState",
//     "states": [{"name", "clip", "speed", "speedParameter", "loop"}],
//     "transitions": [{"from": state or "Any", "to", "conditions": [{"parameter", "mode", "threshold"}],
//                      "exitTime", "duration", "offset", "canTransitionToSelf"}]}]}
// Clip sources are found beside the controller file first, then in the search roots. With no search
// roots set, a relative controller path is looked up like any asset (the content root, then the
// generated content).
class AnimatorController {
public:
    // Throws AnimationError naming the file (missing clip, state or parameter, bad JSON).
    static std::shared_ptr<const AnimatorController> Load(const std::filesystem::path& file);
    static std::shared_ptr<const AnimatorController> Load(const std::filesystem::path& file,
                                                          const std::vector<std::filesystem::path>& roots);
    // Loaded once per path; errors are logged once and give null.
    static std::shared_ptr<const AnimatorController> LoadCached(const std::filesystem::path& file);
    // Where relative controller paths and clip sources are looked up (content/, the generated content).
    static void SetSearchRoots(std::vector<std::filesystem::path> roots);
    static const std::vector<std::filesystem::path>& SearchRoots();

    // From JSON text already read; `where` names it in errors.
    static std::shared_ptr<AnimatorController> FromJson(const nlohmann::json& j, const std::string& where,
                                                        const std::vector<std::filesystem::path>& roots);

    const std::string& File() const { return file_; }
    const std::vector<AnimatorParameter>& Parameters() const { return parameters_; }
    const std::vector<AnimatorLayer>& Layers() const { return layers_; }
    int FindParameter(std::string_view n) const;
    std::shared_ptr<const AnimationClip> Clip(std::string_view slot) const;
    const std::unordered_map<std::string, std::shared_ptr<const AnimationClip>>& Clips() const {
        return clips_;
    }

private:
    std::string file_;
    std::vector<AnimatorParameter> parameters_;
    std::vector<AnimatorLayer> layers_;
    std::unordered_map<std::string, std::shared_ptr<const AnimationClip>> clips_;
};

}  // namespace hm
