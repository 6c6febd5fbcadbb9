#pragma once
#include <optional>
#include <string>

#include "engine/core/Value.h"

namespace hm {

// The kinds a Value holds, in the order of its alternatives.
enum class ValueKind { None, Bool, Int, Float, Text, Vec2, Vec3, Vec4, Quat, Object, Record };

inline ValueKind KindOf(const Value& v) {
    return static_cast<ValueKind>(v.index());
}

// A value as a different kind, the way links between members carry values over: numbers and booleans
// convert among each other and to and from text; every other kind converts only to itself. Floats
// become text with two decimals ("1.50"), whole numbers as they are, booleans as "true" or "false".
// Text becomes a number only when all of it is one ("1.5", " 2 "; "1.5" is no whole number), a
// boolean when it is "true" or "false" in any case. A float becomes a whole number rounded to the
// nearest (halves to even), if it is in range. Nothing when the value does not convert.
std::optional<Value> ConvertValue(const Value& v, ValueKind to);

// A float as links write it into text: two decimals, always.
std::string FormatFloat(float f);

}  // namespace hm
