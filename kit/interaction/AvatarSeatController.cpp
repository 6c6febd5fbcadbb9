/*
 * Seats an avatar by moving its transform under the seat, and lets it out by moving it to the
 * carrier's parent. The first frame ties the receiver's use to Enter and the exit button's press
 * to Exit. Each checks Occupied, raises its event and then leaves the move and the physics to
 * SetSenderSeatState. No flag is stored: the seat's child count is the whole state.
 */
#include "kit/interaction/AvatarSeatController.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "kit/camera/CameraCollisionController.h"
#include "kit/input/AvatarOverallInput.h"
#include "kit/interaction/InteractionSenderController.h"

namespace hm {

std::string AvatarSeatController::Where() const {
    return "AvatarSeatController on \"" + gameObject()->Name() + "\": ";
}

bool AvatarSeatController::Occupied() const {
    return transform()->ChildCount() > 0;
}

void AvatarSeatController::OnFirstFrame() {
    if (InteractionReceiverController* r = InteractionReceiver.Get())
        r->OnInteractionPerform.AddListener(this, [this](InteractionSenderController* s) { Enter(s); });
    else
        Log::Error(Where() + "no InteractionReceiver");
    AvatarOverallInput* input = gameObject()->GetComponentInParent<AvatarOverallInput>();
    // The button is looked up once, so changing ExitButton after the first frame has no effect.
    VirtualInputComponent* exit = input ? input->Find(ExitButton) : nullptr;
    if (exit)
        exit->OnPress.AddListener(this, [this] { Exit(); });
    else
        Log::Error(Where() + "no input record on the seat or above with \"" + ExitButton + "\"");
    // Checked here only to report the problem early; SetSenderSeatState looks for the carrier
    // again at each use.
    if (!gameObject()->GetComponentInParent<CameraCollisionController>(true))
        Log::Error(Where() + "no CameraCollisionController on the seat or above to carry it");
}

void AvatarSeatController::Enter(InteractionSenderController* sender) {
    // Using a taken seat does nothing and raises no event.
    if (!sender || Occupied()) return;
    // Raised before the move, so listeners still find the seat empty; likewise OnExit finds the
    // avatar still seated.
    OnEnter.Invoke();
    SetSenderSeatState(sender->transform(), true);
}

void AvatarSeatController::Exit() {
    if (!Occupied()) return;
    OnExit.Invoke();
    // The first child is taken to be the avatar, which holds as long as nothing else is put under
    // the seat.
    SetSenderSeatState(transform()->GetChild(0), false);
}

void AvatarSeatController::SetSenderSeatState(Transform* sender, bool isUsingSeat) {
    if (!sender) return;
    auto* carrierController = gameObject()->GetComponentInParent<CameraCollisionController>(true);
    if (!carrierController) {
        Log::Error(Where() + "no CameraCollisionController on the seat or above to carry it");
        return;
    }
    Transform* carrier = carrierController->transform();
    // The avatar's own body: one found above it inside the carrier is the vehicle's, not the avatar's.
    auto ownBody = [&]() -> Rigidbody* {
        Rigidbody* b = sender->gameObject()->GetComponentInParent<Rigidbody>(true);
        return b && (b->transform() == sender || !b->transform()->IsChildOf(carrier)) ? b : nullptr;
    };
    // The body is looked up while the avatar is outside the carrier: before the move when seating,
    // after it when releasing. From under the seat, the search upwards could reach the vehicle's
    // body instead.
    Rigidbody* body = isUsingSeat ? ownBody() : nullptr;
    sender->SetParent(isUsingSeat ? transform() : carrier->Parent(), true);
    if (!isUsingSeat) body = ownBody();
    // An avatar without a body of its own is still moved; only the physics below is skipped.
    if (!body) return;
    body->SetIsKinematic(isUsingSeat);
    body->SetDetectCollisions(!isUsingSeat);
    // Stays zero when seating, and when the carrier has no body to take a speed from. The avatar
    // has already left the carrier here, so the search below it cannot return the avatar's own
    // body.
    glm::vec3 velocity{0};
    if (!isUsingSeat)
        if (Rigidbody* carried = carrier->gameObject()->GetComponentInChildren<Rigidbody>())
            velocity = carried->Velocity();
    body->SetVelocity(velocity);
    // Putting a body to sleep stops it, so an avatar leaving a moving carrier stays awake to keep its
    // speed; a still one settles at once instead of sliding off the seat's pose.
    if (velocity == glm::vec3(0)) body->Sleep();
}

void AvatarSeatController::Reflect(TypeBuilder<AvatarSeatController>& t) {
    t.Base<Behaviour>();
    t.Field("ExitButton", &AvatarSeatController::ExitButton)
        .Field("InteractionReceiver", &AvatarSeatController::InteractionReceiver)
        .Field("OnEnter", &AvatarSeatController::OnEnter)
        .Field("OnExit", &AvatarSeatController::OnExit);
}

}  // namespace hm
