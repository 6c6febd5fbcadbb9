#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

namespace hm {

// Shared by an object and every Ref to it; cleared when the object is destroyed, so a Ref can tell
// "destroyed" apart from "alive" without the object itself still existing.
struct LifeToken {
    bool alive = true;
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

    bool Alive() const { return token_->alive; }
    const std::shared_ptr<LifeToken>& Token() const { return token_; }
    std::uint64_t InstanceId() const { return id_; }

protected:
    void MarkDestroyed() { token_->alive = false; }

private:
    friend struct CopyContext;
    mutable Object* copy_ = nullptr;  // its counterpart while a tree holding it is being copied
    std::shared_ptr<LifeToken> token_;
    std::uint64_t id_;
};

}  // namespace hm
