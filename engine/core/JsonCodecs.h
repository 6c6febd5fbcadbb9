#pragma once
// The JSON library, for the code that reads or writes files. Reflection.h only names the JSON type, so
// that declaring a component does not compile the library; its field readers are compiled once, with
// the library, in Reflection.cpp.
#include <nlohmann/json.hpp>

#include "engine/core/Reflection.h"
