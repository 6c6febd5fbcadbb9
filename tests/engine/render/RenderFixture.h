#pragma once
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Display.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"
#include "tests/support/TestSupport.h"

namespace hm::test {

// One offscreen GL display for the whole program: making contexts is the slow part of these tests.
inline Display* SharedOffscreen() {
    static std::unique_ptr<Display> display = [] {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        DisplayOptions o;
        o.width = 96;
        o.height = 128;
        o.mode = DisplayMode::Offscreen;
        return Display::Create(o);
    }();
    return display.get();
}

// A scene drawn into the offscreen display, with a camera at the origin looking down +Z.
class RenderFixture : public ::testing::Test {
protected:
    void SetUp() override {
        display = SharedOffscreen();
        if (!display) GTEST_SKIP() << "no offscreen GL ES 3 context on this machine";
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
        r->SetSharedMaterial(Material::Make(color, shader));
        return r;
    }

    // Runs one frame and reads what it drew.
    void Draw() {
        fixture.Frames(1);
        ASSERT_TRUE(display->ReadPixels(pixels));
    }
    // Pixel (x, y) from the top left, 0..1 per channel.
    glm::vec4 At(int x, int y) const {
        EXPECT_TRUE(x >= 0 && y >= 0 && x < display->Size().x && y < display->Size().y) << x << "," << y;
        x = std::clamp(x, 0, display->Size().x - 1);
        y = std::clamp(y, 0, display->Size().y - 1);
        const std::size_t i = (static_cast<std::size_t>(y) * display->Size().x + x) * 4;
        return glm::vec4(pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]) / 255.0f;
    }
    glm::vec4 Center() const { return At(display->Size().x / 2, display->Size().y / 2); }

    SceneFixture fixture;
    Display* display = nullptr;
    GameObject* camObject = nullptr;
    Camera* camera = nullptr;
    std::vector<std::uint8_t> pixels;
};

MATCHER_P2(NearColor, expected, tolerance, "") {
    return glm::all(glm::lessThanEqual(glm::abs(glm::vec3(arg) - glm::vec3(expected)), glm::vec3(tolerance)));
}

}  // namespace hm::test
