#pragma once
#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/core/Reflection.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerEvents.h"

namespace hm {

// Clicks: a press and release over the same button. Raises the designer-bound onClick listeners, then
// the code listeners of Clicked. While not interactable it ignores the pointer and tints its graphic.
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
    bool pressed_ = false;
};

}  // namespace hm
