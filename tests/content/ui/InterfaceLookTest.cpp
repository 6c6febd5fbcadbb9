// Each screen of the game scene's interface, drawn offscreen at phone sizes and written to
// build/screenshots/ui_<screen>.png for a person to look at; the test itself checks what a person
// would: texts stay inside their buttons and boxes, nothing visible overlaps, everything is on screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/animation/Animator.h"
#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Reflection.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "game/ui/KillsLine.h"
#include "game/ui/LevelLine.h"
#include "game/ui/LineItem.h"
#include "game/ui/UIManager.h"
#include "game/ui/WeaponIcon.h"
#include "platform/services/AdsLayer.h"
#include "tests/support/OffscreenDisplay.h"
#include "tests/support/TestRuntime.h"
#include "tests/support/TestSupport.h"

namespace hm::test {
namespace {

// An axis-aligned box that starts inside out, so the first Add sets both corners. A box without
// points, or with a single one, has no area and counts as Empty.
struct Box {
    glm::vec2 lo{1e9f}, hi{-1e9f};
    void Add(glm::vec2 p) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    bool Empty() const { return hi.x <= lo.x || hi.y <= lo.y; }
    // Up to `slack` pixels may stick out on each side: with a slack of 1, a left edge at -1 passes
    // against 0 and one at -2 does not. A box that never got a point passes against anything, so
    // callers drop empty boxes first.
    bool Inside(const Box& o, float slack) const {
        return lo.x >= o.lo.x - slack && lo.y >= o.lo.y - slack && hi.x <= o.hi.x + slack &&
               hi.y <= o.hi.y + slack;
    }
    // The shared area in square pixels, zero for boxes that merely touch. Two boxes sharing a
    // strip 2 wide and 5 high give 10. Both sides are tested before multiplying, because two
    // negative extents would give a positive area.
    float Overlap(const Box& o) const {
        const glm::vec2 a = glm::max(lo, o.lo), b = glm::min(hi, o.hi);
        return b.x > a.x && b.y > a.y ? (b.x - a.x) * (b.y - a.y) : 0;
    }
};
std::ostream& operator<<(std::ostream& os, const Box& b) {
    return os << "[" << b.lo.x << "," << b.lo.y << " .. " << b.hi.x << "," << b.hi.y << "]";
}

// Encloses the four corners, so a turned widget gets the upright box around it.
Box RectBox(const RectTransform* rt) {
    glm::vec2 c[4];
    rt->ScreenCorners(c);
    Box b;
    for (const auto& p : c) b.Add(p);
    return b;
}

// The ink of a label: the box around its glyph quads.
Box InkBox(const Label* label) {
    // A label that builds no quads leaves the box as it started, which Empty reports.
    std::vector<UiQuad> quads;
    label->Build(quads);
    Box b;
    for (const UiQuad& q : quads)
        for (const auto& p : q.corners) b.Add(p);
    return b;
}

// Walks up to the root and puts each parent's name in front, giving for example
// "Interface/MoneyBar/GemNum" for failure messages.
std::string PathOf(const GameObject* g) {
    std::string p = g->Name();
    for (const Transform* t = g->transform()->Parent(); t; t = t->Parent())
        p = t->gameObject()->Name() + "/" + p;
    return p;
}

// The walk starts at the object itself, so an object counts as under itself. With a null root the
// answer is false.
bool Under(const GameObject* g, const GameObject* root) {
    for (const Transform* t = g->transform(); t; t = t->Parent())
        if (t->gameObject() == root) return true;
    return false;
}

// Loads the real game scene at the screen size given as the parameter and drives it through the
// interface's animator and widgets. A test brings up a screen with State, adjusts widgets by path,
// and calls Shoot, which draws, saves and checks. The scene lives through the whole test, so a
// change to a widget stays until it is undone.
class InterfaceLook : public OffscreenDisplayTest, public ::testing::WithParamInterface<glm::ivec2> {
protected:
    InterfaceLook() : OffscreenDisplayTest(GetParam()) {}

