#pragma once
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/animation/Animator.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflection.h"
#include "kit/objects/StateParameter.h"

namespace hm {

// Drives the parameters of the animator on its own object, every frame, from the named parameter set
// that ActiveState picks (or from Default when it names none). Floats ease towards their values.
class ObjectStateAnimator : public Behaviour {
public:
    struct State {
        std::string name;
        std::vector<FloatParameter> Floats;
        std::vector<BoolParameter> Booleans;
        std::vector<IntParameter> Integers;

        // Floats first, then booleans, then integers, each in list order.
        void Evaluate(Animator& animator) const;
        static void Reflect(TypeBuilder<State>& t);
    };

    std::string ActiveState;
    std::vector<State> States;  // names must differ
    State Default;
    bool UseDefaultState = true;

    // The bindable form of setting ActiveState.
    void SetActiveState(std::string name) { ActiveState = std::move(name); }

    static void Reflect(TypeBuilder<ObjectStateAnimator>& t);

protected:
    void OnCreate() override;
    void OnFrame() override;

private:
    std::unordered_map<std::string, std::size_t> stateMap;  // index into States, built at creation
    Ref<Animator> animator;
    const State* state = nullptr;  // found by the last lookup
};

}  // namespace hm
