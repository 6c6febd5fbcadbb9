#pragma once
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflection.h"
#include "kit/objects/ComponentBaseConfiguration.h"

namespace hm {

// A scene-bound event raised when a configuration switches to the mode of that name.
struct ConfigurationEvent {
    std::string name;
    BoundEvent Event;

    static void Reflect(TypeBuilder<ConfigurationEvent>& t) {
        t.Field("name", &ConfigurationEvent::name);
        t.Field("Event", &ConfigurationEvent::Event);
    }
};

// Raises the event of the first entry whose name equals the mode a configuration switches to.
class ConfigurationEventController : public Behaviour {
public:
    Ref<ComponentBaseConfiguration> Configuration;
    std::vector<ConfigurationEvent> ModeEvents;

    static void Reflect(TypeBuilder<ConfigurationEventController>& t);

protected:
    void OnCreate() override;

private:
    void OnModeSwitched(const std::string& mode);
};

}  // namespace hm
