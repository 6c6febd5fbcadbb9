#pragma once
// The JSON library and the readers the loaders share, for the code that reads or writes files.
// Reflection.h only names the JSON type, so that declaring a component does not compile the library.
#include <nlohmann/json.hpp>

#include "engine/core/Reflection.h"

namespace hm {

// A colour: "#rrggbb", "#rrggbbaa", [r, g, b] (opaque) or [r, g, b, a].
void ReadColor(const Json& j, glm::vec4& out, LoadContext& ctx);

}  // namespace hm
