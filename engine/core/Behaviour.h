#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"

namespace hm {

class Collider;
struct Contact;

// A component with an enabled flag and the frame hooks. The frame loop calls the hooks only while the
// behaviour is enabled and its object is active in the hierarchy.
class Behaviour : public Component {
public:
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool IsActiveAndEnabled() const { return active_; }

    // Runs the routine synchronously up to its first wait. Refused (with a warning) on an inactive object.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle& handle);
    void StopAllRoutines();

    static void Reflect(TypeBuilder<Behaviour>& t);

protected:
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void OnFirstFrame() {}
    // The base versions take the behaviour off that hook's list: a class that does not override a hook
    // costs nothing for it after its first frame. (So an override never calls the base version.)
    virtual void OnFrame();
    virtual void OnPhysicsStep();
    virtual void OnLateFrame();

public:
    // Physics notifications; called by the physics world. A touch between two sleeping bodies (or a
    // sleeping body and a static collider) hears no OnContactStay until one of them wakes.
    virtual void OnContactEnter(const Contact&) {}
    virtual void OnContactStay(const Contact&) {}
    virtual void OnContactExit(const Contact&) {}
    virtual void OnTriggerEnter(Collider&) {}
    virtual void OnTriggerExit(Collider&) {}
    // The application goes to the background (paused) or comes back; the window loses or gains focus.
    virtual void OnApplicationPause(bool paused) {}
    virtual void OnApplicationFocus(bool focused) {}

private:
    friend class Scene;
    friend class GameObject;
    bool IsBehaviour() const override { return true; }
    void Activate();
    void Deactivate();

    bool enabled_ = true;
    bool active_ = false;   // OnEnable ran and OnDisable has not
    bool started_ = false;  // OnFirstFrame ran
    bool queued_ = false;   // waiting for OnFirstFrame
    bool inBatch_ = false;  // queued in the batch being started right now rather than in the queue
    bool forgotten_ = false;
    std::size_t hookIndex_[3] = {static_cast<std::size_t>(-1), static_cast<std::size_t>(-1),
                                 static_cast<std::size_t>(-1)};
    std::size_t queueIndex_ = 0;
    std::vector<std::weak_ptr<RoutineState>> routines_;
};

}  // namespace hm
