#pragma once
#include <memory>
#include <vector>

#include "engine/animation/AnimationClip.h"
#include "engine/assets/GltfData.h"

namespace hm {

// The animations of a glTF model (one shared copy, from ModelCache) as clips. Track paths start below
// the model's root object, where ModelSpawner puts the Animator: "Hips/Spine" for node Spine under
// Hips. Events come from each animation's extras ({"events": [...]}). Throws AssetError naming the
// file for what a clip cannot express (cubic-spline keys) and AnimationError for malformed events.
std::vector<std::shared_ptr<AnimationClip>> ClipsFromModel(const GltfData& model);

}  // namespace hm
