#include "engine/core/Object.h"

#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <thread>
#include <vector>

namespace hm {

namespace detail {
constinit ObjectTable objectTable{};
}

namespace {

std::uint64_t nextId = 1;

#ifndef NDEBUG
bool OnMainThread() {
    static const std::thread::id main = std::this_thread::get_id();
    return std::this_thread::get_id() == main;
}
#endif

std::uint32_t TakeSlot(Object* o) {
    auto& t = detail::objectTable;
    std::uint32_t slot = t.freeHead;
    if (slot) {
        t.freeHead = t.Page(slot).next[detail::ObjectTable::Index(slot)];
    } else {
        if (t.end == 0) t.end = 1;  // slot 0 stands for "no slot"
        slot = t.end++;
        const std::uint32_t page = slot / detail::ObjectPage::kSlots;
        if (page >= detail::ObjectTable::kPages) {
            std::fputs("object table full\n", stderr);
            std::abort();
        }
        if (!t.pages[page]) t.pages[page] = new detail::ObjectPage{};  // never freed: see Object.h
        t.Page(slot).generation[detail::ObjectTable::Index(slot)] = 1;
    }
    detail::ObjectPage& p = t.Page(slot);
    const std::uint32_t i = detail::ObjectTable::Index(slot);
    p.object[i] = o;
    return slot;
}

void ReleaseSlot(std::uint32_t slot) {
    auto& t = detail::objectTable;
    detail::ObjectPage& p = t.Page(slot);
    const std::uint32_t i = detail::ObjectTable::Index(slot);
    p.object[i] = nullptr;
    // A slot whose generation would wrap is retired, so that no old handle can ever match again.
    if (++p.generation[i] == 0) return;
    p.next[i] = t.freeHead;
    t.freeHead = slot;
}

// Free lists per 16-byte size class up to 1 KiB, refilled in 64 KiB chunks that are never returned
// (objects come and go with levels; the high-water mark is what a level needs). Each list is an array
// of addresses rather than links through the free blocks: taking a block reads the array, never the
// block, so making a thousand objects is not a thousand dependent cache misses. Main thread only,
// like the objects themselves.
class Pools {
public:
    static constexpr std::size_t kGranule = 16;
    static constexpr std::size_t kMax = 1024;
    static constexpr std::size_t kChunk = 64 * 1024;

    void* Allocate(std::size_t size) {
        if (size > kMax) return ::operator new(size);
        const std::size_t cls = (size + kGranule - 1) / kGranule;
        std::vector<void*>& list = free_[cls];
        if (list.empty()) Refill(cls, list);
        void* p = list.back();
        list.pop_back();
        // The blocks handed out next are known already: by the time one of them is made, it should be in
        // the cache rather than a write miss per line.
        constexpr std::size_t ahead = 4;
        if (list.size() >= ahead) {
            const auto* next = static_cast<const unsigned char*>(list[list.size() - ahead]);
            for (std::size_t at = 0; at < cls * kGranule && at < 256; at += 64)
                __builtin_prefetch(next + at, 1);
        }
        return p;
    }

    void Release(void* p, std::size_t size) noexcept {
        if (!p) return;
        if (size > kMax) return ::operator delete(p);
        // Never grows past the blocks handed out, which Refill reserved for.
        free_[(size + kGranule - 1) / kGranule].push_back(p);
    }

private:
    void Refill(std::size_t cls, std::vector<void*>& list) {
        const std::size_t slot = cls * kGranule;
        auto* chunk = static_cast<unsigned char*>(::operator new(kChunk, std::align_val_t(64)));
        const std::size_t count = kChunk / slot;
        total_[cls] += count;
        list.reserve(total_[cls]);
        // Pushed back to front so that consecutive allocations get consecutive addresses.
        for (std::size_t i = count; i-- > 0;) list.push_back(chunk + i * slot);
    }

    std::vector<void*> free_[kMax / kGranule + 1];
    std::size_t total_[kMax / kGranule + 1] = {};
};

Pools& pools() {
    static Pools* p = new Pools();  // never destroyed: objects may die during static destruction
    return *p;
}

}  // namespace

void* Object::operator new(std::size_t size) {
    assert(OnMainThread() && "objects are made on the main thread only");
    return pools().Allocate(size);
}

void Object::operator delete(void* p, std::size_t size) noexcept {
    pools().Release(p, size);
}

Object::Object() : id_(nextId++), slot_(TakeSlot(this)) {}

Object::~Object() {
    assert(OnMainThread() && "objects are destroyed on the main thread only");
    ReleaseSlot(slot_);
    slot_ = 0;
}

}  // namespace hm
