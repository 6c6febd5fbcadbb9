#pragma once
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/animation/AnimatorController.h"
#include "engine/animation/AnimatorOverrideController.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace hm {

struct AnimatorStateInfo {
    std::string name;
    float normalizedTime = 0;  // 0 at the start; counts loops past 1 (and keeps growing at a clip's end)
    float length = 0;          // seconds of the clip
    bool loop = true;
    bool IsName(std::string_view n) const { return name == n; }
};

// Plays a controller graph on the objects below its own. Animators evaluate in FrameSlot::Animation:
// after OnFrame, routines and the frame tweens, before OnLateFrame, so late-frame code (cameras, look-at)
// sees this frame's pose. A disabled animator writes nothing: whatever moves the bones (the ragdoll) keeps
// them. Animation events call methods, by name, of the behaviours on the animator's object.
class Animator : public Behaviour {
public:
    std::string controllerPath;  // loaded (cached) on first use, relative to the controller search roots
    bool unscaledTime = false;   // interface animators keep their pace in slow motion

    void SetController(std::shared_ptr<const AnimatorController> controller);
    const AnimatorController* Controller();
    void SetOverrideController(std::shared_ptr<const AnimatorOverrideController> overrides);
    const std::shared_ptr<const AnimatorOverrideController>& OverrideController() const { return overrides_; }

    void SetFloat(std::string_view name, float value);
    // Moves the parameter towards `value`, critically damped over `dampTime`, by one step of `deltaTime`.
    void SetFloat(std::string_view name, float value, float dampTime, float deltaTime);
    float GetFloat(std::string_view name);
    void SetInteger(std::string_view name, int value);
    int GetInteger(std::string_view name);
    void SetBool(std::string_view name, bool value);
    bool GetBool(std::string_view name);
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);

    AnimatorStateInfo GetCurrentStateInfo(int layer);
    AnimatorStateInfo GetNextStateInfo(int layer);  // empty name when not in a transition
    bool IsInTransition(int layer);
    // Jumps to `state` (layer -1: the first layer that has it) at `normalizedTime`, cancelling any
    // cross-fade.
    void Play(std::string_view state, int layer = -1, float normalizedTime = 0);
    int LayerCount();
    float GetLayerWeight(int layer);
    void SetLayerWeight(int layer, float weight);

    // One evaluation: transitions, time, events, pose. The frame slot calls it with the frame time.
    void Advance(float deltaTime);
    // Forgets the resolved objects (after the hierarchy below changed).
    void Rebind();

    static void Reflect(TypeBuilder<Animator>& t);

    // Bindable forms of the setters, for scene-bound calls.
    void SetTriggerByName(std::string name) { SetTrigger(name); }
    void PlayByName(std::string name) { Play(name); }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    AnimatorStateInfo StateInfo(int layer, bool next);
    struct StatePlay {
        int state = -1;
        double time = 0;  // seconds into the state, unwrapped
    };
    struct LayerRun {
        StatePlay current;
        StatePlay next;
        bool fading = false;
        float fadeElapsed = 0;
        float fadeDuration = 0;
        float weight = 1;
        unsigned serial = 0;  // bumped when the state changes, to stop firing a superseded state's events
    };
    struct Param {
        float f = 0;
        int i = 0;
        bool b = false;
        float velocity = 0;
    };
    struct Binding {
        TrackProperty property;
        Ref<Transform> transform;
        Ref<GameObject> object;
        Ref<Component> component;
        const FieldInfo* field = nullptr;
        bool intField = false;
        bool boolField = false;
        glm::vec4 value{0};
        unsigned stamp = 0;
        unsigned written = 0;
        int pose = -1;  // the rotation binding of a position binding's transform, and the other way round
    };
    struct ClipBindings {
        std::shared_ptr<const AnimationClip> clip;
        std::vector<int> bindings;  // per track
    };

    bool Ready();
    int ParamIndex(std::string_view name, ParameterType type);
    std::shared_ptr<const AnimationClip> StateClip(int layer, int state) const;
    float StateLength(int layer, int state) const;
    float StateSpeed(int layer, int state);
    void StartState(LayerRun& run, int state, float normalizedTime);
    bool ConditionsHold(const AnimatorTransition& t, const LayerRun& run, double prevTime);
    void CheckTransitions(int layer, double prevTime);
    bool AdvanceState(int layer, StatePlay& play, float dt);
    void FireEvents(int layer, int state, double from, double to);
    void Evaluate();
    const ClipBindings& BindingsFor(const std::shared_ptr<const AnimationClip>& clip);
    int Bind(const AnimationTrack& track);
    glm::vec4 Read(const Binding& b) const;
    void Write(Binding& b, const glm::vec4& v);
    void WritePose(Binding& position, Binding& rotation);
    void WarnOnce(const std::string& text);

    std::shared_ptr<const AnimatorController> controller_;
    std::shared_ptr<const AnimatorOverrideController> overrides_;
    unsigned overridesVersion_ = 0;
    bool triedPath_ = false;
    std::vector<LayerRun> layers_;
    std::vector<Param> params_;
    std::vector<Binding> bindings_;
    std::unordered_map<std::string, int> bindingIndex_;
    std::unordered_map<const AnimationClip*, ClipBindings> clipBindings_;
    unsigned stamp_ = 0;
    // Scratch of Evaluate, kept so that a steady animation allocates nothing per frame.
    std::vector<int> touched_, layerTouched_;
    std::vector<glm::vec4> layerValue_;
    std::vector<unsigned> layerStamp_;
    unsigned layerMark_ = 0;
    std::set<std::string> warned_;
};

}  // namespace hm
