#pragma once
#include <string>

#include "engine/core/Reflection.h"

namespace hm {

// A field the authoring tool may lock against edits. No field carries it yet.
struct LockableField {
    static constexpr const char* kName = "LockableField";
    std::string Value() const { return {}; }
    static bool On(const FieldInfo& field) { return field.FindMarker(kName) != nullptr; }
};

}  // namespace hm
