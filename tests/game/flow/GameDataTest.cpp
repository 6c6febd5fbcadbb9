/*
 * Checks how shop data is loaded, made current and looked up. A test takes its GameData from the
 * shipped JSON or from the fixture's Shop helper, and the data becomes current either through a
 * direct Init or through a ScriptableInitializer in the scene. Lookups through GameData::Default
 * rely on that step coming first, so two tests check the order, one in a hand-built scene and one
 * in the real scene file. The last test points the asset loader at a temporary folder and feeds it
 * numbers outside their ranges.
 */
#include "tests/game/flow/FlowFixture.h"

using namespace game;
using flowtest::FlowTest;

namespace {

// Records what GameData::Default was when its own creation step ran.
class DataProbe : public hm::Behaviour {
public:
    // Null both when no data was current and when the step never ran, so `ran` is needed to tell
    // the two apart.
    GameData* seen = nullptr;
    bool ran = false;

protected:
    void OnCreate() override {
        ran = true;
        seen = GameData::Default();
    }
};

}  // namespace

TEST_F(FlowTest, ShippedShopSellsNineWeaponsAtRisingPricesThenUnlocksThreeSpecials) {
    GameData* d = RealData();
    // Entries 0 to 11 are relied on below, so a shorter shop must stop the test here.
    ASSERT_GE(d->ShopWeapons.size(), 12u);
    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(d->ShopWeapons[i].super);
        if (i > 0) {
            EXPECT_GT(d->ShopWeapons[i].cost, d->ShopWeapons[i - 1].cost);
        }
    }
    d->Init();
    const auto& supers = d->GetSuperWeapons();
    ASSERT_EQ(supers.size(), 3u);
    std::vector<std::string> names;
    for (std::size_t k = 0; k < supers.size(); ++k) {
        // A special weapon reports its position in the shop: after nine sold weapons the three get
        // 9, 10 and 11.
        EXPECT_EQ(supers[k].GetIndex(), 9 + static_cast<int>(k));
        // A share below one half keeps a special weapon several levels away.
        EXPECT_GT(supers[k].fillingRatio, 0.f);
        EXPECT_LT(supers[k].fillingRatio, 0.5f);
        // The next line reads the template's name through this handle, so a missing template has
        // to end the test.
        ASSERT_TRUE(supers[k].weapon);
        names.push_back(supers[k].weapon->Name());
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Spear", "Cleaner", "Katana"}));
    for (const auto& w : d->ShopWeapons)
        EXPECT_TRUE(w.weapon) << "every shop entry names a loadable template";
    EXPECT_EQ(d->MoneyPerEnemy, 10);
}

TEST_F(FlowTest, SuperWeaponListFollowsTheShopAndRebuildsWhenEmpty) {
    auto d = flowtest::Shop(9, {0.25f, 0.2f, 0.34f});
    d->Init();
    EXPECT_EQ(GameData::Default(), d.get());
    ASSERT_EQ(d->GetSuperWeapons().size(), 3u);
    EXPECT_EQ(d->GetSuperWeapons()[2].GetIndex(), 11);
    // Index 11 is held by the entry in the special list alone, which shows that the list has
    // objects of its own rather than references into the shop.
    EXPECT_EQ(d->ShopWeapons[11].GetIndex(), 0) << "the shop's own entries keep index 0";

    auto plain = flowtest::Shop(4, {});
    plain->Init();
    EXPECT_TRUE(plain->GetSuperWeapons().empty());
    plain->ShopWeapons[3].super = true;  // edited after Init: picked up because the list was empty
    ASSERT_EQ(plain->GetSuperWeapons().size(), 1u);
    // Three plain entries, 0 to 2, come before the edited one, hence index 3.
    EXPECT_EQ(plain->GetSuperWeapons()[0].GetIndex(), 3);
}

TEST_F(FlowTest, InitializerRunsBeforeEveryOtherCreationStepWhereverItIsPlaced) {
    GameData* data = RealData();
    DataProbe* probe;
    {
        // The scope holds back the creation steps until the data list is filled in. The probe is
        // added first and the initializer last, so running them in placement order would leave the
        // probe with no data.
        hm::Scene::BuildScope build(scene());
        probe = scene().CreateObject("First")->AddComponent<DataProbe>();
        scene().CreateObject("GM")->AddComponent<GameManagement>();
        auto* init = scene().CreateObject("Last")->AddComponent<ScriptableInitializer>();
        init->_dataHolders = {data};
    }
    ASSERT_TRUE(probe->ran);
    EXPECT_EQ(probe->seen, data);
    EXPECT_FALSE(log.Contains("GameData is not initialised"));
    EXPECT_LT(hm::Registry::Get<ScriptableInitializer>().executionOrder, 0);
}

TEST_F(FlowTest, GameSceneFileAlsoInitialisesDataFirst) {
    hm::Assets::LoadScene(scene(), "scenes/game.json");
    EXPECT_NE(GameData::Default(), nullptr);
    EXPECT_FALSE(log.Contains("GameData is not initialised"));
    // On a fresh store weapon 0 reads as closed until the game manager has been created, so this
    // also proves that the scene file brought its manager.
    EXPECT_TRUE(GameManagement::IsWeaponOpened(0));
}

