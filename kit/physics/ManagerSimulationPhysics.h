#pragma once
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Scene.h"

namespace hm {

class RigidbodyInterpolationPhysics;

// Steps the scene's physics itself (the frame's automatic stepping is off while it lives): every physics
// step it puts the interpolated bodies back on their simulated poses, steps the world by the fixed step
// and records the new poses; every frame it draws them between their last two poses. One per scene.
// It steps where the frame would have: after every behaviour's physics step and the physics-step tweens.
class ManagerSimulationPhysics : public Behaviour {
public:
    // The live manager of the current scene, the one made last (nullptr when there is none).
    static ManagerSimulationPhysics* Instance();

    // In the order they started; filled by the interpolators, not by the file.
    std::vector<Ref<RigidbodyInterpolationPhysics>> Interpolators;

    void Register(RigidbodyInterpolationPhysics& interpolator);
    void Unregister(RigidbodyInterpolationPhysics& interpolator);

    static void Reflect(TypeBuilder<ManagerSimulationPhysics>& t);

protected:
    void OnCreate() override;
    void OnDestroy() override;
    void OnFrame() override;

private:
    void Step();

    Scene::SlotToken slot_ = 0;
};

}  // namespace hm
