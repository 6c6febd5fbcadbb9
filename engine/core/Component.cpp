#include "engine/core/Component.h"

#include "engine/core/GameObject.h"

namespace hm {

Transform* Component::transform() const { return owner_ ? owner_->transform() : nullptr; }
Scene* Component::scene() const { return owner_ ? owner_->scene() : nullptr; }
bool Component::CompareTag(std::string_view tag) const { return owner_ && owner_->CompareTag(tag); }

}  // namespace hm
