#pragma once
#include <cstddef>
#include <cstdint>

namespace hm {

class Object;

namespace detail {

// Every live object has a slot in one table shared by all scenes. A slot's generation moves on when its
// object dies, so a handle that remembers (slot, generation) tells a destroyed object from a live one
// without the object itself, and the slot can be handed to the next object.
//
// Objects are made and destroyed, and handles read, on the main thread only (workers get plain data),
// so nothing here is locked or atomic. Pages are never moved or freed, so even a stray read from
// another thread sees stale numbers rather than freed memory.
struct ObjectPage {
    static constexpr std::uint32_t kSlots = 4096;
    std::uint32_t generation[kSlots];
    std::uint32_t next[kSlots];  // the next free slot while this one is free
    Object* object[kSlots];
};

struct ObjectTable {
    static constexpr std::uint32_t kPages = 16384;  // 64 M objects at most
    ObjectPage* pages[kPages];
    std::uint32_t end;       // slots below this have been handed out at least once
    std::uint32_t freeHead;  // 0: none (slot 0 is never used)
    std::uint32_t copyStamp;

    ObjectPage& Page(std::uint32_t slot) { return *pages[slot / ObjectPage::kSlots]; }
    static std::uint32_t Index(std::uint32_t slot) { return slot % ObjectPage::kSlots; }
    std::uint32_t Generation(std::uint32_t slot) { return Page(slot).generation[Index(slot)]; }
    Object* At(std::uint32_t slot) { return Page(slot).object[Index(slot)]; }
};

// Constant-initialised (all zero), so objects made or destroyed during static initialisation or
// destruction find it in place.
extern ObjectTable objectTable;

}  // namespace detail

// What a Ref holds: a slot and the generation its object had. Trivially copyable; the empty handle
// (generation 0) never reads as alive, since live generations start at 1.
struct ObjectHandle {
    std::uint32_t slot = 0;
    std::uint32_t generation = 0;

    bool Alive() const { return generation != 0 && detail::objectTable.Generation(slot) == generation; }
    Object* Get() const { return Alive() ? detail::objectTable.At(slot) : nullptr; }
    static ObjectHandle Of(const Object& o);
};

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // Objects come from size-class pools: behaviours of one kind made one after another sit side by side
    // in memory, which is what the per-frame dispatch walks through.
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size) noexcept;

    bool Alive() const { return slot_ != 0; }
    std::uint64_t InstanceId() const { return id_; }

private:
    friend struct ObjectHandle;
    friend struct CopyContext;
    std::uint64_t id_;
    std::uint32_t slot_;
    // While a tree holding this object is being copied: its counterpart, and which copy that was.
    mutable std::uint32_t copyStamp_ = 0;
    mutable Object* copy_ = nullptr;
};

inline ObjectHandle ObjectHandle::Of(const Object& o) {
    return o.slot_ ? ObjectHandle{o.slot_, detail::objectTable.Generation(o.slot_)} : ObjectHandle{};
}

}  // namespace hm
