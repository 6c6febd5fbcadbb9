/*
 * Counts vibration requests of positive length for the whole process and logs each one; others
 * leave no trace.
 */
#include "platform/services/Haptics.h"

#include <string>

#include "engine/core/Log.h"

namespace hm {

namespace {
int requests = 0;
}

void Haptics::Vibrate(int milliseconds) {
    if (milliseconds <= 0) return;
    ++requests;
    Log::Debug("vibrate " + std::to_string(milliseconds) + " ms");
}

int Haptics::Requests() {
    return requests;
}

}  // namespace hm
