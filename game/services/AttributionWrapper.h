#pragma once
#include <string_view>

namespace game {

// Starts the attribution SDK with the settings of content/config/services.json (read once, at the
// first start). The publisher's services call Initialize when their analytics providers start and
// StartAttribution again on every return from a pause.
class AttributionWrapper {
public:
    static constexpr std::string_view kConfigFile = "config/services.json";

    static void Initialize();
    static void StartAttribution();
    // Forgets the settings read; for tests.
    static void Reset();
};

}  // namespace game
