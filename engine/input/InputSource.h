#pragma once
#include <vector>

#include "engine/input/InputEvent.h"

namespace hm {

enum class CursorLockMode { None, Locked, Confined };

// Where Input gets its events from once per frame: SDL on a device, a script in tests and for the bot.
class InputSource {
public:
    virtual ~InputSource() = default;
    // Appends everything that happened since the previous call.
    virtual void Pump(std::vector<InputEvent>& out) = 0;
    // Asks the platform to show the cursor state; sources without a cursor ignore it.
    virtual void ApplyCursor(CursorLockMode mode, bool visible) {}
};

}  // namespace hm
