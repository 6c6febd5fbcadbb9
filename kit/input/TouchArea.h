#pragma once
#include <optional>

#include "engine/input/Input.h"
#include "engine/ui/RectTransform.h"

namespace hm {

// The first touch of the frame inside the screen rectangle between `area`'s anchors, taken as fractions
// of the screen (left and bottom edges in, right and top out). A rectangle without width or height
// holds no touch.
std::optional<Touch> FirstTouchIn(const RectTransform& area);

}  // namespace hm
