/*
 * Runs the kit's small object components in a real scene and checks what they leave behind on
 * transforms, renderers, audio sources and animators. Each test builds its objects through a
 * SceneFixture, sets the component's fields and calls it directly or steps frames by hand, because
 * several effects show up only once a frame has run. The time scale is global, so the tests that
 * change it set it back to 1 at their end. Where a bad index must be reported, the log is captured
 * and searched for the message.
 */
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorController.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "kit/objects/MaterialOffsetAnimator.h"
#include "kit/objects/ObjectActiveController.h"
#include "kit/objects/ObjectColorVisual.h"
#include "kit/objects/ObjectDestroyController.h"
#include "kit/objects/ObjectMovementAnimator.h"
#include "kit/objects/ObjectOverallAudio.h"
#include "kit/objects/ObjectSpawnController.h"
#include "tests/support/TestSupport.h"

namespace hm {
namespace {

TEST(ObjectControllersTest, ActiveDestroyAndSpawnWorkOnTheirObjects) {
    test::SceneFixture fx;
    Scene& s = fx.scene();
    GameObject* parent = s.CreateObject("Group");
    auto* active = s.CreateObject("Lamp", parent->transform())->AddComponent<ObjectActiveController>();
    // Turning the parent off makes the lamp inactive in the hierarchy while its own flag stays
    // true, so the two readings differ here and Active() must give the latter.
    parent->SetActive(false);
    EXPECT_TRUE(active->Active()) << "its own flag, not the hierarchy's";
    active->SetActive(false);
    EXPECT_FALSE(active->gameObject()->ActiveSelf());

    GameObject* tmpl = s.CreateObject("Crate");
    tmpl->transform()->SetLocalPosition({0, 1, 0});
    GameObject* spawnerObject = s.CreateObject("Spawner");
    spawnerObject->transform()->SetPosition({5, 0, 0});
    auto* spawner = spawnerObject->AddComponent<ObjectSpawnController>();
    auto* destroyer = spawnerObject->AddComponent<ObjectDestroyController>();
    // Three calls but two children: the null template returns null and adds nothing. The spawner
    // stands at (5, 0, 0) and the template's local position is (0, 1, 0), so a copy that keeps its
    // local pose lands at (5, 1, 0).
    GameObject* a = spawner->Instantiate(tmpl);
    spawner->Instantiate(tmpl);
    EXPECT_EQ(spawner->Instantiate(nullptr), nullptr);
    ASSERT_EQ(spawnerObject->Children().size(), 2u);
    EXPECT_EQ(a->transform()->Position(), glm::vec3(5, 1, 0))
        << "the template's local pose, under the spawner";

    destroyer->DestroyChildren();
    EXPECT_EQ(spawnerObject->Children().size(), 2u) << "destroys wait for the end of the frame";
    fx.Frames(1);
    EXPECT_TRUE(spawnerObject->Children().empty());
    // Destroy takes an object from elsewhere in the scene too, here the template, which is no
    // child of the spawner. The null call must do nothing, and the spawner itself has to survive
    // both.
    destroyer->Destroy(tmpl);
    destroyer->Destroy(nullptr);
    fx.Frames(1);
    EXPECT_EQ(s.Find("Crate"), nullptr);
    EXPECT_NE(s.Find("Spawner"), nullptr);
}

TEST(ObjectControllersTest, FlipBookStepsOnRealTimeAndKeepsItsFrameOverADisable) {
    test::SceneFixture fx;
    Time::SetTimeScale(0.25f);  // slow motion must not slow the loop
    GameObject* g = fx.scene().CreateObject("Screen");
    auto* r = g->AddComponent<MeshRenderer>();
    const auto shared = Material::Make(glm::vec4(1));
    r->SetSharedMaterial(shared);
    auto* flip = g->AddComponent<MaterialOffsetAnimator>();
    std::vector<float> seen;
    fx.Frames(1, 0.05f);  // looked at halfway between steps, where rounding cannot move a step
    // Readings fall at 0.05 s, 0.15 s and so on up to 0.55 s. The offset grows by 0.2 per 0.1 s
    // and the strip has five frames, so the sixth reading is back at 0.
    for (int i = 0; i < 6; ++i) {
        seen.push_back(r->GetMaterial()->mainTextureOffset.y);
        EXPECT_EQ(r->GetMaterial()->mainTextureOffset.x, 0);
        fx.Frames(5, 0.02f);  // 0.1 s of real time
    }
    const std::vector<float> expected = {0, 0.2f, 0.4f, 0.6f, 0.8f, 0};
    ASSERT_EQ(seen.size(), expected.size());
    for (std::size_t i = 0; i < seen.size(); ++i) EXPECT_NEAR(seen[i], expected[i], 1e-5f) << "step " << i;
    EXPECT_EQ(shared->mainTextureOffset, glm::vec2(0)) << "only the renderer's own copy moves";

    fx.Frames(10, 0.02f);  // 0.85 s in: step 8, frame 3
    // Step 8 modulo five frames is frame 3. The 0.4 s spent disabled would be four more steps,
    // ending on frame 2, if the count kept running.
    flip->SetEnabled(false);
    fx.Frames(20, 0.02f);
    EXPECT_EQ(flip->currentFrame, 3);
    // No frame runs between the enable and the reading, so enabling has to write the offset
    // itself. It goes to the axis chosen meanwhile: frame 3 times 0.2 gives 0.6 on x.
    flip->Axis = OffsetAxis::X;
    flip->SetEnabled(true);
    EXPECT_NEAR(r->GetMaterial()->mainTextureOffset.x, 0.6f, 1e-5f);
    Time::SetTimeScale(1);
}

TEST(ObjectControllersTest, PlaySoundPitchesWithTheTimeScaleAndOverlapsItsTakes) {
    test::SceneFixture fx;
    Random::Seed(7);
    // One second of mono sound at 22050 Hz. No frame runs in this test, so the first take is still
    // sounding when the second starts.
    const std::vector<std::int16_t> samples(22050, 1000);
    AudioClip* takes[2] = {AudioClip::Create("knock_a", samples, 1, 22050),
                           AudioClip::Create("knock_b", samples, 1, 22050)};
    AudioSource* source = nullptr;
    ObjectOverallAudio* audio = nullptr;
    {
        // The build scope holds back the creation step until the block closes. Without it,
        // PlayOnAwake and the variants would be set too late for the sound played at creation.
        Scene::BuildScope build(fx.scene());
        GameObject* g = fx.scene().CreateObject("Door");
        source = g->AddComponent<AudioSource>();
        audio = g->AddComponent<ObjectOverallAudio>();
        audio->PlayOnAwake = true;
        // Two variants, but clips for the first one only; variant 1 stays empty for the warning
        // below.
        audio->SoundVariants.resize(2);
        audio->SoundVariants[0].clips = {Ref<AudioClip>(takes[0]), Ref<AudioClip>(takes[1])};
    }
    EXPECT_EQ(audio->SoundVariants[0].Length(), 2);
    EXPECT_EQ(source->Voices(), 1) << "PlayOnAwake plays variant 0 at creation";

    Time::SetTimeScale(0.5f);
    audio->PlaySound(0);
    EXPECT_FLOAT_EQ(source->pitch, 0.5f);
    EXPECT_EQ(source->Voices(), 2) << "a second take overlaps the first";

    // Both calls must leave the voice count at 2, and their messages differ: index 1 exists
    // without clips, index 5 lies outside the list of two.
    LogCapture log;
    audio->PlaySound(1);  // a variant without takes
    audio->PlaySound(5);  // no such variant
    EXPECT_EQ(source->Voices(), 2);
    EXPECT_TRUE(log.Contains("ObjectOverallAudio on \"Door\": sound variant 1 has no clips"));
    EXPECT_TRUE(log.Contains("ObjectOverallAudio on \"Door\": no sound variant 5"));
    Time::SetTimeScale(1);
}

TEST(ObjectControllersTest, ColorVisualPaintsItsSlotOrTheWholeLine) {
    test::SceneFixture fx;
    const glm::vec4 red{1, 0, 0, 1}, blue{0, 0, 1, 1};
    GameObject* lamp = fx.scene().CreateObject("Lamp");
    auto* mesh = lamp->AddComponent<MeshRenderer>();
    const auto shared = Material::Make(glm::vec4(1));
    // Slot 1 holds the shared material and slot 0 another one, so a write to the wrong slot and a
    // write through to the shared material would each be noticed.
    mesh->sharedMaterials = {Material::Make(glm::vec4(1)), shared};
    auto* lampColor = lamp->AddComponent<ObjectColorVisual>();
    lampColor->MaterialSlot = 1;
    lampColor->AlbedoColor = red;
    lampColor->EmissionColor = blue;
    lampColor->EmissionPower = 0.5f;
    GameObject* wire = fx.scene().CreateObject("Wire");
    auto* line = wire->AddComponent<LineRenderer>();
    // The wire has no mesh and sets no slot; with a line renderer the one albedo color goes to
    // both ends.
    wire->AddComponent<ObjectColorVisual>()->AlbedoColor = blue;
    fx.Frames(1);
    EXPECT_EQ(mesh->GetMaterials()[1]->color, red);
    // The power scales all four components, so blue (0, 0, 1, 1) at 0.5 becomes (0, 0, 0.5, 0.5).
    EXPECT_EQ(mesh->GetMaterials()[1]->emissionColor, blue * 0.5f);
    EXPECT_EQ(mesh->GetMaterials()[0]->color, glm::vec4(1)) << "the other slot stays";
    EXPECT_EQ(shared->color, glm::vec4(1)) << "the shared material stays";
    EXPECT_EQ(line->startColor, blue);
    EXPECT_EQ(line->endColor, blue);

    LogCapture log;
    // The mesh has two slots, so 4 is out of range. Two frames run but one message is expected:
    // the component must not repeat it per frame.
    lampColor->MaterialSlot = 4;
    fx.Frames(2);
    EXPECT_EQ(log.Count("ObjectColorVisual on \"Lamp\": no material in slot 4"), 1);
}

// A walker in a cart: the cart's motion is not the walker's own, and the walk blend reads the walker's
// own axes.
TEST(ObjectControllersTest, MovementAnimatorCountsOnlyMotionRelativeToTheParent) {
    test::SceneFixture fx;
    GameObject* cart = fx.scene().CreateObject("Cart");
    // The cart starts away from the origin, so a first position mistaken for movement from zero
    // would show up as velocity in the first frame.
    cart->transform()->SetPosition({10, 0, 0});
    GameObject* walker = fx.scene().CreateObject("Walker", cart->transform());
    walker->transform()->SetRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)));
    auto* animator = walker->AddComponent<Animator>();
    animator->SetController(AnimatorController::FromJson(nlohmann::json::parse(R"({
      "parameters": [{"name": "DX", "type": "float"}, {"name": "DY", "type": "float"},
                     {"name": "DZ", "type": "float"}, {"name": "MovementDamp", "type": "float"}],
      "layers": [{"name": "Base", "states": [{"name": "Idle"}]}]})"),
                                                         "test", {}));
    auto* moves = walker->AddComponent<ObjectMovementAnimator>();
    moves->RootTransform = walker->transform();
    fx.Frames(1);
    EXPECT_EQ(moves->velocity, glm::vec3(0)) << "standing still at the start, wherever the parent is";

    const float step = Time::FixedDeltaTime();
    for (int i = 0; i < 30; ++i) {
        // Both moves happen before the frame runs, so the component sees them as one. The walker
        // is carried along z at 3 m/s by the cart, and once the parent's motion is taken out, its
        // own 2 m/s along x is what remains.
        cart->transform()->Translate(glm::vec3(0, 0, 3 * step), Space::World);    // the cart: 3 m/s north
        walker->transform()->Translate(glm::vec3(2 * step, 0, 0), Space::World);  // the walker: 2 m/s east
        fx.Frames(1, step);
    }
    EXPECT_NEAR(moves->velocity.x, 2, 1e-3f);
    EXPECT_NEAR(moves->velocity.z, 0, 1e-3f) << "the cart's motion does not count";
    // Turned a quarter round, the walker goes east along its own Z axis.
    const glm::vec3 local = walker->transform()->InverseTransformDirection(moves->velocity);
    EXPECT_NEAR(animator->GetFloat("DX"), local.x, 1e-2f);
    EXPECT_NEAR(animator->GetFloat("DZ"), local.z, 1e-2f);
    // Only the size is checked, so the test does not depend on which way the quarter turn goes.
    EXPECT_NEAR(std::abs(local.z), 2, 1e-3f);
}

}  // namespace
}  // namespace hm