TEST_F(FlowTest, CurrantAndUnlockingWeaponLookups) {
    Managers();
    GameData* d = GameData::Default();
    ASSERT_TRUE(d);
    EXPECT_EQ(d->GetCurrantWeapon()->Name(), "BaseballBat");
    // SelectWeapon refuses a weapon that is not opened, so the order of these two calls matters.
    GameManagement::OpenWeapon(1);
    ASSERT_TRUE(gm->SelectWeapon(1));
    EXPECT_EQ(d->GetCurrantWeapon()->Name(), "Machete");

    EXPECT_EQ(d->GetUnlockingWeapon()->GetIndex(), 9);
    for (int i : {9, 10, 11}) GameManagement::OpenWeapon(i);
    // The value is a position among the special weapons, not a shop index: with positions 0, 1 and
    // 2 opened it is 3, one past the last.
    EXPECT_EQ(GameManagement::GetUnlockingWeapon(), 3);
    EXPECT_EQ(d->GetUnlockingWeapon()->GetIndex(), 9) << "all unlocked: the first special weapon";

    // Written straight to the store because SelectWeapon would refuse an unopened weapon.
    hm::Settings::SetInt("CurrantWeapon", 40);
    EXPECT_EQ(d->GetCurrantWeapon(), nullptr);
    EXPECT_TRUE(log.Contains("data/game_data.json: the selected weapon 40"));
}

// A level pack's designer numbers far outside anything playable are refused when the data is loaded,
// naming the field and its range; the shipped data passes every range (RealData above loads it).
TEST_F(FlowTest, DesignerNumbersOutsideTheirRangesAreRefusedNamingFieldAndRange) {
    hm::test::TempDir content;
    std::filesystem::create_directories(content.Path() / "data");
    hm::Assets::SetContentRoot(content.Path());
    // Each value is JSON text pasted into the file without quotes, so 1e9 is a valid number there
    // and comes back in the message as 1000000000.
    const struct {
        const char* field;
        const char* value;
        const char* reason;
    } cases[] = {
        {"ConffityCount", "2000000000", "ConffityCount 2000000000 is outside 0..100"},
        {"MoneyPerEnemy", "2147483647", "MoneyPerEnemy 2147483647 is outside 0..1000000"},
        {"MoneyPerEnemy", "-5", "MoneyPerEnemy -5 is outside 0..1000000"},
        {"ConffityDelay", "1e9", "ConffityDelay 1000000000 is outside 0..10"},
        {"TouchSensivity", "0", "TouchSensivity 0 is outside 0.01..100"},
        {"HitVibrate", "100000", "HitVibrate 100000 is outside 0..1000"},
    };
    int n = 0;
    for (const auto& c : cases) {
        const std::string file = "data/tuning" + std::to_string(n++) + ".json";
        // The unnamed stream is destroyed at the end of the statement, which flushes and closes
        // the file before it is loaded.
        std::ofstream(content.Path() / file)
            << R"({"type": "GameData", ")" << c.field << "\": " << c.value << "}";
        try {
            hm::Assets::LoadData<GameData>(file);
            ADD_FAILURE() << c.field << " " << c.value << " was loaded";
        } catch (const hm::AssetError& e) {
            EXPECT_EQ(e.File(), file);
            // The location is a path into the JSON document, for example "/HitVibrate".
            EXPECT_EQ(e.Location(), std::string("/") + c.field);
            EXPECT_EQ(e.Reason(), c.reason);
        }
    }
    // The numbers a level sets on its objects are refused the same way, at their place in the level.
    const struct {
        const char* component;
        const char* reason;
    } levelCases[] = {
        {R"({"type": "Elevator", "OpenTime": 1e9})", "OpenTime 1000000000 is outside 0..60"},
        {R"({"type": "Follower", "Speed": -4})", "Speed -4 is outside 0..100"},
        {R"({"type": "Human", "MaxHp": 2147483647})", "MaxHp 2147483647 is outside 0..1000000"},
    };
    for (const auto& c : levelCases) {
        const std::string file = "data/level" + std::to_string(n++) + ".json";
        std::ofstream(content.Path() / file)
            << R"({"objects": [{"name": "Thing", "components": [)" << c.component << "]}]}";
        try {
            hm::Assets::LoadScene(scene(), file);
            ADD_FAILURE() << c.component << " was loaded";
        } catch (const hm::AssetError& e) {
            EXPECT_EQ(e.Reason(), c.reason) << e.what();
        }
    }
    // Both numbers sit on the edge of their ranges, 100 in 0..100 and 0 in 0..1000000, so this
    // shows that the limits themselves are allowed.
    std::ofstream(content.Path() / "data/fine.json")
        << R"({"type": "GameData", "ConffityCount": 100, "MoneyPerEnemy": 0})";
    EXPECT_EQ(hm::Assets::LoadData<GameData>("data/fine.json")->ConffityCount, 100);
    // The content root is set by a static call and not on this fixture's scene, so it is put back
    // before the temporary folder goes out of scope.
    hm::Assets::SetContentRoot(hm::test::ContentDir());
}
