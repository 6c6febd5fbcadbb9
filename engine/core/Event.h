#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Object.h"

namespace hm {

struct EventToken {
    std::uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
};

// A multicast list of callbacks raised synchronously in subscription order. Listeners may subscribe,
// unsubscribe or destroy their owner while the event is being raised: a removed listener is not called
// again, one added during a raise waits for the next raise.
template <class... Args>
class Event {
public:
    using Fn = std::function<void(Args...)>;

    Event() = default;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;
    // Moved with its listeners (a list of records that carry events grows); tokens stay valid, since
    // they are ids. Never while it is being raised.
    Event(Event&& o) noexcept : slots_(std::move(o.slots_)), lastId_(o.lastId_) { o.slots_.clear(); }
    Event& operator=(Event&& o) noexcept {
        if (this != &o) {
            slots_ = std::move(o.slots_);
            o.slots_.clear();
            lastId_ = o.lastId_;
        }
        return *this;
    }

    EventToken Subscribe(Fn fn) { return Add(std::move(fn), nullptr); }

    // The listener goes away by itself once `owner` is destroyed.
    EventToken Subscribe(const Object* owner, Fn fn) { return Add(std::move(fn), owner); }

    void Unsubscribe(EventToken token) {
        for (auto& s : slots_)
            if (s->id == token.id) s->removed = true;
        Compact();
    }

    void Clear() {
        for (auto& s : slots_) s->removed = true;
        Compact();
    }

    void Raise(Args... args) {
        ++raising_;
        const std::size_t n = slots_.size();
        for (std::size_t i = 0; i < n; ++i) {
            std::shared_ptr<Slot> slot = slots_[i];
            if (slot->removed) continue;
            if (slot->owned && !slot->owner.Alive()) {
                slot->removed = true;
                continue;
            }
            slot->fn(args...);
        }
        --raising_;
        Compact();
    }

    std::size_t Count() const {
        std::size_t n = 0;
        for (auto& s : slots_)
            if (!s->removed && (!s->owned || s->owner.Alive())) ++n;
        return n;
    }

private:
    struct Slot {
        std::uint64_t id;
        Fn fn;
        ObjectHandle owner;
        bool owned = false;
        bool removed = false;
    };

    EventToken Add(Fn fn, const Object* owner) {
        auto slot = std::make_shared<Slot>();
        slot->id = ++lastId_;
        slot->fn = std::move(fn);
        if (owner) {
            slot->owner = ObjectHandle::Of(*owner);
            slot->owned = true;
        }
        slots_.push_back(slot);
        return EventToken{slot->id};
    }

    void Compact() {
        if (raising_ > 0) return;
        std::erase_if(slots_, [](const std::shared_ptr<Slot>& s) { return s->removed; });
    }

    std::vector<std::shared_ptr<Slot>> slots_;
    std::uint64_t lastId_ = 0;
    int raising_ = 0;
};

}  // namespace hm
