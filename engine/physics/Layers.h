#pragma once
#include <cstdint>

namespace hm {

// The layers the physics knows by meaning. A game object is on one of 32 layers (GameObject::Layer);
// a layer mask has bit n set for layer n.
struct Layers {
    static constexpr int kDefault = 0;
    // Objects on this layer are passed over by casts that take the default mask: markers, sensors'
    // own volumes, the camera's helpers.
    static constexpr int kIgnoreRaycast = 2;
    static constexpr const char* kIgnoreRaycastName = "Ignore Raycast";

    static constexpr std::uint32_t kAll = 0xFFFFFFFFu;
    // Every layer but kIgnoreRaycast; written in files as the signed number -5.
    static constexpr std::uint32_t kDefaultRaycast = ~(1u << kIgnoreRaycast);

    static constexpr std::uint32_t Bit(int layer) { return 1u << (layer & 31); }
};

static_assert(static_cast<std::int32_t>(Layers::kDefaultRaycast) == -5);

}  // namespace hm
