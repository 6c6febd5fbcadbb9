#pragma once
#include <string_view>

namespace game {

// The publisher's log writer. Its messages are for the publisher's own builds; this game writes none.
class Tavrin {
public:
    static constexpr std::string_view kPrefix = "[Tavrin SDK] ";
    static void WriteLogMessage(std::string_view message) { (void)message; }
};

}  // namespace game
