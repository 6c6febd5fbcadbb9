/*
 * Makes on-screen controls follow their touch controllers. The joystick and steer animators
 * remember the authored colours and the parent rectangle on the first frame; after that, each
 * frame shows or hides the graphics, moves them to where the touch began and poses them from the
 * virtual input. The button animator only hands the hub's pressed state to an Animator.
 */
#include "kit/input/TouchscreenAnimators.h"

#include <glm/gtc/quaternion.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

namespace hm {

namespace {

// The rectangle in whose space a graphic's position is set; nullptr without a graphic, a parent or
// a RectTransform on it.
RectTransform* ParentRect(const Graphic* g) {
    GameObject* parent = g ? g->gameObject()->Parent() : nullptr;
    return parent ? parent->GetComponent<RectTransform>() : nullptr;
}

// `screen` as a point of `frame`, or nothing when the frame is squashed flat.
std::optional<glm::vec2> InFrame(const RectTransform* frame, glm::vec2 screen) {
    glm::vec2 local;
    if (!frame || !frame->ScreenPointToLocalPoint(screen, local)) return std::nullopt;
    return local;
}

void Show(Graphic* g, const glm::vec4& authored, bool shown) {
    if (!g) return;
    // Starts from the authored colour each time, so the original alpha returns after hiding, and a
    // colour set elsewhere is overwritten. Hiding by alpha leaves the object itself active.
    g->color = authored;
    if (!shown) g->color.a = 0;
}

}  // namespace

void TouchscreenJoystickAnimator::OnFirstFrame() {
    // Has to be read before OnFrame first hides the graphic, or an alpha of 0 would be remembered
    // as the authored one.
    if (Graphic* b = Base.Get()) baseColor_ = b->color;
    if (Graphic* b = Button.Get()) buttonColor_ = b->color;
    frame_ = ParentRect(Base.Get());
}

void TouchscreenJoystickAnimator::OnFrame() {
    const TouchscreenJoystickController* c = Controller.Get();
    const bool active = c && c->IsActive();
    Show(Base.Get(), baseColor_, active);
    Show(Button.Get(), buttonColor_, active);
    // While idle, the ring and knob keep their last positions, unseen.
    if (!active) return;
    Graphic* base = Base.Get();
    RectTransform* ring = base ? base->Rect() : nullptr;
    if (ring) {
        // When the conversion fails, the ring stays where it was.
        if (std::optional<glm::vec2> at = InFrame(frame_.Get(), c->StartPosition()))
            ring->anchoredPosition = *at;
    }
    if (Graphic* knob = Button.Get())
        if (RectTransform* k = knob->Rect())
            k->anchoredPosition = c->VirtualInput->Direction * (ring ? ring->Size().x : 0);
}

void TouchscreenJoystickAnimator::Reflect(TypeBuilder<TouchscreenJoystickAnimator>& t) {
    t.Base<Behaviour>();
    t.Field("Base", &TouchscreenJoystickAnimator::Base)
        .Field("Button", &TouchscreenJoystickAnimator::Button)
        .Field("Controller", &TouchscreenJoystickAnimator::Controller);
}

void TouchscreenSteerAnimator::OnFirstFrame() {
    if (Graphic* s = Steer.Get()) color_ = s->color;
    frame_ = ParentRect(Steer.Get());
}

void TouchscreenSteerAnimator::OnFrame() {
    const TouchscreenSteerController* c = Controller.Get();
    const bool active = c && c->IsActive();
    Graphic* steer = Steer.Get();
    Show(steer, color_, active);
    if (!active || !steer) return;
    RectTransform* rect = steer->Rect();
    if (!rect) return;
    // The wheel appears where the touch began, not where the finger is now.
    if (std::optional<glm::vec2> at = InFrame(frame_.Get(), c->StartPosition())) rect->anchoredPosition = *at;
    Transform* tr = steer->transform();
    // Read back first so that only z changes and the x and y rotation are kept.
    glm::vec3 euler = tr->LocalEulerAngles();
    // An axis of -0.5 with a SteerAngle of 90 turns it to -45 degrees. The angle is set outright,
    // so it does not build up over frames.
    euler.z = c->VirtualInput->Axis * SteerAngle;
    tr->SetLocalEulerAngles(euler);
}

void TouchscreenSteerAnimator::Reflect(TypeBuilder<TouchscreenSteerAnimator>& t) {
    t.Base<Behaviour>();
    t.Field("Steer", &TouchscreenSteerAnimator::Steer)
        .Field("SteerAngle", &TouchscreenSteerAnimator::SteerAngle)
        .Field("Controller", &TouchscreenSteerAnimator::Controller);
}

void InputButtonAnimator::OnFrame() {
    const InputHubController* h = hub.Get();
    // Copied every frame instead of on press events, so the Animator's value follows the hub even
    // when the hub switches to another device's record.
    if (Animator* a = animator_.Get(); a && h && h->Input) a->SetBool("IsPressed", h->Input->isPressed());
}

void InputButtonAnimator::Reflect(TypeBuilder<InputButtonAnimator>& t) {
    t.Base<Behaviour>();
    t.Field("hub", &InputButtonAnimator::hub);
}

}  // namespace hm
