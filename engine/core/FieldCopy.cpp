/*
 * Copies one object's fields onto another, skipping properties, through each field's own copy
 * function, once both prove to have the same registered type.
 */
#include "engine/core/FieldCopy.h"

#include "engine/core/Reflection.h"

namespace hm {

bool CopyFields(Object& target, const Object& source, RecordCopy records) {
    const TypeInfo* type = Registry::Of(target);
    if (!type || type != Registry::Of(source)) return false;
    const CopyContext ctx(records == RecordCopy::Share);
    for (const FieldInfo& f : type->fields)
        if (!f.isProperty) f.copy(TypeInfo::Self(&target), TypeInfo::Self(&source), ctx);
    return true;
}

}  // namespace hm
