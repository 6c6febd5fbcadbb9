/*
 * Runs the sandbox's sensor stations in one pass and checks each by its effects: the laser's hit
 * and dot, the bell's tones, the crate's falling health and the pot's rising one. Nothing is
 * triggered by the test; it only advances frames and reads components. The checks share one
 * timeline, so their order matters: the crate is read about 150 frames in, and changing an earlier
 * wait shifts what the later checks see.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <glm/glm.hpp>

#include "engine/audio/AudioSource.h"
#include "kit/objects/ObjectHealthController.h"
#include "kit/physics/CollisionMaterialController.h"
#include "kit/physics/ObjectRaycastPhysics.h"
#include "tests/support/KitSandbox.h"

namespace hm::test {
namespace {

class SensorStationsTest : public KitSandboxTest {};

TEST_F(SensorStationsTest, HazardLaserBellAndSprinklerWorkFromTheFileAlone) {
    auto* crateHealth = Find("Stations/Sensors/Crate")->GetComponent<ObjectHealthController>();
    auto* potHealth = Find("Stations/Sensors/Pot")->GetComponent<ObjectHealthController>();
    auto* bell = Find("Stations/Sensors/Bell")->GetComponent<CollisionMaterialController>();
    GameObject* metal = Find("Stations/Sensors/Bell/Metal Tone");
    GameObject* wood = Find("Stations/Sensors/Bell/Wood Tone");
    auto* laser = Find("Stations/Sensors/Laser")->GetComponent<ObjectRaycastPhysics>();
    GameObject* dot = Find("Stations/Sensors/Laser Dot");
    Transform* crateBar = Find("Stations/Sensors/Crate/Health Bar")->transform();
    ASSERT_TRUE(crateHealth && potHealth && bell && metal && wood && laser);

    Frames(2);
    // The laser hits its target's near face and marks it.
    ASSERT_TRUE(laser->IsColliding());
    EXPECT_EQ(laser->Collisions.front().first->gameObject()->Name(), "Laser Target");
    EXPECT_TRUE(dot->ActiveSelf());
    EXPECT_NEAR(dot->transform()->Position().z, 0.95f, 0.01f);
    EXPECT_NEAR(laser->Distance(), 2.1f, 0.01f);

    // Both balls land on the bell in turn; each lights and sounds the tone of its material.
    auto* metalSound = metal->GetComponent<AudioSource>();
    auto* woodSound = wood->GetComponent<AudioSource>();
    ASSERT_TRUE(metalSound && woodSound && metalSound->clip && woodSound->clip)
        << "the tones have their clips";
    // These latch with |= because a tone may be lit or playing on some frames only; a single look
    // after the loop could miss it.
    bool metalRang = false, woodRang = false, metalSounded = false, woodSounded = false;
    std::vector<std::string> materials;
    for (int i = 0; i < 90; ++i) {
        Frames(1);
        metalRang |= metal->ActiveSelf();
        woodRang |= wood->ActiveSelf();
        metalSounded |= metalSound->IsPlaying();
        woodSounded |= woodSound->IsPlaying();
        // Keeps only changes and skips the empty name, so Metal, Metal, empty, Wood is stored as
        // Metal, Wood, and the order of the strikes can be checked by index.
        if (materials.empty() || materials.back() != bell->Material())
            if (!bell->Material().empty()) materials.push_back(bell->Material());
    }
    EXPECT_TRUE(metalRang);
    EXPECT_TRUE(woodRang);
    EXPECT_TRUE(metalSounded);
    EXPECT_TRUE(woodSounded);
    ASSERT_GE(materials.size(), 2u);
    EXPECT_EQ(materials[0], "Metal");
    EXPECT_EQ(materials[1], "Wood");

    // Pushed into the hazard, the crate loses health every step, and its bar shrinks with it.
    Frames(60);
    EXPECT_LT(crateHealth->Health(), 100);
    // Some health must be left here, or the further drop over the next ten frames could not show.
    EXPECT_GT(crateHealth->Health(), 0);
    // The bar is 0.9 wide at full health, so half health gives 0.45.
    EXPECT_NEAR(crateBar->LocalScale().x, 0.9f * crateHealth->NormalizedHealth(), 0.02f);
    const float before = crateHealth->Health();
    Frames(10);
    EXPECT_LT(crateHealth->Health(), before);

    // Drops landing on the pot fill its health, two points each.
    EXPECT_GT(potHealth->Health(), 0);
    // The cast drops any fraction; three drops would give 6, and an odd whole number fails.
    EXPECT_EQ(static_cast<int>(potHealth->Health()) % 2, 0);

    Shoot("kit_sensors.png");
}

}  // namespace
}  // namespace hm::test
