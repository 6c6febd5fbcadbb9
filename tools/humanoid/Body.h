#pragma once
// The humanoid's skeleton, its body and the armour that fits it, in glTF's axes (see ModelKit.h).
#include <string>
#include <vector>

#include "tools/model_kit/ModelKit.h"

namespace hm::tools {

struct Bone {
    std::string name;
    int parent;
    glm::vec3 offset;  // from the parent joint, bind pose (T-pose, facing +Z, Y up, rotations identity)
};
std::vector<Bone> Skeleton();
int FindBone(const std::vector<Bone>& bones, const std::string& name);
std::vector<glm::vec3> WorldJoints(const std::vector<Bone>& bones);

// The body's material slots, in this order in the file: a character is recoloured by these names.
enum BodyMaterial { kSkin, kHair, kShirt, kTrousers, kShoes, kMouth, kBodyMaterialCount };
const char* BodyMaterialName(int slot);
glm::vec4 BodyMaterialColor(int slot);

// The skinned body in bind pose (model space), weighted smoothly across every joint.
MeshBuilder BuildBody(const std::vector<Bone>& bones);
// Where the eyes node sits in the head bone's space, and the two eye meshes in that node's space.
glm::vec3 EyesPosition();
MeshBuilder BuildEyes(bool dead);

// Armour, each in the space of the bone it is worn on (origin at that joint, axes as the model's):
// the helmet on Head, the chest plate on Chest, one shoulder pad (symmetric in x) on either UpperArm.
MeshBuilder BuildHelmet();
MeshBuilder BuildChestPlate();
MeshBuilder BuildShoulderPad();
enum GearMaterial { kSteel, kStrap, kGearMaterialCount };

}  // namespace hm::tools
