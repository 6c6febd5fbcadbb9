#include "engine/ui/UiTypes.h"

#include "engine/assets/Assets.h"
#include "engine/core/CoreTypes.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/input/InputTypes.h"
#include "engine/ui/AspectRatioFitter.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/PointerTrigger.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Sprite.h"
#if HM_UI_DRAWS
#include "engine/render/RenderTypes.h"
#include "engine/ui/WorldCanvasRenderer.h"
#endif

namespace hm {

void RegisterUiTypes() {
    RegisterCoreTypes();
    RegisterInputTypes();
#if HM_UI_DRAWS
    RegisterRenderTypes();
#endif
    // A new component or data asset of this area gets its line here, under the name files know it by.
    Registry::Register<RectTransform>("RectTransform");
    Registry::Register<Canvas>("Canvas");
    Registry::Register<CanvasScaler>("CanvasScaler");
    Registry::Register<Image>("Image");
    Registry::Register<Label>("Label");
    Registry::Register<Button>("Button");
    Registry::Register<PointerTrigger>("PointerTrigger");
    Registry::Register<HorizontalLayoutGroup>("HorizontalLayoutGroup");
    Registry::Register<AspectRatioFitter>("AspectRatioFitter");
#if HM_UI_DRAWS
    Registry::Register<WorldCanvasRenderer>("WorldCanvasRenderer");
#endif
    Registry::Register<Sprite>("Sprite");
    // Pictures are named in files like other assets: {"asset": "sprites/ui/gem.png"}.
    Assets::RegisterFileType(
        ".png", [](const std::filesystem::path& file, const std::string& display) -> Object* {
            std::error_code ec;
            if (!std::filesystem::exists(file, ec)) {
                Log::Error("Sprite " + display + ": file not found");
                return nullptr;
            }
            return Sprite::Load(file.string());  // logs the reason when it cannot read it
        });
}

}  // namespace hm
