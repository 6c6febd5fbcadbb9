#pragma once
#include <concepts>
#include <cstddef>
#include <type_traits>

#include "engine/core/Object.h"

namespace hm {

template <class T>
Object* AsObject(T* p) {
    if constexpr (std::is_base_of_v<Object, T>) {
        return static_cast<Object*>(const_cast<std::remove_const_t<T>*>(p));
    } else {
        return dynamic_cast<Object*>(const_cast<std::remove_const_t<T>*>(p));
    }
}

struct CopyContext;

// A reference that reads as null once its target is destroyed. T may be an Object type or an
// interface implemented by one. A pointer and a handle into the object table: copying is copying
// sixteen bytes, reading is one generation compare.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) { Reset(p); }
    template <class U>
    requires std::convertible_to<U*, T*> Ref(const Ref<U>& other) {
        if (U* p = other.Get()) {
            ptr_ = p;
            handle_ = other.handle_;
        }
    }

    void Reset(T* p = nullptr) {
        ptr_ = nullptr;
        handle_ = {};
        if (!p) return;
        if (Object* o = AsObject(p)) {
            handle_ = ObjectHandle::Of(*o);
            if (handle_.generation) ptr_ = p;
        }
    }

    T* Get() const { return ptr_ && handle_.Alive() ? ptr_ : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    operator T*() const { return Get(); }
    // The object behind the reference (for an interface, the object implementing it), without a cast.
    Object* Target() const { return ptr_ ? handle_.Get() : nullptr; }

    friend bool operator==(const Ref& a, const Ref& b) { return a.Get() == b.Get(); }
    friend bool operator==(const Ref& a, const T* b) { return a.Get() == b; }
    friend bool operator==(const Ref& a, std::nullptr_t) { return a.Get() == nullptr; }

private:
    template <class U>
    friend class Ref;
    friend struct CopyContext;
    Ref(T* p, ObjectHandle h) : ptr_(p), handle_(h) {}

    T* ptr_ = nullptr;
    ObjectHandle handle_;
};

}  // namespace hm
