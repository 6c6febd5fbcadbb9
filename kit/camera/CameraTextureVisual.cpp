/*
 * Gives a camera a render texture when first enabled and puts the same texture on a screen's
 * material, so the screen shows what the camera draws.
 */
#include "kit/camera/CameraTextureVisual.h"

#include <cmath>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"

namespace hm {

void CameraTextureVisual::OnEnable() {
    // A later enable keeps the first texture, so a Resolution changed after that has no effect.
    if (texture) return;
    // Rounded to the nearest pixel: 0.4 becomes 0 and is refused below.
    const int width = static_cast<int>(std::lround(Resolution.x));
    const int height = static_cast<int>(std::lround(Resolution.y));
    if (width < 1 || height < 1) {
        Log::Error("CameraTextureVisual on \"" + gameObject()->Name() + "\": the resolution " +
                   std::to_string(width) + "x" + std::to_string(height) + " has no pixels");
        return;
    }
    texture = RenderTexture::Create(width, height, 16);
    if (Camera* camera = GetComponent<Camera>()) camera->targetTexture = texture;
    if (hm::Renderer* screen = Renderer.Get())
        if (Material* m = screen->GetMaterial()) m->mainTexture = texture;
}

void CameraTextureVisual::Reflect(TypeBuilder<CameraTextureVisual>& t) {
    t.Base<Behaviour>();
    t.Field("Renderer", &CameraTextureVisual::Renderer).Field("Resolution", &CameraTextureVisual::Resolution);
}

}  // namespace hm
