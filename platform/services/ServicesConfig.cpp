/*
 * Reads the service settings through a chain of checks, each leaving with a message that names the
 * file and usually the JSON location.
 */
#include "platform/services/ServicesConfig.h"

#include <fstream>

#include <nlohmann/json.hpp>

namespace hm {

bool ServicesConfig::ValidAppToken(const std::string& token) {
    if (token.size() != 12) return false;
    for (char c : token)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
    return true;
}

bool ServicesConfig::Read(const std::filesystem::path& file, ServicesConfig& out, std::string& error) {
    const std::string name = file.string();
    std::ifstream in(file, std::ios::binary);
    // The comma operator assigns the message first; the value returned is the false after it.
    if (!in) return error = name + ": cannot open the file", false;
    // With exceptions switched off, a syntax error yields a discarded value instead of throwing.
    nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    if (j.is_discarded()) return error = name + ": not valid JSON", false;
    // Tested before the lookup because operator[] throws on an array or a string and would insert
    // a null for a missing key.
    const nlohmann::json* a = j.is_object() && j.contains("attribution") ? &j["attribution"] : nullptr;
    if (!a || !a->is_object()) return error = name + ": /attribution: expected an object", false;
    if (!a->contains("appToken") || !(*a)["appToken"].is_string())
        return error = name + ": /attribution/appToken: expected a string", false;
    // Filled locally, so a failure leaves out untouched and an absent environment keeps
    // "production".
    ServicesConfig c;
    c.attributionAppToken = (*a)["appToken"].get<std::string>();
    if (!ValidAppToken(c.attributionAppToken))
        return error = name + ": /attribution/appToken: expected 12 lowercase letters and digits", false;
    if (a->contains("environment")) {
        if (!(*a)["environment"].is_string() ||
            ((*a)["environment"] != "production" && (*a)["environment"] != "sandbox"))
            return error = name + ": /attribution/environment: expected \"production\" or \"sandbox\"", false;
        c.attributionEnvironment = (*a)["environment"].get<std::string>();
    }
    out = std::move(c);
    return true;
}

}  // namespace hm
