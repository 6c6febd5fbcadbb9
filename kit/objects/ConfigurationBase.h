#pragma once
#include <string>

#include "engine/core/Reflection.h"

namespace hm {

// One keyed entry of a configuration component.
template <class T>
struct ConfigurationBase {
    std::string key;
    T value{};

    static void Reflect(TypeBuilder<ConfigurationBase>& t) {
        t.Field("key", &ConfigurationBase::key);
        t.Field("value", &ConfigurationBase::value);
    }
};

}  // namespace hm
