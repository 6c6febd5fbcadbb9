#include "engine/core/Object.h"

#include <atomic>
#include <mutex>
#include <new>
#include <vector>

namespace hm {

namespace {
std::atomic<std::uint64_t> nextId{1};
}

namespace {

// Free lists per 16-byte size class up to 1 KiB, refilled in 64 KiB chunks that are never returned
// (objects come and go with levels; the high-water mark is what a level needs).
class Pools {
public:
    static constexpr std::size_t kGranule = 16;
    static constexpr std::size_t kMax = 1024;
    static constexpr std::size_t kChunk = 64 * 1024;

    void* Allocate(std::size_t size) {
        if (size > kMax) return ::operator new(size);
        std::size_t cls = (size + kGranule - 1) / kGranule;
        std::lock_guard lock(mutex_);
        Node*& head = free_[cls];
        if (!head) Refill(cls, head);
        Node* n = head;
        head = n->next;
        return n;
    }

    void Release(void* p, std::size_t size) noexcept {
        if (!p) return;
        if (size > kMax) return ::operator delete(p);
        std::size_t cls = (size + kGranule - 1) / kGranule;
        std::lock_guard lock(mutex_);
        auto* n = static_cast<Node*>(p);
        n->next = free_[cls];
        free_[cls] = n;
    }

private:
    struct Node {
        Node* next;
    };

    void Refill(std::size_t cls, Node*& head) {
        const std::size_t slot = cls * kGranule;
        auto* chunk = static_cast<unsigned char*>(::operator new(kChunk, std::align_val_t(64)));
        const std::size_t count = kChunk / slot;
        // Linked front to back so that consecutive allocations get consecutive addresses.
        for (std::size_t i = count; i-- > 0;) {
            auto* n = reinterpret_cast<Node*>(chunk + i * slot);
            n->next = head;
            head = n;
        }
    }

    std::mutex mutex_;
    Node* free_[kMax / kGranule + 1] = {};
};

Pools& pools() {
    static Pools* p = new Pools();  // never destroyed: objects may die during static destruction
    return *p;
}

}  // namespace

void* Object::operator new(std::size_t size) { return pools().Allocate(size); }

void Object::operator delete(void* p, std::size_t size) noexcept { pools().Release(p, size); }

Object::Object() : token_(std::make_shared<LifeToken>()), id_(nextId++) {}

Object::~Object() { token_->alive = false; }

}  // namespace hm
