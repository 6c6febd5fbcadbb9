#include "platform/services/Haptics.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

namespace hm {

namespace {
// The vibrations asked of the device.
struct Motor {
    int requests = 0;
};
}  // namespace

void Haptics::Vibrate(int milliseconds) {
    if (milliseconds <= 0) return;
    ++Runtime::Current().Part<Motor>().requests;
    Log::Debug("vibrate " + std::to_string(milliseconds) + " ms");
}

int Haptics::Requests() {
    return Runtime::Current().Part<Motor>().requests;
}

}  // namespace hm
