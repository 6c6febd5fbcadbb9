#pragma once
// What the camera kit's tests share: an avatar with a look input, a head to look at, its own collider
// and modes, and the player's rig below it with the view controller and a camera.
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "kit/camera/CameraCollisionController.h"
#include "kit/camera/CameraViewConfiguration.h"
#include "kit/camera/CameraViewController.h"
#include "kit/camera/PlayerCameraController.h"
#include "tests/kit/input/InputKit.h"

namespace hm::test {

class CameraKitTest : public InputKitTest {
protected:
    void SetUp() override {
        InputKitTest::SetUp();
        PhysicsWorld::Of(scene()).SetAutoSimulation(false);
    }

    // Modes named after `modes` (all alike but for the name), origin on the head, `distance` behind it.
    void MakeAvatar(const std::vector<std::string>& modes = {"Far"}, float distance = 5) {
        GameObject* a = Object("Avatar");
        avatar = a->AddComponent<AvatarOverallInput>();
        look = &Entry(*avatar, "ViewDelta", InputType::Direction);
        head = Object("Head", a)->transform();
        head->SetLocalPosition({0, 1.5f, 0});
        a->AddComponent<BoxCollider>()->SetSize({1, 2, 1});  // its own body, never in the way
        a->AddComponent<CameraCollisionController>();
        config = a->AddComponent<CameraViewConfiguration>();
        for (const std::string& name : modes) {
            CameraViewConfiguration::Entry e;
            e.key = name;
            e.value.Origin = head;
            e.value.Distance = distance;
            e.value.DistanceLerp = 1;
            config->Configurations.push_back(e);
        }
        GameObject* r = Object("Rig", a);
        camera = Object("Camera", r)->AddComponent<Camera>();
        view = r->AddComponent<CameraViewController>();
        rig = r->AddComponent<PlayerCameraController>();
    }
    CameraConfiguration& Mode() { return view->Mode; }
    // How far the camera stands from the head.
    float CameraDistance() const { return glm::distance(avatar->CameraPosition, head->Position()); }
    glm::vec3 LookDirection() const { return avatar->LookRotation * glm::vec3(0, 0, 1); }
    // A static box of `size` centred at `at`.
    GameObject* Wall(const glm::vec3& at, const glm::vec3& size) {
        GameObject* w = Object("Wall");
        w->transform()->SetPosition(at);
        w->AddComponent<BoxCollider>()->SetSize(size);
        return w;
    }

    AvatarOverallInput* avatar = nullptr;
    VirtualInputComponent* look = nullptr;
    Transform* head = nullptr;
    CameraViewConfiguration* config = nullptr;
    Camera* camera = nullptr;
    CameraViewController* view = nullptr;
    PlayerCameraController* rig = nullptr;
};

}  // namespace hm::test
