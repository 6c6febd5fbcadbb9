#pragma once
#include <cstdint>
#include <string>

namespace hm {
class Scene;
}

namespace hm::app {

// A 64-bit FNV-1a digest of where a run ended: the world pose of every active object (depth first, in
// the order of the scene's roots and each object's children), the linear and angular velocity of every
// rigid body on them, every key and value of the settings store (sorted by key) and the frame count.
// Numbers are hashed by their exact bytes, so two runs agree only when they are identical.
std::uint64_t StateHash(const Scene& scene);
// "state hash: " and the digest as 16 lower-case hex digits.
std::string StateHashLine(std::uint64_t hash);

}  // namespace hm::app
