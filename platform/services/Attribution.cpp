/*
 * Stands in for an attribution SDK by writing its start and tracked events as JSON lines. Start
 * checks the token, stores the configuration in a State kept by the current Runtime and opens the
 * way for TrackEvent, which drops events until then. Reset returns to the state before the start.
 */
#include "platform/services/Attribution.h"

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "platform/services/JsonLines.h"
#include "platform/services/ServicesConfig.h"

namespace hm {

namespace {
struct State {
    AttributionConfig config;
    bool started = false;
    bool toldNotStarted = false;
};
State& state() {
    return Runtime::Current().Part<State>();
}
std::string_view LevelName(AttributionLogLevel l) {
    switch (l) {
        case AttributionLogLevel::Verbose:
            return "verbose";
        case AttributionLogLevel::Info:
            return "info";
        case AttributionLogLevel::Warn:
            return "warn";
        case AttributionLogLevel::Error:
            return "error";
        case AttributionLogLevel::Suppress:
            return "suppress";
    }
    return "info";
}
// Silences only the informational start message; errors, warnings and the JSON lines are still
// written.
bool Quiet() {
    const AttributionConfig& c = state().config;
    return c.allowSuppressLogLevel && c.logLevel == AttributionLogLevel::Suppress;
}
}  // namespace

bool Attribution::Start(const AttributionConfig& config) {
    // A refused token leaves the state alone, so an earlier successful start stays in force with
    // its configuration.
    if (!ServicesConfig::ValidAppToken(config.appToken)) {
        Log::Error(
            "[Tavrin SDK] attribution: the app token is not 12 lowercase letters and digits; not started");
        return false;
    }
    State& s = state();
    // Copied before the level is corrected, so Config() and the log line show Info where Suppress
    // was not allowed.
    s.config = config;
    // A suppressed level counts only where the configuration allowed it, as with the real SDK.
    if (!config.allowSuppressLogLevel && config.logLevel == AttributionLogLevel::Suppress)
        s.config.logLevel = AttributionLogLevel::Info;
    s.started = true;
    AppendJsonLine(kFileName, {{"event", "start"},
                               {"environment", s.config.environment},
                               {"logLevel", std::string(LevelName(s.config.logLevel))},
                               {"preinstallTracking", s.config.preinstallTracking}});
    if (!Quiet()) Log::Info(std::string("[") + std::string(kName) + "]: started in " + s.config.environment);
    return true;
}

bool Attribution::Started() {
    return state().started;
}

bool Attribution::TrackEvent(std::string_view eventToken) {
    State& s = state();
    if (!s.started) {
        // Warns on the first dropped event only; the rest return false silently until Reset clears
        // the flag.
        if (!s.toldNotStarted) Log::Warning("[Tavrin SDK] attribution: an event before the start is dropped");
        s.toldNotStarted = true;
        return false;
    }
    // The result tells whether the line was written, so false can also mean a failed write after a
    // good start.
    return AppendJsonLine(kFileName, {{"event", "track"}, {"token", std::string(eventToken)}});
}

const AttributionConfig& Attribution::Config() {
    return state().config;
}

void Attribution::Reset() {
    state() = State{};
}

}  // namespace hm
