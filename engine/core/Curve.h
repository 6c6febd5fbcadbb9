#pragma once
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Reflection.h"

namespace hm {

// A designer's float curve: keys of time and value joined by cubic Hermite segments, flat beyond the
// first and last key. Tangents are slopes (value per unit of time): `inTangent` is the slope arriving
// at the key, `outTangent` the slope leaving it, so a key with two different tangents makes a corner.
//
// In files: {"keys": [[t, v], [t, v, inTangent, outTangent], ...]} with strictly increasing times. A
// key of two numbers gets a smooth tangent, the slope between its neighbours (towards its one
// neighbour at either end), which turns three keys like [[0, 0], [0.5, 1], [1, 0]] into an arc.
class Curve {
public:
    struct Key {
        float time = 0;
        float value = 0;
        float inTangent = 0;
        float outTangent = 0;
        friend bool operator==(const Key&, const Key&) = default;
    };

    Curve() = default;
    // Keys as they are; Check tells whether they make a curve.
    explicit Curve(std::vector<Key> keys) : keys_(std::move(keys)) {}
    // Keys of time and value with smooth tangents, as the two-number keys of a file.
    static Curve Smooth(const std::vector<std::pair<float, float>>& points);

    // 0 without keys; the first or last value outside the keys.
    float Evaluate(float time) const;

    const std::vector<Key>& Keys() const { return keys_; }
    bool Empty() const { return keys_.empty(); }
    // Why these keys make no curve (a non-finite number, a time not after the one before), or nothing.
    static std::optional<std::string> Check(const std::vector<Key>& keys);
    // The same for one key after `previous` (null for the first).
    static std::optional<std::string> CheckKey(const Key& key, const Key* previous);

    friend bool operator==(const Curve&, const Curve&) = default;

private:
    std::vector<Key> keys_;
};

template <>
struct Codec<Curve> {
    static constexpr bool plain = false;
    static void Read(Curve& m, const Json& j, LoadContext& ctx);
    static void Copy(Curve& d, const Curve& s, const CopyContext&) { d = s; }
};

}  // namespace hm
