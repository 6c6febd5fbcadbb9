#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/assets/Assets.h"
#include "engine/audio/Audio.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CharacterJoint.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/ParticleSystem.h"
#include "game/audio/SoundData.h"
#include "game/audio/SoundManagment.h"
#include "game/combat/Armor.h"
#include "game/combat/Enemy.h"
#include "game/combat/Human.h"
#include "game/combat/HumanCollider.h"
#include "game/combat/IPlayerCharacter.h"
#include "game/combat/Tags.h"
#include "game/combat/Weapon.h"
#include "game/flow/GameData.h"
#include "game/flow/GameManagement.h"
#include "tests/support/PhysicsFixture.h"
#include "tests/support/TestRuntime.h"

namespace combattest {

using game::Armor;
using game::Human;
using game::HumanCollider;
using game::Weapon;

// What a body heard; shared by the bodies the tests build (holders and targets).
struct Heard {
    std::vector<Human*> hits, kills;
    std::vector<std::string> cut;
    std::vector<hm::GameObject*> collideObjects, collideFall;
    std::vector<Armor*> added, removed;
    int ragdolls = 0;
};

// Gives the tests a look inside a body; `cuttable` names the limbs CanDismember accepts.
template <class Base>
class Probe : public Base {
public:
    Heard heard;
    std::vector<std::string> cuttable;
    bool armoured = false;

    using Base::GetDamage;
    using Base::OnWeaponAttack;
    int RawHp() const { return this->hp; }
    void SetRawHp(int v) { this->hp = v; }
    glm::vec3 LastImpulse() const { return this->prevImpulse; }
    void SwitchRagdoll(bool on) { this->SetRagdoll(on); }
    const std::vector<hm::Ref<hm::Rigidbody>>& RigParts() const { return this->_rigParts; }
    const std::vector<hm::Ref<hm::Collider>>& ColliderParts() const { return this->_colliderParts; }
    const std::vector<hm::Ref<hm::Joint>>& JointParts() const { return this->_jointsParts; }

    void OnKillEnemy(Human* e) override { heard.kills.push_back(e); }
    void OnHitEnemy(Human* e) override { heard.hits.push_back(e); }
    void OnCollideObject(hm::GameObject* o) override { heard.collideObjects.push_back(o); }
    void OnCollideFall(hm::GameObject* o) override { heard.collideFall.push_back(o); }
    void OnRagdoll() override { ++heard.ragdolls; }
    void Dismember(const std::string& n) override { heard.cut.push_back(n); }
    bool CanDismember(const std::string& n) override {
        return std::find(cuttable.begin(), cuttable.end(), n) != cuttable.end();
    }
    // The armoured variant of the part set-up, as armoured enemies make it.
    void CreateColliders() override {
        if (!armoured) return Base::CreateColliders();
        for (const auto& c : this->_colliderParts) {
            auto* part = c->gameObject()->template AddComponent<HumanCollider>();
            part->Init(
                this, [this](Armor* a) { heard.added.push_back(a); },
                [this](Armor* a) { heard.removed.push_back(a); });
        }
    }
};

using BodyProbe = Probe<Human>;
using EnemyProbe = Probe<game::Enemy>;

// The player's side of a fight, as far as the weapon can tell.
class PlayerProbe : public Probe<Human>, public game::IPlayerCharacter {};

// Records the weapon's own measurements; can set its threshold to what it has just measured.
class ProbeWeapon : public Weapon {
public:
    std::vector<float> swings;
    std::vector<glm::vec3> impulses;
    bool thresholdAtSwing = false;
    float thresholdOffset = 0;

protected:
    void OnFixedUpdate() override {
        swings.push_back(weaponSwing);
        impulses.push_back(weaponImpulse);
        if (thresholdAtSwing) MinSwing = weaponSwing + thresholdOffset;
    }
};

struct BodyParts {
    hm::GameObject* root = nullptr;
    hm::GameObject* hips = nullptr;
    hm::GameObject* arm = nullptr;
    hm::GameObject* head = nullptr;
    hm::GameObject* hole = nullptr;   // the arm's, hidden, with the cut effect on it
    hm::GameObject* plate = nullptr;  // armour above the arm, when asked for
};

class CombatTest : public ::testing::Test {
protected:
    static constexpr float kStep = 0.02f;

