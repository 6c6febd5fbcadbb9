/*
 * Reduces a scene, the settings store and the frame counter to one number by feeding them through
 * a single running hash. StateHash visits the roots, HashTree recurses into the children, and both
 * push into the same Fnv1a. Each byte mixes into the result of those before it, so the order of
 * the calls is part of the digest: moving or adding a field changes it for an unchanged state.
 */
#include "app/StateHash.h"

#include <cstdio>
#include <cstring>
#include <string_view>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/physics/Rigidbody.h"
#include "engine/storage/Settings.h"

namespace hm::app {

namespace {

class Fnv1a {
public:
    void Bytes(const void* data, std::size_t n) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < n; ++i) {
            hash_ ^= p[i];
            hash_ *= 0x100000001b3ull;
        }
    }
    // Length first, so that "ab"+"c" and "a"+"bc" differ.
    void Text(std::string_view s) {
        // Widened to 64 bits so that the length adds eight bytes even where size_t is narrower.
        const std::uint64_t n = s.size();
        Bytes(&n, sizeof n);
        Bytes(s.data(), s.size());
    }
    void Floats(const float* f, std::size_t n) { Bytes(f, n * sizeof(float)); }
    std::uint64_t Value() const { return hash_; }

private:
    std::uint64_t hash_ = 0xcbf29ce484222325ull;
};

void HashTree(const GameObject& obj, Fnv1a& h) {
    // An inactive object ends the walk here, so its whole subtree adds nothing.
    if (!obj.ActiveInHierarchy()) return;
    h.Text(obj.Name());
    const Transform& t = *obj.transform();
    const glm::vec3 position = t.Position();
    const glm::quat rotation = t.Rotation();
    h.Floats(&position.x, 3);
    // Copied out by name, so the digest gets x, y, z, w whatever order the quaternion keeps in
    // memory.
    const float q[4] = {rotation.x, rotation.y, rotation.z, rotation.w};
    h.Floats(q, 4);
    for (const Rigidbody* body : obj.GetComponents<Rigidbody>()) {
        const glm::vec3 v = body->Velocity(), w = body->AngularVelocity();
        h.Floats(&v.x, 3);
        h.Floats(&w.x, 3);
    }
    for (const auto& child : obj.Children()) HashTree(*child, h);
}

}  // namespace

std::uint64_t StateHash(const Scene& scene) {
    Fnv1a h;
    for (const GameObject* root : scene.Roots()) HashTree(*root, h);
    for (const Settings::Entry& e : Settings::Entries()) {
        h.Text(e.key);
        h.Bytes(&e.type, 1);
        h.Text(e.value);
    }
    const std::int64_t frames = Time::FrameCount();
    h.Bytes(&frames, sizeof frames);
    return h.Value();
}

std::string StateHashLine(std::uint64_t hash) {
    // The label's 12 characters, 16 digits and the terminator take 29 of these bytes.
    char buf[40];
    std::snprintf(buf, sizeof buf, "state hash: %016llx", static_cast<unsigned long long>(hash));
    return buf;
}

}  // namespace hm::app
