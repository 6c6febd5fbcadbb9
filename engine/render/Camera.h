#pragma once
#include <memory>

#include <glm/glm.hpp>

#include "engine/core/Behaviour.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/RenderTexture.h"

namespace hm {

struct CameraRay {
    glm::vec3 origin;
    glm::vec3 direction;  // unit length
};

// Draws the renderers whose layer is in its culling mask, looking down its forward (+Z) axis. Cameras
// draw in ascending depth, so a weapon camera with a higher depth and DepthOnly clearing draws over the
// scene camera. With a target texture it draws into that instead of the display.
class Camera : public Behaviour {
public:
    float fieldOfView = 60;  // vertical, degrees
    float nearClip = 0.1f;
    float farClip = 500;
    ClearMode clearFlags = ClearMode::Sky;
    glm::vec4 backgroundColor{0.19f, 0.3f, 0.47f, 1};
    int cullingMask = -1;  // bit per layer
    float depth = 0;
    std::shared_ptr<RenderTexture> targetTexture;

    // The enabled camera tagged "MainCamera" (or else the first enabled camera) of the current scene.
    static Camera* Main();

    glm::ivec2 PixelSize() const;
    float Aspect() const;
    glm::mat4 ViewMatrix() const;
    glm::mat4 ProjectionMatrix() const;
    // Screen points are pixels with the origin at the bottom left; z is the distance along the view.
    glm::vec3 WorldToScreenPoint(const glm::vec3& world) const;
    glm::vec3 ScreenToWorldPoint(const glm::vec3& screen) const;
    CameraRay ScreenPointToRay(const glm::vec2& screen) const;
    glm::vec3 WorldToViewportPoint(const glm::vec3& world) const;  // 0..1 across the view

    bool Sees(int layer) const { return (cullingMask >> (layer & 31)) & 1; }

    static void Reflect(TypeBuilder<Camera>& t);

protected:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace hm
