#pragma once
#include <filesystem>
#include <string>

namespace hm {

// The publisher's service settings, read from a JSON file at start (content/config/services.json):
//   {"attribution": {"appToken": "...", "environment": "production"}}
// Values stay out of the code so that a build for another store or a test environment changes only the
// file.
struct ServicesConfig {
    std::string attributionAppToken;
    std::string attributionEnvironment = "production";

    // The settings of `file`. A missing or broken file, or a token that is not 12 lowercase letters and
    // digits, gives false with `error` naming the file and the reason.
    static bool Read(const std::filesystem::path& file, ServicesConfig& out, std::string& error);
    static bool ValidAppToken(const std::string& token);
};

}  // namespace hm
