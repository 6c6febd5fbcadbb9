#include "kit/objects/MaterialOffsetAnimator.h"

#include <glm/vec2.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/render/Renderer.h"

namespace hm {

void MaterialOffsetAnimator::OnEnable() {
    renderer = gameObject()->GetComponent<Renderer>();
    if (!renderer) {
        Log::Error("MaterialOffsetAnimator on \"" + gameObject()->Name() + "\": no renderer on the object");
        return;
    }
    if (Frames <= 0) {
        Log::Error("MaterialOffsetAnimator on \"" + gameObject()->Name() + "\": Frames must be 1 or more");
        return;
    }
    routine_ = StartRoutine(Animate());
}

void MaterialOffsetAnimator::OnDisable() {
    StopRoutine(routine_);
}

Routine MaterialOffsetAnimator::Animate() {
    const glm::vec2 axis = Axis == OffsetAxis::X ? glm::vec2(1, 0) : glm::vec2(0, 1);
    // Each step is due a whole number of frame lengths after the start, rather than a frame length after
    // the frame that showed the last one: a wait ends only at a frame, and those late ends would add up.
    double due = Time::UnscaledTimeSinceStart();
    for (;;) {
        if (Renderer* r = renderer.Get())
            if (Material* m = r->GetMaterial())
                m->mainTextureOffset = axis * (static_cast<float>(currentFrame) / static_cast<float>(Frames));
        due += Framerate;
        co_await RealSeconds(due - Time::UnscaledTimeSinceStart());
        currentFrame = (currentFrame + 1) % Frames;
    }
}

void MaterialOffsetAnimator::Reflect(TypeBuilder<MaterialOffsetAnimator>& t) {
    t.Base<Behaviour>();
    t.Field("Frames", &MaterialOffsetAnimator::Frames)
        .Mark("within", "1 4096")
        .Field("Framerate", &MaterialOffsetAnimator::Framerate)
        .Mark("within", "0.001 3600")
        .Field("Axis", &MaterialOffsetAnimator::Axis)
        .Field("renderer", &MaterialOffsetAnimator::renderer)
        .Field("currentFrame", &MaterialOffsetAnimator::currentFrame);
}

}  // namespace hm
