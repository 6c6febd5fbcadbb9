/*
 * Re-applies one shared cursor mode from a routine that runs between enabling and disabling. A new
 * mode is only stored when set, and reaches the cursor at the routine's next tick.
 */
#include "kit/input/CursorModeInput.h"

#include "engine/input/Input.h"

namespace hm {

namespace {
CursorLockMode& Shared() {
    static CursorLockMode mode = CursorLockMode::Locked;
    return mode;
}
}  // namespace

CursorLockMode CursorModeInput::lockMode() {
    return Shared();
}
void CursorModeInput::SetLockMode(CursorLockMode mode) {
    Shared() = mode;
}

void CursorModeInput::OnEnable() {
    routine_ = StartRoutine(Hold());
}
void CursorModeInput::OnDisable() {
    StopRoutine(routine_);
}

Routine CursorModeInput::Hold() {
    for (;;) {
        // From Locked to Confined takes two ticks: the first sets None, and the second no longer
        // finds Locked and sets Confined.
        if (Input::LockState() == CursorLockMode::Locked && Shared() == CursorLockMode::Confined)
            Input::SetLockState(CursorLockMode::None);
        else
            Input::SetLockState(Shared());
        Input::SetCursorVisible(Input::LockState() != CursorLockMode::Locked);
        co_await RealSeconds(kRefreshSeconds);
    }
}

}  // namespace hm
