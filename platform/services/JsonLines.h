#pragma once
#include <string_view>

#include <nlohmann/json.hpp>

namespace hm {

// Appends one JSON line to <Services::DataDir()>/<fileName>. False when there is no data directory or
// the file cannot be written; each cause is logged once, and nothing is thrown: a service log never
// stops the game.
bool AppendJsonLine(std::string_view fileName, const nlohmann::json& line);

}  // namespace hm
