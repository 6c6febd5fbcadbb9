#pragma once
// The player character in a small level: a road along +z, a body with its weapon and camera rig, the
// shop's weapon templates, the game manager, sounds, and stand-ins for the interface and the lift.
#include <memory>
#include <string>
#include <vector>

#include "tests/game/combat/CombatFixture.h"

#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorController.h"
#include "engine/core/JsonCodecs.h"
#include "engine/storage/Settings.h"
#include "game/flow/IUIManager.h"
#include "game/world/Character.h"
#include "game/world/Follower.h"
#include "game/world/GameRoad.h"
#include "game/world/ILift.h"
#include "platform/path/PathFollower.h"

namespace worldtest {

using combattest::BodyParts;
using combattest::EnemyProbe;
using game::Character;
using game::GameManagement;
using game::LookType;
using game::Weapon;

// Stands in for the interface controller: counts the damage flashes.
class FlashRecorder : public hm::Behaviour, public game::IUIManager {
public:
    int flashes = 0;
    void SetMoneyAmount() override {}
    void UnlockWeapon(const game::WeaponData&, float, int) override {}
    void OpenWeapon(int) override {}
    void OnNoMoney() override {}
    void PlayDamage() override { ++flashes; }

protected:
    void OnCreate() override { game::IUIManager::SetCurrent(this); }
};

// Stands in for the lift at the end of the course: the point the character walks to and the one it faces.
class LiftPoints : public hm::Behaviour, public game::ILift {
public:
    hm::Ref<hm::Transform> pos, look;
    hm::Transform* FinishPos() const override { return pos.Get(); }
    hm::Transform* FinishLook() const override { return look.Get(); }

protected:
    void OnCreate() override { game::ILift::SetCurrent(this); }
};

struct PlayerRig {
    hm::GameObject* root = nullptr;
    hm::GameObject* hips = nullptr;
    hm::Transform* head = nullptr;
    hm::Transform* rotator = nullptr;
    hm::Transform* move = nullptr;
    hm::Transform* holder = nullptr;
    hm::Transform* dir = nullptr;
    hm::Transform* cameraMove = nullptr;
    hm::Transform* cameraHolder = nullptr;
    hm::Transform* cameraDead = nullptr;
};

class PlayerTest : public combattest::CombatTest {
protected:
    void SetUp() override {
        combattest::CombatTest::SetUp();
        // The character's own sounds, and the one the game plays when the level is lost.
        for (const char* id : {"character_damage", "character_die", "step", "fail"}) {
            game::SoundItem item;
            item.id = id;
            item.SetClips({hm::AudioClip::Create(std::string("world/") + id,
                                                 std::vector<std::int16_t>(8000 * 10, 0), 1, 8000)});
            sounds->soundItems.push_back(item);
        }
        // Two shop weapons, kept in template storage as the game keeps its weapon files.
        for (const char* name : {"Bat", "Machete"}) {
            game::WeaponData entry;
            entry.weapon = WeaponTemplate(name);
            data->ShopWeapons.push_back(entry);
        }
        hm::Scene::BuildScope build(scene());
        gm = scene().CreateObject("Managers")->AddComponent<GameManagement>();
        ui = scene().CreateObject("Interface")->AddComponent<FlashRecorder>();
        level = scene().CreateObject("Level")->transform();
        MakeRoad();
    }
    // A weapon template like the shop's: kinematic body, trigger blade, a model on the weapon layer.
    hm::GameObject* WeaponTemplate(const std::string& name) {
        hm::GameObject* root = templates.CreateObject(name);
        auto* rb = root->AddComponent<hm::Rigidbody>();
        rb->SetIsKinematic(true);
        auto* blade = templates.CreateObject("Blade", root->transform())->AddComponent<hm::SphereCollider>();
        blade->SetRadius(0.1f);
        blade->SetIsTrigger(true);
        hm::GameObject* model = templates.CreateObject("Model", root->transform());
        model->SetLayer(game::Layers::Weapon);
        hm::GameObject* tip = templates.CreateObject("Tip", root->transform());
        tip->transform()->SetLocalPosition({0, 0.8f, 0});
        auto* w = root->AddComponent<Weapon>();
        w->Override = true;  // drawn over the scene in the player's hand
        w->rigidbody = rb;
        w->_collider = blade;
        w->_model = model;
        w->_topPoint = tip->transform();
        return root;
    }

    // A straight road along +z from the origin; its point stands still until the road starts it.
    void MakeRoad() {
        hm::Scene::BuildScope build(scene());
        hm::GameObject* roadObj = scene().CreateObject("Road", level);
        road = roadObj->AddComponent<game::GameRoad>();
        hm::GameObject* pointObj = scene().CreateObject("Point", roadObj->transform());
        path = pointObj->AddComponent<hm::PathFollower>();
        path->points = {{0, 0, 0}, {0, 0, 100}};
        follower = pointObj->AddComponent<game::Follower>();
        follower->Speed = 3;
        follower->_follower = path;
        road->_follower = follower;
    }

