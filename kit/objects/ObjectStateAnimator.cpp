/*
 * Writes one chosen set of parameter values into an animator each frame. Creation caches the
 * animator and builds a map from state name to index; the frame step looks ActiveState up there,
 * falls back to Default if allowed, and lets the chosen state write its parameters. The map is
 * built only once, so a state added or renamed afterwards is not found by its new name.
 */
#include "kit/objects/ObjectStateAnimator.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace hm {

void ObjectStateAnimator::State::Evaluate(Animator& animator) const {
    for (const FloatParameter& p : Floats) p.Evaluate(animator);
    for (const BoolParameter& p : Booleans) p.Evaluate(animator);
    for (const IntParameter& p : Integers) p.Evaluate(animator);
}

void ObjectStateAnimator::OnCreate() {
    animator = gameObject()->GetComponent<Animator>();
    if (!animator)
        Log::Error("ObjectStateAnimator on \"" + gameObject()->Name() + "\": no Animator on the object");
    stateMap.clear();
    for (std::size_t i = 0; i < States.size(); ++i) {
        // The first state of a name is the one used; a second one can never be reached.
        if (!stateMap.emplace(States[i].name, i).second)
            Log::Error("ObjectStateAnimator on \"" + gameObject()->Name() + "\": two states are named \"" +
                       States[i].name + "\"");
    }
}

void ObjectStateAnimator::OnFrame() {
    Animator* a = animator.Get();
    if (!a) return;
    // Cleared each frame, so a pointer into States from before a reallocation is not evaluated.
    state = nullptr;
    if (!ActiveState.empty()) {
        auto it = stateMap.find(ActiveState);
        // States may have shrunk since the map was built, hence the second check on the index.
        if (it != stateMap.end() && it->second < States.size()) state = &States[it->second];
    }
    // A name that matches no state is treated like an empty one; with UseDefaultState off, nothing
    // is written this frame.
    if (!state && UseDefaultState) state = &Default;
    if (state) state->Evaluate(*a);
}

void ObjectStateAnimator::State::Reflect(TypeBuilder<State>& t) {
    t.Field("name", &State::name);
    t.Field("Floats", &State::Floats);
    t.Field("Booleans", &State::Booleans);
    t.Field("Integers", &State::Integers);
}

void ObjectStateAnimator::Reflect(TypeBuilder<ObjectStateAnimator>& t) {
    t.Base<Behaviour>();
    t.Field("ActiveState", &ObjectStateAnimator::ActiveState);
    t.Field("States", &ObjectStateAnimator::States);
    t.Field("Default", &ObjectStateAnimator::Default);
    t.Field("UseDefaultState", &ObjectStateAnimator::UseDefaultState);
    t.Method("SetActiveState", &ObjectStateAnimator::SetActiveState);
}

}  // namespace hm
