/*
 * Keeps an avatar's player flag and finds its inputs by name. The name map is built from the
 * Inputs list on first use, and Find goes through it, so the list must be complete before the
 * first lookup.
 */
#include "kit/input/AvatarOverallInput.h"

#include "engine/core/Log.h"
#include "kit/objects/FieldMarker.h"
#include "kit/objects/QuaternionField.h"
#include "kit/objects/ReadOnlyField.h"

namespace hm {

// Listeners run while hasPlayer still holds the old value, so one that reads HasPlayer during
// OnPlayerEnter gets false. Setting the same value again raises nothing.
void AvatarOverallInput::SetHasPlayer(bool value) {
    if (value == hasPlayer) return;
    if (value)
        OnPlayerEnter.Invoke();
    else
        OnPlayerExit.Invoke();
    hasPlayer = value;
}

const AvatarOverallInput::InputMap& AvatarOverallInput::inputs() {
    if (!built_) {
        built_ = true;
        for (const InputEntry& e : Inputs) {
            // An entry without a record is left out, so Find returns nullptr for its name, and a
            // later entry of the same name can still take the place.
            if (!e.value) continue;
            if (!map_.emplace(e.key, e.value).second)
                Log::Error("AvatarOverallInput on \"" + gameObject()->Name() + "\": the input \"" + e.key +
                           "\" is listed twice; the first entry is used");
        }
    }
    return map_;
}

VirtualInputComponent* AvatarOverallInput::Find(std::string_view name) {
    const InputMap& m = inputs();
    auto it = m.find(name);
    return it == m.end() ? nullptr : it->second.get();
}

void AvatarOverallInput::Reflect(TypeBuilder<AvatarOverallInput>& t) {
    t.Base<Behaviour>();
    MarkField(t.Field("hasPlayer", &AvatarOverallInput::hasPlayer), ReadOnlyField(false));
    t.Field("OnPlayerEnter", &AvatarOverallInput::OnPlayerEnter)
        .Field("OnPlayerExit", &AvatarOverallInput::OnPlayerExit)
        .Field("CameraPosition", &AvatarOverallInput::CameraPosition);
    MarkField(t.Field("LookRotation", &AvatarOverallInput::LookRotation), QuaternionField());
    t.Field("LookPosition", &AvatarOverallInput::LookPosition)
        .Field("AvatarLayout", &AvatarOverallInput::AvatarLayout)
        .Field("Inputs", &AvatarOverallInput::Inputs);
}

}  // namespace hm
