#pragma once
#include <string>

#include "engine/core/Reflection.h"

namespace hm {

class Animator;

// One animation-controller parameter a state of an ObjectStateAnimator sets, by the parameter's name.
struct StateParameter {
    std::string name;

    virtual ~StateParameter() = default;
    virtual void Evaluate(Animator& animator) const = 0;
};

// Eases the float towards Value: each evaluation covers `Lerp` (0..1) of the distance left.
struct FloatParameter : StateParameter {
    float Value = 0;
    float Lerp = 1;

    void Evaluate(Animator& animator) const override;
    static void Reflect(TypeBuilder<FloatParameter>& t);
};

struct BoolParameter : StateParameter {
    bool Value = false;

    void Evaluate(Animator& animator) const override;
    static void Reflect(TypeBuilder<BoolParameter>& t);
};

struct IntParameter : StateParameter {
    int Value = 0;

    void Evaluate(Animator& animator) const override;
    static void Reflect(TypeBuilder<IntParameter>& t);
};

}  // namespace hm
