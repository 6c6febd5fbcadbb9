#pragma once
#include <memory>
#include <string>
#include <type_traits>

#include "engine/core/Value.h"

namespace hm {

// One argument of a bound method, taken from a Value. A parameter that is a reference to a record (no
// kind of Value of its own) binds to the shared record the value carries; everything else is a copy
// converted by ValueTo.
template <class A>
struct BoundArgument {
    using D = std::remove_cvref_t<A>;
    static constexpr bool kByRecord =
        std::is_lvalue_reference_v<A> &&
        !(std::is_arithmetic_v<D> || std::is_enum_v<D> || std::is_pointer_v<D> || IsSharedPtr<D>::value ||
          std::is_same_v<D, std::string> || std::is_same_v<D, glm::vec2> || std::is_same_v<D, glm::vec3> ||
          std::is_same_v<D, glm::vec4> || std::is_same_v<D, glm::quat> || std::is_same_v<D, Value>);
    using Held = std::conditional_t<kByRecord, std::shared_ptr<D>, D>;
    Held held{};

    bool From(const Value& v) {
        if constexpr (std::is_same_v<D, Value>) {
            held = v;
            return true;
        } else if constexpr (kByRecord) {
            return ValueTo(v, held) && held != nullptr;
        } else {
            return ValueTo(v, held);
        }
    }
    decltype(auto) Get() {
        if constexpr (kByRecord)
            return static_cast<A>(*held);
        else
            return static_cast<D&>(held);
    }
};

}  // namespace hm
