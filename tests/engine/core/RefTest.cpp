/*
 * Exercises references to objects, components and interfaces, together with the component lookups
 * and copies that must produce the right pointers for them. A reference can be held through an
 * interface unrelated to the engine's object type, so the tests compare both the typed pointer and
 * the underlying target. They follow references through destruction, slot reuse and the end of a
 * scene, then through Instantiate, which turns references inside the copied tree towards the copy.
 * Registration matters for copying only: an unregistered component is found by lookups but left
 * out of copies.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "tests/support/TestSupport.h"

namespace hm {
namespace {

// Has no engine base class, so a reference to it needs another way to learn whether the object
// behind it still lives.
class IAction {
public:
    virtual ~IAction() = default;
    virtual std::string Act() const = 0;
};

class IDestroyable {
public:
    virtual ~IDestroyable() = default;
    virtual int Health() const = 0;
};

// The interface after the behaviour: a pointer to it sits past the start of the object.
class Door : public Behaviour, public IAction {
public:
    std::string Act() const override { return "open " + gameObject()->Name(); }
};

// The interfaces first: the behaviour itself is the one that is not at the start.
class Crate : public IDestroyable, public IAction, public Behaviour {
public:
    // Registered as a field below, so a changed value travels with a copy; the copy test sets 9 to
    // tell it from the default 3.
    int hp = 3;
    std::string Act() const override { return "smash " + gameObject()->Name(); }
    int Health() const override { return hp; }
    // Names Behaviour as the base and says nothing of the two interfaces, yet lookups by interface
    // must still find this type.
    static void Reflect(TypeBuilder<Crate>& t) { t.Base<Behaviour>().Field("hp", &Crate::hp); }
};

// Left unregistered on purpose of the lookup test, where it has to be found by type but missing
// from the copy.
class Plain : public Component {};

// Holds references of every kind, for the copy tests.
class Holder : public Behaviour {
public:
    Ref<IAction> insideAction;
    Ref<IDestroyable> insideDestroyable;
    // Is set to a component outside the copied tree, so it has to keep its target when the other
    // three are re-pointed.
    Ref<IAction> outsideAction;
    Ref<Crate> insideCrate;
    static void Reflect(TypeBuilder<Holder>& t) {
        t.Base<Behaviour>()
            .Field("insideAction", &Holder::insideAction)
            .Field("insideDestroyable", &Holder::insideDestroyable)
            .Field("outsideAction", &Holder::outsideAction)
            .Field("insideCrate", &Holder::insideCrate);
    }
};

class RefTest : public ::testing::Test {
protected:
    // Door and Plain are not registered here; the last test expects Door to have no type, so
    // adding it would break that test.
    RefTest() {
        Registry::Register<Crate>("RefTestCrate");
        Registry::Register<Holder>("RefTestHolder");
    }
    test::SceneFixture f;
    // Must stay below f, because members are initialised in the order of their declaration and
    // this one binds to the scene that f holds.
    Scene& s = f.scene();
};

TEST_F(RefTest, ASlotIsReusedUnderANewGeneration) {
    GameObject* a = s.CreateObject("a");
    // Taken while the object is alive, to be compared later with the handle of the object that
    // follows it in the same slot.
    const ObjectHandle before = ObjectHandle::Of(*a);
    Ref<GameObject> old = a;
    DestroyImmediate(a);
    EXPECT_FALSE(old);
    EXPECT_FALSE(before.Alive());

    GameObject* b = s.CreateObject("b");  // takes the slot just freed
    const ObjectHandle after = ObjectHandle::Of(*b);
    // The slot alone cannot tell the two objects apart; the generation differs, and that keeps the
    // old reference dead.
    EXPECT_EQ(after.slot, before.slot);
    EXPECT_NE(after.generation, before.generation);
    EXPECT_FALSE(old);
    EXPECT_EQ(old.Get(), nullptr);
    Ref<GameObject> fresh = b;
    EXPECT_EQ(fresh.Get(), b);
    // One reference is dead and the other live, so they differ even though both were made for the
    // same slot.
    EXPECT_FALSE(old == fresh);
    EXPECT_TRUE(old == nullptr);

    // Empty references never reach into the table.
    Ref<GameObject> empty;
    EXPECT_FALSE(empty);
    EXPECT_EQ(empty.Target(), nullptr);
    // A default handle names no object and must not count as alive.
    EXPECT_FALSE(ObjectHandle{}.Alive());
}

TEST_F(RefTest, ReferencesReadNullOnceTheirTargetIsDestroyed) {
    struct Case {
        const char* name;
        bool immediate;
        bool componentOnly;
    };
    for (const Case& c : {Case{"deferred object", false, false}, Case{"immediate object", true, false},
                          Case{"deferred component", false, true}, Case{"immediate component", true, true}}) {
        SCOPED_TRACE(c.name);
        GameObject* go = s.CreateObject("door");
        GameObject* child = s.CreateObject("hinge", go->transform());
        auto* door = go->AddComponent<Door>();
        Ref<GameObject> refGo = go;
        Ref<GameObject> refChild = child;
        Ref<Door> refDoor = door;
        Ref<IAction> refAction = door;
        Ref<Behaviour> refBehaviour = refDoor;  // converted from another reference
        Ref<Transform> refChildTransform = child->transform();
        // The cast moves the pointer to the interface part of the door. Get returns that address,
        // while Target returns the object itself, as the next check shows.
        ASSERT_EQ(refAction.Get(), static_cast<IAction*>(door));
        EXPECT_EQ(refAction.Target(), door);
        EXPECT_EQ(refAction->Act(), "open door");
        EXPECT_EQ(refBehaviour.Get(), door);

        // The cast gives both branches of the conditional a common type, since a door pointer and
        // a game object pointer have none without it.
        Object* target = c.componentOnly ? static_cast<Object*>(door) : go;
        if (c.immediate)
            DestroyImmediate(target);
        else
            Destroy(target);
        // Destroy takes effect at the end of the frame, so the reference is still good here and
        // one frame has to run before the checks below. DestroyImmediate needs no frame.
        if (!c.immediate) {
            EXPECT_TRUE(refDoor);  // until the end of the frame
            f.Frames(1);
        }
        EXPECT_FALSE(refDoor);
        EXPECT_FALSE(refAction);
        EXPECT_FALSE(refBehaviour);
        EXPECT_EQ(refAction.Target(), nullptr);
        EXPECT_EQ(Ref<Behaviour>(refDoor).Get(), nullptr);  // a dead reference converts to a dead one
        // Destroying only the door leaves its object, the child and the child's transform alive;
        // destroying the object takes all of them along.
        EXPECT_EQ(static_cast<bool>(refGo), c.componentOnly);
        EXPECT_EQ(static_cast<bool>(refChild), c.componentOnly);
        EXPECT_EQ(static_cast<bool>(refChildTransform), c.componentOnly);
        // Removes the object that a component-only round leaves behind, before the next round
        // makes another "door".
        if (c.componentOnly) DestroyImmediate(go);
    }
}

TEST_F(RefTest, AReferenceOutlivingItsSceneReadsNull) {
    Ref<GameObject> go;
    Ref<IAction> action;
    {
        Scene other("other");
        GameObject* g = other.CreateObject("g");
        go = g;
        action = g->AddComponent<Door>();
        EXPECT_TRUE(go);
        EXPECT_TRUE(action);
    }
    // Makes the fixture's scene the current one, now that the inner scene has been destroyed at
    // the end of its block.
    Scene::SetCurrent(&s);
    EXPECT_FALSE(go);
    EXPECT_FALSE(action);
    // Objects made since do not bring the old references back, whatever slots they take.
    for (int i = 0; i < 8; ++i) s.CreateObject("n")->AddComponent<Door>();
    EXPECT_FALSE(go);
    EXPECT_FALSE(action);
}

TEST_F(RefTest, InstantiateRepointsInterfaceReferencesIntoTheCopy) {
    Scene templates("templates", false);
    GameObject* outside = s.CreateObject("outside");
    auto* outsideDoor = outside->AddComponent<Door>();
    GameObject* tmpl = templates.CreateObject("room");
    // The crate sits on a child and the holder on the root, so re-pointing has to work across the
    // whole copied tree and not just within one object.
    GameObject* box = templates.CreateObject("box", tmpl->transform());
    auto* holder = tmpl->AddComponent<Holder>();
    auto* crate = box->AddComponent<Crate>();
    crate->hp = 9;
    holder->insideAction = crate;
    holder->insideDestroyable = crate;
    holder->outsideAction = outsideDoor;
    holder->insideCrate = crate;

    GameObject* copy = Instantiate(*tmpl);
    ASSERT_NE(copy, nullptr);
    auto* h = copy->GetComponent<Holder>();
    // Looked up by name in the copy, to have an independent pointer against which the re-pointed
    // references are compared.
    auto* copiedCrate = copy->transform()->Find("box")->gameObject()->GetComponent<Crate>();
    ASSERT_NE(h, nullptr);
    ASSERT_NE(copiedCrate, nullptr);
    ASSERT_NE(copiedCrate, crate);
    EXPECT_EQ(copiedCrate->hp, 9);
    EXPECT_EQ(h->insideCrate.Get(), copiedCrate);
    // Two interfaces of one crate lie at different offsets, so each reference needs its own
    // adjusted pointer. The calls to Act and Health below would go wrong with an unadjusted one.
    EXPECT_EQ(h->insideAction.Get(), static_cast<IAction*>(copiedCrate));
    EXPECT_EQ(h->insideDestroyable.Get(), static_cast<IDestroyable*>(copiedCrate));
    EXPECT_EQ(h->insideAction->Act(), "smash box");
    EXPECT_EQ(h->insideDestroyable->Health(), 9);
    EXPECT_EQ(h->outsideAction.Get(), static_cast<IAction*>(outsideDoor));
    EXPECT_EQ(holder->insideAction.Get(), static_cast<IAction*>(crate));  // the template keeps its own

    // References to the copy die with it; those into the template do not.
    Ref<IAction> toCopy = h->insideAction;
    // Kills the copy only; the template's reference is checked afterwards to show that the two
    // trees share no target.
    DestroyImmediate(copy);
    EXPECT_FALSE(toCopy);
    EXPECT_TRUE(holder->insideAction);
    // A dead reference in a template copies as a dead one.
    DestroyImmediate(outside);
    // Its outside target is gone by now, so that reference arrives dead, while the inner one is
    // re-pointed as before.
    GameObject* second = Instantiate(*tmpl);
    EXPECT_FALSE(second->GetComponent<Holder>()->outsideAction);
    EXPECT_TRUE(second->GetComponent<Holder>()->insideAction);
}

TEST_F(RefTest, GetComponentFindsInterfacesAndBasesWithTheRightPointer) {
    GameObject* root = s.CreateObject("root");
    GameObject* mid = s.CreateObject("mid", root->transform());
    GameObject* leaf = s.CreateObject("leaf", mid->transform());
    // The order of adding decides the answers below: where several components match, the single
    // lookup returns the earliest, so Door wins over Crate for both IAction and Behaviour.
    auto* plain = mid->AddComponent<Plain>();
    auto* door = mid->AddComponent<Door>();
    auto* crate = mid->AddComponent<Crate>();
    auto* leafCrate = leaf->AddComponent<Crate>();

    // Asked twice: the second answer comes from what the first one learned.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EQ(mid->GetComponent<IAction>(), static_cast<IAction*>(door));
        EXPECT_EQ(mid->GetComponent<IDestroyable>(), static_cast<IDestroyable*>(crate));
        EXPECT_EQ(mid->GetComponent<Crate>(), crate);
        EXPECT_EQ(mid->GetComponent<Behaviour>(), static_cast<Behaviour*>(door));
        // The transform is itself a component and comes before the added ones, so the broadest
        // request returns it.
        EXPECT_EQ(mid->GetComponent<Component>(), mid->transform());
        EXPECT_EQ(mid->GetComponent<Plain>(), plain);
        EXPECT_EQ(mid->GetComponent<Transform>(), mid->transform());
        EXPECT_EQ(mid->GetComponent<Holder>(), nullptr);
        EXPECT_EQ(root->GetComponent<IAction>(), nullptr);
        EXPECT_EQ(mid->GetComponents<IAction>(),
                  (std::vector<IAction*>{static_cast<IAction*>(door), static_cast<IAction*>(crate)}));
        EXPECT_EQ(mid->GetComponents<Behaviour>(),
                  (std::vector<Behaviour*>{static_cast<Behaviour*>(door), static_cast<Behaviour*>(crate)}));
        EXPECT_EQ(root->GetComponentInChildren<IDestroyable>(), static_cast<IDestroyable*>(crate));
        EXPECT_EQ(leaf->GetComponentInParent<IAction>(), static_cast<IAction*>(leafCrate));
        // The search upwards begins at the component's own object: plain and door both sit on mid.
        EXPECT_EQ(plain->GetComponentInParent<Door>(), door);
        // Door and crate on mid and the crate on leaf make three; for IDestroyable the door drops
        // out, which leaves two.
        EXPECT_EQ(root->GetComponentsInChildren<IAction>().size(), 3u);
        EXPECT_EQ(leaf->GetComponentsInParent<IDestroyable>().size(), 2u);
        EXPECT_EQ(s.FindObjectsOfType<IDestroyable>().size(), 2u);
    }
    EXPECT_EQ(mid->GetComponent<IAction>()->Act(), "open mid");
    EXPECT_EQ(leaf->GetComponent<IDestroyable>()->Health(), 3);

    // Destroyed components drop out of every lookup.
    DestroyImmediate(door);
    // The first answer was learned while the door existed, so this shows that a remembered result
    // does not outlive its component.
    EXPECT_EQ(mid->GetComponent<IAction>(), static_cast<IAction*>(crate));
    EXPECT_EQ(mid->GetComponent<Behaviour>(), static_cast<Behaviour*>(crate));
    // Copies keep the same answers.
    LogCapture log;  // the plain component is not registered, so it stays behind
    GameObject* copy = Instantiate(*mid);
    EXPECT_EQ(copy->GetComponent<IAction>(), static_cast<IAction*>(copy->GetComponent<Crate>()));
    EXPECT_EQ(copy->GetComponentInChildren<IDestroyable>()->Health(), 3);
}

TEST_F(RefTest, OnlyRegisteredTypesAreCopied) {
    Scene templates("templates", false);
    GameObject* tmpl = templates.CreateObject("t");
    tmpl->AddComponent<Door>();  // found by type, but never registered
    tmpl->AddComponent<Crate>();
    EXPECT_NE(tmpl->GetComponent<Door>(), nullptr);
    // A null type marks a component that was never registered; Instantiate has nothing to recreate
    // it from and skips it.
    EXPECT_EQ(tmpl->GetComponent<Door>()->Type(), nullptr);
    ASSERT_NE(tmpl->GetComponent<Crate>()->Type(), nullptr);
    EXPECT_EQ(tmpl->GetComponent<Crate>()->Type()->name, "RefTestCrate");
    LogCapture log;
    GameObject* copy = Instantiate(*tmpl);
    EXPECT_EQ(copy->GetComponent<Door>(), nullptr);
    EXPECT_NE(copy->GetComponent<Crate>(), nullptr);
    // Exactly one message, for the door; the registered crate is copied without any.
    EXPECT_EQ(log.Count("its type is not registered"), 1);
}

}  // namespace
}  // namespace hm
