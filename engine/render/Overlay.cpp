/*
 * Keeps a scene's quads in the order they were added, and asks that scene for its RenderSystem as
 * soon as the overlay is constructed.
 */
#include "engine/render/Overlay.h"

#include "engine/render/Display.h"
#include "engine/render/RenderSystem.h"

namespace hm {

Overlay::Overlay(Scene& scene) {
    scene.Extension<RenderSystem>();
}

Overlay& Overlay::Of(Scene& scene) {
    return scene.Extension<Overlay>();
}

void Overlay::Add(const OverlayQuad& q) {
    quads_.push_back(q);
}

glm::ivec2 Overlay::ScreenSize() const {
    return Display::SurfaceSize();
}

}  // namespace hm