    void SetUp() override {
        OffscreenDisplayTest::SetUp();
        // When the base class has skipped the test, no scene is made. TearDown still runs then,
        // and resetting the empty pointer does nothing.
        if (IsSkipped()) return;
        // A fixed seed gives random choices in the scene the same outcome in each run, and so the
        // same pictures.
        Random::Seed(3);
        Input::SetScreenSize(GetParam());
        scene_ = std::make_unique<Scene>("game");
        Input::Attach(*scene_);
        Assets::LoadScene(*scene_, "scenes/game.json");
        Frames(3);
        ui = Find("Interface")->GetComponent<Animator>();
        ASSERT_NE(ui, nullptr);
    }
    void TearDown() override {
        // The scene goes before the display it was drawn on.
        scene_.reset();
        OffscreenDisplayTest::TearDown();
    }

    // The step is fixed at a sixtieth of a second, so 30 frames are half a second of animation
    // however fast the machine is.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) scene_->Frame(1.0f / 60.0f);
    }
    // A wrong path is recorded as a failure with its name, but the null is still returned; the
    // helpers below then leave the widget alone.
    GameObject* Find(const std::string& path) {
        GameObject* g = scene_->Find(path);
        EXPECT_NE(g, nullptr) << path;
        return g;
    }
    // Scale 0 is how the tests take a widget out of the picture while it stays active: its
    // rectangle becomes empty and Check passes over it.
    void Scale(const std::string& path, float s) {
        if (GameObject* g = Find("Interface/" + path)) g->transform()->SetLocalScale(glm::vec3(s));
    }
    void Show(const std::string& path, bool on) {
        if (GameObject* g = Find("Interface/" + path)) g->SetActive(on);
    }
    void Text(const std::string& path, const std::string& text) {
        if (GameObject* g = Find("Interface/" + path)) g->GetComponent<Label>()->SetText(text);
    }
    // The numbers used here bring up the head-up display (0), the start screen (1), the failed
    // screen (2) and the done screen (3).
    void State(int s) {
        ui->SetInteger("State", s);
        Frames(30);  // the screen's entrance is over
    }

    // Draws the frame, writes it as ui_<name>[_WxH].png, and checks the widgets under `roots`.
    void Shoot(const std::string& name, std::vector<const GameObject*> roots) {
        // Changes made just before the call need a frame to be laid out and drawn before the
        // picture is read.
        Frames(1);
        ReadFrame();
        const glm::ivec2 size = GetParam();
        std::string file = "ui_" + name;
        // The size goes into the name except at 720x1280, so runs at different sizes do not
        // overwrite each other: "ui_start.png" beside "ui_start_360x640.png".
        if (size != glm::ivec2(720, 1280))
            file += "_" + std::to_string(size.x) + "x" + std::to_string(size.y);
        std::filesystem::create_directories(HM_SHOT_DIR);
        EXPECT_TRUE(display->SaveScreenshot((std::filesystem::path(HM_SHOT_DIR) / (file + ".png")).string()));
        Check(name, roots);
    }

