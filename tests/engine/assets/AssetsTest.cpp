/*
 * Drives the asset loader end to end on JSON fixtures: scenes, templates, data assets, the
 * references among them and the errors for bad files. The reflected types declared here give the
 * fixtures fields to fill, and a static counter in Probe shows when creation hooks ran. SetUp
 * registers those types and sets the content root before a test loads anything, and each test owns
 * a Runtime whose cache ends with it. Many checks compare pointers from separate loads, so they
 * depend on the cache handing back the same object for the same path. A parameterised suite feeds
 * in one broken file per case and checks both the message and that the scene is unchanged.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/assets/Assets.h"
#include "engine/core/Math.h"
#include "engine/core/Runtime.h"
#include "tests/support/TestSupport.h"

namespace hm {
namespace {

// A plain record, not an asset: it is read in place as an element of TestData::loot, so its
// Reflect covers lists of records that hold an object reference.
struct LootEntry {
    std::string name;
    int cost = 0;
    Ref<GameObject> model;
    static void Reflect(TypeBuilder<LootEntry>& t) {
        t.Field("name", &LootEntry::name).Field("cost", &LootEntry::cost).Field("model", &LootEntry::model);
    }
};

}  // namespace

class TestData : public DataAsset {
public:
    int hp = 0;
    float speed = 0;
    std::string title;
    Ref<GameObject> prefab;
    std::vector<LootEntry> loot;
    Ref<TestData> next;
    static void Reflect(TypeBuilder<TestData>& t) {
        t.Base<DataAsset>();
        t.Field("hp", &TestData::hp).Field("speed", &TestData::speed).Field("title", &TestData::title);
        t.Field("prefab", &TestData::prefab).Field("loot", &TestData::loot).Field("next", &TestData::next);
    }
};

// A second data type with no fields of its own, used to ask for the wrong type from a file that
// declares TestData.
class OtherData : public DataAsset {
public:
    static void Reflect(TypeBuilder<OtherData>& t) { t.Base<DataAsset>(); }
};

// Its single number makes overrides visible: 7 in the crate template, 42 on the crate placed in
// the level, 1 on the rack's right crate.
class Badge : public Component {
public:
    int value = 0;
    static void Reflect(TypeBuilder<Badge>& t) { t.Field("value", &Badge::value); }
};

// Carries one field of each kind the loader has to fill: numbers, text, a vector, references to
// objects, components and data assets, a list of references and an event. The members that are not
// reflected record what happened at run time.
class Probe : public Behaviour {
public:
    // Counts OnCreate calls across all instances. Being static it outlives a test, so SetUp sets
    // it back to 0.
    static inline int created = 0;
    float mass = 1;
    int count = 0;
    std::string label;
    glm::vec3 offset{0};
    bool flag = false;
    Ref<GameObject> target;
    Ref<Probe> partner;
    Ref<Transform> anchor;
    std::vector<Ref<GameObject>> group;
    Ref<TestData> data;
    Ref<GameObject> prefab;
    BoundEvent onUse;
    // A running sum, so an event delivered twice would show as 8 and not 4.
    int uses = 0;
    // This flag and the next are sampled inside OnCreate. A check after loading could not tell
    // whether the reference was linked before the hook or only later.
    bool partnerAtCreate = false;
    bool targetAtCreate = false;

    void Use(int n) { uses += n; }
    void OnCreate() override {
        ++created;
        partnerAtCreate = partner.Get() != nullptr;
        targetAtCreate = target.Get() != nullptr;
    }
    // The strings are the keys used in the files. The counters and the flags set by OnCreate are
    // left out, so a file cannot set them, and Use is registered as a method so that onUse can be
    // bound to it.
    static void Reflect(TypeBuilder<Probe>& t) {
        t.Base<Behaviour>();
        t.Field("mass", &Probe::mass).Field("count", &Probe::count).Field("label", &Probe::label);
        t.Field("offset", &Probe::offset).Field("flag", &Probe::flag).Field("target", &Probe::target);
        t.Field("partner", &Probe::partner).Field("anchor", &Probe::anchor).Field("group", &Probe::group);
        t.Field("data", &Probe::data).Field("prefab", &Probe::prefab).Field("onUse", &Probe::onUse);
        t.Method("Use", &Probe::Use);
    }
};

namespace {

class AssetsTest : public ::testing::Test {
protected:
    // Runs before each test, after the fixture's members are built, so the Runtime already exists
    // here. The registered names are the ones files give under "type".
    void SetUp() override {
        Registry::Register<TestData>("TestData");
        Registry::Register<OtherData>("OtherData");
        Registry::Register<Badge>("Badge");
        Registry::Register<Probe>("Probe");
        // Asset paths in the tests, such as "scenes/level.json", are relative to this directory,
        // so it must be set before the first load.
        Assets::SetContentRoot(test::FixturesDir() / "assets");
        Probe::created = 0;
    }

    // Takes a slash-separated path such as "Lid/Key" and gives null when nothing is there, so
    // callers can assert on the result. `go` itself must not be null.
    static GameObject* Child(GameObject* go, std::string_view path) {
        Transform* t = go->transform()->Find(path);
        return t ? t->gameObject() : nullptr;
    }

    Runtime runtime;  // its own cache, gone with the test
    // Declared after the Runtime, so it is destroyed first and the scene is torn down while the
    // Runtime still exists.
    test::SceneFixture f;
};

TEST_F(AssetsTest, SceneBuildsObjectsTransformsComponentsAndReferences) {
    // The order of the returned roots matters: the tests take Player from index 0 and the level
    // from index 1.
    std::vector<GameObject*> roots = Assets::LoadScene(f.scene(), "scenes/level.json");
    ASSERT_EQ(roots.size(), 2u);
    GameObject* player = roots[0];
    GameObject* level = roots[1];
    EXPECT_EQ(player->Name(), "Player");
    EXPECT_EQ(player->Tag(), "Player");
    EXPECT_EQ(player->Layer(), 8);
    Transform* pt = player->transform();
    EXPECT_EQ(pt->LocalPosition(), glm::vec3(1, 2, 3));
    EXPECT_NEAR(glm::dot(pt->Forward(), glm::vec3(1, 0, 0)), 1.0f, 1e-5f);  // yaw 90 turns +Z to +X
    EXPECT_EQ(pt->LocalScale(), glm::vec3(2));
    GameObject* hand = Child(player, "Hand");
    ASSERT_NE(hand, nullptr);
    // A dot product near 1 means the same rotation with the same sign; the negated quaternion
    // turns the same way but would give -1 and fail.
    EXPECT_NEAR(glm::dot(hand->transform()->LocalRotation(), EulerToQuat({0, 90, 0})), 1.0f, 1e-5f);

    GameObject* door = Child(level, "Door");
    ASSERT_NE(door, nullptr);
    EXPECT_FALSE(door->ActiveSelf());
    auto* p = player->GetComponent<Probe>();
    auto* dp = door->GetComponent<Probe>();
    ASSERT_TRUE(p && dp);
    EXPECT_EQ(p->count, 3);
    EXPECT_EQ(p->label, "hero");
    EXPECT_EQ(p->offset, glm::vec3(1, 0, 0));
    EXPECT_TRUE(p->flag);
    EXPECT_FALSE(p->Enabled());
    EXPECT_FLOAT_EQ(p->mass, 1.0f);  // fields the file leaves out keep their defaults
    EXPECT_EQ(p->target.Get(), door);
    EXPECT_EQ(p->partner.Get(), dp);
    ASSERT_EQ(p->group.size(), 2u);
    EXPECT_EQ(p->group[0].Get(), hand);
    EXPECT_EQ(p->group[1].Get(), level);
    EXPECT_EQ(dp->partner.Get(), p);  // an object reference fills a component field with its component
    // The file binds the event to the door's probe with the argument 4, so uses goes from 0 to 4
    // although the door is still inactive and its OnCreate has not run.
    p->onUse.Invoke();
    EXPECT_EQ(dp->uses, 4);

    // References to other files: the template's root and the data asset, from the cache.
    EXPECT_EQ(p->prefab.Get(), Assets::LoadTemplate("templates/crate.json"));
    EXPECT_EQ(p->data.Get(), Assets::LoadData("data/game.json"));

    // Creation hooks ran after the whole file was built and linked; the inactive door waits.
    EXPECT_EQ(Probe::created, 3);
    // The player's probe is disabled, yet its hook has run. What holds creation back is the
    // inactive object: the door's probe waits until SetActive(true), which takes the count from 3
    // to 4.
    EXPECT_TRUE(p->partnerAtCreate);
    EXPECT_FALSE(dp->Created());
    door->SetActive(true);
    EXPECT_EQ(Probe::created, 4);
    EXPECT_TRUE(dp->partnerAtCreate);
}

TEST_F(AssetsTest, NestedTemplateInSceneTakesPoseAndOverridesWithoutTouchingTheTemplate) {
    std::vector<GameObject*> roots = Assets::LoadScene(f.scene(), "scenes/level.json");
    GameObject* box = Child(roots[1], "Box");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->Tag(), "Prop");
    EXPECT_EQ(box->Layer(), 3);
    EXPECT_EQ(box->transform()->LocalPosition(), glm::vec3(5, 0, 0));
    GameObject* lid = Child(box, "Lid");
    ASSERT_NE(lid, nullptr);
    EXPECT_EQ(lid->Tag(), "Loose");
    EXPECT_EQ(lid->GetComponent<Badge>()->value, 42);
    // The template's own references point into this copy.
    auto* bp = box->GetComponent<Probe>();
    EXPECT_EQ(bp->target.Get(), lid);
    // The template's probe names itself as partner. In the copy that must become the copy's own
    // probe, not the one in the template.
    EXPECT_EQ(bp->partner.Get(), bp);
    EXPECT_EQ(bp->anchor.Get(), lid->transform());
    EXPECT_TRUE(bp->targetAtCreate);
    // An override may add a component; its reference is a path of the scene file.
    auto* added = lid->GetComponent<Probe>();
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->label, "added");
    // Hand lies under the other root, so this link could not be found by searching inside the
    // crate.
    EXPECT_EQ(added->target.Get(), Child(roots[0], "Hand"));

    // Fetched after the scene was built, so an override written into the cached template would
    // show here: the tag would be "Loose" and the badge 42 where "Untagged" and 7 are expected.
    GameObject* crate = Assets::LoadTemplate("templates/crate.json");
    GameObject* tlid = Child(crate, "Lid");
    EXPECT_EQ(tlid->Tag(), "Untagged");
    EXPECT_EQ(tlid->GetComponent<Badge>()->value, 7);
    EXPECT_EQ(tlid->GetComponent<Probe>(), nullptr);
}

TEST_F(AssetsTest, TemplateIsCachedInertAndInstantiatesWithReferencesRepointed) {
    GameObject* crate = Assets::LoadTemplate("templates/crate.json");
    ASSERT_NE(crate, nullptr);
    // The cache treats both spellings as one path, so "./" does not produce a second template.
    EXPECT_EQ(Assets::LoadTemplate("templates/./crate.json"), crate);
    // Templates live in a scene that is not live. That is why their hooks stay silent and the
    // count is still 0 after loading.
    EXPECT_FALSE(crate->scene()->Live());
    EXPECT_EQ(Probe::created, 0);
    auto* tp = crate->GetComponent<Probe>();
    EXPECT_FLOAT_EQ(tp->mass, 2.5f);
    EXPECT_EQ(tp->target.Get(), Child(crate, "Lid"));
    EXPECT_EQ(tp->partner.Get(), tp);

    std::vector<GameObject*> copies;
    // Each copy holds one probe, so three copies in the live scene raise the count from 0 to 3.
    for (int i = 0; i < 3; ++i) copies.push_back(f.scene().Instantiate(*crate));
    EXPECT_EQ(Probe::created, 3);
    for (GameObject* copy : copies) {
        EXPECT_EQ(copy->scene(), &f.scene());
        auto* cp = copy->GetComponent<Probe>();
        GameObject* lid = Child(copy, "Lid");
        // References into the template must follow the copy: target and anchor lead to this copy's
        // Lid and partner to this copy's probe.
        EXPECT_EQ(cp->target.Get(), lid);
        EXPECT_EQ(cp->partner.Get(), cp);
        EXPECT_EQ(cp->anchor.Get(), lid->transform());
        EXPECT_EQ(lid->transform()->LocalPosition(), glm::vec3(0, 1, 0));
        EXPECT_EQ(lid->GetComponent<Badge>()->value, 7);
    }
    // Guards against copies sharing a Lid.
    EXPECT_NE(copies[0]->GetComponent<Probe>()->target.Get(), copies[1]->GetComponent<Probe>()->target.Get());
}

// The rack holds two crates. Left keeps the crate's values, while Right overrides mass, partner
// and parts of its Lid, so differences between the two show which values came from the rack.
TEST_F(AssetsTest, TemplateOfTemplatesKeepsOverridesAndLinksAcrossCopies) {
    GameObject* rack = Assets::LoadTemplate("templates/rack.json");
    GameObject* copy = Instantiate(*rack);
    GameObject* left = Child(copy, "Left");
    GameObject* right = Child(copy, "Right");
    ASSERT_TRUE(left && right);
    EXPECT_EQ(left->transform()->LocalPosition(), glm::vec3(-1, 0, 0));
    EXPECT_EQ(right->transform()->LocalPosition(), glm::vec3(1, 0, 0));
    auto* lp = left->GetComponent<Probe>();
    auto* rp = right->GetComponent<Probe>();
    EXPECT_FLOAT_EQ(lp->mass, 2.5f);
    EXPECT_FLOAT_EQ(rp->mass, 9.0f);
    EXPECT_EQ(lp->partner.Get(), lp);
    // An override links the right crate to the left one. Both pointers come from the copy, so the
    // link has to be moved to the new Left and not stay on the template's.
    EXPECT_EQ(rp->partner.Get(), lp);
    EXPECT_EQ(rp->target.Get(), Child(right, "Lid"));
    EXPECT_FALSE(Child(right, "Lid")->ActiveSelf());
    EXPECT_EQ(Child(right, "Lid")->GetComponent<Badge>()->value, 1);
    EXPECT_EQ(Child(left, "Lid")->GetComponent<Badge>()->value, 7);
    auto* root = copy->GetComponent<Probe>();
    ASSERT_EQ(root->group.size(), 2u);
    EXPECT_EQ(root->group[0].Get(), left);
    // A list in the outer template may reach inside a nested one, here to the Lid of the right
    // crate.
    EXPECT_EQ(root->group[1].Get(), Child(right, "Lid"));
    // Left, Right and the rack's own probe are live; nothing under the inactive lid was.
    EXPECT_EQ(Probe::created, 3);
}

TEST_F(AssetsTest, TemplateWhoseRootIsAnotherTemplateIsAVariant) {
    GameObject* heavy = Assets::LoadTemplate("templates/heavy_crate.json");
    GameObject* crate = Assets::LoadTemplate("templates/crate.json");
    // The variant is an object of its own with its own name, tag and mass. References it takes
    // over from the crate have to lead to its own Lid.
    ASSERT_NE(heavy, crate);
    EXPECT_EQ(heavy->Name(), "HeavyCrate");
    EXPECT_EQ(heavy->Tag(), "Prop");
    auto* hp = heavy->GetComponent<Probe>();
    EXPECT_FLOAT_EQ(hp->mass, 50.0f);
    EXPECT_EQ(hp->target.Get(), Child(heavy, "Lid"));
    // Checked after the variant is built: the crate keeps 2.5 while the variant has 50, so the
    // override did not reach the base.
    EXPECT_FLOAT_EQ(crate->GetComponent<Probe>()->mass, 2.5f);
    GameObject* copy = Instantiate(*heavy);
    EXPECT_EQ(copy->GetComponent<Probe>()->target.Get(), Child(copy, "Lid"));
    EXPECT_FLOAT_EQ(copy->GetComponent<Probe>()->mass, 50.0f);
}

// A variant may put more below an object of the template: a hand holding a weapon.
TEST_F(AssetsTest, VariantAddsChildrenBelowAnObjectOfTheTemplate) {
    GameObject* filled = Assets::LoadTemplate("templates/filled_crate.json");
    GameObject* lid = Child(filled, "Lid");
    ASSERT_NE(lid, nullptr);
    ASSERT_EQ(lid->transform()->ChildCount(), 1);
    GameObject* key = Child(filled, "Lid/Key");
    ASSERT_NE(key, nullptr);
    // Position is in world space. The crate's Lid sits at y = 1, so the expected 1.5 includes the
    // parent's offset.
    EXPECT_EQ(key->transform()->Position(), glm::vec3(0, 1.5f, 0));
    // The added child refers upward to an object that came from the base template; the last check
    // repeats this for a copy.
    EXPECT_EQ(key->GetComponent<Probe>()->target.Get(), lid);
    // The base must not gain the Key that the variant adds.
    EXPECT_EQ(Child(Assets::LoadTemplate("templates/crate.json"), "Lid/Key"), nullptr);
    GameObject* copy = Instantiate(*filled);
    EXPECT_EQ(Child(copy, "Lid/Key")->GetComponent<Probe>()->target.Get(), Child(copy, "Lid"));
}

TEST_F(AssetsTest, DataAssetReadsFieldsRecordsAndReferencesAndIsCached) {
    TestData* d = Assets::LoadData<TestData>("data/game.json");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->AssetPath(), "data/game.json");
    EXPECT_EQ(d->hp, 100);
    EXPECT_FLOAT_EQ(d->speed, 3.5f);
    EXPECT_EQ(d->title, "Hollow");
    GameObject* crate = Assets::LoadTemplate("templates/crate.json");
    EXPECT_EQ(d->prefab.Get(), crate);
    ASSERT_EQ(d->loot.size(), 2u);
    EXPECT_EQ(d->loot[0].name, "bat");
    EXPECT_EQ(d->loot[0].cost, 10);
    // A reference into a template file need not stop at the root: this one names the crate's Lid.
    // It is the same object the cached template holds, not a copy.
    EXPECT_EQ(d->loot[0].model.Get(), Child(crate, "Lid"));
    EXPECT_EQ(d->loot[1].model.Get(), nullptr);
    ASSERT_NE(d->next.Get(), nullptr);
    EXPECT_EQ(d->next->hp, 5);
    EXPECT_EQ(d->next->AssetPath(), "data/other.json");
    // The untyped load returns the same cached object as the typed one.
    EXPECT_EQ(Assets::LoadData("data/game.json"), d);

    // The asset is already cached at this point, so the requested type has to be checked on a
    // cache hit as well as on a first read. The error points at "/type".
    try {
        Assets::LoadData<OtherData>("data/game.json");
        FAIL() << "a TestData file loaded as OtherData";
    } catch (const AssetError& e) {
        EXPECT_EQ(e.File(), "data/game.json");
        EXPECT_EQ(e.Location(), "/type");
        EXPECT_NE(e.Reason().find("OtherData"), std::string::npos) << e.what();
    }
    // The counterpart to the failure above: the same request succeeds when the file does hold an
    // OtherData.
    EXPECT_NE(Assets::LoadData<OtherData>("data/plain.json"), nullptr);

    // Refs notice when their object is destroyed and then give null. The raw pointers d and crate
    // do not, so they must not be used once the cache is cleared.
    Ref<TestData> held = d;
    Ref<GameObject> heldTemplate = crate;
    Assets::ClearCache();
    EXPECT_EQ(held.Get(), nullptr);
    EXPECT_EQ(heldTemplate.Get(), nullptr);
    // The file is read again after clearing, and the template it refers to comes back with it.
    TestData* again = Assets::LoadData<TestData>("data/game.json");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->hp, 100);
    EXPECT_NE(again->prefab.Get(), nullptr);
}

TEST_F(AssetsTest, FilesMayReferToEachOtherInEitherLoadOrder) {
    for (bool templateFirst : {true, false}) {
        SCOPED_TRACE(templateFirst);
        // Makes each round start cold. Without it the second round would get the first round's
        // objects and the other order would go untested.
        Assets::ClearCache();
        // Loading the template first pulls in the data asset through its probe; in the second
        // round the data asset goes first and pulls in the template.
        GameObject* sword = templateFirst ? Assets::LoadTemplate("templates/sword.json") : nullptr;
        TestData* data = Assets::LoadData<TestData>("data/sword.json");
        if (!sword) sword = Assets::LoadTemplate("templates/sword.json");
        // The two files form a cycle, so whichever was started first has to be found by the other
        // while loading. Both must end up pointing at the cached objects, with no second copy of
        // either.
        EXPECT_EQ(data->prefab.Get(), sword);
        ASSERT_EQ(data->loot.size(), 1u);
        EXPECT_EQ(data->loot[0].model.Get(), sword);
        EXPECT_EQ(sword->GetComponent<Probe>()->data.Get(), data);
        // A copy keeps pointing at the shared data asset.
        GameObject* copy = Instantiate(*sword);
        EXPECT_EQ(copy->GetComponent<Probe>()->data.Get(), data);
    }
}

TEST_F(AssetsTest, PathsStayInsideTheContentRoot) {
    test::TempDir dir;
    std::filesystem::create_directories(dir.Path() / "root" / "inside");
    std::filesystem::create_directories(dir.Path() / "outside");
    // A valid template is placed outside the root, so a refusal cannot come from a missing or
    // malformed file.
    std::ofstream(dir.Path() / "outside" / "x.json") << R"({"root": {"name": "Out"}})";
    std::ofstream(dir.Path() / "root" / "inside" / "a.json") << R"({"root": {"name": "In"}})";
    // "link/x.json" looks as if it were inside the root by its spelling; only following the
    // symlink shows that it leads out.
    std::filesystem::create_directory_symlink(dir.Path() / "outside", dir.Path() / "root" / "link");
    // Appending "" gives the path a trailing separator, which the root check has to cope with.
    Assets::SetContentRoot(dir.Path() / "root" / "");

    // Expected paths are built from the root the loader reports, since its form may differ from
    // the one passed in.
    const auto root = Assets::ContentRoot();
    // ".." is allowed as long as the result stays inside the root.
    EXPECT_EQ(Assets::Resolve("inside/../inside/a.json"), root / "inside" / "a.json");
    EXPECT_EQ(Assets::LoadTemplate("inside/a.json")->Name(), "In");
    // Covers a leading "..", a ".." after a valid directory, the symlink, an absolute path and an
    // empty one. Resolve and LoadTemplate must both refuse each of them.
    for (const char* bad :
         {"../outside/x.json", "inside/../../outside/x.json", "link/x.json", "/etc/hosts", ""}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(Assets::Resolve(bad), AssetError);
        EXPECT_THROW(Assets::LoadTemplate(bad), AssetError);
    }
    try {
        Assets::Resolve("link/x.json");
    } catch (const AssetError& e) {
        EXPECT_EQ(e.File(), "link/x.json");
        EXPECT_NE(e.Reason().find("leaves the content root"), std::string::npos) << e.what();
    }
}

// Selects which loader a case goes through; a valid file given to the wrong loader is an error
// case too.
enum class Kind { Scene, Template, Data };

// One broken file and the error it must give. The location is a path into the JSON such as
// "/objects/0/layer", a line and column for broken syntax, or empty when the fault concerns the
// whole file.
struct ErrorCase {
    Kind kind;
    const char* path;
    const char* file;      // the file the message names (a nested file where the fault is there)
    const char* location;  // exact
    const char* reason;    // a part of the reason
};

// GoogleTest finds this by argument type when it prints the parameter, so it has to stay in the
// same namespace as ErrorCase. Without it the struct would be shown as raw bytes.
void PrintTo(const ErrorCase& c, std::ostream* os) {
    *os << c.path;
}

// Takes registration, content root and scene from AssetsTest; the second base supplies GetParam.
class AssetErrorTest : public AssetsTest, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(AssetErrorTest, NamesFileLocationAndReasonAndLeavesTheSceneAsItWas) {
    const ErrorCase& c = GetParam();
    // Stands for content already in the scene: a failed load must neither remove it nor add
    // anything beside it.
    GameObject* existing = f.scene().CreateObject("Existing");
    try {
        switch (c.kind) {
            case Kind::Scene:
                Assets::LoadScene(f.scene(), c.path);
                break;
            case Kind::Template:
                Assets::LoadTemplate(c.path);
                break;
            case Kind::Data:
                Assets::LoadData(c.path);
                break;
        }
        FAIL() << c.path << " loaded";
    } catch (const AssetError& e) {
        EXPECT_EQ(e.File(), c.file) << e.what();
        EXPECT_EQ(e.Location(), c.location) << e.what();
        EXPECT_NE(e.Reason().find(c.reason), std::string::npos) << e.what();
        // The message starts with the file, then the location if there is one. A missing file
        // gives "bad/nope.json: " and a bad layer "bad/bad_layer.json: /objects/0/layer: ".
        const std::string expected =
            std::string(c.file) + ": " + (*c.location ? std::string(c.location) + ": " : "");
        // rfind limited to position 0 is a prefix test: it returns 0 only if the message begins
        // with the expected text.
        EXPECT_EQ(std::string(e.what()).rfind(expected, 0), 0u) << e.what();
    }
    ASSERT_EQ(f.scene().Roots().size(), 1u);
    EXPECT_EQ(f.scene().Roots()[0], existing);
    EXPECT_EQ(Probe::created, 0);
    // Hooks still queued by the failed load would run in a later frame, so the count is checked
    // again after two frames.
    f.Frames(2);
    EXPECT_EQ(Probe::created, 0);
}

// The file and path columns differ where the fault sits in a nested file: nested_bad.json is
// loaded, but broken_template.json is named. For cycle_a.json the error names cycle_b.json, whose
// "template" entry closes the loop. In "/objects/0/overrides/Lid~1Nope" the "~1" is the JSON
// Pointer escape for a slash, so the key is "Lid/Nope". Locations are compared exactly, so
// changing a fixture's layout means changing its row here.
INSTANTIATE_TEST_SUITE_P(
    Files, AssetErrorTest,
    ::testing::Values(
        ErrorCase{Kind::Scene, "bad/nope.json", "bad/nope.json", "", "file not found"},
        ErrorCase{Kind::Scene, "bad/malformed.json", "bad/malformed.json", "line 3, column 18",
                  "malformed JSON"},
        ErrorCase{Kind::Scene, "bad/unknown_type.json", "bad/unknown_type.json",
                  "/objects/0/components/0/type", "unknown component type \"Rigidbodyy\""},
        ErrorCase{Kind::Scene, "bad/unknown_field.json", "bad/unknown_field.json",
                  "/objects/0/components/0/masss", "unknown field \"masss\" of Probe"},
        ErrorCase{Kind::Scene, "bad/wrong_value.json", "bad/wrong_value.json",
                  "/objects/0/children/0/components/0/mass", "expected a number, got string"},
        ErrorCase{Kind::Scene, "bad/dangling.json", "bad/dangling.json", "/objects/1/components/0/target",
                  "dangling reference \"A/Missing\""},
        ErrorCase{Kind::Scene, "bad/dangling_asset.json", "bad/dangling_asset.json",
                  "/objects/0/components/0/target", "dangling reference \"Bottom\" in templates/crate.json"},
        ErrorCase{Kind::Scene, "bad/wrong_ref_type.json", "bad/wrong_ref_type.json",
                  "/objects/1/components/0/partner", "does not fit: expected Probe"},
        ErrorCase{Kind::Scene, "bad/asset_wrong_kind.json", "bad/asset_wrong_kind.json",
                  "/objects/0/components/0/prefab", "does not fit: expected GameObject"},
        ErrorCase{Kind::Scene, "bad/escape.json", "bad/escape.json", "/objects/1/template",
                  "leaves the content root"},
        ErrorCase{Kind::Scene, "../assets/bad/dangling.json", "../assets/bad/dangling.json", "",
                  "leaves the content root"},
        ErrorCase{Kind::Scene, "/etc/hosts", "/etc/hosts", "", "absolute"},
        ErrorCase{Kind::Scene, "bad/bad_layer.json", "bad/bad_layer.json", "/objects/0/layer",
                  "layer 40 is outside 0..31"},
        ErrorCase{Kind::Scene, "bad/bad_override.json", "bad/bad_override.json",
                  "/objects/0/overrides/Lid~1Nope", "does not have"},
        ErrorCase{Kind::Scene, "bad/unknown_key.json", "bad/unknown_key.json", "/objects/0/colour",
                  "unknown key \"colour\""},
        ErrorCase{Kind::Scene, "bad/nested_bad.json", "bad/broken_template.json", "/root/components/0/type",
                  "unknown component type \"Nonesuch\""},
        ErrorCase{Kind::Scene, "templates/crate.json", "templates/crate.json", "", "expected a scene"},
        ErrorCase{Kind::Scene, "bad/self_scene.json", "bad/self_scene.json",
                  "/objects/0/components/0/prefab/asset", "still being built"},
        ErrorCase{Kind::Template, "bad/self_template.json", "bad/self_template.json",
                  "/root/children/0/template",
                  "template includes itself: bad/self_template.json -> bad/self_template.json"},
        ErrorCase{Kind::Template, "bad/cycle_a.json", "bad/cycle_b.json", "/root/template",
                  "bad/cycle_a.json -> bad/cycle_b.json -> bad/cycle_a.json"},
        ErrorCase{Kind::Data, "bad/data_type.json", "bad/data_type.json", "/type", "unknown data asset type"},
        ErrorCase{Kind::Data, "bad/data_ref.json", "bad/data_ref.json", "/prefab", "holds no objects"},
        ErrorCase{Kind::Data, "bad/data_value.json", "bad/data_value.json", "/hp", "expected a whole number"},
        ErrorCase{Kind::Data, "templates/crate.json", "templates/crate.json", "", "expected a data asset"}));

TEST_F(AssetsTest, FailedTemplateIsNotCachedAndLeavesNoObjectsBehind) {
    EXPECT_THROW(Assets::LoadTemplate("bad/broken_template.json"), AssetError);
    // Loaded after the failure to gain access to the scene that holds templates: the crate must be
    // its only root, with no remains of the broken one.
    GameObject* crate = Assets::LoadTemplate("templates/crate.json");
    // The template scene holds only what loaded completely.
    ASSERT_EQ(crate->scene()->Roots().size(), 1u);
    // The second attempt must fail like the first; returning a half-built template from the cache
    // would not throw.
    EXPECT_THROW(Assets::LoadTemplate("bad/broken_template.json"), AssetError);
    EXPECT_EQ(crate->scene()->Roots().size(), 1u);
}

}  // namespace
}  // namespace hm
