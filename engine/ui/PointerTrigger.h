#pragma once
#include <functional>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Reflection.h"
#include "engine/ui/PointerEvents.h"

namespace hm {

struct PointerTriggerEntry {
    PointerEventType eventID = PointerEventType::PointerDown;
    BoundEvent callback;
    static void Reflect(TypeBuilder<PointerTriggerEntry>& t) {
        t.Field("eventID", &PointerTriggerEntry::eventID);
        t.Field("callback", &PointerTriggerEntry::callback);
    }
};

// Calls bound listeners (and code listeners) for chosen pointer events on its widget. It takes an event
// only if it has an entry for it, so a trigger for taps does not swallow drags meant for a parent.
class PointerTrigger final : public Behaviour {
public:
    using Listener = std::function<void(PointerEventData&)>;
    std::vector<PointerTriggerEntry> triggers;

    void Add(PointerEventType type, Listener listener);
    bool Handles(PointerEventType type) const;
    void Raise(PointerEventType type, PointerEventData& e);

    static void Reflect(TypeBuilder<PointerTrigger>& t);

private:
    std::vector<std::pair<PointerEventType, Listener>> listeners_;
};

}  // namespace hm
