#pragma once
#include <string>
#include <string_view>

namespace hm {

enum class AttributionLogLevel { Verbose, Info, Warn, Error, Suppress };

struct AttributionConfig {
    std::string appToken;
    std::string environment = "production";
    // The SDK may be told to be silent only when this was allowed at construction.
    bool allowSuppressLogLevel = false;
    AttributionLogLevel logLevel = AttributionLogLevel::Info;
    bool preinstallTracking = false;
};

// The attribution SDK: started once with its configuration (again on every return from a pause), then
// tracks events. Each start and each event is one JSON line in <Services::DataDir()>/attribution.jsonl;
// the app token never goes into a log.
class Attribution {
public:
    static constexpr std::string_view kName = "Trailmark";
    static constexpr std::string_view kFileName = "attribution.jsonl";

    // False (with an error) when the token is not a valid app token; the SDK then stays stopped.
    static bool Start(const AttributionConfig& config);
    static bool Started();
    // Before a start the event is dropped with a warning, as the SDK would.
    static bool TrackEvent(std::string_view eventToken);
    static const AttributionConfig& Config();
    // Back to not started; for tests.
    static void Reset();
};

}  // namespace hm
