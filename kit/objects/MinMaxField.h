#pragma once
#include <optional>
#include <string>

#include "engine/core/Reflection.h"

namespace hm {

// A 2-vector field holding a range [x, y] within MinLimit..MaxLimit.
struct MinMaxField {
    static constexpr const char* kName = "MinMaxField";
    float MinLimit = 0;
    float MaxLimit = 0;

    MinMaxField(int minLimit, int maxLimit)
        : MinLimit(static_cast<float>(minLimit)), MaxLimit(static_cast<float>(maxLimit)) {}
    // The limits as written in the registry: "<min> <max>".
    std::string Value() const;
    static std::optional<MinMaxField> Of(const FieldInfo& field);
};

}  // namespace hm
