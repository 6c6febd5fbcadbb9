#pragma once
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "kit/input/AvatarOverallInput.h"

namespace hm {

// Moves its object (a free camera, usually) from the avatar's input: a two-axis direction across, two
// buttons up and down. Full input moves Speed per sixtieth of a second of real time, whatever the
// frame rate.
class CameraMovementController : public Behaviour {
public:
    enum class MotionType { Local = 0, Global = 1 };  // own rotation, or heading only

    std::string HorizontalDirection = "CameraHorizontal";
    std::string RiseButton = "CameraRise";
    std::string DescendButton = "CameraDescend";
    Ref<AvatarOverallInput> input;  // in the parents, found when first enabled
    MotionType Motion = MotionType::Local;
    float Speed = 0.1f;
    static constexpr float kReferenceRate = 60.0f;  // frames a second that Speed is the step of

    void ToggleMotionType();

    static void Reflect(TypeBuilder<CameraMovementController>& t);

protected:
    void OnEnable() override;
    void OnLateFrame() override;

private:
    bool found_ = false;
};

HM_ENUM_NAMES(CameraMovementController::MotionType, {"Local", CameraMovementController::MotionType::Local},
              {"Global", CameraMovementController::MotionType::Global})

}  // namespace hm
