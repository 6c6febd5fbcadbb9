#pragma once
#include <array>
#include <functional>
#include <utility>

#include "engine/core/Event.h"
#include "engine/core/Reflection.h"

namespace hm {

// An event with up to four arguments that both code and scene files listen to. Code subscribes as to
// any Event; a file binds calls ({"target", "method"} entries) that receive the raised values unless
// they carry arguments of their own. Raising calls code listeners first, then the bound calls. A record
// argument (a std::shared_ptr) reaches every listener as the one shared record.
template <class... Args>
class BindableEvent {
    static_assert(sizeof...(Args) <= kMaxBoundArgs, "bindable events carry up to four arguments");

public:
    using Fn = std::function<void(const Args&...)>;

    Event<const Args&...> listeners;
    BoundEvent bound;

    EventToken Subscribe(Fn fn) { return listeners.Subscribe(std::move(fn)); }
    EventToken Subscribe(const Object* owner, Fn fn) { return listeners.Subscribe(owner, std::move(fn)); }
    EventToken AddListener(Fn fn) { return Subscribe(std::move(fn)); }
    void Unsubscribe(EventToken token) { listeners.Unsubscribe(token); }

    void Raise(const Args&... values) {
        listeners.Raise(values...);
        if (bound.Empty()) return;
        const std::array<Value, sizeof...(Args)> args{ToValue(values)...};
        bound.Invoke(std::span<const Value>(args.data(), args.size()));
    }
    void Invoke(const Args&... values) { Raise(values...); }
};

template <class... Args>
struct Codec<BindableEvent<Args...>> {
    static constexpr bool plain = false;
    static void Read(BindableEvent<Args...>& m, const Json& j, LoadContext& ctx) {
        Codec<BoundEvent>::Read(m.bound, j, ctx);
    }
    // Code listeners belong to the object they were added to; a copy starts with the bound calls only.
    static void Copy(BindableEvent<Args...>& d, const BindableEvent<Args...>& s, const CopyContext& ctx) {
        Codec<BoundEvent>::Copy(d.bound, s.bound, ctx);
    }
};

}  // namespace hm
