#pragma once
#include <utility>

#include "engine/core/BindableEvent.h"

namespace hm {

// The kit's scene-bindable event with zero to four arguments. While `Locked` is set, Invoke raises
// nothing: neither code listeners nor the calls bound in the file run.
//
// In a file it is either the list of bound calls, as for any engine event, or an object that also
// says whether it starts locked:
//   "OnHit": [{"target": {"ref": "Lamp"}, "method": "Flash"}]
//   "OnHit": {"Locked": true, "calls": [{"target": {"ref": "Lamp"}, "method": "Flash"}]}
template <class... Args>
class BaseEvent {
public:
    using Fn = typename BindableEvent<Args...>::Fn;

    bool Locked = false;

    EventToken AddListener(Fn fn) { return event_.Subscribe(std::move(fn)); }
    EventToken AddListener(const Object* owner, Fn fn) { return event_.Subscribe(owner, std::move(fn)); }
    void RemoveListener(EventToken token) { event_.Unsubscribe(token); }

    void Invoke(const Args&... values) {
        if (!Locked) event_.Raise(values...);
    }

    // Code listeners and bound calls together.
    std::size_t ListenerCount() const { return event_.listeners.Count() + event_.bound.calls.size(); }
    BoundEvent& Bound() { return event_.bound; }
    const BoundEvent& Bound() const { return event_.bound; }

private:
    BindableEvent<Args...> event_;
};

// The file form of every BaseEvent, whatever its arguments: compiled once, with the JSON library.
void ReadBaseEvent(bool& locked, BoundEvent& bound, const Json& j, LoadContext& ctx);

template <class... Args>
struct Codec<BaseEvent<Args...>> {
    static constexpr bool plain = false;
    static void Read(BaseEvent<Args...>& m, const Json& j, LoadContext& ctx) {
        ReadBaseEvent(m.Locked, m.Bound(), j, ctx);
    }
    // Code listeners belong to the object they were added to; a copy keeps the bound calls and the lock.
    static void Copy(BaseEvent<Args...>& d, const BaseEvent<Args...>& s, const CopyContext& ctx) {
        d.Locked = s.Locked;
        Codec<BoundEvent>::Copy(d.Bound(), s.Bound(), ctx);
    }
};

}  // namespace hm
