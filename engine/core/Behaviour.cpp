/*
 * Turns the enabled flag and the object's active state into paired OnEnable and OnDisable calls,
 * and starts and stops the behaviour's routines. Activate and Deactivate return early when active_
 * already has the wanted value, so a repeated call runs no hook twice. Routines are held weakly,
 * and expired ones are swept out at the next start.
 */
#include "engine/core/Behaviour.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"

namespace hm {

void Behaviour::Reflect(TypeBuilder<Behaviour>& t) {
    t.Property("enabled", &Behaviour::Enabled, &Behaviour::SetEnabled);
}

void Behaviour::OnPhysicsStep() {
    scene()->DropHook(this, 0);
}
void Behaviour::OnFrame() {
    scene()->DropHook(this, 1);
}
void Behaviour::OnLateFrame() {
    scene()->DropHook(this, 2);
}

void Behaviour::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    GameObject* go = gameObject();
    // Without a created, active object only the flag changes and no hook runs.
    if (!go || !Created() || !go->ActiveInHierarchy()) return;
    if (enabled)
        Activate();
    else
        Deactivate();
}

void Behaviour::Activate() {
    if (active_) return;
    active_ = true;
    scene()->SetRunActive(this, true);
    OnEnable();
    // OnEnable may have disabled the behaviour again, so active_ is read afresh.
    if (!started_ && active_) scene()->QueueFirstFrame(this);
}

void Behaviour::Deactivate() {
    if (!active_) return;
    active_ = false;
    scene()->SetRunActive(this, false);
    OnDisable();
}

RoutineHandle Behaviour::StartRoutine(Routine routine) {
    GameObject* go = gameObject();
    if (!go || !go->ActiveInHierarchy() || !Alive()) {
        Log::Warning("routine not started: \"" + (go ? go->Name() : std::string("?")) + "\" is inactive");
        return {};
    }
    std::erase_if(routines_, [](const std::weak_ptr<RoutineState>& w) { return w.expired(); });
    auto& scheduler = scene()->Routines();
    auto state = scheduler.Prepare(std::move(routine), this);
    if (!state) return {};
    // Listed before it runs, so that StopAllRoutines can find it during its first stretch.
    routines_.push_back(state);
    scheduler.Run(state);
    return RoutineHandle(state);
}

void Behaviour::StopRoutine(RoutineHandle& handle) {
    handle.Stop();
}

void Behaviour::StopAllRoutines() {
    // Moved out first, so a routine started or stopped during the loop cannot disturb it.
    auto list = std::move(routines_);
    routines_.clear();
    for (auto& w : list)
        if (auto s = w.lock()) s->scheduler->Stop(s);
}

}  // namespace hm
