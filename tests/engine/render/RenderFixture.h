/*
 * Gives render tests a scene, a camera and a small display whose pixels can be read back. A test
 * adds objects, calls Draw() to run a frame and fetch its picture, then compares pixels through
 * Center() or At(); later changes don't show until the next Draw().
 */
#pragma once
#include <memory>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"
#include "tests/support/OffscreenDisplay.h"
#include "tests/support/TestSupport.h"

namespace hm::test {

// A scene drawn into the offscreen display, with a camera at the origin looking down +Z.
class RenderFixture : public OffscreenDisplayTest {
protected:
    RenderFixture() : OffscreenDisplayTest({96, 128}, Lifetime::Program) {}
    void SetUp() override {
        OffscreenDisplayTest::SetUp();
        // A skip in the base set-up only returns from that function, so without this check the
        // camera would still be built.
        if (IsSkipped()) return;
        camObject = scene().CreateObject("Camera");
        camera = camObject->AddComponent<Camera>();
        camera->clearFlags = ClearMode::SolidColor;
        camera->backgroundColor = {0, 0, 0, 1};
    }
    Scene& scene() { return fixture.scene(); }

    MeshRenderer* AddMesh(std::shared_ptr<Mesh> mesh, const glm::vec3& at, const glm::vec4& color,
                          ShaderKind shader = ShaderKind::Unlit, int layer = 0) {
        GameObject* o = scene().CreateObject("Mesh");
        o->SetLayer(layer);
        o->transform()->SetPosition(at);
        auto* r = o->AddComponent<MeshRenderer>();
        r->mesh = std::move(mesh);
        // Tests that need several renderers on one material replace this one afterwards.
        r->SetSharedMaterial(Material::Make(color, shader));
        return r;
    }

    // Runs one frame and reads what it drew.
    void Draw() {
        fixture.Frames(1);
        ReadFrame();
    }
    glm::vec4 Center() const { return At(display->Size().x / 2, display->Size().y / 2); }

    SceneFixture fixture;
    GameObject* camObject = nullptr;
    Camera* camera = nullptr;
};

// Compares red, green and blue separately and ignores alpha; a tolerance of 0.02 is about 5 steps
// of 255.
MATCHER_P2(NearColor, expected, tolerance, "") {
    return glm::all(glm::lessThanEqual(glm::abs(glm::vec3(arg) - glm::vec3(expected)), glm::vec3(tolerance)));
}

}  // namespace hm::test