    // Sorts the visible graphics under `roots` into buttons, labels and pictures, then compares
    // them pair by pair. Labels are measured by their ink, the rest by their rectangles. Whatever
    // lies outside the roots is ignored, even when it is on screen.
    void Check(const std::string& screen, const std::vector<const GameObject*>& roots) {
        const Box screenBox{{0, 0}, glm::vec2(GetParam())};
        // The two alphas are multiplied, so fading out either the colour or the tint hides a
        // widget. One at 0.5 with a tint of 0.01 comes to 0.005 and is left out.
        const auto shown = [&](const Graphic* g) {
            return std::any_of(roots.begin(), roots.end(),
                               [&](const GameObject* r) { return Under(g->gameObject(), r); }) &&
                   g->color.a * g->tint.a > 0.01f && !RectBox(g->Rect()).Empty();
        };
        std::vector<std::pair<const Button*, Box>> buttons;
        std::vector<std::pair<const Label*, Box>> labels;
        std::vector<std::pair<const Image*, Box>> pictures;
        for (const Graphic* g : UiSystem::Of(*scene_).Graphics()) {
            if (!shown(g)) continue;
            // A button is entered through its target graphic, so further graphics drawn with it do
            // not enter it again.
            if (const auto* b = g->GetComponent<Button>(); b && b->targetGraphic.Get() == g)
                buttons.emplace_back(b, RectBox(g->Rect()));
            // Pictures, not backgrounds: sliced panels and buttons carry text, and a full-screen picture
            // (the damage flash) lies over everything by design.
            const auto* i = dynamic_cast<const Image*>(g);
            const Box box = RectBox(g->Rect());
            // Asked the other way round on purpose: the picture is full screen when the screen
            // fits inside it, give or take a pixel.
            const bool fullScreen = screenBox.Inside(box, 1);
            if (i && i->sprite.Get() && i->type != ImageType::Sliced && !g->GetComponent<Button>() &&
                !fullScreen)
                pictures.emplace_back(i, box);
            if (const auto* l = dynamic_cast<const Label*>(g); l && !l->PlainText().empty()) {
                const Box ink = InkBox(l);
                if (!ink.Empty()) labels.emplace_back(l, ink);
            }
        }
        // Without this, a screen that failed to appear would pass, as the loops below would have
        // nothing to compare.
        EXPECT_FALSE(labels.empty()) << screen << ": no text drawn";
        for (const auto& [b, box] : buttons) {
            EXPECT_TRUE(box.Inside(screenBox, 1))
                << screen << ": " << PathOf(b->gameObject()) << " " << box << " leaves the screen";
            for (const auto& [other, otherBox] : buttons) {
                // Comparing the pointers takes each pair once and keeps a button from being tested
                // against itself.
                if (b < other) {
                    // Neighbours may touch: less than one square pixel in common is put down to
                    // rounding.
                    EXPECT_LT(box.Overlap(otherBox), 1.0f) << screen << ": " << PathOf(b->gameObject())
                                                           << " overlaps " << PathOf(other->gameObject());
                }
            }
        }
        for (const auto& [l, ink] : labels) {
            const std::string who = screen + ": \"" + l->PlainText() + "\" (" + PathOf(l->gameObject()) + ")";
            // No slack here, unlike for the buttons: a letter cut by the screen's edge is a fault
            // even at one pixel.
            EXPECT_TRUE(ink.Inside(screenBox, 0)) << who << " " << ink << " leaves the screen";
            // Its own box holds it, sideways exactly; lines may use the font's full height.
            const Box own = RectBox(l->Rect());
            EXPECT_TRUE(ink.lo.x >= own.lo.x - 1 && ink.hi.x <= own.hi.x + 1)
                << who << " " << ink << " is wider than its box " << own;
            for (const auto& [b, box] : buttons) {
                // A label below a button in the tree is that button's caption and must fit in it;
                // a label from elsewhere must keep clear of it.
                if (Under(l->gameObject(), b->gameObject()))
                    EXPECT_TRUE(ink.Inside(box, 0))
                        << who << " " << ink << " spills out of its button " << box;
                else
                    EXPECT_LT(ink.Overlap(box), 1.0f)
                        << who << " lies under the button " << PathOf(b->gameObject());
            }
            for (const auto& [p, box] : pictures) {
                // A label placed under a picture in the tree is meant to be written on it, so that
                // pair is left out.
                if (!Under(l->gameObject(), p->gameObject())) {
                    EXPECT_LT(ink.Overlap(box), 1.0f)
                        << who << " is written over the picture " << PathOf(p->gameObject());
                }
            }
            for (const auto& [other, otherInk] : labels) {
                if (l < other) {
                    EXPECT_LT(ink.Overlap(otherInk), 1.0f)
                        << who << " overlaps \"" << other->PlainText() << "\"";
                }
            }
        }
    }

