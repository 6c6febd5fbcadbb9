#pragma once
#include <string>

#include "kit/objects/BaseEvent.h"

namespace hm {

// Raised with a fragment's name when its cut is finished.
using DismemberOperationEvent = BaseEvent<std::string>;

}  // namespace hm
