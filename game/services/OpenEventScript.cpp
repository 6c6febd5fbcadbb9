/*
 * Sends the app-open event, then compares the present moment with the saved first launch and sends
 * the retention event when exactly one whole day lies between them. The time comes from the
 * scene's replaceable clock. When no first launch is stored, the present moment is saved and read
 * back through the same parser, so that run counts zero days.
 */
#include "game/services/OpenEventScript.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/core/SceneState.h"
#include "engine/core/Time.h"
#include "engine/storage/Settings.h"
#include "game/services/LaunchDate.h"
#include "game/services/Tavrin.h"
#include "platform/services/Attribution.h"

namespace game {

namespace {
struct Clock {
    OpenEventScript::Now now;
};
}  // namespace

void OpenEventScript::SetClock(Now now) {
    hm::SceneState<Clock>().now = std::move(now);
}

std::chrono::system_clock::time_point OpenEventScript::Current() {
    const Now& now = hm::SceneState<Clock>().now;
    return now ? now() : hm::Time::Now();
}

void OpenEventScript::OnFirstFrame() {
    hm::Attribution::TrackEvent("");
    hm::Log::Info(std::string(Tavrin::kPrefix) + "App open event tracked");
    // The program runs one scene for its whole life, so there is no scene change to survive.

    const auto now = Current();
    std::string saved = hm::Settings::GetString(LaunchDate::kKey, "");
    if (saved.empty()) {
        saved = LaunchDate::Format(now);
        hm::Settings::SetString(LaunchDate::kKey, saved);
    }
    const auto launch = LaunchDate::Parse(saved);
    if (!launch) {
        hm::Log::Warning(std::string(Tavrin::kPrefix) + "\"" + LaunchDate::kKey +
                         "\" is not a date, no retention event: " + saved);
        return;
    }
    // This measures elapsed time, not calendar dates: a first launch at 23:00 and another at 08:00
    // the next morning gives 0.
    if (LaunchDate::WholeDays(*launch, now) != 1) return;
    hm::Attribution::TrackEvent("");
    hm::Log::Info(std::string(Tavrin::kPrefix) + "Retention event tracked");
}

}  // namespace game
