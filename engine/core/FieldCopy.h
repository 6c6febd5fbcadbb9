#pragma once
#include "engine/core/Object.h"

namespace hm {

// How CopyFields treats records held by std::shared_ptr.
enum class RecordCopy {
    Deep,   // each gets a record of its own, as Instantiate does
    Share,  // the target holds the source's records: a change through either is seen by both
};

// Sets every field of `target` (its type's own and inherited, properties left alone) to the value the
// same field has on `source`, as configuring a component from a template does. References keep
// pointing where the source's point. Both must be of the same registered type; false otherwise.
bool CopyFields(Object& target, const Object& source, RecordCopy records);

}  // namespace hm
