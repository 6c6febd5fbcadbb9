#include <set>
#include <string>
#include <vector>

#include "engine/physics/CharacterJoint.h"
#include "engine/render/ModelSpawner.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "game/combat/EnemyArmored.h"
#include "kit/physics/BodyFragmentSet.h"
#include "kit/physics/RagdollDismembermentVisual.h"
#include "tests/content/templates/TemplateFixture.h"
#include "tests/kit/physics/KitTestSupport.h"

namespace contenttest {
namespace {

using BodyTemplatesTest = TemplateTest;

const char* const kBody = "templates/bodies/brawler.json";
const char* const kArmored = "templates/bodies/armored_brawler.json";

// The eleven parts of the humanoid ragdoll, by the names the limb cutter knows them.
const std::set<std::string> kParts = {"Hips",         "Chest",         "Head",          "LeftUpperArm",
                                      "LeftLowerArm", "RightUpperArm", "RightLowerArm", "LeftUpperLeg",
                                      "LeftLowerLeg", "RightUpperLeg", "RightLowerLeg"};

TEST_F(BodyTemplatesTest, TheBodyListsItsPartsUnderTheCuttersNames) {
    hm::GameObject* body = Place(kBody, {0, 0, 0});
    ASSERT_NE(body, nullptr);
    auto* enemy = body->GetComponent<game::Enemy>();
    ASSERT_NE(enemy, nullptr);
    ASSERT_EQ(enemy->Parts.size(), kParts.size());
    std::set<std::string> names;
    for (const auto& part : enemy->Parts) {
        names.insert(part->gameObject()->Name());
        EXPECT_TRUE(part->gameObject()->CompareTag(game::Tags::Human));
        ASSERT_NE(part->gameObject()->GetComponent<hm::Rigidbody>(), nullptr);
        EXPECT_TRUE(part->gameObject()->GetComponent<hm::Rigidbody>()->IsKinematic());  // alive: animated
    }
    EXPECT_EQ(names, kParts);
    EXPECT_EQ(enemy->MainRig()->gameObject()->Name(), "Hips");
    EXPECT_EQ(enemy->Head()->gameObject()->Name(), "Head");
    ASSERT_NE(enemy->Dismemberment.Get(), nullptr);

    // The cutter's fragments are the shipped fragment set, each on its bone, and every limb but the
    // torso is a part that can come off.
    auto* set = hm::Assets::LoadData<hm::BodyFragmentSet>("data/humanoid_fragments.json");
    ASSERT_NE(set, nullptr);
    const auto& fragments = enemy->Dismemberment->Fragments;
    ASSERT_EQ(fragments.size(), set->Fragments.size());
    for (std::size_t i = 0; i < fragments.size(); ++i) {
        SCOPED_TRACE(set->Fragments[i].Name);
        EXPECT_EQ(fragments[i].Name, set->Fragments[i].Name);
        EXPECT_EQ(fragments[i].Position, set->Fragments[i].Position);
        EXPECT_EQ(fragments[i].Size, set->Fragments[i].Size);
        if (i == 0) continue;
        ASSERT_NE(fragments[i].bone.Get(), nullptr);
        EXPECT_EQ(fragments[i].bone->gameObject()->Name(), fragments[i].Name);
        EXPECT_TRUE(fragments[i].BoneParentEffect.Get() != nullptr);
    }
    for (const auto& part : enemy->Parts) {
        const std::string& n = part->gameObject()->Name();
        EXPECT_EQ(enemy->CanDismember(n), n != "Hips" && n != "Chest") << n;
    }
    // The skin is drawn by the template's own bones, so the ragdoll moves what is seen.
    auto* skin = body->GetComponentInChildren<hm::SkinnedMeshRenderer>();
    ASSERT_NE(skin, nullptr);
    ASSERT_NE(skin->sharedMesh, nullptr);
    EXPECT_EQ(skin->bones.size(), skin->sharedMesh->bindPoses.size());
    for (const auto& bone : skin->bones) EXPECT_NE(bone.Get(), nullptr);
    EXPECT_EQ(skin->bones[6]->gameObject()->Name(), "LeftUpperArm");

    // Alive, the clips drive those bones: the arms come down from the bind pose's T, and the part's
    // kinematic body goes with its bone.
    hm::Transform* arm = skin->bones[6].Get();
    Steps(10);
    EXPECT_GT(glm::angle(arm->LocalRotation()), glm::radians(30.0f));
    const glm::vec3 elbow = FindDeep(body->transform(), "LeftLowerArm")->Position();
    EXPECT_LT(elbow.y, 1.4f);
}

TEST_F(BodyTemplatesTest, ADeadBodyFallsIntoAHeapThatHoldsTogether) {
    fx.Ground();
    hm::GameObject* body = Place(kBody, {0, 0, 0});
    auto* enemy = body->GetComponent<game::Enemy>();
    Steps(5);
    enemy->SetCurrantHp(0);
    ASSERT_TRUE(enemy->Dead());
    for (const auto& part : enemy->Parts) EXPECT_FALSE(part->GetRig()->IsKinematic());
    // A push from a blow, as a weapon's kill gives it.
    enemy->MainRig()->AddForce({0, 1, -4}, hm::ForceMode::VelocityChange);
    Steps(200);

    for (const auto& part : enemy->Parts) {
        SCOPED_TRACE(part->gameObject()->Name());
        const glm::vec3 p = part->transform()->Position();
        ASSERT_TRUE(Finite(p));
        EXPECT_LT(glm::length(glm::vec2(p.x, p.z)), 3.0f);
        EXPECT_GT(p.y, -0.05f);
        EXPECT_LT(p.y, 0.6f) << "lying down";
        EXPECT_LT(glm::length(part->GetRig()->Velocity()), 0.5f) << "at rest";
        // Joints hold: each part still hangs where its joint ties it to its parent part.
        if (auto* j = part->gameObject()->GetComponent<hm::CharacterJoint>()) {
            const hm::Rigidbody* parent = j->ConnectedBody();
            ASSERT_NE(parent, nullptr);
            const glm::vec3 anchor = parent->transform()->TransformPoint(j->ConnectedAnchor());
            EXPECT_LT(glm::distance(anchor, p), 0.05f);
        }
    }
}

TEST_F(BodyTemplatesTest, ASlicingSwingOfTheMacheteCutsAForearmOff) {
    hm::GameObject* body = Place(kBody, {0, 0, 2});
    auto* enemy = body->GetComponent<game::Enemy>();
    auto* holder = MakeBody<combattest::BodyProbe>("Holder", {0, 0, 0});
    hm::GameObject* machete = Place("templates/weapons/machete.json", {0, 1, 0.5f});
    auto* w = machete->GetComponent<Weapon>();
    w->SetHolder(holder);
    Steps(3);
    hm::Transform* forearm = FindDeep(body->transform(), "LeftLowerArm");
    ASSERT_NE(forearm, nullptr);
    auto* part = forearm->gameObject()->GetComponent<HumanCollider>();
    ASSERT_NE(part, nullptr);
    const glm::vec3 middle = forearm->TransformPoint({-0.12f, 0, 0});
    // The blade across the forearm, from the front: no other part is in its way.
    const glm::quat across = glm::angleAxis(glm::radians(90.0f), glm::vec3(1, 0, 0));
    SwingThrough(w, middle + glm::vec3(0, 0, 0.3f), across);
    SwingThrough(w, middle, across);
    EXPECT_TRUE(enemy->Dead());
    EXPECT_EQ(holder->heard.kills, std::vector<Human*>{enemy});
    EXPECT_TRUE(part->Dismembered());
    hm::Transform* stump = forearm->Find("Stump");
    ASSERT_NE(stump, nullptr);
    EXPECT_TRUE(stump->gameObject()->ActiveSelf());

    // The cutter gives the forearm its own piece of the skin, and the limb flies free of the body.
    hm::RagdollDismembermentVisual* visual = enemy->Dismemberment.Get();
    for (int i = 0; i < 600 && visual->Busy(); ++i) {
        Steps(1);
        hm::test::WaitForWorker();
    }
    EXPECT_FALSE(visual->Busy());
    const hm::BodyFragment* cut = nullptr;
    for (const auto& f : visual->Fragments)
        if (f.Name == "LeftLowerArm") cut = &f;
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(cut->SkinnedMeshes.size(), 1u);
    Steps(30);
    hm::Transform* upper = FindDeep(body->transform(), "LeftUpperArm");
    EXPECT_GT(glm::distance(forearm->Position(), upper->TransformPoint({-0.28f, 0, 0})), 0.2f);
}

TEST_F(BodyTemplatesTest, TheArmouredBodyWearsItsGearUntilItIsKnockedOff) {
    hm::GameObject* body = Place(kArmored, {0, 0, 2});
    ASSERT_NE(body, nullptr);
    auto* enemy = body->GetComponent<game::EnemyArmored>();
    ASSERT_NE(enemy, nullptr);
    EXPECT_EQ(enemy->currantArmor.size(), 4u);
    for (const char* worn :
         {"Head/Helmet", "Chest/ChestPlate", "LeftUpperArm/ShoulderPad", "RightUpperArm/ShoulderPad"}) {
        SCOPED_TRACE(worn);
        const std::string path(worn);
        const std::string bone = path.substr(0, path.find('/')), piece = path.substr(path.find('/') + 1);
        hm::Transform* b = FindDeep(body->transform(), bone);
        ASSERT_NE(b, nullptr);
        hm::Transform* p = b->Find(piece);
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(p->gameObject()->ActiveInHierarchy());
        EXPECT_TRUE(p->gameObject()->CompareTag(game::Tags::Armor));
        auto* armor = p->gameObject()->GetComponent<Armor>();
        ASSERT_NE(armor, nullptr);
        EXPECT_EQ(armor->parent(), b->gameObject()->GetComponent<HumanCollider>());
        auto* spawner = p->Find("Model")->gameObject()->GetComponent<hm::ModelSpawner>();
        ASSERT_NE(spawner, nullptr);
        EXPECT_NE(spawner->Root(), nullptr);
    }
    // The plain body carries no gear: the kit's humanoid it stands on knows nothing of armour.
    hm::GameObject* plain = Place(kBody, {3, 0, 2});
    EXPECT_EQ(FindDeep(plain->transform(), "Helmet"), nullptr);

    // A blow on the plate knocks it off; the body is not hurt until every piece is gone.
    auto* holder = MakeBody<combattest::BodyProbe>("Holder", {0, 0, 0});
    hm::GameObject* bat = Place("templates/weapons/bat.json", {0, 1, 0.5f});
    auto* w = bat->GetComponent<Weapon>();
    w->SetHolder(holder);
    Steps(3);
    hm::Transform* plate = FindDeep(body->transform(), "ChestPlate");
    const glm::vec3 front = plate->TransformPoint({0, 0.05f, 0.2f});
    const glm::quat across = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 0, 1));
    SwingThrough(w, front + glm::vec3(0, 0, 0.4f), across);
    SwingThrough(w, front, across);
    EXPECT_EQ(enemy->currantArmor.size(), 3u);
    EXPECT_FALSE(enemy->Dead());
    EXPECT_NE(plate->Parent(), FindDeep(body->transform(), "Chest")) << "the plate left the chest";

