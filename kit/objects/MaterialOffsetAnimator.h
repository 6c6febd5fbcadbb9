#pragma once
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflection.h"
#include "engine/core/Routine.h"

namespace hm {

class Renderer;

enum class OffsetAxis { X = 0, Y = 1 };

// A flip-book: steps the main texture offset of its renderer's own material through Frames frames laid
// out along Axis, one every Framerate seconds of real time, so a paused or slowed game keeps the loop
// (a screen, a flame) at its pace. Disabling pauses it on the frame it shows.
class MaterialOffsetAnimator : public Behaviour {
public:
    int Frames = 5;
    float Framerate = 0.1f;  // seconds per frame
    OffsetAxis Axis = OffsetAxis::Y;
    Ref<Renderer> renderer;
    int currentFrame = 0;

    static void Reflect(TypeBuilder<MaterialOffsetAnimator>& t);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    Routine Animate();
    RoutineHandle routine_;
};

}  // namespace hm

HM_ENUM_NAMES(hm::OffsetAxis, {"X", hm::OffsetAxis::X}, {"Y", hm::OffsetAxis::Y})
