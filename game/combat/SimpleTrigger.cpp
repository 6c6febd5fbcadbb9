#include "game/combat/SimpleTrigger.h"

#include <utility>

namespace game {

void SimpleTrigger::Init(Callback enter, Callback exit) {
    onEnter = std::move(enter);
    onExit = std::move(exit);
}

// Copies are called: a callback may call Init again.
void SimpleTrigger::OnTriggerEnter(hm::Collider& other) {
    if (Callback call = onEnter) call(other);
}

void SimpleTrigger::OnTriggerExit(hm::Collider& other) {
    if (Callback call = onExit) call(other);
}

}  // namespace game
