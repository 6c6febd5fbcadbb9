#include "tests/game/ui/UiFixture.h"

namespace uitest {

namespace {
bool LockShown(const game::WeaponIcon& icon) {
    return icon._locket->gameObject()->ActiveSelf();
}
}  // namespace

TEST_F(UiTest, FreshShopShowsTheFirstWeaponInHandAndThePriceOfTheNext) {
    Build();
    ui->GoShop();
    EXPECT_TRUE(Widget("Shop")->ActiveSelf());
    EXPECT_EQ(Played("click"), 1);
    for (std::size_t i = 0; i < ui->Weapons.size(); ++i) {
        const game::WeaponIcon& icon = *ui->Weapons[i];
        EXPECT_EQ(icon.Index, static_cast<int>(i));
        EXPECT_EQ(icon.Opened(), i == 0) << i;
        EXPECT_EQ(LockShown(icon), i != 0) << i;
        EXPECT_EQ(icon.Selected(), i == 0) << i;
        EXPECT_EQ(icon._iconBackGroundImg->sprite.Get(),
                  (i == 0 ? icon._selectedSprite : icon._unselectedSprite).Get());
    }
    EXPECT_EQ(Text("BuyCost"), std::to_string(kCosts[1]));
    EXPECT_TRUE(Widget("BuyButton")->ActiveSelf() && Widget("BuyForAdsButton")->ActiveSelf());
    ui->BackShop();
    EXPECT_FALSE(Widget("Shop")->ActiveSelf());
}

TEST_F(UiTest, ShopStaysShutWhileTheMenuIsBlocked) {
    Build();
    ui->BlockMenu = true;
    ui->GoShop();
    EXPECT_FALSE(Widget("Shop")->ActiveSelf());
    EXPECT_EQ(Played("click"), 0);
}

// Buying index 3 while 4 to 11 are closed: the closed icons flash one after another 0.4 s apart, then
// after 0.25 s icon 3 opens and is selected and the price moves on to index 4.
TEST_F(UiTest, BoughtWeaponOpensAfterTheClosedIconsFlash) {
    for (int i : {1, 2}) hm::Settings::SetInt("WeaponOpened_" + std::to_string(i), 1);
    hm::Settings::SetInt("CurrentAmount", 600);
    Build();
    ui->GoShop();
    ui->Buy();
    EXPECT_EQ(GameManagement::CurrentMoney(), 600 - kCosts[3]);
    EXPECT_TRUE(GameManagement::IsWeaponOpened(3));
    EXPECT_TRUE(ui->OpeningAnimation());
    ui->Buy();  // ignored while the animation runs
    ui->BuyForAds();
    EXPECT_EQ(GameManagement::CurrentMoney(), 600 - kCosts[3]);
    Frames(3);
    EXPECT_FALSE(GameManagement::IsWeaponOpened(4)) << "no advertisement was asked for";

    // Icon k (3..11) starts its flash (a 0.25 s punch) 0.4 s after the one before; icon 3 at once.
    std::vector<int> flashedAt(ui->Weapons.size(), -1);
    flashedAt[3] = 0;
    int selectedAt = -1;
    for (int frame = 3; frame < 300 && selectedAt < 0; ++frame) {
        for (std::size_t k = 0; k < ui->Weapons.size(); ++k)
            if (ui->Weapons[k]->InAnimation() && flashedAt[k] < 0) flashedAt[k] = frame;
        if (ui->Weapons[3]->Selected()) selectedAt = frame;
        Frames(1);
    }
    for (std::size_t k = 0; k < 3; ++k) EXPECT_EQ(flashedAt[k], -1) << k;
    // A wait ends on the first frame at or past its time, so a gap may take one frame more.
    for (std::size_t k = 4; k < ui->Weapons.size(); ++k) {
        const int gap = flashedAt[k] - flashedAt[k - 1];
        EXPECT_TRUE(gap == 20 || gap == 21)
            << "icon " << k << " flashed " << gap << " frames after the one before";
    }
    const int opening = selectedAt - flashedAt.back();
    EXPECT_TRUE(opening >= 32 && opening <= 35)
        << "icon 3 opened " << opening << " frames after the last flash";
    EXPECT_FALSE(ui->OpeningAnimation());
    EXPECT_TRUE(ui->Weapons[3]->Opened());
    EXPECT_TRUE(ui->Weapons[3]->Selected());
    for (std::size_t k = 0; k < ui->Weapons.size(); ++k) EXPECT_EQ(ui->Weapons[k]->Selected(), k == 3) << k;
    EXPECT_EQ(GameManagement::CurrentWeapon(), 3);
    EXPECT_EQ(Text("BuyCost"), std::to_string(kCosts[4]));
    EXPECT_EQ(Played("money"), 1);
    Frames(30);
    EXPECT_FALSE(LockShown(*ui->Weapons[3])) << "the lock shrinks away and switches off";
}

TEST_F(UiTest, ShopChoicesWithoutMoneyOrAfterTheLastSoldWeapon) {
    Build();
    ui->GoShop();
    ui->Buy();  // 0 money for a price of 200
    EXPECT_EQ(Played("no_money"), 1);
    EXPECT_FALSE(ui->OpeningAnimation());

    ui->Weapons[4]->OnClick();  // closed: a punch and "fail"
    ui->Weapons[4]->OnClick();  // during the punch: only the sound
    EXPECT_EQ(Played("fail"), 2);
    EXPECT_TRUE(ui->Weapons[4]->InAnimation());

    ui->BuyForAds();  // watched: the next weapon for free
    Frames(2);
    EXPECT_TRUE(GameManagement::IsWeaponOpened(1));
    EXPECT_TRUE(ui->OpeningAnimation());
    Frames(300);
    ui->Weapons[0]->OnClick();
    EXPECT_EQ(GameManagement::CurrentWeapon(), 0);
    EXPECT_TRUE(ui->Weapons[0]->Selected() && !ui->Weapons[1]->Selected());

    for (int i = 0; i < GameManagement::kBuyableWeapons; ++i)
        hm::Settings::SetInt("WeaponOpened_" + std::to_string(i), 1);
    ui->GoShop();
    EXPECT_FALSE(Widget("BuyButton")->ActiveSelf() || Widget("BuyForAdsButton")->ActiveSelf());
}

}  // namespace uitest
