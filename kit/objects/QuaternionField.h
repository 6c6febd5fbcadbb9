#pragma once
#include <string>

#include "engine/core/Reflection.h"

namespace hm {

// A rotation field the authoring tool edits as a rotation rather than as four numbers.
struct QuaternionField {
    static constexpr const char* kName = "QuaternionField";
    std::string Value() const { return {}; }
    static bool On(const FieldInfo& field) { return field.FindMarker(kName) != nullptr; }
};

}  // namespace hm
