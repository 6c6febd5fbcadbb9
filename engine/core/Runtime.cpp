#include "engine/core/Runtime.h"

#include <cstdio>
#include <cstdlib>

namespace hm {

namespace {
// The innermost live runtime. The one static the services keep: everything else hangs off it.
std::atomic<Runtime*> current{nullptr};
}  // namespace

Runtime::Runtime() : enclosing_(current.load(std::memory_order_acquire)) {
    current.store(this, std::memory_order_release);
}

Runtime::~Runtime() {
    if (current.load(std::memory_order_acquire) != this) {
        std::fprintf(stderr, "fatal: a runtime was torn down while a runtime made after it still lives\n");
        std::abort();
    }
    // Still current while its parts go, so that a part's destructor reaches its siblings. A part made
    // during teardown (a destructor that logs into a fresh log) is torn down in turn.
    for (;;) {
        Made last;
        {
            std::lock_guard lock(mutex_);
            if (made_.empty()) break;
            last = made_.back();
            made_.pop_back();
            slots_[last.id].store(nullptr, std::memory_order_release);
        }
        last.destroy(last.part);
    }
    current.store(enclosing_, std::memory_order_release);
}

Runtime& Runtime::Current() {
    if (Runtime* r = current.load(std::memory_order_acquire)) return *r;
    // Never torn down: code may still reach it from static destructors at exit, in any order.
    static Runtime* const fallback = new Runtime();
    return *fallback;
}

std::size_t Runtime::PartCount() const {
    std::lock_guard lock(mutex_);
    return made_.size();
}

std::size_t Runtime::NextPartId() {
    static std::atomic<std::size_t> next{0};
    const std::size_t id = next.fetch_add(1);
    if (id >= kMaxParts) {
        std::fprintf(stderr, "fatal: more than %zu kinds of runtime part\n", kMaxParts);
        std::abort();
    }
    return id;
}

void* Runtime::Make(std::size_t id, void* (*create)(), Destroy destroy) {
    std::lock_guard lock(mutex_);
    if (void* p = slots_[id].load(std::memory_order_acquire)) return p;
    // A part that asks for another while it is made puts that one first, so it goes after it.
    void* p = create();
    made_.push_back({id, p, destroy});
    slots_[id].store(p, std::memory_order_release);
    return p;
}

}  // namespace hm
