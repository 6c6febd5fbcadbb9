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

// How a body is built around the one skeleton: 1 everywhere is the lean build of the file's "Body".
struct Build {
    float girth = 1;  // the torso's width
    float belly = 1;  // the torso's depth, most at the waist
    float limbs = 1;  // the arms' and legs' thickness
};
inline constexpr Build kLean{};
inline constexpr Build kHeavy{1.26f, 1.5f, 1.15f};

// The skinned body in bind pose (model space), weighted smoothly across every joint.
MeshBuilder BuildBody(const std::vector<Bone>& bones, const Build& build = kLean);
// Where the eyes node sits in the head bone's space, and the two eye meshes in that node's space.
glm::vec3 EyesPosition();
MeshBuilder BuildEyes(bool dead);
// Faces beyond the plain one, each in the head bone's space, in one material (hair): a full beard, a
// moustache with sideburns, and a heavy scowling brow.
MeshBuilder BuildBeard();
MeshBuilder BuildMoustache();
MeshBuilder BuildScowl();
// The player's own hand and forearm, seen in front of the view: a fist closed around a grip at the
// origin running along +Y, the bare forearm leaving the wrist towards -Y (bent a little to +Z) into a
// sleeve. Material slots as the body's (skin and shirt).
MeshBuilder BuildHand();

// Armour, each in the space of the bone it is worn on (origin at that joint, axes as the model's):
// the helmet on Head, the chest plate on Chest, one shoulder pad (symmetric in x) on either UpperArm.
MeshBuilder BuildHelmet();
MeshBuilder BuildChestPlate();
MeshBuilder BuildShoulderPad();
enum GearMaterial { kSteel, kStrap, kGearMaterialCount };

}  // namespace hm::tools
