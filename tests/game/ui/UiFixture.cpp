/*
 * Builds a live interface scene in code and gives the UI tests the means to drive it and read it
 * back. Build fills the data objects first, then creates the managers, the canvas with a child for
 * each bound name and, last, the level manager, and runs one frame once the build scope has
 * closed. Bind puts widgets into the controller through its registered fields, so a name in the
 * table must match both a controller field and the child that Widget later looks up. Text, Scale,
 * Played and Icons read their answers from the scene itself, while Reach moves the game to a given
 * screen.
 */
#include "tests/game/ui/UiFixture.h"

#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"

namespace uitest {

namespace {

// Decides which component the controller receives: the RectTransform that Rect adds, or the Label
// or Image put on top of it.
enum class Kind { Rect, Text, Picture };

// Every widget the controller binds by name.
const std::vector<std::pair<const char*, Kind>> kWidgets = {
    {"NextButton", Kind::Rect},
    {"StartButton", Kind::Rect},
    {"StartLevelNum", Kind::Text},
    {"DoneLevelNum", Kind::Text},
    {"FailedLevelNum", Kind::Text},
    {"GemNum", Kind::Text},
    {"BonusContent", Kind::Rect},
    {"Bonus_Katana", Kind::Rect},
    {"Bonus_Cleaner", Kind::Rect},
    {"Bonus_Spear", Kind::Rect},
    {"GemIcon", Kind::Rect},
    {"Shop", Kind::Rect},
    {"BuyForAdsButton", Kind::Rect},
    {"BuyButton", Kind::Rect},
    {"ShopGemNum", Kind::Text},
    {"BuyCost", Kind::Text},
    {"IndicatorContent", Kind::Rect},
    {"IndicatorRatioText", Kind::Text},
    {"GetItButton_Money", Kind::Rect},
    {"GetItButtonText_Money", Kind::Text},
    {"LoseItButton_Money", Kind::Rect},
    {"LoseItButtonText_Money", Kind::Text},
    {"FlyMoneyOrigin", Kind::Rect},
    {"UnlockingContent", Kind::Rect},
    {"GetItButton", Kind::Rect},
    {"LoseItButton", Kind::Rect},
    {"BlockingSkin", Kind::Picture},
    {"WeaponSkin", Kind::Picture},
    {"SkinProgress", Kind::Text},
};

// The interface animator's parameters and the counter's pulse on layer 1.
const char* kController = R"({
  "clips": {"still": {"length": 1, "tracks": []}, "pulse": {"length": 0.2, "tracks": []}},
  "parameters": [{"name": "State", "type": "int", "default": 1}, {"name": "TutorNum", "type": "int"},
                 {"name": "TutorTextNum", "type": "int"}, {"name": "GetDamage", "type": "trigger"},
                 {"name": "IndicatorSpeed", "type": "float"}],
  "layers": [{"name": "Screens", "defaultState": "Screen", "states": [{"name": "Screen", "clip": "still"}]},
             {"name": "Gem", "defaultState": "Idle",
              "states": [{"name": "Idle", "clip": "still"}, {"name": "GemCollected", "clip": "pulse", "loop": false}]}]
})";

// Goes through the registry instead of the member, so a renamed or unregistered field shows up as
// a test failure that carries its name. The ASSERT macros leave only this function: Build carries
// on afterwards with that field unset.
void Bind(UIManager* ui, const std::string& field, hm::Object* widget) {
    const hm::FieldInfo* f = hm::Registry::Get<UIManager>().Field(field);
    ASSERT_NE(f, nullptr) << "UIManager has no field " << field;
    ASSERT_TRUE(f->set(static_cast<hm::Object*>(ui), hm::Value(widget))) << field;
}

// The object comes back with its RectTransform already in place, so callers can fetch that
// component or add others to it at once.
hm::GameObject* Rect(hm::Scene& s, const std::string& name, hm::Transform* parent) {
    hm::GameObject* g = s.CreateObject(name, parent);
    g->AddComponent<hm::RectTransform>();
    return g;
}

// Adds to n and never resets it, so the caller starts it at zero and can sum several roots. The
// name must match exactly, and the search goes on below an object that matched.
void Collect(const hm::GameObject& g, const std::string& name, int& n) {
    if (g.Name() == name) ++n;
    for (const auto& c : g.Children()) Collect(*c, name, n);
}

}  // namespace

