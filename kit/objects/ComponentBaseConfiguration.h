#pragma once
#include <string>

#include "engine/core/Behaviour.h"
#include "kit/objects/BaseEvent.h"

namespace hm {

// The base of configuration components with named modes. Setting the active mode to a different name
// raises OnActiveModeSwitched with it, so listeners such as ConfigurationEventController hear every
// switch whichever subclass makes it. Scene files may bind calls to it too; they receive the mode.
class ComponentBaseConfiguration : public Behaviour {
public:
    using ModeSwitchedEvent = BaseEvent<std::string>;
    ModeSwitchedEvent OnActiveModeSwitched;
    // The active mode as stored with the object (subclasses keep their mode here).
    std::string ActiveMode;

    virtual std::string activeMode() const { return mode_; }
    virtual void SetActiveMode(const std::string& mode);

    static void Reflect(TypeBuilder<ComponentBaseConfiguration>& t);

protected:
    // For subclasses that keep the mode elsewhere and raise the event themselves.
    void RaiseModeSwitched(const std::string& mode) { OnActiveModeSwitched.Invoke(mode); }

private:
    std::string mode_;
};

}  // namespace hm
