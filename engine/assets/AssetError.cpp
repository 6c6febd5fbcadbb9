/*
 * Joins an error's parts into its message and keeps each part for callers.
 */
#include "engine/assets/AssetError.h"

#include <utility>

namespace hm {

namespace {
std::string Compose(const std::string& file, const std::string& location, const std::string& reason) {
    return location.empty() ? file + ": " + reason : file + ": " + location + ": " + reason;
}
}  // namespace

// The base is initialised first, so Compose reads the strings before they are moved from.
AssetError::AssetError(std::string file, std::string location, std::string reason)
    : std::runtime_error(Compose(file, location, reason)),
      file_(std::move(file)),
      location_(std::move(location)),
      reason_(std::move(reason)) {}

}  // namespace hm
