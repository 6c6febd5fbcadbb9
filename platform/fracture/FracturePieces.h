#pragma once
#include <memory>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace hm {

class Model;

// One pre-cut piece of a prop, in the prop's own space.
struct FracturePiece {
    std::shared_ptr<Mesh> mesh;
    std::vector<std::shared_ptr<Material>> materials;
    std::vector<glm::vec3> hull;  // the collider's points around the piece's origin
    glm::vec3 position{0};
    glm::quat rotation{1, 0, 0, 0};
    float volume = 0;  // of the drawn piece, in cubic metres at unit scale
};

// The pieces a prop shatters into, read from a pre-cut model: every root node with a mesh is a piece; a
// child node named "Hull" gives its collider (otherwise its own mesh's points do). Shared per file.
struct FracturePieces {
    std::shared_ptr<const Model> model;
    std::vector<FracturePiece> pieces;
    float volume = 0;  // of all pieces

    // Throws AssetError naming the file and the reason (missing, unreadable, no pieces in it).
    static std::shared_ptr<const FracturePieces> Load(std::string_view contentPath);
};

}  // namespace hm
