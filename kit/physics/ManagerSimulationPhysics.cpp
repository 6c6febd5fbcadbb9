#include "kit/physics/ManagerSimulationPhysics.h"

#include <algorithm>

#include "engine/core/SceneState.h"
#include "engine/core/Time.h"
#include "engine/physics/PhysicsWorld.h"
#include "kit/physics/RigidbodyInterpolationPhysics.h"

namespace hm {

ManagerSimulationPhysics* ManagerSimulationPhysics::Instance() {
    return SceneSingleton<ManagerSimulationPhysics>::Get();
}

void ManagerSimulationPhysics::Register(RigidbodyInterpolationPhysics& interpolator) {
    for (const auto& r : Interpolators)
        if (r.Get() == &interpolator) return;
    Interpolators.emplace_back(&interpolator);
}

void ManagerSimulationPhysics::Unregister(RigidbodyInterpolationPhysics& interpolator) {
    std::erase_if(Interpolators, [&](const Ref<RigidbodyInterpolationPhysics>& r) {
        return !r || r.Get() == &interpolator;
    });
}

void ManagerSimulationPhysics::OnCreate() {
    SceneSingleton<ManagerSimulationPhysics>::Set(this, scene());
    PhysicsWorld::Of(*scene()).SetAutoSimulation(false);
    // The physics slot, where the world's own step would run; a switched-off manager holds it still.
    slot_ = scene()->AddToSlot(FrameSlot::Physics, [this] {
        if (IsActiveAndEnabled()) Step();
    });
}

void ManagerSimulationPhysics::OnDestroy() {
    scene()->RemoveFromSlot(slot_);
    if (SceneSingleton<ManagerSimulationPhysics>::Get(scene()) != this) return;
    SceneSingleton<ManagerSimulationPhysics>::Set(nullptr, scene());
    // Without a manager the scene's physics would stand still.
    PhysicsWorld::Of(*scene()).SetAutoSimulation(true);
}

void ManagerSimulationPhysics::Step() {
    // A copy: a contact listener may destroy a body, which unregisters it, while the world steps.
    const std::vector<Ref<RigidbodyInterpolationPhysics>> bodies = Interpolators;
    for (const auto& r : bodies)
        if (RigidbodyInterpolationPhysics* i = r.Get()) i->RevertTransform();
    PhysicsWorld::Of(*scene()).Simulate(Time::FixedDeltaTime());
    for (const auto& r : bodies)
        if (RigidbodyInterpolationPhysics* i = r.Get()) i->UpdateTransform();
}

void ManagerSimulationPhysics::OnFrame() {
    const float lerp =
        static_cast<float>((Time::TimeSinceStart() - Time::FixedTime()) / Time::FixedDeltaTime());
    for (const auto& r : Interpolators)
        if (RigidbodyInterpolationPhysics* i = r.Get()) i->Interpolate(lerp);
}

void ManagerSimulationPhysics::Reflect(TypeBuilder<ManagerSimulationPhysics>& t) {
    t.Base<Behaviour>();
    // Interpolators is not a field of the file: the interpolators fill it themselves as they start.
}

}  // namespace hm
