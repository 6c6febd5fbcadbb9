/*
 * Breaks a prop once: loads its pre-cut pieces when created, and on demolition turns each into a
 * launch order for the scene's fracture manager, asks for one puff of dust and switches the prop
 * off. The manager holds the moving chunks, so they carry on after the prop is deactivated. A
 * model that is not named or fails to load is logged and leaves the piece list null, in which case
 * demolition still gives dust and raises the event.
 */
#include "platform/fracture/Fracture.h"

#include <algorithm>
#include <cmath>

#include "engine/assets/AssetError.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Renderer.h"
#include "platform/fracture/FractureManager.h"
#include "platform/fracture/FracturePieces.h"

namespace hm {

void Fracture::Reflect(TypeBuilder<Fracture>& t) {
    t.Base<Behaviour>();
    t.Field("chunks", &Fracture::chunks);
    t.Field("mass", &Fracture::mass);
    t.Field("force", &Fracture::force);
    t.Field("spin", &Fracture::spin);
    t.Field("dustColor", &Fracture::dustColor);
    t.Field("dustCount", &Fracture::dustCount);
    t.Method("Demolish", static_cast<void (Fracture::*)()>(&Fracture::Demolish));
}

// Xorshift generator. The top 24 of its 32 bits are divided by 2^24, so the result stays below 1
// and fits a float exactly. A zero state would yield zero for ever, hence the check in OnCreate.
float Fracture::Rand() {
    seed_ ^= seed_ << 13;
    seed_ ^= seed_ >> 17;
    seed_ ^= seed_ << 5;
    return static_cast<float>(seed_ >> 8) / 16777216.0f;
}

void Fracture::OnCreate() {
    // Read when the level is built rather than at the first blow, so breaking costs no file work.
    loaded_ = true;
    if (chunks.empty()) {
        Log::Error("\"" + gameObject()->Name() +
                   "\": the fracture names no pre-cut model; it breaks into dust only");
        return;
    }
    try {
        pieces_ = FracturePieces::Load(chunks);
    } catch (const AssetError& e) {
        Log::Error(std::string("\"") + gameObject()->Name() + "\": " + e.what());
    }
    // Each prop scatters its own way, the same way on every run.
    for (char c : gameObject()->Name()) seed_ = seed_ * 31u + static_cast<unsigned char>(c);
    if (seed_ == 0) seed_ = 1;
}

glm::vec3 Fracture::Middle() const {
    Bounds b;
    for (Renderer* r : gameObject()->GetComponentsInChildren<Renderer>()) b.Encapsulate(r->WorldBounds());
    return b.Empty() ? transform()->Position() : b.Center();
}

void Fracture::Demolish() {
    Demolish(Middle());
}

void Fracture::Demolish(const glm::vec3& point) {
    if (broken_) return;
    // Set before any work, so a nested call during the break, for instance from a Demolished
    // listener, returns at once.
    broken_ = true;
    if (!loaded_) OnCreate();  // made by code outside a live scene's creation hooks

    FractureManager* manager = FractureManager::Of(*scene());
    Transform* t = transform();
    const glm::vec3 scale = t->LossyScale();
    glm::vec3 carried(0);
    if (auto* body = GetComponentInParent<Rigidbody>()) carried = body->Velocity();
    const glm::vec3 middle = Middle();
    float reach = 0.25f;
    if (pieces_) {
        const float totalVolume = std::max(1e-6f, pieces_->volume);
        for (const FracturePiece& piece : pieces_->pieces) {
            ChunkLaunch launch;
            launch.position = t->TransformPoint(piece.position);
            launch.rotation = t->Rotation() * piece.rotation;
            launch.scale = scale;
            // With mass 4, a piece holding 1 of 8 volume units weighs 0.5.
            launch.mass = mass * piece.volume / totalVolume;
            // Away from the blow and a little up, each piece at its own speed.
            glm::vec3 out = launch.position - point;
            // A piece sitting right on the blow has no direction away from it, so the prop's
            // middle is tried next, then straight up; a near-zero vector cannot be normalized
            // meaningfully.
            if (glm::length(out) < 1e-4f) out = launch.position - middle;
            out = glm::length(out) > 1e-4f ? glm::normalize(out) : glm::vec3(0, 1, 0);
            out = glm::normalize(out + glm::vec3(0, 0.6f, 0));
            // The factor runs from 0.7 to just under 1.3, so a force of 3 throws pieces at 2.1 to
            // 3.9, on top of the prop's own velocity.
            launch.velocity = carried + out * force * (0.7f + 0.6f * Rand());
            const glm::vec3 axis(Rand() * 2 - 1, Rand() * 2 - 1, Rand() * 2 - 1);
            launch.angularVelocity = glm::length(axis) > 1e-4f
                                         ? glm::normalize(axis) * spin * (0.5f + 0.5f * Rand())
                                         : glm::vec3(0);
            manager->Launch(piece, launch, gameObject());
            reach = std::max(reach, glm::distance(launch.position, middle));
        }
    }
    DustBurst dust;
    dust.position = middle;
    dust.radius = reach * 0.6f;
    dust.color = dustColor;
    dust.count = dustCount;
    manager->Dust(dust);

    // The pieces stand in for the prop from now on.
    gameObject()->SetActive(false);
    demolished_.Raise();
}

}  // namespace hm
