#pragma once
#include <concepts>
#include <cstddef>
#include <memory>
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

// A reference that reads as null once its target is destroyed. T may be an Object type or an
// interface implemented by one.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) { Reset(p); }
    template <class U>
        requires std::convertible_to<U*, T*>
    Ref(const Ref<U>& other) {
        Reset(other.Get());
    }

    void Reset(T* p = nullptr) {
        ptr_ = p;
        token_.reset();
        if (p) {
            if (Object* o = AsObject(p)) token_ = o->Token();
            else ptr_ = nullptr;
        }
    }

    T* Get() const { return token_ && token_->alive ? ptr_ : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    operator T*() const { return Get(); }

    friend bool operator==(const Ref& a, const Ref& b) { return a.Get() == b.Get(); }
    friend bool operator==(const Ref& a, const T* b) { return a.Get() == b; }
    friend bool operator==(const Ref& a, std::nullptr_t) { return a.Get() == nullptr; }

private:
    T* ptr_ = nullptr;
    std::shared_ptr<LifeToken> token_;
};

}  // namespace hm