    // The character: hips and head as body parts, the weapon arm (rotator > move > holder, with the
    // direction point beside the mover) and the camera rig. `placed` puts a weapon into the holder, as a
    // bonus template does.
    Character* MakePlayer(bool super = false, bool placed = false) {
        hm::Scene::BuildScope build(scene());
        PlayerRig& r = rig;
        r.root = scene().CreateObject("Player", level);
        r.hips = Part("Hips", r.root->transform(), {0, 1, 0}, {0.4f, 0.3f, 0.3f}, nullptr);
        auto* hipsBody = r.hips->GetComponent<hm::Rigidbody>();
        r.head =
            Part("Head", r.hips->transform(), {0, 0.5f, 0}, {0.25f, 0.25f, 0.25f}, hipsBody)->transform();
        auto child = [&](const char* name, hm::Transform* parent, const glm::vec3& local) {
            hm::Transform* t = scene().CreateObject(name, parent)->transform();
            t->SetLocalPosition(local);
            return t;
        };
        r.rotator = child("WeaponRotator", r.root->transform(), {0, 1.4f, 0});
        r.move = child("WeaponMove", r.rotator, {0, 0, 0.4f});
        r.holder = child("WeaponHolder", r.move, {0, 0, 0});
        r.dir = child("WeaponDir", r.rotator, {0, 0, 1});
        r.cameraMove = child("CameraMove", r.root->transform(), {0, 1.6f, 0});
        r.cameraHolder = child("CameraHolder", r.cameraMove, {0, 0.3f, -1.5f});
        r.cameraDead = child("CameraDeadHolder", r.root->transform(), {0, 5, -4});
        if (placed) {
            Weapon* w = MakeWeapon(nullptr, {0, 0, 0});
            w->transform()->SetParent(r.holder, false);
            placedWeapon = w;
        }
        auto* c = r.root->AddComponent<Character>();
        c->Super = super;
        c->MaxHp = 30;
        c->_mainRig = hipsBody;
        c->_head = r.head;
        c->_weaponRotator = r.rotator;
        c->_weaponMove = r.move;
        c->_weaponHolder = r.holder;
        c->_weaponDir = r.dir;
        c->_cameraMove = r.cameraMove;
        c->_cameraHolder = r.cameraHolder;
        c->_cameraDeadHolder = r.cameraDead;
        c->MoveLimitX = {-0.6f, 0.6f};
        c->MoveLimitY = {-0.4f, 0.8f};
        c->MoveLimitZ = {0.2f, 0.7f};
        c->DirLimitX = {-2, 2};
        c->DirLimitY = {-1, 3};
        c->Threshold = 1.5f;
        c->FollowEnemyTime = 0.5f;
        return c;
    }

    // An animator on the player whose "Kick" state (1 s, from the trigger "Kick") follows an idle loop.
    hm::Animator* GiveKickAnimator(Character* c) {
        hm::GameObject* pose = scene().CreateObject("Pose", c->transform());
        (void)pose;
        auto* animator = c->gameObject()->AddComponent<hm::Animator>();
        animator->SetController(hm::AnimatorController::FromJson(nlohmann::json::parse(R"({
          "clips": {
            "idle": {"length": 1, "tracks": [{"path": "Pose", "property": "position", "keys": [[0, [0,0,0]], [1, [0,0,0]]]}]},
            "kick": {"length": 1, "tracks": [{"path": "Pose", "property": "position", "keys": [[0, [0,0,0]], [1, [0,0,1]]]}]}
          },
          "parameters": [{"name": "Kick", "type": "trigger"}],
          "layers": [{"name": "Base", "defaultState": "Idle",
            "states": [{"name": "Idle", "clip": "idle"}, {"name": "Kick", "clip": "kick", "loop": false}],
            "transitions": [{"from": "Idle", "to": "Kick", "conditions": [{"parameter": "Kick"}]},
                            {"from": "Kick", "to": "Idle", "exitTime": 1}]}]
        })"),
                                                                 "kick.controller.json", {}));
        c->_animator = animator;
        return animator;
    }

    // A lift `distance` ahead of the player along +z, with its look point beyond it.
    LiftPoints* MakeLift(float distance) {
        hm::Scene::BuildScope build(scene());
        hm::GameObject* liftObj = scene().CreateObject("Lift", level);
        auto* lift = liftObj->AddComponent<LiftPoints>();
        hm::Transform* pos = scene().CreateObject("FinishPos", liftObj->transform())->transform();
        pos->SetPosition(rig.root->transform()->Position() + glm::vec3(0, 0, distance));
        hm::Transform* look = scene().CreateObject("FinishLook", liftObj->transform())->transform();
        look->SetPosition(pos->Position() + glm::vec3(3, 1, 2));
        lift->pos = pos;
        lift->look = look;
        return lift;
    }

    static float AngleTo(const glm::quat& a, const glm::quat& b) { return hm::AngleBetween(a, b); }

    hm::Scene templates{"Templates", false};
    GameManagement* gm = nullptr;
    FlashRecorder* ui = nullptr;
    hm::Transform* level = nullptr;
    game::GameRoad* road = nullptr;
    game::Follower* follower = nullptr;
    hm::PathFollower* path = nullptr;
    PlayerRig rig;
    Weapon* placedWeapon = nullptr;
};

}  // namespace worldtest
