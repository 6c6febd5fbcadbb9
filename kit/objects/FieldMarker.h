#pragma once
#include <string>

#include "engine/core/Reflection.h"

namespace hm {

// Attaches an authoring marker (ReadOnlyField, MinMaxField, ...) to the field declared last:
//   MarkField(t.Field("health", &T::health), ReadOnlyField(true));
// Markers are registry metadata for the authoring tool; nothing at run time reads them.
template <class T, class M>
TypeBuilder<T>& MarkField(TypeBuilder<T>& t, const M& marker) {
    return t.Mark(M::kName, marker.Value());
}

}  // namespace hm
