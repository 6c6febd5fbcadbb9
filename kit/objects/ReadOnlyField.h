#pragma once
#include <optional>
#include <string>

#include "engine/core/Reflection.h"

namespace hm {

// The authoring tool shows the field without letting it be edited; with RuntimeReadOnly only while the
// game runs.
struct ReadOnlyField {
    static constexpr const char* kName = "ReadOnlyField";
    bool RuntimeReadOnly = false;

    explicit ReadOnlyField(bool runtimeReadOnly = false) : RuntimeReadOnly(runtimeReadOnly) {}
    std::string Value() const { return RuntimeReadOnly ? "runtime" : "always"; }
    static std::optional<ReadOnlyField> Of(const FieldInfo& field) {
        const Marker* m = field.FindMarker(kName);
        if (!m) return std::nullopt;
        return ReadOnlyField(m->value == "runtime");
    }
};

}  // namespace hm