void UiTest::Build(std::vector<LT> kinds, int counter) {
    // Stored before any object is created, so the level counter is already in the settings when
    // the level manager comes into being. SetUp must have opened the settings by then.
    hm::Settings::SetInt(game::LevelManagement::PREFS_KEY_LEVEL_ID, counter);
    data = std::make_unique<game::GameData>();
    // Priced weapons come first and the special ones follow. With 9 costs and 3 ratios, i = 8
    // takes the last cost, i = 9 takes kFilling[0] and i = 11 takes kFilling[2].
    for (std::size_t i = 0; i < kCosts.size() + kFilling.size(); ++i) {
        game::WeaponData w;
        if (i < kCosts.size()) {
            w.cost = kCosts[i];
        } else {
            w.super = true;
            w.fillingRatio = kFilling[i - kCosts.size()];
        }
        data->ShopWeapons.push_back(w);
    }
    data->MoneyPerEnemy = 10;
    data->MoneyIcon = hm::Assets::LoadTemplate("templates/money_icon.json");
    sounds = std::make_unique<game::SoundData>();
    // One silent mono clip per id: 8000 * 20 samples at 8000 Hz last 20 seconds.
    for (const char* id : {"click", "fail", "money", "no_money", "finish"}) {
        game::SoundItem item;
        item.id = id;
        // Long enough that every source of a test is still there to be counted.
        item.SetClips({hm::AudioClip::Create(std::string("ui/") + id, std::vector<std::int16_t>(8000 * 20, 0),
                                             1, 8000)});
        sounds->soundItems.push_back(item);
    }

    hm::Scene& s = scene();
    {
        hm::Scene::BuildScope build(s);
        hm::GameObject* managers = s.CreateObject("Managers");
        gm = managers->AddComponent<GameManagement>();
        // The scene gets bare pointers to data and sounds, which the fixture owns. TearDown and
        // Reset therefore drop the old scene before these objects are destroyed or replaced.
        s.CreateObject("Initializer", managers->transform())
            ->AddComponent<game::ScriptableInitializer>()
            ->_dataHolders = {data.get()};
        hm::GameObject* ads = s.CreateObject("Ads", managers->transform());
        ads->AddComponent<hm::AdsLayer>();
        ads->AddComponent<game::ADS>();
        auto* sound = s.CreateObject("Sounds", managers->transform())->AddComponent<game::SoundManagment>();
        sound->Data = sounds.get();
        sound->SoundSource = hm::Assets::LoadTemplate("templates/sound_source.json");

        canvas = s.CreateObject("Interface");
        canvas->AddComponent<hm::RectTransform>();
        canvas->AddComponent<hm::Canvas>();
        animator = canvas->AddComponent<hm::Animator>();
        // The parser throws on malformed text, so a slip in kController surfaces here.
        animator->SetController(hm::AnimatorController::FromJson(nlohmann::json::parse(kController),
                                                                 "interface.controller.json", {}));
        ui = canvas->AddComponent<UIManager>();
        hm::Transform* root = canvas->transform();
        for (const auto& [name, kind] : kWidgets) {
            hm::GameObject* g = Rect(s, name, root);
            // For "Shop" the field gets the RectTransform; for "GemNum" it gets the Label that
            // replaces it two lines down.
            hm::Object* bound = g->GetComponent<hm::RectTransform>();
            if (kind == Kind::Text) bound = g->AddComponent<hm::Label>();
            if (kind == Kind::Picture) bound = g->AddComponent<hm::Image>();
            Bind(ui, name, bound);
        }
        // Puts the two widgets 300 units apart in x and 800 in y; the other widgets from the table
        // keep the position a new RectTransform has.
        Widget("FlyMoneyOrigin")->GetComponent<hm::RectTransform>()->anchoredPosition = {0, -200};
        Widget("GemIcon")->GetComponent<hm::RectTransform>()->anchoredPosition = {-300, 600};

        // The level line: five slots, each with its three pictures.
        hm::GameObject* road = Rect(s, "LevelsRoad", root);
        auto* line = road->AddComponent<game::LevelLine>();
        for (int i = 0; i < 5; ++i) {
            hm::GameObject* slot = Rect(s, "Slot" + std::to_string(i), road->transform());
            auto* item = slot->AddComponent<game::LineItem>();
            item->SimpleImage = Rect(s, "Simple", slot->transform())->AddComponent<hm::Image>();
            item->BonusImage = Rect(s, "Bonus", slot->transform())->AddComponent<hm::Image>();
            item->BossImage = Rect(s, "Boss", slot->transform())->AddComponent<hm::Image>();
            line->Items.emplace_back(item);
        }
        // Bound by hand and left out of kWidgets, because this field takes the LevelLine
        // component, which is none of the three kinds.
        Bind(ui, "LevelsRoad", line);

        hm::GameObject* kills = Rect(s, "KillsLine", root);
        kills->AddComponent<hm::HorizontalLayoutGroup>();
        auto* killsLine = kills->AddComponent<game::KillsLine>();
        killsLine->ItemTemplate =
            hm::Assets::LoadTemplate("templates/kill_item.json")->GetComponent<game::KillItem>();

        // The shop: one icon per shop entry.
        hm::GameObject* shop = Widget("Shop");
        // Icon i goes with ShopWeapons[i], since both lists are filled in the same order; with 9 +
        // 3 weapons there are 12 icons.
        for (std::size_t i = 0; i < data->ShopWeapons.size(); ++i) {
            hm::GameObject* g = Rect(s, "Weapon" + std::to_string(i), shop->transform());
            auto* icon = g->AddComponent<game::WeaponIcon>();
            icon->_iconBackGroundImg = Rect(s, "Background", g->transform())->AddComponent<hm::Image>();
            icon->_weaponIconImg = Rect(s, "Picture", g->transform())->AddComponent<hm::Image>();
            hm::GameObject* locket = Rect(s, "Locket", g->transform());
            icon->_locket = locket->GetComponent<hm::RectTransform>();
            // The lock picture hangs under the locket, so moving or hiding the locket takes it
            // along.
            icon->_lockImg = Rect(s, "Lock", locket->transform())->AddComponent<hm::Image>();
            icon->_selectedSprite = hm::Sprite::FromPixels("selected", 1, 1, {255, 255, 0, 255});
            icon->_unselectedSprite = hm::Sprite::FromPixels("unselected", 1, 1, {128, 128, 128, 255});
            ui->Weapons.emplace_back(icon);
        }
        // Switched off only after its icons are wired, so the first frame runs with the shop
        // closed.
        shop->SetActive(false);

        // After the interface, as in the game scene: the controller hears the first level's build.
        auto* levels = s.CreateObject("LevelManager")->AddComponent<game::LevelManagement>();
        // The levels share one template and differ only in kind; the default argument gives twelve
        // simple ones.
        for (LT k : kinds) levels->Levels.push_back(game::Level{"templates/level.json", {}, k});
    }
    Frames(1);
}