    // With the other pieces off too, the same blow on the bare chest kills.
    while (!enemy->currantArmor.empty()) enemy->currantArmor.front()->OnDamage({0, 0, -7}, nullptr);
    Steps(3);
    hm::Transform* chest = FindDeep(body->transform(), "Chest");
    const glm::vec3 bare = chest->TransformPoint({0, 0.05f, 0.1f});
    SwingThrough(w, bare + glm::vec3(0, 0, 0.4f), across);
    SwingThrough(w, bare, across);
    EXPECT_TRUE(enemy->Dead());
}

TEST_F(BodyTemplatesTest, LimbsTheKindIgnoresStayOn) {
    hm::GameObject* body = Place(kBody, {0, 0, 0});
    auto* enemy = body->GetComponent<game::Enemy>();
    enemy->IgnoreLimbs = {"Head"};
    EXPECT_FALSE(enemy->CanDismember("Head"));
    EXPECT_TRUE(enemy->CanDismember("LeftUpperLeg"));
    EXPECT_FALSE(enemy->CanDismember("Spine")) << "no fragment of that name";
    enemy->Dismember("Head");
    EXPECT_FALSE(enemy->Dismemberment->Busy());
    enemy->Dismemberment = nullptr;
    EXPECT_FALSE(enemy->CanDismember("LeftUpperLeg"));
}

}  // namespace
}  // namespace contenttest
