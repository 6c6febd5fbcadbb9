#pragma once
#include <functional>
#include <utility>

#include "engine/core/Event.h"
#include "engine/core/Reflection.h"

namespace hm {

// An event with one argument that both code and scene files listen to. Code subscribes as to any
// Event; a file binds calls ({"target", "method"} entries) that receive the raised value unless they
// carry an argument of their own. Raising calls code listeners first, then the bound calls.
template <class Arg>
class BindableEvent {
public:
    using Fn = std::function<void(const Arg&)>;

    Event<const Arg&> listeners;
    BoundEvent bound;

    EventToken Subscribe(Fn fn) { return listeners.Subscribe(std::move(fn)); }
    EventToken Subscribe(const Object* owner, Fn fn) { return listeners.Subscribe(owner, std::move(fn)); }
    EventToken AddListener(Fn fn) { return Subscribe(std::move(fn)); }
    void Unsubscribe(EventToken token) { listeners.Unsubscribe(token); }

    void Raise(const Arg& value) {
        listeners.Raise(value);
        bound.Invoke(Value(value));
    }
    void Invoke(const Arg& value) { Raise(value); }
};

template <class Arg>
struct Codec<BindableEvent<Arg>> {
    static constexpr bool plain = false;
    static void Read(BindableEvent<Arg>& m, const Json& j, LoadContext& ctx) {
        Codec<BoundEvent>::Read(m.bound, j, ctx);
    }
    // Code listeners belong to the object they were added to; a copy starts with the bound calls only.
    static void Copy(BindableEvent<Arg>& d, const BindableEvent<Arg>& s, const CopyContext& ctx) {
        Codec<BoundEvent>::Copy(d.bound, s.bound, ctx);
    }
};

}  // namespace hm
