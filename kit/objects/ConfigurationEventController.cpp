/*
 * Turns a configuration's mode switches into scene-bound events: OnCreate subscribes to the
 * referenced configuration, and each switch it raises is logged and matched by name against
 * ModeEvents.
 */
#include "kit/objects/ConfigurationEventController.h"

#include "engine/core/Log.h"

namespace hm {

void ConfigurationEventController::OnCreate() {
    ComponentBaseConfiguration* c = Configuration.Get();
    if (!c) return;
    c->OnActiveModeSwitched.AddListener(this, [this](const std::string& mode) { OnModeSwitched(mode); });
}

void ConfigurationEventController::OnModeSwitched(const std::string& mode) {
    Log::Info("Active mode = " + mode);
    for (const ConfigurationEvent& e : ModeEvents) {
        // The first matching entry wins and later duplicates stay silent; a mode without an entry
        // is only logged.
        if (e.name != mode) continue;
        e.Event.Invoke();
        return;
    }
}

void ConfigurationEventController::Reflect(TypeBuilder<ConfigurationEventController>& t) {
    t.Base<Behaviour>();
    t.Field("Configuration", &ConfigurationEventController::Configuration);
    t.Field("ModeEvents", &ConfigurationEventController::ModeEvents);
}

}  // namespace hm
