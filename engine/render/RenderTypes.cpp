/*
 * Binds the render area's component classes to the string names that files use, after registering
 * the core and asset types they sit beside.
 */
#include "engine/render/RenderTypes.h"

#include "engine/assets/AssetsTypes.h"
#include "engine/core/CoreTypes.h"
#include "engine/core/Reflection.h"
#include "engine/render/Camera.h"
#include "engine/render/LODGroup.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ModelSpawner.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/render/Skybox.h"
#include "engine/render/TrailRenderer.h"

namespace hm {

void RegisterRenderTypes() {
    // One call to this function therefore covers three areas: core, assets and render.
    RegisterCoreTypes();
    RegisterAssetsTypes();
    // A new component or data asset of this area gets its line here, under the name files know it by.
    Registry::Register<Camera>("Camera");
    // The string, not the class name, ties a file to its type: change it and files holding the old
    // name no longer match.
    Registry::Register<Light>("Light");
    Registry::Register<Skybox>("Skybox");
    Registry::Register<MeshRenderer>("MeshRenderer");
    Registry::Register<SkinnedMeshRenderer>("SkinnedMeshRenderer");
    Registry::Register<LineRenderer>("LineRenderer");
    Registry::Register<ParticleSystem>("ParticleSystem");
    Registry::Register<TrailRenderer>("TrailRenderer");
    Registry::Register<LODGroup>("LODGroup");
    Registry::Register<ModelSpawner>("ModelSpawner");
}

}  // namespace hm
