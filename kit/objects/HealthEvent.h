#pragma once
#include "kit/objects/BaseEvent.h"

namespace hm {

// Raised with a value before and after it changed (health, maximum health).
using HealthEvent = BaseEvent<float, float>;

}  // namespace hm
