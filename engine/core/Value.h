#pragma once
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <variant>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/core/Object.h"

namespace hm {

// A record handed around by reference (a contact's data given to several listeners): every holder sees
// the one record, so a change one listener makes is what the next one reads. `type` is the record's
// exact type; a record never converts into another kind.
struct SharedRecord {
    std::shared_ptr<void> data;
    std::type_index type = typeid(void);
    bool operator==(const SharedRecord& o) const { return data == o.data; }
};

template <class T>
struct IsSharedPtr : std::false_type {};
template <class T>
struct IsSharedPtr<std::shared_ptr<T>> : std::true_type {};

// A loosely typed value: what bound calls carry as their arguments and what dynamic field access
// (animation of fields, parameter links) reads and writes.
using Value = std::variant<std::monostate, bool, int, float, std::string, glm::vec2, glm::vec3, glm::vec4,
                           glm::quat, Object*, SharedRecord>;

// Converts between the numeric kinds (bool, int, float); other kinds must match exactly.
template <class T>
bool ValueTo(const Value& v, T& out) {
    if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, int> || std::is_same_v<T, float> ||
                  std::is_same_v<T, double> || std::is_enum_v<T>) {
        if (auto b = std::get_if<bool>(&v)) return out = static_cast<T>(*b ? 1 : 0), true;
        if (auto i = std::get_if<int>(&v)) return out = static_cast<T>(*i), true;
        if (auto f = std::get_if<float>(&v)) {
            if constexpr (std::is_same_v<T, bool>)
                out = *f != 0.0f;
            else if constexpr (std::is_enum_v<T>)
                out = static_cast<T>(static_cast<int>(*f));
            else
                out = static_cast<T>(*f);
            return true;
        }
        return false;
    } else if constexpr (std::is_pointer_v<T>) {
        using P = std::remove_cv_t<std::remove_pointer_t<T>>;
        if (auto o = std::get_if<Object*>(&v)) {
            if (!*o) return out = nullptr, true;
            out = dynamic_cast<P*>(*o);
            return out != nullptr;
        }
        if (std::holds_alternative<std::monostate>(v)) return out = nullptr, true;
        return false;
    } else if constexpr (IsSharedPtr<T>::value) {
        using R = typename T::element_type;
        if (std::holds_alternative<std::monostate>(v)) return out = nullptr, true;
        auto r = std::get_if<SharedRecord>(&v);
        if (!r || (r->data && r->type != std::type_index(typeid(R)))) return false;
        out = std::static_pointer_cast<R>(r->data);
        return true;
    } else {
        if (auto p = std::get_if<T>(&v)) return out = *p, true;
        return false;
    }
}

template <class T>
Value ToValue(const T& v) {
    if constexpr (std::is_same_v<T, double>)
        return static_cast<float>(v);
    else if constexpr (std::is_enum_v<T>)
        return static_cast<int>(v);
    else if constexpr (std::is_pointer_v<T>)
        return static_cast<Object*>(AsObject(v));
    else if constexpr (IsSharedPtr<T>::value)
        return SharedRecord{v, typeid(typename T::element_type)};
    else
        return v;
}

}  // namespace hm
