/*
 * Starts attribution from settings that are kept in the current runtime once read. Initialize and
 * StartAttribution take the same path: Read returns the kept settings or loads them, and their
 * token and environment go into the config passed to the SDK. Reset empties the kept copy.
 */
#include "game/services/AttributionWrapper.h"

#include <optional>
#include <string>

#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "game/services/Tavrin.h"
#include "platform/services/Attribution.h"
#include "platform/services/ServicesConfig.h"

namespace game {

namespace {
// Stays empty after a failed read, so the next start tries the file again.
struct ReadConfig {
    std::optional<hm::ServicesConfig> config;
};

std::optional<hm::ServicesConfig>& Settings() {
    return hm::Runtime::Current().Part<ReadConfig>().config;
}

// The settings file, read the first time they are needed. A fault is logged (naming the file) every time
// a start is attempted, so a broken file stays visible.
const hm::ServicesConfig* Read() {
    if (Settings()) return &*Settings();
    std::string error;
    hm::ServicesConfig c;
    try {
        // Faults arrive in two ways, as false with the reason in error or as a thrown AssetError;
        // both end in a log line and null.
        if (!hm::ServicesConfig::Read(hm::Assets::Resolve(AttributionWrapper::kConfigFile), c, error)) {
            hm::Log::Error(std::string(Tavrin::kPrefix) + "attribution not started: " + error);
            return nullptr;
        }
    } catch (const hm::AssetError& e) {
        hm::Log::Error(std::string(Tavrin::kPrefix) + "attribution not started: " + e.what());
        return nullptr;
    }
    // Stored only after a complete read. Callers get a pointer into this copy, which Reset
    // invalidates.
    Settings() = c;
    return &*Settings();
}
}  // namespace

void AttributionWrapper::Initialize() {
    StartAttribution();
}

void AttributionWrapper::StartAttribution() {
    const hm::ServicesConfig* settings = Read();
    if (!settings) return;
    hm::AttributionConfig config;
    config.appToken = settings->attributionAppToken;
    config.environment = settings->attributionEnvironment;
    config.allowSuppressLogLevel = true;
    config.logLevel = hm::AttributionLogLevel::Suppress;
    config.preinstallTracking = true;
    if (!hm::Attribution::Start(config)) return;
    hm::Log::Info(std::string(Tavrin::kPrefix) + std::string(hm::Attribution::kName) + " initialized");
}

void AttributionWrapper::Reset() {
    Settings().reset();
}

}  // namespace game