    void SetUp() override {
        game::GameManagement::SetGameState(game::GameManagement::StateType::NotStarted);
        data = std::make_unique<game::GameData>();
        data->Init();
        sounds = std::make_unique<game::SoundData>();
        for (const char* id :
             {"hit_enemy", "armor_hit", "hit_object", "swing", "ouch", "collide", "falling"}) {
            game::SoundItem item;
            item.id = id;
            // Long enough that every source of a test is still there to be counted.
            item.SetClips({hm::AudioClip::Create(std::string("combat/") + id,
                                                 std::vector<std::int16_t>(8000 * 10, 0), 1, 8000)});
            sounds->soundItems.push_back(item);
        }
        hm::Scene::BuildScope build(scene());
        auto* manager = scene().CreateObject("Sounds")->AddComponent<game::SoundManagment>();
        manager->Data = sounds.get();
        manager->SoundSource = hm::Assets::LoadTemplate("templates/sound_source.json");
    }
    void TearDown() override {
        // Sounds go to the top of the scene for want of a level, which GetLevel reports; anything else
        // (an unknown sound id, a refused NaN push) is a fault.
        for (const auto& line : log.Lines())
            if (line.level > hm::LogLevel::Info) {
                EXPECT_EQ(line.text, "No childs in LevelManager");
            }
    }

    hm::Scene& scene() { return fx.scene(); }
    hm::PhysicsWorld& world() { return fx.world(); }
    void Steps(int n) { fx.Frames(n, kStep); }

    // How many times a sound was asked for (each play is a source object of its own).
    int Played(const std::string& id) {
        int n = 0;
        for (hm::GameObject* g : scene().Roots())
            if (g->Name() == "source: " + id) ++n;
        return n;
    }

    hm::GameObject* Part(const std::string& name, hm::Transform* parent, const glm::vec3& local,
                         const glm::vec3& size, hm::Rigidbody* connected) {
        hm::GameObject* g = scene().CreateObject(name, parent);
        g->SetTag(std::string(game::Tags::Human));
        g->transform()->SetLocalPosition(local);
        g->AddComponent<hm::Rigidbody>();
        g->AddComponent<hm::BoxCollider>()->SetSize(size);
        if (connected) {
            auto* j = g->AddComponent<hm::CharacterJoint>();
            j->SetConnectedBody(connected);
        }
        return g;
    }

    // A small skeleton: hips (the main part), an arm to the right with a hidden hole, a head; optional
    // armour plate riding above the arm. `beforeCreation` may change the parts before the body lists them.
    template <class Body>
    Body* MakeBody(const std::string& name, const glm::vec3& at, BodyParts* out = nullptr, bool plate = false,
                   bool armoured = false, const std::function<void(BodyParts&)>& beforeCreation = nullptr) {
        hm::Scene::BuildScope build(scene());
        BodyParts p;
        p.root = scene().CreateObject(name);
        p.root->transform()->SetPosition(at);
        p.hips = Part("Hips", p.root->transform(), {0, 1, 0}, {0.4f, 0.3f, 0.3f}, nullptr);
        auto* hipsBody = p.hips->GetComponent<hm::Rigidbody>();
        p.arm = Part("Arm", p.hips->transform(), {0.5f, 0, 0}, {0.4f, 0.15f, 0.15f}, hipsBody);
        p.head = Part("Head", p.hips->transform(), {0, 0.45f, 0}, {0.25f, 0.25f, 0.25f}, hipsBody);
        if (plate) {
            p.plate = scene().CreateObject("Plate", p.arm->transform());
            p.plate->SetTag(std::string(game::Tags::Armor));
            p.plate->transform()->SetLocalPosition({0, 0.35f, 0});
            auto* rb = p.plate->AddComponent<hm::Rigidbody>();
            rb->SetIsKinematic(true);
            auto* col = p.plate->AddComponent<hm::BoxCollider>();
            col->SetSize(glm::vec3(0.2f));
            auto* armor = p.plate->AddComponent<Armor>();
            armor->rigidbody = rb;
            armor->objCollider = col;
        }
        p.hole = scene().CreateObject("Stump", p.arm->transform());
        p.hole->SetTag(std::string(game::Tags::Hole));
        p.hole->SetActive(false);
        auto* blood = p.hole->AddComponent<hm::ParticleSystem>();
        blood->playOnAwake = false;
        auto* body = p.root->AddComponent<Body>();
        body->_mainRig = hipsBody;
        body->_head = p.head->transform();
        body->armoured = armoured;
        if (beforeCreation) beforeCreation(p);
        if (out) *out = p;
        return body;
    }

