/*
 * Links two avatars' input records and copies the entries whose names both have. SetOtherAvatar
 * works out the shared names once per connection and switches the component on or off; OnFrame
 * then walks that list. Sending and Receiving turn the mode into a source and a target, so the
 * rest of the code does not ask for the direction. Entries added to a record after connecting are
 * not picked up until another connection is made.
 */
#include "kit/input/InputTransferController.h"

#include "kit/objects/FieldMarker.h"
#include "kit/objects/ReadOnlyField.h"

namespace hm {

AvatarOverallInput* InputTransferController::Receiving() const {
    return mode == TransferMode::Send ? OtherAvatar.Get() : record.Get();
}
AvatarOverallInput* InputTransferController::Sending() const {
    return mode == TransferMode::Send ? record.Get() : OtherAvatar.Get();
}

void InputTransferController::OnCreate() {
    record = GetComponent<AvatarOverallInput>();
    // The avatar the file connects is connected the way a binding would.
    AvatarOverallInput* authored = OtherAvatar.Get();
    // Cleared first, because SetOtherAvatar returns at once when it is given the avatar already
    // stored and would then build no list.
    OtherAvatar = nullptr;
    // With no authored avatar the call below returns early and does not touch the enabled state,
    // so it is set here.
    SetEnabled(false);
    SetOtherAvatar(authored);
}

void InputTransferController::SetOtherAvatar(AvatarOverallInput* avatar) {
    if (avatar == OtherAvatar.Get()) return;
    if (OtherAvatar.Get()) {
        // Has to run before OtherAvatar is replaced: when sending, Receiving is the old avatar,
        // whose buttons would otherwise stay as last copied. When receiving, it is this avatar's
        // own record.
        if (AvatarOverallInput* receiving = Receiving())
            for (const std::string& name : ConnectedInputs)
                if (VirtualInputComponent* e = receiving->Find(name)) e->Reset();
    }
    OtherAvatar = avatar;
    ConnectedInputs.clear();
    // An avatar is not connected to its own record, which would only copy entries onto themselves.
    const bool connected = avatar && avatar != record.Get() && record.Get();
    SetEnabled(connected);
    if (!connected) return;
    const auto& others = avatar->inputs();
    // With Move and Jump here and Jump and Fire on the other side, only Jump is listed.
    for (const auto& [name, value] : record->inputs())
        if (others.count(name)) ConnectedInputs.push_back(name);
}

void InputTransferController::OnFrame() {
    AvatarOverallInput* from = Sending();
    AvatarOverallInput* to = Receiving();
    if (!from || !to) return;
    for (const std::string& name : ConnectedInputs) {
        const VirtualInputComponent* s = from->Find(name);
        VirtualInputComponent* d = to->Find(name);
        // Names are looked up every frame, so an entry that has since gone from either side is
        // passed over.
        if (!s || !d) continue;
        // The receiving entry's type selects the field to copy.
        switch (d->Type) {
            case InputType::Button:
                d->SetPressed(s->isPressed());
                break;
            case InputType::Direction:
                d->Direction = s->Direction;
                break;
            case InputType::Axis:
                d->Axis = s->Axis;
                break;
        }
    }
}

void InputTransferController::Reflect(TypeBuilder<InputTransferController>& t) {
    t.Base<Behaviour>();
    MarkField(t.Field("OtherAvatar", &InputTransferController::OtherAvatar), ReadOnlyField(false));
    t.Field("mode", &InputTransferController::mode)
        .Field("record", &InputTransferController::record)
        .Field("ConnectedInputs", &InputTransferController::ConnectedInputs);
    t.Method("SetOtherAvatar", &InputTransferController::SetOtherAvatar);
}

}  // namespace hm
