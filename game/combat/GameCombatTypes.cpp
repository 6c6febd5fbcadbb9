/*
 * Makes the combat components known to the registry by name, once the engine, flow, feel, audio
 * and platform areas they build on have registered theirs. It holds no state of its own: one
 * function runs straight down the list, dependencies first, then this area's types. Each entry
 * pairs a C++ class with a string, and the two are independent, so renaming a class does not
 * require changing its string.
 */
#include "game/combat/GameCombatTypes.h"

#include "engine/animation/AnimationTypes.h"
#include "engine/core/CoreTypes.h"
#include "engine/core/Reflection.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/render/RenderTypes.h"
#include "engine/ui/UiTypes.h"
#include "game/audio/GameAudioTypes.h"
#include "game/combat/AnimationSelect.h"
#include "game/combat/Armor.h"
#include "game/combat/Cleaner.h"
#include "game/combat/Destroyable.h"
#include "game/combat/Enemy.h"
#include "game/combat/EnemyAnimationEvents.h"
#include "game/combat/EnemyArmored.h"
#include "game/combat/EnemyGroup.h"
#include "game/combat/FlexWeapon.h"
#include "game/combat/Human.h"
#include "game/combat/HumanCollider.h"
#include "game/combat/SimpleTrigger.h"
#include "game/combat/Spear.h"
#include "game/combat/StrikingPart.h"
#include "game/combat/ThrowWeapon.h"
#include "game/combat/Weapon.h"
#include "game/feel/GameFeelTypes.h"
#include "game/flow/GameFlowTypes.h"
#include "kit/physics/KitPhysicsTypes.h"
#include "platform/fracture/PlatformFractureTypes.h"
#include "platform/tween/PlatformTweenTypes.h"

namespace game {

void RegisterGameCombatTypes() {
    hm::RegisterCoreTypes();
    RegisterGameFlowTypes();
    RegisterGameFeelTypes();
    RegisterGameAudioTypes();
    hm::RegisterPhysicsTypes();
    hm::RegisterRenderTypes();
    // Enemy holds an Animator reference and waits on its states to time punches and throws.
    hm::RegisterAnimationTypes();
    hm::RegisterUiTypes();
    hm::RegisterPlatformTweenTypes();     // the grow-in of a spawned cup
    hm::RegisterKitPhysicsTypes();        // the limb cutter an enemy hands its cuts to
    hm::RegisterPlatformFractureTypes();  // the fracture a breakable prop breaks with
    // A new component or data asset of this area gets its line here, under the name files know it by.
    hm::Registry::Register<Enemy>("Enemy");
    hm::Registry::Register<EnemyArmored>("EnemyArmored");
    // Only AttackInTurn and DelayDoneTime are reflected; the list of enemies is gathered from the
    // children in OnCreate.
    hm::Registry::Register<EnemyGroup>("EnemyGroup");
    hm::Registry::Register<Weapon>("Weapon");
    // Comes after Enemy although Enemy names Human as its base in Reflect, so these lines are not
    // in base-first order.
    hm::Registry::Register<Human>("Human");
    hm::Registry::Register<HumanCollider>("HumanCollider");
    hm::Registry::Register<Armor>("Armor");
    hm::Registry::Register<ThrowWeapon>("ThrowWeapon");
    hm::Registry::Register<Destroyable>("Destroyable");
    hm::Registry::Register<EnemyAnimationEvents>("EnemyAnimationEvents");
    hm::Registry::Register<AnimationSelect>("AnimationSelect");
    hm::Registry::Register<AnimationData>("AnimationData");
    hm::Registry::Register<Spear>("Spear");
    hm::Registry::Register<Cleaner>("Cleaner");
    // Bones, Flex and MegaFlex are reflected, but the distances between bones are measured in
    // OnStart.
    hm::Registry::Register<FlexWeapon>("FlexWeapon");
    hm::Registry::Register<SimpleTrigger>("SimpleTrigger");
    hm::Registry::Register<StrikingPart>("StrikingPart");
}

}  // namespace game