    struct WeaponParts {
        hm::GameObject* root = nullptr;
        hm::GameObject* model = nullptr;
        hm::GameObject* mesh = nullptr;  // a child of the model
        hm::GameObject* edge = nullptr;  // the solid collider, for loose objects
    };

    // A kinematic weapon whose trigger blade sits on its origin (so turning it in place swings without
    // moving the blade), with a solid edge, a model with one child, a tip and sparks.
    template <class W = Weapon>
    W* MakeWeapon(Human* holder, const glm::vec3& at, WeaponParts* out = nullptr, bool solidEdge = false) {
        hm::Scene::BuildScope build(scene());
        WeaponParts p;
        p.root = scene().CreateObject("Weapon");
        p.root->transform()->SetPosition(at);
        auto* rb = p.root->AddComponent<hm::Rigidbody>();
        rb->SetIsKinematic(true);
        hm::GameObject* blade = scene().CreateObject("Blade", p.root->transform());
        auto* trigger = blade->AddComponent<hm::SphereCollider>();
        trigger->SetRadius(0.1f);
        trigger->SetIsTrigger(true);
        hm::Collider* solid = trigger;
        if (solidEdge) {
            p.edge = scene().CreateObject("Edge", p.root->transform());
            auto* box = p.edge->AddComponent<hm::BoxCollider>();
            box->SetSize(glm::vec3(0.2f));
            solid = box;
        }
        p.model = scene().CreateObject("Model", p.root->transform());
        p.model->SetLayer(game::Layers::Weapon);
        p.mesh = scene().CreateObject("Mesh", p.model->transform());
        p.mesh->SetLayer(game::Layers::Weapon);
        hm::GameObject* tip = scene().CreateObject("Tip", p.root->transform());
        tip->transform()->SetLocalPosition({0, 0.8f, 0});
        auto* sparks =
            scene().CreateObject("Sparks", p.root->transform())->AddComponent<hm::ParticleSystem>();
        sparks->playOnAwake = false;
        sparks->bursts = {{0, 5}};
        auto* w = p.root->AddComponent<W>();
        w->rigidbody = rb;
        w->_collider = solid;
        w->_model = p.model;
        w->_topPoint = tip->transform();
        w->_particle = sparks;
        w->SetHolder(holder);
        if (out) *out = p;
        return w;
    }

    // Puts the weapon at `at`, turned 20 degrees from its last pose (a brisk swing), and runs a step.
    void SwingTo(Weapon* w, const glm::vec3& at) {
        tilt_ = -tilt_;
        w->transform()->SetPositionAndRotation(at, hm::EulerToQuat({0, 0, tilt_}));
        Steps(1);
    }
    // Puts the weapon at `at` without turning it, and runs a step.
    void HoldAt(Weapon* w, const glm::vec3& at) {
        w->transform()->SetPosition(at);
        Steps(1);
    }
    static glm::vec3 PositionOf(hm::GameObject* g) { return g->transform()->Position(); }

    hm::test::TestRuntime runtime;
    hm::LogCapture log;
    hm::test::PhysicsFixture fx{hm::test::PhysicsFixture::Stepping::FrameLoop};
    std::unique_ptr<game::GameData> data;
    std::unique_ptr<game::SoundData> sounds;

private:
    float tilt_ = 10;
};

}  // namespace combattest
