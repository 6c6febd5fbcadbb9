#include "game/combat/SimpleTrigger.h"

#include <algorithm>
#include <utility>

namespace game {

void SimpleTrigger::Init(Callback enter, Callback exit) {
    onEnter = std::move(enter);
    onExit = std::move(exit);
    if (!onEnter) return;
    // A copy of each: a callback may call Init again, or make things leave.
    const Callback call = onEnter;
    const std::vector<hm::Ref<hm::Collider>> already = inside;
    for (const hm::Ref<hm::Collider>& c : already)
        if (hm::Collider* other = c.Get();
            other && std::find(inside.begin(), inside.end(), c) != inside.end())
            call(*other);
}

// Copies are called: a callback may call Init again.
void SimpleTrigger::OnTriggerEnter(hm::Collider& other) {
    std::erase_if(inside, [](const hm::Ref<hm::Collider>& c) { return !c; });
    inside.emplace_back(&other);
    if (Callback call = onEnter) call(other);
}

void SimpleTrigger::OnTriggerExit(hm::Collider& other) {
    std::erase_if(inside, [&](const hm::Ref<hm::Collider>& c) { return !c || c.Get() == &other; });
    if (Callback call = onExit) call(other);
}

}  // namespace game
