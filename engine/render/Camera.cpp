/*
 * Turns a camera's transform and lens settings into view and projection matrices, and converts
 * points between world, viewport and screen with them. Enabled cameras register in their scene's
 * RenderSystem, where Main() looks them up. The conversions rebuild the matrices on each call, so
 * they follow the current transform and target size.
 */
#include "engine/render/Camera.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/GameObject.h"
#include "engine/render/Display.h"
#include "engine/render/RenderSystem.h"

namespace hm {

void Camera::Reflect(TypeBuilder<Camera>& t) {
    t.Base<Behaviour>();
    t.Field("fieldOfView", &Camera::fieldOfView).Mark("range", "1 179");
    t.Field("nearClip", &Camera::nearClip);
    t.Field("farClip", &Camera::farClip);
    t.Field("clearFlags", &Camera::clearFlags);
    t.Field("backgroundColor", &Camera::backgroundColor);
    t.Field("cullingMask", &Camera::cullingMask);
    t.Field("depth", &Camera::depth);
}

void Camera::OnEnable() {
    RenderSystem::AddTo(RenderSystem::Of(*scene()).cameras_, this);
}
void Camera::OnDisable() {
    // The render system may be absent here, and then there is no list to leave.
    if (auto* rs = scene()->FindExtension<RenderSystem>()) RenderSystem::RemoveFrom(rs->cameras_, this);
}

// Null when there is no current scene, render system or enabled camera, so callers must test the
// result.
Camera* Camera::Main() {
    Scene* s = Scene::Current();
    if (!s) return nullptr;
    auto* rs = s->FindExtension<RenderSystem>();
    if (!rs) return nullptr;
    for (Camera* c : rs->Cameras())
        if (c->gameObject()->CompareTag("MainCamera")) return c;
    return rs->Cameras().empty() ? nullptr : rs->Cameras().front();
}

glm::ivec2 Camera::PixelSize() const {
    if (targetTexture) return {targetTexture->Width(), targetTexture->Height()};
    return Display::SurfaceSize();
}

float Camera::Aspect() const {
    const glm::ivec2 s = PixelSize();
    // A zero height gives 1 instead of dividing by zero.
    return s.y > 0 ? static_cast<float>(s.x) / static_cast<float>(s.y) : 1.0f;
}

glm::mat4 Camera::ViewMatrix() const {
    // The camera looks down +Z of its transform with +X to the right; GL looks down -Z, hence the flip of
    // Z. That mirrors the winding, so the backend takes clockwise triangles as front faces.
    const glm::mat4 flip = glm::scale(glm::mat4(1), glm::vec3(1, 1, -1));
    const Transform* t = transform();
    // Built from position and rotation alone, so scale on the object does not distort the view.
    const glm::mat4 world = glm::translate(glm::mat4(1), t->Position()) * glm::mat4_cast(t->Rotation());
    return flip * glm::inverse(world);
}

glm::mat4 Camera::ProjectionMatrix() const {
    // The tangent of half the angle is 0 at 0 degrees and unbounded at 180, so the angle is kept
    // between them.
    return glm::perspective(glm::radians(glm::clamp(fieldOfView, 1.0f, 179.0f)), Aspect(), nearClip, farClip);
}

glm::vec3 Camera::WorldToViewportPoint(const glm::vec3& world) const {
    const glm::vec4 view = ViewMatrix() * glm::vec4(world, 1);
    const glm::vec4 clip = ProjectionMatrix() * view;
    const glm::vec3 ndc = glm::vec3(clip) / (std::abs(clip.w) > 1e-9f ? clip.w : 1e-9f);
    // Maps -1..1 to 0..1, so the centre is 0.5. Behind the camera z is negative and x and y come
    // out mirrored; test z before using them.
    return {ndc.x * 0.5f + 0.5f, ndc.y * 0.5f + 0.5f, -view.z};
}

glm::vec3 Camera::WorldToScreenPoint(const glm::vec3& world) const {
    const glm::vec3 v = WorldToViewportPoint(world);
    const glm::vec2 size = PixelSize();
    return {v.x * size.x, v.y * size.y, v.z};
}

glm::vec3 Camera::ScreenToWorldPoint(const glm::vec3& screen) const {
    const CameraRay ray = ScreenPointToRay(glm::vec2(screen));
    const glm::vec3 fwd = transform()->Forward();
    const float along = glm::dot(ray.direction, fwd);
    // screen.z is depth along the forward axis, not ray length. With the ray 60 degrees off axis,
    // along is 0.5, so depth 10 lies 20 units along it.
    return ray.origin + ray.direction * (screen.z / (along > 1e-6f ? along : 1e-6f));
}

CameraRay Camera::ScreenPointToRay(const glm::vec2& screen) const {
    const glm::vec2 size = PixelSize();
    const glm::vec2 ndc = screen / size * 2.0f - 1.0f;
    const glm::mat4 inv = glm::inverse(ProjectionMatrix() * ViewMatrix());
    // The same pixel on the near and far planes; the line through both also passes through the
    // camera, which serves as origin.
    glm::vec4 nearP = inv * glm::vec4(ndc, -1, 1), farP = inv * glm::vec4(ndc, 1, 1);
    const glm::vec3 a = glm::vec3(nearP) / nearP.w, b = glm::vec3(farP) / farP.w;
    return {transform()->Position(), glm::normalize(b - a)};
}

}  // namespace hm
