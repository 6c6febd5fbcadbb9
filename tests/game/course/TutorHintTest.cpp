// The drag hint of the first level, in the game scene as a player meets it: it comes up with the first
// step of the road, goes at the first drag on the touch pad (or once the first group is down), comes back
// when the level is begun again, and no other level shows it. The hint over the running level is drawn to
// build/screenshots/course_tutor_hint.png.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "engine/animation/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "game/combat/Enemy.h"
#include "game/flow/GameManagement.h"
#include "game/ui/TutorHint.h"
#include "game/ui/UIManager.h"
#include "game/world/GameRoad.h"
#include "tests/game/course/CourseFixture.h"
#include "tests/support/OffscreenDisplay.h"

namespace coursetest {
namespace {

namespace fs = std::filesystem;

constexpr const char* kLevelList = "";  // the designed levels as listed; a fresh purse starts at counter 0

// The two animator numbers that choose the hint's picture and its text, compared as a pair so that
// a half-changed hint fails too.
struct Hint {
    int picture;
    int text;
    bool operator==(const Hint&) const = default;
};
// Found by gtest through the type's namespace, so a failed EXPECT_EQ prints both numbers instead
// of raw bytes.
std::ostream& operator<<(std::ostream& os, const Hint& h) {
    return os << "{TutorNum " << h.picture << ", TutorTextNum " << h.text << "}";
}

// Reads what the interface's animator was told, which can run ahead of what is on screen; Drawn
// checks that. ADD_FAILURE is used because ASSERT macros work only in functions that return void.
// The -2 pair equals neither kNone nor kDrag, so a comparison with either fails as well.
Hint HintOf(Course& course) {
    hm::GameObject* ui = course.scene().Find("Interface");
    hm::Animator* a = ui ? ui->GetComponent<hm::Animator>() : nullptr;
    if (!a) {
        ADD_FAILURE() << "no interface animator";
        return {-2, -2};
    }
    return {a->GetInteger("TutorNum"), a->GetInteger("TutorTextNum")};
}

// True only if the widget and its parents are active. A missing widget reads as not drawn, so the
// EXPECT_FALSE checks mean something only after the same name has been seen drawn.
bool Drawn(Course& course, const char* widget) {
    hm::GameObject* g = course.scene().Find(std::string("Interface/GameScreen/") + widget);
    return g && g->ActiveInHierarchy();
}

constexpr Hint kNone{-1, -1};
constexpr Hint kDrag{0, 0};

TEST(TutorHintTest, FirstLevelShowsTheDragHintUntilTheFirstDragAndAgainWhenBegunAgain) {
    Course course({720, 1280}, -1, 7, kLevelList);
    course.Frames(2);
    ASSERT_NE(course.scene().Find("LevelManager/Level 01"), nullptr) << "counter 0 builds the first level";
    EXPECT_EQ(HintOf(course), kNone) << "no hint on the start screen";

    course.Start();
    EXPECT_EQ(HintOf(course), kDrag) << "the road's first step shows the drag hint and its text";
    // The numbers are already set; the extra frames let the animator act on them before the
    // widgets are looked at.
    course.Frames(2);
    EXPECT_TRUE(Drawn(course, "TutorHint_0"));
    EXPECT_TRUE(Drawn(course, "TutorText_0"));
    course.Frames(60);
    EXPECT_EQ(HintOf(course), kDrag) << "it stays while the player walks and does not drag";

    // Begun again from the head-up display's restart: the old level takes its hint with it.
    game::UIManager::Active()->GameRestart();
    course.Frames(3);
    EXPECT_EQ(HintOf(course), kNone);
    EXPECT_FALSE(Drawn(course, "TutorText_0"));
    course.Start();
    EXPECT_EQ(HintOf(course), kDrag) << "the rebuilt level shows it again";

    const glm::vec2 mid = course.Screen() * 0.5f;
    course.Drag(mid, mid + glm::vec2(120, 0), 6);
    EXPECT_EQ(HintOf(course), kNone) << "the first drag takes it away";
    course.Frames(2);
    EXPECT_FALSE(Drawn(course, "TutorHint_0"));
    EXPECT_FALSE(Drawn(course, "TutorText_0"));
    course.Drag(mid + glm::vec2(120, 0), mid, 6);
    EXPECT_EQ(HintOf(course), kNone) << "and later drags do not bring it back";
}

// Covers the second way the hint goes: no drag is sent at all, and the group is killed by direct
// damage.
TEST(TutorHintTest, APlayerWhoNeverDragsLosesTheHintWithTheFirstGroup) {
    Course course({720, 1280}, -1, 7, kLevelList);
    course.Start();
    game::GameRoad* road = game::GameRoad::Defualt();
    ASSERT_NE(road, nullptr);
    hm::GameObject* group = course.scene().Find("LevelManager/Level 01/Group 1");
    ASSERT_NE(group, nullptr);
    // The road stops short of the first group and waits for it.
    const float groupAt = group->transform()->Position().z;
    glm::vec3 last = road->GetCurrantPoint()->Position();
    int still = 0;
    for (int frame = 0; frame < 60 * 60 && still < 10; ++frame) {
        course.Frames(1);
        const glm::vec3 now = road->GetCurrantPoint()->Position();
        // Counts frames in a row with no movement; one that moves sets it back to 0. The z
        // condition keeps a pause early in the road from counting: with the group at z 30, only
        // standing beyond 24 does. The loop gives up after 3600 frames, a minute.
        still = glm::distance(now, last) < 1e-5f && now.z > groupAt - 6 ? still + 1 : 0;
        last = now;
    }
    ASSERT_GE(still, 10) << "the road waits at the first group";
    EXPECT_EQ(HintOf(course), kDrag) << "the hint is up while the player faces the group";

    for (const char* name : {"Brawler 1", "Brawler 2"}) {
        hm::Transform* t = group->transform()->Find(name);
        ASSERT_NE(t, nullptr) << name;
        t->gameObject()->GetComponent<game::Enemy>()->GetDamage(100000);
    }
    // Up to 5 seconds, ended by any change. The check below then demands kNone, so a switch to
    // another hint fails.
    for (int frame = 0; frame < 300 && HintOf(course) == kDrag; ++frame) course.Frames(1);
    EXPECT_EQ(HintOf(course), kNone) << "the road moving on past the cleared group takes the hint away";
    EXPECT_TRUE(game::GameManagement::Started()) << "the level goes on";
}

// Changes the tutor's settings between the first frame, which has built the level, and Start,
// which brings the hint up with them.
TEST(TutorHintTest, AHintThatTeachesSomethingElseOutlastsDrags) {
    Course course({720, 1280}, -1, 7, kLevelList);
    course.Frames(1);
    hm::GameObject* tutor = course.scene().Find("LevelManager/Level 01/Tutor");
    ASSERT_NE(tutor, nullptr);
    auto* hint = tutor->GetComponent<game::TutorHint>();
    ASSERT_NE(hint, nullptr);
    hint->text = 1;
    hint->hideOnDrag = false;
    course.Start();
    const glm::vec2 mid = course.Screen() * 0.5f;
    course.Drag(mid, mid + glm::vec2(120, 0), 6);
    // The picture stays 0 and only the text is 1. The extra parentheses keep the macro from
    // splitting its arguments at the comma inside the braces.
    EXPECT_EQ(HintOf(course), (Hint{0, 1}));
    // Takes effect at once: no frame runs between this and the check.
    hint->Hide();
    EXPECT_EQ(HintOf(course), kNone);
}

TEST(TutorHintTest, OtherLevelsShowNoHint) {
    for (const char* level : {"levels/level_02.json", "levels/test_course.json"}) {
        Course course({720, 1280}, -1, 7, level);
        course.Start();
        course.Frames(120);
        EXPECT_EQ(HintOf(course), kNone) << level;
    }
}

// The display has the course's screen size, so widget boxes, viewport positions times 720 by 1280
// and drawn pixels share one scale.
class TutorHintLook : public hm::test::OffscreenDisplayTest {
protected:
    TutorHintLook() : OffscreenDisplayTest({720, 1280}) {}
};

// Packs the lowest corner in x and y and the highest in z and w. Taking the extremes of all four
// corners keeps the box right for a turned rectangle, whatever order they come in.
glm::vec4 Bounds(const hm::RectTransform* rt) {
    glm::vec2 c[4];
    rt->ScreenCorners(c);
    glm::vec2 lo = glm::min(glm::min(c[0], c[1]), glm::min(c[2], c[3]));
    glm::vec2 hi = glm::max(glm::max(c[0], c[1]), glm::max(c[2], c[3]));
    return {lo, hi};
}

TEST_F(TutorHintLook, TheHintReadsOverTheRunningLevelAndLeavesTheGroupInSight) {
    if (IsSkipped()) return;
    Course course({720, 1280}, -1, 7, kLevelList);
    course.Start();
    ASSERT_EQ(HintOf(course), kDrag);
    hm::GameObject* hint = course.scene().Find("Interface/GameScreen/TutorHint_0");
    hm::GameObject* hand = course.scene().Find("Interface/GameScreen/TutorHint_0/Hand");
    hm::GameObject* text = course.scene().Find("Interface/GameScreen/TutorText_0");
    hm::GameObject* kills = course.scene().Find("Interface/GameScreen/KillsLine");
    hm::GameObject* restart = course.scene().Find("Interface/GameScreen/GameRestartButton");
    hm::GameObject* group = course.scene().Find("LevelManager/Level 01/Group 1");
    ASSERT_TRUE(hint && hand && text && kills && restart && group);
    const auto inside = [](const glm::vec4& b) { return b.x >= 0 && b.y >= 0 && b.z <= 720 && b.w <= 1280; };
    // Two boxes are apart if they do not overlap on at least one axis; shared edges are allowed,
    // so x ranges 0 to 100 and 100 to 200 pass.
    const auto apart = [](const glm::vec4& a, const glm::vec4& b) {
        return a.z <= b.x || b.z <= a.x || a.w <= b.y || b.w <= a.y;
    };
    const glm::vec4 hintBox = Bounds(hint->GetComponent<hm::RectTransform>());  // the hand's whole sweep
    const glm::vec4 textBox = Bounds(text->GetComponent<hm::RectTransform>());
    EXPECT_TRUE(inside(hintBox)) << "the hand stays on screen";
    EXPECT_TRUE(inside(textBox)) << "the text stays on screen";
    EXPECT_TRUE(apart(hintBox, textBox)) << "the text does not cover the hand";
    for (const glm::vec4& hud : {Bounds(kills->GetComponent<hm::RectTransform>()),
                                 Bounds(restart->GetComponent<hm::RectTransform>())}) {
        EXPECT_TRUE(apart(hintBox, hud) && apart(textBox, hud))
            << "the hint leaves the head-up display clear";
    }

    // All the walk up to the group, while it is small in the distance, each body (feet to head) is seen
    // beside the hint, never behind it. Closer in it stands over the hint by its size.
    constexpr float kFarOff = 9.5f;  // metres ahead: still small
    const hm::Camera* view = hm::Camera::Main();
    ASSERT_NE(view, nullptr);
    game::GameRoad* road = game::GameRoad::Defualt();
    ASSERT_NE(road, nullptr);
    bool shot = false;
    glm::vec4 handBox{0};  // where the hand was in the picture
    int looks = 0;
    const float groupAt = group->transform()->Position().z;
    // Looks every 10 frames until the group is 9.5 m off. The cap of 200 looks, 2000 frames, ends
    // the loop if the road stands still.
    while (groupAt - road->GetCurrantPoint()->Position().z > kFarOff && looks < 200) {
        course.Frames(10);
        ++looks;
        ASSERT_EQ(HintOf(course), kDrag);
        for (const char* name : {"Brawler 1", "Brawler 2"}) {
            hm::Transform* body = group->transform()->Find(name);
            ASSERT_NE(body, nullptr) << name;
            const glm::vec3 feet = view->WorldToViewportPoint(body->Position());
            const glm::vec3 head = view->WorldToViewportPoint(body->Position() + glm::vec3(0, 1.8f, 0));
            // Feet and head lie almost on one vertical line, so 10 pixels are added on each side
            // to give the box a width: with both at x 0.5 it runs from 350 to 370.
            const glm::vec4 seen{feet.x * 720 - 10, feet.y * 1280, head.x * 720 + 10, head.y * 1280};
            const float z = road->GetCurrantPoint()->Position().z;
            EXPECT_TRUE(inside(seen)) << name << " is in the picture at " << z << " m";
            EXPECT_TRUE(apart(seen, textBox) && apart(seen, hintBox))
                << name << " is behind the hint at " << z << " m";
        }
        // Taken once, at the first look under 11.5 m. The hand moves, so its box is measured on
        // the same frame as the picture.
        if (!shot && groupAt - road->GetCurrantPoint()->Position().z < kFarOff + 2) {
            // Nearing the group: the picture a person looks at.
            course.Frames(1);
            ReadFrame();
            handBox = Bounds(hand->GetComponent<hm::RectTransform>());
            fs::create_directories(HM_SHOT_DIR);
            EXPECT_TRUE(display->SaveScreenshot((fs::path(HM_SHOT_DIR) / "course_tutor_hint.png").string()));
            shot = true;
        }
    }
    // Without a shot handBox would still be all zeros and the pixel checks would have no area to
    // sample.
    ASSERT_TRUE(shot) << "the road went down the street";
    // The picture is drawn: its dark outline and its light arrows both show inside the hand's box, and
    // the text's white letters on their panel.
    const auto span = [&](const glm::vec4& b) {
        // Each starts at the opposite extreme, so a box with no pixels returns 1 and 0 and fails
        // the checks below.
        float darkest = 1, lightest = 0;
        for (int y = static_cast<int>(b.y); y < static_cast<int>(b.w); y += 2)
            for (int x = static_cast<int>(b.x); x < static_cast<int>(b.z); x += 2) {
                // Boxes count y up from the bottom and At counts rows down from the top, so y 0 is
                // read at row 1279.
                const glm::vec4 p = At(x, 1280 - 1 - y);
                const float l = (p.r + p.g + p.b) / 3;
                darkest = std::min(darkest, l);
                lightest = std::max(lightest, l);
            }
        return std::pair{darkest, lightest};
    };
    const auto [handDark, handLight] = span(handBox);
    EXPECT_LT(handDark, 0.2f) << "the hand's outline";
    EXPECT_GT(handLight, 0.9f) << "the hand's arrows";
    const auto [textDark, textLight] = span(textBox);
    EXPECT_GT(textLight, 0.9f) << "the text's letters";
    EXPECT_LT(textDark, 0.5f) << "on a panel darker than they are";
}

}  // namespace
}  // namespace coursetest
