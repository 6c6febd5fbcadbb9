#pragma once
#include <string>

#include "engine/core/Event.h"
#include "engine/core/Reflection.h"

namespace hm {

// Raised with a fragment's name when its cut is finished. Code subscribes to `listeners`; scene files
// bind calls (loaded as a list of {"target", "method"} entries) that receive the name as argument.
class DismemberOperationEvent {
public:
    Event<const std::string&> listeners;
    BoundEvent bound;

    EventToken AddListener(std::function<void(const std::string&)> fn) {
        return listeners.Subscribe(std::move(fn));
    }
    void Invoke(const std::string& name) {
        listeners.Raise(name);
        bound.Invoke(Value(name));
    }
};

template <>
struct Codec<DismemberOperationEvent> {
    static constexpr bool plain = false;
    static void Read(DismemberOperationEvent& m, const Json& j, LoadContext& ctx) {
        Codec<BoundEvent>::Read(m.bound, j, ctx);
    }
    // Code listeners belong to the object they were added to; a copy starts with the bound calls only.
    static void Copy(DismemberOperationEvent& d, const DismemberOperationEvent& s, const CopyContext& ctx) {
        Codec<BoundEvent>::Copy(d.bound, s.bound, ctx);
    }
};

}  // namespace hm
