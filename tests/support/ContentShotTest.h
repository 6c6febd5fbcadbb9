#pragma once
// The stage of the screenshot tests that photograph shipped content (bodies, weapons, cups, fights): a
// live physics scene drawn offscreen in a test runtime (the shipped content with the generated models),
// templates placed by file, and a street under a sun seen from a camera.
#include <string>

#include <gtest/gtest.h>
#include <glm/gtc/quaternion.hpp>

#include "engine/assets/Assets.h"
#include "engine/core/Math.h"
#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "tests/support/OffscreenDisplay.h"
#include "tests/support/PhysicsFixture.h"
#include "tests/support/TestRuntime.h"
#include "tests/support/TestSupport.h"

namespace hm::test {

class ContentShotTest : public OffscreenDisplayTest, protected WithTestRuntime {
protected:
    static constexpr glm::vec4 kSky{0.55f, 0.75f, 0.95f, 1};

    explicit ContentShotTest(glm::ivec2 size = {480, 360}) : OffscreenDisplayTest(size) {}

    GameObject* Place(const std::string& file, const glm::vec3& at, const glm::quat& rotation) {
        GameObject* copy = fx.scene().Instantiate(*Assets::LoadTemplate(file));
        copy->transform()->SetPositionAndRotation(at, rotation);
        return copy;
    }

    GameObject* Place(const std::string& file, const glm::vec3& at, float yaw) {
        return Place(file, at, EulerToQuat({0, yaw, 0}));
    }

    // A 12 m street under a sun, seen from `eye` towards `at`; the camera is kept in `camera`.
    Camera* Stage(const glm::vec3& eye, const glm::vec3& at, float fieldOfView = 50) {
        // One scope covers the whole stage, so camera, light and ground are fully set before their
        // creation steps run.
        Scene& s = fx.scene();
        Scene::BuildScope build(s);
        auto* cam = s.CreateObject("Camera");
        // The eye must not equal the target, nor look straight up or down: the direction would
        // have no length, or would run along the up vector, and give no valid rotation.
        cam->transform()->SetPositionAndRotation(eye, glm::quatLookAtLH(glm::normalize(at - eye), {0, 1, 0}));
        camera = cam->AddComponent<Camera>();
        camera->fieldOfView = fieldOfView;
        camera->clearFlags = ClearMode::SolidColor;
        camera->backgroundColor = kSky;
        auto* sun = s.CreateObject("Sun");
        sun->transform()->SetRotation(EulerToQuat({50, 150, 0}));
        sun->AddComponent<Light>()->shadows = false;
        GameObject* street = s.CreateObject("Street");
        auto* paving = street->AddComponent<MeshRenderer>();
        paving->mesh = Mesh::Plane(12);
        paving->SetSharedMaterial(Material::Make({0.42f, 0.44f, 0.47f, 1}));
        auto* ground = street->AddComponent<BoxCollider>();
        // The box is half a metre thick and centred 0.25 m down, so its top lies at y = 0, level
        // with the object's origin.
        ground->SetSize({12, 0.5f, 12});
        ground->SetCenter({0, -0.25f, 0});
        return camera;
    }

    PhysicsFixture fx{PhysicsFixture::Stepping::FrameLoop};
    // Null until Stage is called; a second call puts the newer camera here.
    Camera* camera = nullptr;
};

}  // namespace hm::test