    // A path that is not found puts a null in the list. It matches no widget, and Find has already
    // reported it.
    std::vector<const GameObject*> Roots(std::initializer_list<const char*> paths) {
        std::vector<const GameObject*> out;
        for (const char* p : paths) out.push_back(Find(std::string("Interface/") + p));
        return out;
    }

    void StartScreen() {
        State(1);
        Shoot("start", Roots({"StartScreen", "MoneyBar"}));
    }
    // Sets the widgets up before the state changes, then stops the needle and takes the picture.
    // It leaves state 3 on, the needle at rest and the money widgets at full size; EveryScreen
    // builds on that.
    void DoneScreen() {
        Scale("DoneScreen/UnlockingContent", 0);
        for (const char* w : {"IndicatorContent", "GetItButton_Money", "LoseItButton_Money", "NextButton"})
            Scale(std::string("DoneScreen/") + w, 1);
        Text("DoneScreen/GetItButton_Money/GetItButtonText_Money", "TAKE 350");
        Text("DoneScreen/LoseItButton_Money/LoseItButtonText_Money", "TAKE 70");
        State(3);
        // The needle runs half a sweep: into the middle segment, the x5.
        ui->SetFloat("IndicatorSpeed", 1);
        // Thirty frames are the half second of running that brings the needle to the middle.
        Frames(30);
        ui->SetFloat("IndicatorSpeed", 0);
        // Gives the animator time to act on the zero speed before the position is noted.
        Frames(2);
        const float needle = Find("Interface/DoneScreen/IndicatorContent/Scale/Needle")
                                 ->GetComponent<RectTransform>()
                                 ->anchoredPosition.x;
        EXPECT_GT(needle, -40);
        EXPECT_LT(needle, 40);
        Frames(20);
        // Compared exactly, not nearly: after 20 more frames any drift at all is a failure.
        EXPECT_EQ(Find("Interface/DoneScreen/IndicatorContent/Scale/Needle")
                      ->GetComponent<RectTransform>()
                      ->anchoredPosition.x,
                  needle)
            << "a stopped needle stays";
        // Where the interface controller carries the multiplier, the needle has written it.
        for (const auto& c : Find("Interface")->Components()) {
            const TypeInfo* t = Registry::Of(*c);
            // Looks the field up by name through reflection, so a component of another type, or
            // one without the field, is passed over and not failed.
            const FieldInfo* f = t && t->name == "UIManager" ? t->Field("IndicatorValue") : nullptr;
            if (f) {
                EXPECT_EQ(std::get<int>(f->get(TypeInfo::Self(c.get()))), 5);
            }
        }
        Text("DoneScreen/IndicatorContent/IndicatorRatioText", "X5");
        Shoot("done", Roots({"DoneScreen", "MoneyBar"}));
    }

