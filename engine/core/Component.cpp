/*
 * Forwards to the owning game object, with null or false when there is none, and caches the type.
 */
#include "engine/core/Component.h"

#include "engine/core/GameObject.h"

namespace hm {

Transform* Component::transform() const {
    return owner_ ? owner_->transform() : nullptr;
}
Scene* Component::scene() const {
    return owner_ ? owner_->scene() : nullptr;
}
// An unregistered type stays cached but is reported as null.
const TypeInfo* Component::Type() const {
    if (!type_) type_ = Registry::Of(*this);
    return type_ && type_->registered ? type_ : nullptr;
}

bool Component::CompareTag(std::string_view tag) const {
    return owner_ && owner_->CompareTag(tag);
}

}  // namespace hm