// Searches the canvas anew on each call and gives null for an unknown name. Build must have run,
// as it sets canvas.
hm::GameObject* UiTest::Widget(const std::string& name) const {
    hm::Transform* t = canvas->transform()->Find(name);
    return t ? t->gameObject() : nullptr;
}

// A missing widget gives a readable text, such as "<no Foo>" for "Foo", so a comparison fails with
// the name in view. A widget that exists must carry a Label, which the Kind::Text entries do.
std::string UiTest::Text(const std::string& label) const {
    hm::GameObject* g = Widget(label);
    return g ? g->GetComponent<hm::Label>()->Text() : "<no " + label + ">";
}

// Reads x alone, which stands for the whole scale only while a widget is scaled evenly. The widget
// must exist.
float UiTest::Scale(const std::string& widget) const {
    return Widget(widget)->transform()->LocalScale().x;
}

// Walks down from the scene roots, so it does not matter which object a source hangs under.
// Sources already destroyed are not counted.
int UiTest::Played(const std::string& id) const {
    int n = 0;
    for (hm::GameObject* g : fx->scene().Roots()) Collect(*g, "source: " + id, n);
    return n;
}

// Looks at direct children of the canvas only; the comparison adds 1 for a match and 0 otherwise.
int UiTest::Icons() const {
    int n = 0;
    for (const auto& c : canvas->Children()) n += c->Name() == "MoneyIcon";
    return n;
}

// Expects the start screen, as Build leaves it: failing and winning both go through Play first.
// For Start nothing is done, so the closing check only confirms where the interface already is.
void UiTest::Reach(UIState state) {
    switch (state) {
        case UIState::Start:
            break;
        case UIState::InGame:
            ui->Play();
            break;
        case UIState::Failed:
            ui->Play();
            gm->OnGameFailedAction();
            break;
        case UIState::Done:
            ui->Play();
            gm->OnGameWinAction();
            break;
    }
    ASSERT_EQ(ui->CurrantState, state);
}

}  // namespace uitest
