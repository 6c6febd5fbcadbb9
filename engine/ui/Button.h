#pragma once
#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/core/Reflection.h"
#include "engine/core/Routine.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerEvents.h"

namespace hm {

// Clicks: a press and release over the same button. Raises the designer-bound onClick listeners, then
// the code listeners of Clicked. While not interactable it ignores the pointer and tints its graphic.
// A press squeezes the button to pressScale; the release springs it back past its size and settles
// within punchTime (real seconds, so slow motion does not drag it). The squeeze multiplies whatever
// scale the button has, and yields to anything else that sets the scale meanwhile (a tween showing or
// hiding the button), so it never leaves a button at the wrong size. pressScale 1 turns it off.
class Button final : public Behaviour,
                     public IPointerDownHandler,
                     public IPointerUpHandler,
                     public IPointerClickHandler {
public:
    bool interactable = true;
    Ref<Graphic> targetGraphic;  // found on the same object when not set
    glm::vec4 normalColor{1};
    glm::vec4 pressedColor{0.78f, 0.78f, 0.78f, 1};
    glm::vec4 disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    float pressScale = 0.9f;
    float punchTime = 0.3f;
    BoundEvent onClick;
    Event<> Clicked;

    bool Interactable() const { return interactable; }
    void SetInteractable(bool on);
    // Raises the listeners as a click would (only while interactable and active).
    void Click();

    void OnPointerDown(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;
    void OnPointerClick(PointerEventData& e) override;

    static void Reflect(TypeBuilder<Button>& t);

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void Tint();
    Routine Squeeze();
    void EndSqueeze();
    // The factor of the squeeze at `t` seconds after the press (held) or the release.
    float SqueezeAt(double sincePress, double sinceRelease) const;
    bool pressed_ = false;
    double pressedAt_ = 0, releasedAt_ = -1;
    RoutineHandle squeeze_;
    bool squeezing_ = false;
    glm::vec3 squeezeBase_{1}, squeezeWritten_{1};  // the size before the squeeze, and the last one set
};

}  // namespace hm
