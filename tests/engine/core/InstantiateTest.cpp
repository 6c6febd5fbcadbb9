/*
 * Checks that instantiating an object tree gives a deep, independent copy, and that reflection can
 * read, write and call members by name. Templates are built in a scene that runs no hooks and are
 * copied into the fixture's live scene. Linked carries kinds of field that need care when copied:
 * references into and out of the tree, a list of structs and a bound event. Its creation hook
 * leaves traces in two globals, which the copy test reads afterwards.
 */
#include <gtest/gtest.h>

#include <vector>

#include "tests/support/TestSupport.h"

namespace hm {
namespace {

enum class Mood { Calm, Angry };
}  // namespace
}  // namespace hm
// Stands at global scope, so the namespaces are closed before it and opened again after it.
HM_ENUM_NAMES(hm::Mood, {"Calm", hm::Mood::Calm}, {"Angry", hm::Mood::Angry})

namespace hm {
namespace {

struct Entry {
    std::string name;
    int cost = 0;
    Ref<GameObject> model;
    static void Reflect(TypeBuilder<Entry>& t) {
        t.Field("name", &Entry::name).Field("cost", &Entry::cost).Field("model", &Entry::model);
    }
};

// Shared by the tests in this program run, so the copy test sets it back to zero just before it
// counts.
int creations = 0;
Ref<Component> seenPartnerAtCreate;

class Linked : public Behaviour {
public:
    float speed = 1;
    Mood mood = Mood::Calm;
    Ref<GameObject> inside;
    Ref<GameObject> outside;
    Ref<Linked> partner;
    std::vector<Entry> entries;
    BoundEvent onHit;
    int hits = 0;
    void Hit(int n) { hits += n; }
    void OnCreate() override {
        ++creations;
        // The whole copy exists and its fields are set when creation hooks run.
        if (partner) seenPartnerAtCreate = partner.Get();
    }
    // Only members named here are known to the registry; hits is not among them, so it is plain
    // runtime state. The Range marker is kept as text that can be looked up by name.
    static void Reflect(TypeBuilder<Linked>& t) {
        t.Base<Behaviour>();
        t.Field("speed", &Linked::speed).Mark("Range", "0,10");
        t.Field("mood", &Linked::mood);
        t.Field("inside", &Linked::inside)
            .Field("outside", &Linked::outside)
            .Field("partner", &Linked::partner);
        t.Field("entries", &Linked::entries).Field("onHit", &Linked::onHit);
        t.Method("Hit", &Linked::Hit);
    }
};

class InstantiateTest : public ::testing::Test {
protected:
    // The type must be registered before a test looks it up by name.
    void SetUp() override { Registry::Register<Linked>("Linked"); }
    test::SceneFixture f;
    Scene templates{"templates", false};
};

TEST_F(InstantiateTest, DeepCopyRepointsInnerReferencesAndKeepsOuterOnes) {
    GameObject* world = f.scene().CreateObject("world");
    GameObject* tmpl = templates.CreateObject("enemy");
    tmpl->SetTag("Human");
    tmpl->SetLayer(9);
    GameObject* hand = templates.CreateObject("hand", tmpl->transform());
    hand->transform()->SetLocalPosition({1, 2, 3});
    auto* a = tmpl->AddComponent<Linked>();
    auto* b = hand->AddComponent<Linked>();
    a->speed = 4;
    a->mood = Mood::Angry;
    a->inside = hand;
    a->outside = world;
    a->partner = b;
    // One entry points into the copied tree and one outside it, so the test covers both rules
    // inside a list of structs as well as in plain fields.
    a->entries = {{"bat", 10, hand}, {"axe", 20, world}};
    a->onHit.calls.push_back({Ref<Object>(b), "Hit", {BoundArg(Value(2))}});
    b->SetEnabled(false);
    EXPECT_EQ(creations, 0);  // templates never run hooks

    creations = 0;
    GameObject* copy = Instantiate(*tmpl, world->transform());
    ASSERT_NE(copy, nullptr);
    // One Linked sits on the root and one on the hand, so copying the tree must run two creation
    // hooks.
    EXPECT_EQ(creations, 2);
    auto* ca = copy->GetComponent<Linked>();
    GameObject* chand = copy->transform()->Find("hand")->gameObject();
    auto* cb = chand->GetComponent<Linked>();
    EXPECT_EQ(copy->Tag(), "Human");
    EXPECT_EQ(copy->Layer(), 9);
    EXPECT_EQ(copy->transform()->Parent(), world->transform());
    EXPECT_EQ(chand->transform()->LocalPosition(), glm::vec3(1, 2, 3));
    EXPECT_EQ(ca->speed, 4);
    EXPECT_EQ(ca->mood, Mood::Angry);
    EXPECT_EQ(ca->inside.Get(), chand);
    EXPECT_EQ(ca->outside.Get(), world);
    EXPECT_EQ(ca->partner.Get(), cb);
    // Only the root's Linked has a partner, so a non-null value shows its reference was already
    // set when its hook ran.
    EXPECT_EQ(seenPartnerAtCreate.Get() != nullptr, true);
    ASSERT_EQ(ca->entries.size(), 2u);
    EXPECT_EQ(ca->entries[0].model.Get(), chand);
    EXPECT_EQ(ca->entries[1].model.Get(), world);
    EXPECT_FALSE(cb->Enabled());
    // The event's target must have been repointed too: the copied hand receives the 2, and the
    // template's hand stays at 0.
    ca->onHit.Invoke();
    EXPECT_EQ(cb->hits, 2);
    EXPECT_EQ(b->hits, 0);

    // Many copies of one template, each independent.
    GameObject* second = Instantiate(*tmpl, glm::vec3(5, 0, 0), glm::quat(1, 0, 0, 0));
    EXPECT_EQ(second->transform()->Position(), glm::vec3(5, 0, 0));
    // The second copy must refer to its own hand and not to that of the first copy.
    EXPECT_NE(second->GetComponent<Linked>()->inside.Get(), chand);
}

TEST_F(InstantiateTest, RegistryExposesFieldsMethodsAndMarkers) {
    const TypeInfo* info = Registry::Find("Linked");
    ASSERT_NE(info, nullptr);
    const FieldInfo* speed = info->Field("speed");
    ASSERT_NE(speed, nullptr);
    ASSERT_NE(speed->FindMarker("Range"), nullptr);
    EXPECT_EQ(speed->FindMarker("Range")->value, "0,10");
    EXPECT_NE(info->Field("enabled"), nullptr);  // from Behaviour

    GameObject* go = f.scene().CreateObject("x");
    auto* l = static_cast<Linked*>(go->AddComponent(*info));
    ASSERT_NE(l, nullptr);
    // Values are converted where the types allow: the integer 7 fits a float field, and below the
    // float 3 fits an int parameter. Text for a number is refused with false.
    EXPECT_TRUE(speed->set(TypeInfo::Self(l), Value(7)));
    EXPECT_FLOAT_EQ(l->speed, 7.0f);
    EXPECT_EQ(std::get<float>(speed->get(TypeInfo::Self(l))), 7.0f);
    EXPECT_FALSE(speed->set(TypeInfo::Self(l), Value(std::string("fast"))));
    EXPECT_TRUE(InvokeMethod(l, "Hit", Value(3.0f)));
    EXPECT_EQ(l->hits, 3);
    // Invocation by name works on the game object itself as well as on components.
    EXPECT_TRUE(InvokeMethod(go, "SetActive", Value(false)));
    EXPECT_FALSE(go->ActiveSelf());
}

}  // namespace
}  // namespace hm
