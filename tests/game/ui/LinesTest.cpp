/*
 * Checks the two icon rows of the interface: the one that shows levels and the one that shows
 * kills. Each test builds the interface through the fixture, fetches the row from its static
 * Active(), drives it and reads back the states, images, colours and scales of its items. The kill
 * tests hand Init vectors of null pointers, so just the number of enemies matters to them.
 */
#include "engine/ui/AspectRatioFitter.h"
#include "tests/game/ui/UiFixture.h"

namespace uitest {

using game::LineItemTypes;

// Five slots show the block of five levels the counter is in.
TEST_F(UiTest, LevelLineShowsTheBlockOfTheCurrentLevel) {
    std::vector<LT> kinds(20, LT::Simple);
    // Indices count from 0, like the counter. Counter 7 lies in the block 5 to 9, so it is slot 2,
    // and the bonus and the boss at 8 and 9 land in slots 3 and 4. Counter 10 opens the next block
    // and is slot 0, with no finished level before it.
    kinds[8] = LT::BonusKatana;
    kinds[9] = LT::Boss;
    struct Case {
        int counter;
        bool failed;
        std::vector<LineItemTypes> states;
        std::vector<LT> types;
    } cases[] = {
        {7,
         false,
         {LineItemTypes::Done, LineItemTypes::Done, LineItemTypes::Currant, LineItemTypes::Simple,
          LineItemTypes::Simple},
         {LT::Simple, LT::Simple, LT::Simple, LT::BonusKatana, LT::Boss}},
        {10,
         true,
         {LineItemTypes::Failed, LineItemTypes::Simple, LineItemTypes::Simple, LineItemTypes::Simple,
          LineItemTypes::Simple},
         {LT::Simple, LT::Simple, LT::Simple, LT::Simple, LT::Simple}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.counter);
        Reset();
        Build(kinds, c.counter);
        game::LevelLine* line = game::LevelLine::Active();
        ASSERT_EQ(line, ui->LevelsRoad.Get());
        // The flag changes just the counter's own slot, which becomes Failed instead of Currant.
        line->UpdateLine(c.failed);
        for (std::size_t i = 0; i < 5; ++i) {
            const game::LineItem& item = *line->Items[i];
            EXPECT_EQ(item.CurrantState(), c.states[i]) << "slot " << i;
            EXPECT_EQ(item.CurrantType(), c.types[i]) << "slot " << i;
            // The kind picks which one of the three images is active; the state picks the colour
            // below.
            const bool bonus = game::Level::IsBonus(c.types[i]), boss = c.types[i] == LT::Boss;
            EXPECT_EQ(item.BonusImage->gameObject()->ActiveSelf(), bonus);
            EXPECT_EQ(item.BossImage->gameObject()->ActiveSelf(), boss);
            EXPECT_EQ(item.SimpleImage->gameObject()->ActiveSelf(), !bonus && !boss);
            EXPECT_EQ(item.CurrantImage(), bonus  ? item.BonusImage.Get()
                                           : boss ? item.BossImage.Get()
                                                  : item.SimpleImage.Get());
            const glm::vec4 want = c.states[i] == LineItemTypes::Done      ? item.DoneColor
                                   : c.states[i] == LineItemTypes::Currant ? item.CurrantColor
                                   : c.states[i] == LineItemTypes::Failed  ? item.FailedColor
                                                                           : item.SimpleColor;
            // The colour is expected on all three images, the two inactive ones included.
            for (const auto* image : {&item.SimpleImage, &item.BonusImage, &item.BossImage})
                EXPECT_EQ((*image)->color, want) << "slot " << i;
        }
    }
}

// More than four icons crowd the row: it then shares its width and each icon's height follows its width.
TEST_F(UiTest, KillLineCrowdsAtFiveEnemies) {
    Build();
    game::KillsLine* line = game::KillsLine::Active();
    ASSERT_NE(line, nullptr);
    auto* group = line->GetComponent<hm::HorizontalLayoutGroup>();
    // The two sides of the limit, on the same row: the second Init must replace the four icons,
    // leaving 5 children and not 9.
    for (int enemies : {4, 5}) {
        SCOPED_TRACE(enemies);
        line->Init(std::vector<game::Enemy*>(static_cast<std::size_t>(enemies), nullptr));
        EXPECT_EQ(group->childControlWidth, enemies > 4);
        ASSERT_EQ(line->Items.size(), static_cast<std::size_t>(enemies));
        EXPECT_EQ(line->gameObject()->Children().size(), static_cast<std::size_t>(enemies));
        for (const auto& item : line->Items)
            EXPECT_EQ(item->Fitter->aspectMode,
                      enemies > 4 ? hm::AspectMode::WidthControlsHeight : hm::AspectMode::None);
    }
}

// Kills cross the icons out from the left in kill order; a new attempt starts with none crossed.
TEST_F(UiTest, KillLineCrossesIconsInKillOrder) {
    Build();
    game::KillsLine* line = game::KillsLine::Active();
    hm::Sprite* alive = hm::Sprite::FromPixels("alive", 1, 1, {0, 255, 0, 255});
    hm::Sprite* dead = hm::Sprite::FromPixels("dead", 1, 1, {255, 0, 0, 255});
    // The sprites go on the template before Init, because the icons made from it must show them.
    line->ItemTemplate->AliveMan = alive;
    line->ItemTemplate->DeadMan = dead;
    ui->Play();
    // Comes after Play, which fills the row with the level's own enemies, here none, and would
    // drop these six icons.
    line->Init(std::vector<game::Enemy*>(6, nullptr));
    for (int i = 0; i < 3; ++i) gm->OnEnemyKilled();
    Frames(10);  // 0.2 s into the cross's 0.3 s growth
    for (std::size_t i = 0; i < 6; ++i) {
        const game::KillItem& item = *line->Items[i];
        const bool killed = i < 3;
        EXPECT_EQ(item.CurrantType(),
                  killed ? game::KillItem::StateType::Killed : game::KillItem::StateType::Alive);
        EXPECT_EQ(item.ManIcon->sprite.Get(), killed ? dead : alive);
        const float cross = item.Cross->transform()->LocalScale().x;
        if (killed)
            EXPECT_GT(cross, 1);
        else
            EXPECT_EQ(cross, 0);
    }
    // 25 frames of 0.02 s make 0.5 s, past the end of the growth.
    Frames(15);
    EXPECT_FLOAT_EQ(line->Items[0]->Cross->transform()->LocalScale().x, 1) << "settles back at 1";

    ui->GameRestart();
    ui->Play();  // the same level again: its own icons, none crossed
    EXPECT_EQ(line->KilledCount(), 0);
    EXPECT_TRUE(line->Items.empty()) << "the test level has no enemies";
    line->Init(std::vector<game::Enemy*>(2, nullptr));
    Frames(1);
    EXPECT_EQ(line->gameObject()->Children().size(), 2u);
    // Had the three kills of the last attempt carried over, both new icons would be crossed out.
    EXPECT_EQ(line->Items[0]->CurrantType(), game::KillItem::StateType::Alive);
}

}  // namespace uitest
