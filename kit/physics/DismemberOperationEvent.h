#pragma once
#include <string>

#include "engine/core/BindableEvent.h"

namespace hm {

// Raised with a fragment's name when its cut is finished.
using DismemberOperationEvent = BindableEvent<std::string>;

}  // namespace hm
