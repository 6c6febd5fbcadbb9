#pragma once
#include "engine/core/Behaviour.h"
#include "engine/core/Routine.h"
#include "engine/input/InputSource.h"

namespace hm {

// While enabled, holds the mouse cursor in the lock mode all its instances share, checked every
// 0.3 s, and shows the cursor exactly when it is not locked. A locked cursor asked to be confined is set
// free first and confined at the next tick.
class CursorModeInput : public Behaviour {
public:
    static constexpr double kRefreshSeconds = 0.3;

    static CursorLockMode lockMode();
    static void SetLockMode(CursorLockMode mode);

    static void Reflect(TypeBuilder<CursorModeInput>& t) { t.Base<Behaviour>(); }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    Routine Hold();
    RoutineHandle routine_;
};

}  // namespace hm
