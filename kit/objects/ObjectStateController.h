#pragma once
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Reflection.h"
#include "kit/objects/BaseEvent.h"

namespace hm {

// A list of named states with one of them selected. Selecting another (by index, by name, next or
// previous, wrapping round) raises OnBeforeStateChange and then the new state's OnSelect; the state
// stored with the object is selected from the start, without an event.
class ObjectStateController : public Behaviour {
public:
    struct State {
        std::string name;
        BaseEvent<> OnSelect;

        static void Reflect(TypeBuilder<State>& t);
    };

    int stateIndex = 0;  // shown read-only to the designer
    BaseEvent<> OnBeforeStateChange;
    std::vector<State> States;  // at least one

    int StateIndex() const { return stateIndex; }
    // Clamped to the states there are; selecting the selected state raises nothing.
    void SetStateIndex(int index);
    // The selected state's name, or "" when there are no states.
    std::string StateName() const;
    // Selects the first state of exactly that name; a name no state has is ignored.
    void SetStateName(const std::string& name);
    void SelectNext();      // after the last comes the first
    void SelectPrevious();  // before the first comes the last

    static void Reflect(TypeBuilder<ObjectStateController>& t);
};

}  // namespace hm
