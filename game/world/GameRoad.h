#pragma once
#include <functional>

#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneState.h"
#include "game/world/Follower.h"

namespace hm {
class GameObject;
class Transform;
}  // namespace hm

namespace game {

class IAction;

// The script of a level's course: the operations that the level template binds to the trigger points
// of its path, each run with the object the designer attached to the trigger. Waiting operations stop
// the moving point until their object calls back. The road never looks at the game state: a trigger
// crossed after a failure still runs.
class GameRoad : public hm::Behaviour {
public:
    hm::Ref<Follower> _follower;

    // The road of the level being played; a new level's road replaces the old one.
    static GameRoad* Defualt() { return hm::SceneSingleton<GameRoad>::Get(); }

    // The moving point: its position, and its forward axis along the path.
    hm::Transform* GetCurrantPoint() const;
    float GetDefualtFollowSpeed() const;

    void StartFollow();
    void StopFollow();
    void SetFollowSpeed(float ratio);

    // Starts obj's action; the point keeps moving.
    void Activate(hm::GameObject* obj);
    void ForKills(hm::GameObject* obj);
    // Stops the point until obj's action calls back.
    void WaitForKills(hm::GameObject* obj);
    void OpenElevator(hm::GameObject* obj);
    // Stops the point; at the character's kick moment obj's action runs and the point moves on.
    void DoKick(hm::GameObject* obj);

    void LookToward(hm::GameObject* obj);
    void LookToSpline();
    void LookStop();
    void Finish();

    static void Reflect(hm::TypeBuilder<GameRoad>& t);

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDestroy() override;

private:
    // obj's own IAction; otherwise the warning naming obj, and null.
    static IAction* ActionOn(hm::GameObject* obj);
    void StopAndWait(hm::GameObject* obj);
    // Resumes the point once, however often it is called, and not after the road is gone.
    std::function<void()> ResumeOnce();

    hm::EventToken gameStarted_;
    bool enabledOnce_ = false;
};

}  // namespace game
