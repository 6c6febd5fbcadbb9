// A path file a level's PathFollower names, read and then walked along as a follower would. Every
// failure must be a PathError; a read path gives finite points all along.
#include <cmath>

#include "fuzz/FuzzSupport.h"
#include "platform/path/SplinePath.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto file = hm::fuzz::WriteInput("path.json", data, size);
    std::shared_ptr<const hm::SplinePath> path;
    try {
        path = hm::SplinePath::Load(file);
    } catch (const hm::PathError&) {
        return 0;
    }
    const float length = path->Length();
    for (int i = -1; i <= 9; ++i) {
        const float d = length * static_cast<float>(i) / 8;
        const glm::vec3 p = path->PointAt(d);
        if (std::isfinite(length) && !std::isfinite(p.x + p.y + p.z)) __builtin_trap();
        path->TangentAt(d);
    }
    return 0;
}
