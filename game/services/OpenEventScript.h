#pragma once
#include <chrono>
#include <functional>

#include "engine/core/Behaviour.h"

namespace game {

// At its first frame: the app-open attribution event, then the next-day retention event when this
// launch comes 24 to 48 hours after the first one (whose time it saves under "LaunchDate").
class OpenEventScript : public hm::Behaviour {
public:
    using Now = std::function<std::chrono::system_clock::time_point()>;
    // The clock the retention check of the running scene reads; the engine's wall clock when empty. For tests
    // and for repeatable runs.
    static void SetClock(Now now);

    static void Reflect(hm::TypeBuilder<OpenEventScript>& t) { t.Base<hm::Behaviour>(); }

protected:
    void OnFirstFrame() override;

private:
    static std::chrono::system_clock::time_point Current();
};

}  // namespace game
