#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "kit/input/VirtualInputComponent.h"
#include "kit/objects/BaseEvent.h"

namespace hm {

// An avatar's input record: its named virtual inputs, which the input hubs of the player controlling it
// write and the kit's consumers read, plus what the view camera writes back.
class AvatarOverallInput : public Behaviour {
public:
    using InputMap = std::map<std::string, std::shared_ptr<VirtualInputComponent>, std::less<>>;

    // Kept public for the file and the authoring tool; code goes through HasPlayer.
    bool hasPlayer = false;
    BaseEvent<> OnPlayerEnter;
    BaseEvent<> OnPlayerExit;
    glm::vec3 CameraPosition{0};
    glm::quat LookRotation{1, 0, 0, 0};
    glm::vec3 LookPosition{0};
    // The on-screen control layout shown while a player controls this avatar.
    Ref<GameObject> AvatarLayout;
    std::vector<InputEntry> Inputs;

    bool HasPlayer() const { return hasPlayer; }
    // A change raises OnPlayerEnter or OnPlayerExit before it is stored.
    void SetHasPlayer(bool value);

    // Name to record, built from Inputs at the first call (the records are shared with Inputs, in list
    // order; a repeated name is reported and the first one kept). Later changes to Inputs are not seen.
    const InputMap& inputs();
    // The record named `name`, or nullptr.
    VirtualInputComponent* Find(std::string_view name);

    static void Reflect(TypeBuilder<AvatarOverallInput>& t);

private:
    InputMap map_;
    bool built_ = false;
};

}  // namespace hm