    // Declared before the scene and so destroyed after it, since members go in reverse order.
    TestRuntime runtime;
    std::unique_ptr<Scene> scene_;
    Animator* ui = nullptr;
};

TEST_P(InterfaceLook, StartAndDoneScreens) {
    StartScreen();
    DoneScreen();
}

// The purse at the largest amount it can hold still fits its bar, clear of the gem beside it.
TEST_P(InterfaceLook, TheFullestPurseFitsItsBar) {
    // This is the largest signed 32-bit number, ten digits wide.
    Text("MoneyBar/GemNum", "2147483647");
    State(1);
    Shoot("purse_full", Roots({"MoneyBar"}));
}

INSTANTIATE_TEST_SUITE_P(PhoneSizes, InterfaceLook,
                         ::testing::Values(glm::ivec2(360, 640), glm::ivec2(1080, 2340)),
                         [](const auto& info) {
                             return std::to_string(info.param.x) + "x" + std::to_string(info.param.y);
                         });

// A suite of its own, because sizes are given per suite: the long tests below run at one size,
// while those above run at two.
class InterfaceScreens : public InterfaceLook {};

// Goes through the screens in one scene, so each part starts from what the one before it left.
// Widgets changed for a picture have to be put back before the next one.
TEST_P(InterfaceScreens, EveryScreen) {
    StartScreen();

    // The bonus offer over the start screen, the Play button tucked away.
    Scale("StartScreen/BonusContent", 1);
    // The button lies where the offer appears, so leaving it at full size would count as an
    // overlap. Both scales are turned back after the picture.
    Scale("StartScreen/StartButton", 0);
    Show("StartScreen/BonusContent/Pictures/Bonus_Katana", false);
    Show("StartScreen/BonusContent/Pictures/Bonus_Cleaner", true);
    Frames(2);
    Shoot("bonus", Roots({"StartScreen", "MoneyBar"}));
    Scale("StartScreen/BonusContent", 0);
    Scale("StartScreen/StartButton", 1);

    // The head-up display with seven enemies, two of them down, and the drag hint.
    auto* kills = Find("Interface/GameScreen/KillsLine")->GetComponent<game::KillsLine>();
    ASSERT_NE(kills, nullptr);
    // Null enemies will do, since what matters here is their number: seven entries give seven
    // icons.
    kills->Init(std::vector<game::Enemy*>(7, nullptr));
    kills->OnKillEnemy();
    kills->OnKillEnemy();
    ASSERT_EQ(kills->Items.size(), 7u);
    Text("MoneyBar/GemNum", "1250");
    // Brings up the drag hint for this picture; it is put away again with -1 further down.
    ui->SetInteger("TutorNum", 0);
    State(0);
    Shoot("hud", Roots({"GameScreen", "MoneyBar"}));
    // A crowded row shares its width: every icon inside it, none over another, the crossed ones first.
    const Box row = RectBox(kills->GetComponent<RectTransform>());
    for (std::size_t i = 0; i < kills->Items.size(); ++i) {
        const Box icon = RectBox(kills->Items[i]->GetComponent<RectTransform>());
        EXPECT_TRUE(icon.Inside(row, 1)) << "kill icon " << i << " " << icon << " outside " << row;
        if (i > 0) {
            EXPECT_LT(icon.Overlap(RectBox(kills->Items[i - 1]->GetComponent<RectTransform>())), 1.0f) << i;
        }
        // Two kills were reported above, so the crosses of icons 0 and 1 stand at full scale and
        // the others at zero.
        EXPECT_NEAR(kills->Items[i]->Cross->transform()->LocalScale().x, i < 2 ? 1.0f : 0.0f, 1e-3f) << i;
    }
    ui->SetTrigger("GetDamage");
    Frames(3);
    EXPECT_GT(Find("Interface/DamageFlash")->GetComponent<Image>()->color.a, 0.5f)
        << "a blow flashes the screen";
    // Forty frames are two thirds of a second, the time the flash has to fade out.
    Frames(40);
    EXPECT_LT(Find("Interface/DamageFlash")->GetComponent<Image>()->color.a, 0.01f) << "and the flash fades";
    ui->SetInteger("TutorNum", -1);

    State(2);
    Shoot("failed", Roots({"FailedScreen", "MoneyBar"}));

    DoneScreen();

    // Left running when the screen moves on, the needle rests until the next done screen.
    auto* controller = Find("Interface")->GetComponent<game::UIManager>();
    ASSERT_NE(controller, nullptr);
    const int shown = controller->IndicatorValue;
    EXPECT_EQ(shown, 5);
    ui->SetFloat("IndicatorSpeed", 1);
    // Set directly and not through State, which would run 30 frames unwatched. The loop looks
    // after each single frame, so even a brief start of the needle's layer is caught.
    ui->SetInteger("State", 1);
    for (int i = 0; i < 45; ++i) {
        Frames(1);
        ASSERT_EQ(ui->GetCurrentStateInfo(2).name, "Idle") << "frame " << i;
    }
    // The multiplier must survive the change of screen; a needle that went on running would have
    // overwritten it.
    EXPECT_EQ(controller->IndicatorValue, shown);
    ui->SetFloat("IndicatorSpeed", 0);
    State(3);

    // The unlocking panel after the money: half of the katana uncovered.
    for (const char* w : {"IndicatorContent", "GetItButton_Money", "LoseItButton_Money", "NextButton"})
        Scale(std::string("DoneScreen/") + w, 0);
    Show("DoneScreen/DoneMoney", false);  // as the controller hides it for the panel
    Scale("DoneScreen/UnlockingContent", 1);
    // Set by hand to agree with the "50%" written below.
    Find("Interface/DoneScreen/UnlockingContent/Frame/BlockingSkin")->GetComponent<Image>()->fillAmount =
        0.5f;
    Text("DoneScreen/UnlockingContent/SkinProgress", "50%");
    Frames(2);
    Shoot("unlock", Roots({"DoneScreen", "MoneyBar"}));

    // The shop over everything, opened by its button on the start screen: a fresh purse, the bat
    // chosen, every other weapon locked.
    State(1);
    // Clicks the button itself instead of activating the shop, so the wiring between the two is
    // tested as well.
    Find("Interface/StartScreen/ShopButton")->GetComponent<Button>()->Click();
    Frames(2);
    ASSERT_TRUE(Find("Interface/Shop")->ActiveSelf()) << "the shop button opens the shop";
    EXPECT_FALSE(Find("Interface/Shop/Grid/WeaponIcon_0/Lock")->ActiveSelf());
    EXPECT_TRUE(Find("Interface/Shop/Grid/WeaponIcon_1/Lock")->ActiveSelf());
    EXPECT_NE(Find("Interface/Shop/Grid/WeaponIcon_5/Icon")->GetComponent<Image>()->sprite.Get(), nullptr);
    // The shop alone is the root here: the start screen and the purse lie beneath it and would be
    // reported as overlapping.
    Shoot("shop", Roots({"Shop"}));
    Find("Interface/Shop/BackButton")->GetComponent<Button>()->Click();
    Frames(2);
    EXPECT_FALSE(Find("Interface/Shop")->ActiveSelf()) << "and its back button closes it";

    // The simulated advertisement screen on its own canvas over the game.
    auto* ads = Find("Managers/Ads")->GetComponent<AdsLayer>();
    ASSERT_NE(ads, nullptr);
    ads->ShowRewardVideo("final_screen");
    Frames(30);
    ASSERT_NE(ads->Screen(), nullptr);
    // The advertisement is not under "Interface", so its object is passed directly and not looked
    // up by Roots.
    Shoot("ad", {ads->Screen()});
    Transform* close = ads->Screen()->transform()->Find("Close");
    ASSERT_NE(close, nullptr);
    close->gameObject()->GetComponent<Button>()->Click();
    Frames(2);
    EXPECT_EQ(ads->Screen(), nullptr) << "its close button closes it";

    // A look without a close button would trap the player: the plain screen stands in, and says why.
    GameObject* broken = scene_->CreateObject("Broken Look");
    broken->AddComponent<RectTransform>();
    broken->AddComponent<Canvas>();
    // Kept inactive, so that it serves as a template and is not itself a canvas on the screen.
    broken->SetActive(false);
    ads->screenTemplate = broken;
    // Has to exist before the call below, or the message would be logged with nobody listening.
    LogCapture log;
    ads->ShowRewardVideo("final_screen");
    Frames(2);
    ASSERT_NE(ads->Screen(), nullptr);
    EXPECT_NE(ads->Screen()->transform()->Find("Close"), nullptr);
    EXPECT_TRUE(log.Contains("\"Broken Look\" has no \"Close\" button"));
    ads->CloseScreen();
}

// Every widget field of the interface controller is bound, in the game scene, to the widget of the
// same name; the lines and shop icons to theirs.
TEST_P(InterfaceScreens, TheControllerFindsEveryWidgetByItsName) {
    const game::UIManager* m = Find("Interface")->GetComponent<game::UIManager>();
    ASSERT_NE(m, nullptr);
    // Pairs each field with the name its widget must have. A field added to the controller is
    // covered only once it has a line here.
    const std::pair<const char*, const Component*> fields[] = {
        {"LevelsRoad", m->LevelsRoad.Get()},
        {"NextButton", m->NextButton.Get()},
        {"StartButton", m->StartButton.Get()},
        {"StartLevelNum", m->StartLevelNum.Get()},
        {"DoneLevelNum", m->DoneLevelNum.Get()},
        {"FailedLevelNum", m->FailedLevelNum.Get()},
        {"GemNum", m->GemNum.Get()},
        {"BonusContent", m->BonusContent.Get()},
        {"Bonus_Katana", m->Bonus_Katana.Get()},
        {"Bonus_Cleaner", m->Bonus_Cleaner.Get()},
        {"Bonus_Spear", m->Bonus_Spear.Get()},
        {"GemIcon", m->GemIcon.Get()},
        {"Shop", m->Shop.Get()},
        {"BuyForAdsButton", m->BuyForAdsButton.Get()},
        {"BuyButton", m->BuyButton.Get()},
        {"ShopGemNum", m->ShopGemNum.Get()},
        {"BuyCost", m->BuyCost.Get()},
        {"IndicatorContent", m->IndicatorContent.Get()},
        {"IndicatorRatioText", m->IndicatorRatioText.Get()},
        {"GetItButton_Money", m->GetItButton_Money.Get()},
        {"GetItButtonText_Money", m->GetItButtonText_Money.Get()},
        {"LoseItButton_Money", m->LoseItButton_Money.Get()},
        {"LoseItButtonText_Money", m->LoseItButtonText_Money.Get()},
        {"FlyMoneyOrigin", m->FlyMoneyOrigin.Get()},
        {"UnlockingContent", m->UnlockingContent.Get()},
        {"GetItButton", m->GetItButton.Get()},
        {"LoseItButton", m->LoseItButton.Get()},
        {"BlockingSkin", m->BlockingSkin.Get()},
        {"WeaponSkin", m->WeaponSkin.Get()},
        {"SkinProgress", m->SkinProgress.Get()},
    };
    for (const auto& [name, widget] : fields) {
        // An ASSERT, because the lines after it go through the pointer.
        ASSERT_NE(widget, nullptr) << name << " is not bound";
        EXPECT_EQ(widget->gameObject()->Name(), name);
        EXPECT_TRUE(Under(widget->gameObject(), Find("Interface"))) << name;
    }
    ASSERT_EQ(m->Weapons.size(), 12u);
    for (std::size_t i = 0; i < m->Weapons.size(); ++i) {
        ASSERT_NE(m->Weapons[i].Get(), nullptr) << i;
        // The number in the name must equal the index, so a swapped pair of icons fails even
        // though both are bound.
        EXPECT_EQ(m->Weapons[i]->gameObject()->Name(), "WeaponIcon_" + std::to_string(i));
    }
    const auto* line = m->LevelsRoad.Get();
    ASSERT_EQ(line->Items.size(), 5u);
    for (const auto& item : line->Items) {
        ASSERT_NE(item.Get(), nullptr);
        EXPECT_TRUE(item->SimpleImage && item->BonusImage && item->BossImage) << item->gameObject()->Name();
    }
    const auto* kills = Find("Interface/GameScreen/KillsLine")->GetComponent<game::KillsLine>();
    ASSERT_NE(kills, nullptr);
    EXPECT_NE(kills->ItemTemplate.Get(), nullptr);
    EXPECT_NE(kills->LayoutGroup.Get(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Reference, InterfaceScreens, ::testing::Values(glm::ivec2(720, 1280)),
                         [](const auto&) { return std::string("720x1280"); });

// The shop's icons as the generator photographed them: clear around the weapon, each framed alike
// (its longer side filling most of the square), and every one unlike every other in shape or colour.
TEST(WeaponIcons, AreClearAroundFramedAlikeAndTellApart) {
    const char* names[] = {"bat",   "machete",    "sledgehammer", "fire_axe", "crowbar", "cleaver",
                           "flail", "broadsword", "scythe",       "spear",    "cleaner", "katana"};
    std::vector<std::vector<bool>> masks;
    // Runs parallel to `masks` and `names`: index i is the same weapon in all three, which the
    // comparison at the end needs.
    std::vector<const Sprite*> sprites;
    for (const char* name : names) {
        const std::string file = std::string(HM_CONTENT_GEN_DIR) + "/sprites/weapons/" + name + ".png";
        const Sprite* s = Sprite::Load(file);
        ASSERT_NE(s, nullptr) << file;
        ASSERT_EQ(s->Width(), 256);
        ASSERT_EQ(s->Height(), 256);
        const auto& px = s->Pixels();
        std::vector<bool> mask(256 * 256);
        Box ink;
        int solid = 0, clearBorder = 0, border = 0;
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x) {
                // Four bytes a pixel with alpha last: the pixel at x = 2, y = 1 has its alpha at
                // (256 + 2) * 4 + 3 = 1035.
                const std::uint8_t a = px[(static_cast<std::size_t>(y) * 256 + x) * 4 + 3];
                mask[static_cast<std::size_t>(y) * 256 + x] = a > 128;
                if (a > 128) {
                    ++solid;
                    ink.Add({x, y});
                    // The far corner is added too, so that a pixel has a width: solid pixels from
                    // 10 to 12 span 10 to 13, which is 3.
                    ink.Add({x + 1, y + 1});
                }
                // The rim is six pixels wide on all sides, 6000 pixels in all, and each must have
                // an alpha of exactly 0. A faint shadow reaching it fails the check.
                if (x < 6 || y < 6 || x >= 250 || y >= 250) {
                    ++border;
                    clearBorder += a == 0 ? 1 : 0;
                }
            }
        EXPECT_EQ(clearBorder, border) << name << ": the background is transparent to the edges";
        // The weapon must cover more than 1092 and fewer than 32768 of the 65536 pixels.
        EXPECT_GT(solid, 256 * 256 / 60) << name << ": too little weapon to read";
        EXPECT_LT(solid, 256 * 256 / 2) << name;
        const float longer = std::max(ink.hi.x - ink.lo.x, ink.hi.y - ink.lo.y) / 256;
        // The longer side has to measure between 213 and 232 of the 256 pixels.
        EXPECT_NEAR(longer, 0.87f, 0.04f) << name << ": framed like the others";
        EXPECT_NEAR((ink.lo.x + ink.hi.x) / 2, 128, 8) << name << ": centred";
        EXPECT_NEAR((ink.lo.y + ink.hi.y) / 2, 128, 8) << name << ": centred";
        // Moving empties `mask`, so this stays after its last use.
        masks.push_back(std::move(mask));
        sprites.push_back(s);
    }
    for (std::size_t a = 0; a < masks.size(); ++a)
        for (std::size_t b = a + 1; b < masks.size(); ++b) {
            int differ = 0, either = 0;
            const auto& pa = sprites[a]->Pixels();
            const auto& pb = sprites[b]->Pixels();
            for (std::size_t i = 0; i < masks[a].size(); ++i) {
                int colour = 0;
                // Adds up the differences in red, green and blue; the bytes widen to int first, so
                // a negative difference does not wrap. Differences of 50, 40 and 40 make 130,
                // which is over the limit of 120.
                for (int c = 0; c < 3; ++c) colour += std::abs(pa[i * 4 + c] - pb[i * 4 + c]);
                // A pixel differs when one weapon covers it and the other does not, or when both
                // cover it in clearly different colours.
                differ += masks[a][i] != masks[b][i] || (masks[a][i] && colour > 120) ? 1 : 0;
                either += masks[a][i] || masks[b][i] ? 1 : 0;
            }
            // Measured against the pixels that either weapon covers, so the empty background they
            // share does not make them look alike. With 8000 covered pixels, more than 2000 must
            // differ.
            EXPECT_GT(differ, either / 4) << names[a] << " and " << names[b] << " look alike";
        }
}

}  // namespace
}  // namespace hm::test
