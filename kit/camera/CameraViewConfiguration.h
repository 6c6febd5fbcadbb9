#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Ref.h"
#include "kit/camera/CameraConfiguration.h"
#include "kit/objects/ComponentBaseConfiguration.h"
#include "kit/objects/ConfigurationBase.h"

namespace hm {

class CameraViewController;

// On an avatar: its named camera modes. Selecting one hands its settings to the view controller of the
// rig below the avatar; the view's rotation and distance carry over. Some modes form a cycle the player
// steps through (scenes bind SelectInCycle and ReturnToCycle to input events).
class CameraViewConfiguration : public ComponentBaseConfiguration {
public:
    using CameraConfiguration = hm::CameraConfiguration;
    using Entry = ConfigurationBase<CameraConfiguration>;
    std::vector<Entry> Configurations;
    Ref<CameraViewController> camController;  // found at the last mode change
    int cycleActiveMode = 0;                  // index into Configurations

    std::string activeMode() const override { return ActiveMode; }
    // An unknown name keeps the current mode, or falls back to the first one when there is no valid
    // current mode. Without a view controller below, nothing changes. A new name raises
    // OnActiveModeSwitched.
    void SetActiveMode(const std::string& mode) override;
    void SelectInCycle(bool scrollForward);
    // Back to the current cycle mode after a mode outside the cycle was selected by name.
    void ReturnToCycle();

    static void Reflect(TypeBuilder<CameraViewConfiguration>& t);

protected:
    // The mode of the first entry named `key`, or nullptr.
    const CameraConfiguration* operator[](std::string_view key) const;
};

}  // namespace hm
