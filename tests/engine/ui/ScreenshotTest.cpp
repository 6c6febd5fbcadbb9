/*
 * Renders small interface scenes into an offscreen display and judges them by the pixels read
 * back, so layout, text and quad drawing are tested together. Tests build widgets under a canvas,
 * call Draw to run one frame and copy it back, then sample that copy through InRect, CountInRect
 * or At. The samplers see the last copied frame only, so every change to the scene needs another
 * Draw before it can be checked. Rect corners count y from the bottom of the screen while the
 * copied image counts rows from the top, so each lookup through a rect flips y.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/animation/AnimatorController.h"
#include "engine/assets/Assets.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/WorldCanvasRenderer.h"
#include "tests/engine/render/RenderFixture.h"
#include "tests/support/OffscreenDisplay.h"

namespace hm::test {
namespace {

// Its own offscreen display, closed after each test: an open display sets the interface's screen size,
// which the layout tests of this program set for themselves.
class UiScreenshotTest : public OffscreenDisplayTest {
protected:
    // Widget positions below are picked for this size: a rect at x 8 that is 80 wide ends at 88
    // and leaves the same margin of 8 on the right.
    UiScreenshotTest() : OffscreenDisplayTest({96, 128}) {}
    void SetUp() override {
        OffscreenDisplayTest::SetUp();
        // A skip in the base SetUp returns from that function only, so without this check the code
        // below would go on to build a scene for a skipped test.
        if (IsSkipped()) return;
        camObject = scene().CreateObject("Camera");
        auto* camera = camObject->AddComponent<Camera>();
        // A plain black background gives uncovered pixels a known value, which the tests compare
        // against and which keeps the white text distinct.
        camera->clearFlags = ClearMode::SolidColor;
        camera->backgroundColor = {0, 0, 0, 1};
    }
    Scene& scene() { return fixture.scene(); }
    void Draw() {
        fixture.Frames(1);
        ReadFrame();
    }

    // The pixel at a point of the rect given as fractions of its size, read from the last frame.
    glm::vec4 InRect(const RectTransform* rt, glm::vec2 fraction) const {
        // Corners 0 and 2 are the bottom-left and top-right ends of the diagonal, so blending
        // between them gives the right point only while the rect is not rotated.
        glm::vec2 c[4];
        rt->ScreenCorners(c);
        const glm::vec2 p = glm::mix(c[0], c[2], fraction);
        // Flips y: on a display 128 high, a point at height 22 is read from row 128 - 1 - 22 =
        // 105.
        return At(static_cast<int>(p.x), display->Size().y - 1 - static_cast<int>(p.y));
    }
    // Pixels of the rect (shrunk by a pixel at each edge) that pass `test`.
    template <class Test>
    int CountInRect(const RectTransform* rt, Test test) const {
        glm::vec2 c[4];
        rt->ScreenCorners(c);
        int n = 0;
        // For a rect from 8 to 88 this visits 9 to 86, leaving out the outermost pixels 8 and 87,
        // where blending at the edge could blur the answer.
        for (int y = static_cast<int>(c[0].y) + 1; y < static_cast<int>(c[2].y) - 1; ++y)
            for (int x = static_cast<int>(c[0].x) + 1; x < static_cast<int>(c[2].x) - 1; ++x)
                if (test(At(x, display->Size().y - 1 - y))) ++n;
        return n;
    }
    // Anchors and pivot both sit at the bottom-left, so `pos` is the widget's lower left corner
    // within its parent and `size` is its full size. Tests that need another anchoring overwrite
    // these values afterwards.
    template <class T>
    T* Widget(Transform* parent, glm::vec2 pos, glm::vec2 size) {
        GameObject* g = scene().CreateObject("Widget", parent);
        auto* rt = g->AddComponent<RectTransform>();
        rt->anchorMin = rt->anchorMax = rt->pivot = {0, 0};
        rt->anchoredPosition = pos;
        rt->sizeDelta = size;
        return g->AddComponent<T>();
    }

    SceneFixture fixture;
    // Kept so that a test which loads a whole scene can switch this camera off.
    GameObject* camObject = nullptr;
};

TEST_F(UiScreenshotTest, FilledImageAndLabelDrawWhereTheyBelongOnTheFirstFrame) {
    GameObject* c = scene().CreateObject("Canvas");
    c->AddComponent<RectTransform>();
    c->AddComponent<Canvas>();
    auto* bar = Widget<Image>(c->transform(), {8, 10}, {80, 24});
    bar->color = {0, 1, 0, 1};
    bar->type = ImageType::Filled;
    // Four tenths of 80 is 32, so green runs from x 8 to 40. The samples below fall at x 24 and 36
    // inside it and at 48 and 80 beyond it.
    bar->fillAmount = 0.4f;
    auto* label = Widget<Label>(c->transform(), {8, 80}, {80, 30});
    label->text = "HM";
    label->fontSize = 24;
    label->color = {1, 1, 1, 1};
    Draw();  // one frame: the interface belongs to the frame it was laid out in
    EXPECT_THAT(InRect(bar->Rect(), {0.2f, 0.5f}), NearColor(glm::vec4(0, 1, 0, 1), 0.02f));
    EXPECT_THAT(InRect(bar->Rect(), {0.35f, 0.5f}), NearColor(glm::vec4(0, 1, 0, 1), 0.02f));
    EXPECT_THAT(InRect(bar->Rect(), {0.5f, 0.5f}), NearColor(glm::vec4(0, 0, 0, 1), 0.02f));
    EXPECT_THAT(InRect(bar->Rect(), {0.9f, 0.5f}), NearColor(glm::vec4(0, 0, 0, 1), 0.02f));
    // All three channels must be high, so the green bar does not count as text.
    const auto bright = [](glm::vec4 p) { return p.r > 0.5f && p.g > 0.5f && p.b > 0.5f; };
    EXPECT_GT(CountInRect(label->Rect(), bright), 20);
    // Nothing white outside the label: the glyphs land in its rect, not elsewhere on the screen.
    int total = 0;
    for (int y = 0; y < display->Size().y; ++y)
        for (int x = 0; x < display->Size().x; ++x) total += bright(At(x, y)) ? 1 : 0;
    // The count on the right leaves out the rect's border pixels, so a glyph touching the very
    // edge of its rect would fail this too.
    EXPECT_EQ(total, CountInRect(label->Rect(), bright)) << "white pixels outside the label";
}

TEST_F(UiScreenshotTest, ShowcaseShowsThePanelOverTheSceneAndTheHumanoid) {
    // The fixture's black camera must not take part in the picture of the loaded scene.
    camObject->SetActive(false);
    // These roots are static state that outlives the test. They must be set before the load; the
    // generated root is cleared straight after it, while the animator's search roots stay set
    // until the frames have run.
    Assets::SetContentRoot(ContentDir());
    Assets::SetGeneratedRoot(HM_CONTENT_GEN_DIR);
    AnimatorController::SetSearchRoots({ContentDir(), HM_CONTENT_GEN_DIR});
    Assets::LoadScene(scene(), "scenes/showcase.json");
    Assets::SetGeneratedRoot({});
    // Draw adds one more frame, so the picture judged is the eleventh.
    fixture.Frames(10);  // the idle clip under way
    Draw();
    AnimatorController::SetSearchRoots({});
    // Writes the picture to a file for looking at by eye, only when the variable is set; the
    // test's result does not depend on it.
    if (const char* out = std::getenv("HM_SHOWCASE_PNG")) display->SaveScreenshot(out);

    const auto rect = [&](const char* path) {
        // A missing object is recorded as a failure but does not stop the test here, so every
        // wrong path is reported before the assertion below ends it, ahead of any use of a null
        // rect.
        GameObject* g = scene().Find(path);
        EXPECT_NE(g, nullptr) << path;
        return g ? g->GetComponent<RectTransform>() : nullptr;
    };
    const RectTransform* panel = rect("Interface/Panel");
    const RectTransform* fill = rect("Interface/Panel/Health Back/Health Fill");
    const RectTransform* title = rect("Interface/Panel/Title");
    ASSERT_TRUE(panel && fill && title);
    // The panel's dark backing covers the sky behind it; the bar is red up to its fill amount only.
    const glm::vec4 backing = InRect(panel, {0.97f, 0.5f});
    EXPECT_LT(backing.b, 0.35f);
    // Sampling at 0.3 and 0.85 accepts any fill edge between those two points, so the exact health
    // value in the scene file may change a little without breaking this.
    const glm::vec4 filled = InRect(fill, {0.3f, 0.5f}), empty = InRect(fill, {0.85f, 0.5f});
    EXPECT_GT(filled.r, 0.7f);
    EXPECT_LT(filled.g, 0.3f);
    EXPECT_LT(empty.r, 0.4f);
    // High red together with high green passes white or yellow letters, but neither the dark
    // backing nor the red bar.
    const auto text = [](glm::vec4 p) { return p.r > 0.6f && p.g > 0.6f; };
    EXPECT_GT(CountInRect(title, text), 3);

    // The humanoid stands in the middle: skin-coloured pixels (red over blue, not the green floor or
    // the sky) in the middle third of the screen.
    const glm::ivec2 size = display->Size();
    int skin = 0;
    for (int y = size.y / 3; y < size.y * 2 / 3; ++y)
        for (int x = size.x / 3; x < size.x * 2 / 3; ++x) {
            const glm::vec4 p = At(x, y);
            // Greys and white fail as well, since their red does not stand out from blue and
            // green.
            skin += (p.r > p.b + 0.2f && p.r > p.g + 0.08f && p.r > 0.5f) ? 1 : 0;
        }
    // At 96 x 128 the limit is 12288 / 60 = 204 pixels, out of the 32 x 43 = 1376 searched, so the
    // figure has to fill about 15% of the middle.
    EXPECT_GT(skin, size.x * size.y / 60);
}

TEST_F(UiScreenshotTest, BoldInksMoreThanPlainAndObliqueLeans) {
    GameObject* c = scene().CreateObject("Canvas");
    c->AddComponent<RectTransform>();
    c->AddComponent<Canvas>();
    const char* texts[] = {"HIH", "<b>HIH</b>", "<i>HIH</i>", "<b><i>HIH</i></b>"};
    std::vector<Label*> labels;
    for (int i = 0; i < 4; ++i) {
        // The labels start at y 98, 67, 36 and 5. Each is 30 high, so they fill the 128 rows with
        // one row between neighbours and never ink each other's rect.
        auto* l = Widget<Label>(c->transform(), {4, 98.0f - 31 * i}, {88, 30});
        l->text = texts[i];
        l->fontSize = 28;
        l->alignment = TextAnchor::MiddleLeft;
        labels.push_back(l);
    }
    Draw();
    if (const char* out = std::getenv("HM_UI_STYLES_PNG")) display->SaveScreenshot(out);

    // Ink as a mask per label (coverage above half), each in the same rect-relative pixels.
    const auto mask = [&](const Label* l) {
        glm::vec2 corner[4];
        l->Rect()->ScreenCorners(corner);
        // One entry per pixel, row by row from the bottom, 88 x 30 = 2640 for each label. Equal
        // sizes at whole-number positions make index i the same spot in every mask.
        std::vector<bool> m;
        for (int y = static_cast<int>(corner[0].y); y < static_cast<int>(corner[2].y); ++y)
            for (int x = static_cast<int>(corner[0].x); x < static_cast<int>(corner[2].x); ++x)
                m.push_back(At(x, display->Size().y - 1 - y).r > 0.5f);
        return m;
    };
    const auto ink = [](const std::vector<bool>& m) {
        return static_cast<int>(std::count(m.begin(), m.end(), true));
    };
    const auto differing = [](const std::vector<bool>& a, const std::vector<bool>& b) {
        int n = 0;
        // Walks the length of `a` and indexes `b` with it, so both masks must come from rects of
        // equal size.
        for (std::size_t i = 0; i < a.size(); ++i) n += a[i] != b[i] ? 1 : 0;
        return n;
    };
    const auto plain = mask(labels[0]), bold = mask(labels[1]), oblique = mask(labels[2]),
               boldOblique = mask(labels[3]);
    // Stops here when nothing was drawn, since the limits below are fractions of this count and
    // would shrink to zero with it.
    ASSERT_GT(ink(plain), 40);
    // Multiplying before dividing keeps the integer ratio: 100 pixels of plain ink ask for more
    // than 130 in bold.
    EXPECT_GT(ink(bold), ink(plain) * 13 / 10) << "bold strokes are thicker";
    EXPECT_GT(ink(boldOblique), ink(plain) * 13 / 10);
    // Leaning moves the strokes, not the amount of ink.
    EXPECT_NEAR(ink(oblique), ink(plain), ink(plain) / 5);
    // A pixel of ink that moves counts twice, once where it was and once where it landed, so a
    // lean shows clearly even though the total ink stays close.
    EXPECT_GT(differing(oblique, plain), ink(plain) / 3) << "oblique letters lean";
    EXPECT_GT(differing(boldOblique, bold), ink(bold) / 5);
}

TEST_F(UiScreenshotTest, APictureStretchedBigKeepsItsEdgesToItself) {
    GameObject* c = scene().CreateObject("Canvas");
    c->AddComponent<RectTransform>();
    c->AddComponent<Canvas>();
    // Top half red, bottom half green, drawn sixteen times its size: linear filtering at the top and
    // bottom edges must not wrap around to the other colour.
    std::vector<std::uint8_t> px;
    // Rows are given from the top, so the first two are the red half.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 2; ++x)
            px.insert(px.end(), {std::uint8_t(y < 2 ? 255 : 0), std::uint8_t(y < 2 ? 0 : 255), 0, 255});
    // Four rows over 64 pixels make each one 16 high. The samples below hit the rect's outermost
    // rows, 95 and 32, where a filter that wrapped around would mix in nearly half of the opposite
    // colour.
    auto* img = Widget<Image>(c->transform(), {8, 32}, {80, 64});
    img->sprite = Sprite::FromPixels("edge-test", 2, 4, px);
    Draw();
    EXPECT_THAT(InRect(img->Rect(), {0.5f, 0.995f}), NearColor(glm::vec4(1, 0, 0, 1), 0.05f))
        << "the top edge";
    EXPECT_THAT(InRect(img->Rect(), {0.5f, 0.005f}), NearColor(glm::vec4(0, 1, 0, 1), 0.05f))
        << "the bottom edge";
}

// The quads are built from the rects as the frame's layout left them, and a world panel keeps its quads
// between frames: whatever code changes between two frames must show in the second.
TEST_F(UiScreenshotTest, WidgetsChangedBetweenFramesDrawAsTheyAreNow) {
    GameObject* c = scene().CreateObject("Canvas");
    c->AddComponent<RectTransform>();
    auto* canvas = c->AddComponent<Canvas>();
    auto* parent = Widget<Image>(c->transform(), {8, 8}, {40, 40});
    parent->color = {0, 0, 1, 1};
    auto* child = Widget<Image>(parent->transform(), {10, 10}, {20, 20});
    child->color = {0, 1, 0, 1};
    // The changes add up: each case starts from the state the earlier ones left, so their order
    // matters and a new case has to keep the child on the screen.
    struct Case {
        const char* what;
        std::function<void()> change;
    } cases[] = {
        {"parent moved", [&] { parent->Rect()->anchoredPosition = glm::vec2(44, 70); }},
        {"child resized", [&] { child->Rect()->sizeDelta = glm::vec2(30, 12); }},
        {"parent scaled", [&] { parent->transform()->SetLocalScale(glm::vec3(0.5f, 1.5f, 1)); }},
        {"canvas scale", [&] { canvas->scaleFactor = 0.8f; }},
        {"new parent", [&] { child->transform()->SetParent(c->transform(), false); }},
    };
    const auto green = [](glm::vec4 p) { return p.g > 0.9f && p.r < 0.1f && p.b < 0.1f; };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        // This frame lets the renderer settle on the old state, so that anything it keeps is out
        // of date once the change is made.
        Draw();
        glm::vec2 was[4];
        child->Rect()->ScreenCorners(was);
        k.change();
        Draw();
        glm::vec2 now[4];
        child->Rect()->ScreenCorners(now);
        // Makes sure the change really moved or resized the child by more than two pixels;
        // otherwise the pixel counts would prove nothing.
        ASSERT_GT(glm::distance(was[0], now[0]) + glm::distance(was[2], now[2]), 2.0f);
        const int inside = CountInRect(child->Rect(), green);
        int total = 0;
        for (int y = 0; y < display->Size().y; ++y)
            for (int x = 0; x < display->Size().x; ++x) total += green(At(x, y)) ? 1 : 0;
        // For the 20 x 20 child after the first case, at least 17 x 17 = 289 green pixels must lie
        // inside and at most 22 x 22 = 484 on the whole screen. A copy left at the old place would
        // bring the total near 800.
        const glm::vec2 size = glm::abs(now[2] - now[0]);
        EXPECT_GE(inside, static_cast<int>((size.x - 3) * (size.y - 3))) << "the child fills its new place";
        EXPECT_LE(total, static_cast<int>((size.x + 2) * (size.y + 2)))
            << "and nothing is left at the old one";
    }
}

TEST_F(UiScreenshotTest, WorldPanelRedrawsWhenItsWidgetsOrPlaceChange) {
    GameObject* sign = scene().CreateObject("Sign");
    // Sizes on this canvas are in world units: a panel two units square, three units along z, with
    // text one unit high.
    sign->AddComponent<RectTransform>()->sizeDelta = {2, 2};
    sign->AddComponent<Canvas>()->renderMode = CanvasRenderMode::WorldSpace;
    sign->AddComponent<WorldCanvasRenderer>()->castShadows = false;
    sign->transform()->SetPosition({0, 0, 3});
    auto* back = Widget<Image>(sign->transform(), {0, 0}, {2, 2});
    // Centred anchors and pivot let the backing shrink around the panel's middle later on, so the
    // centre pixel stays covered.
    back->Rect()->anchorMin = back->Rect()->anchorMax = back->Rect()->pivot = {0.5f, 0.5f};
    back->Rect()->anchoredPosition = {0, 0};
    back->color = {1, 0, 0, 1};
    auto* label = Widget<Label>(sign->transform(), {0, 0}, {2, 2});
    label->Rect()->anchorMin = label->Rect()->anchorMax = label->Rect()->pivot = {0.5f, 0.5f};
    label->Rect()->anchoredPosition = {0, 0};
    label->fontSize = 1;
    label->alignment = TextAnchor::MiddleCenter;
    label->color = {1, 1, 1, 1};
    const auto centre = [&] { return At(display->Size().x / 2, display->Size().y / 2); };
    const auto ink = [&] {
        int n = 0;
        for (int y = 0; y < display->Size().y; ++y)
            for (int x = 0; x < display->Size().x; ++x) {
                const glm::vec4 p = At(x, y);
                n += p.g > 0.5f && p.b > 0.5f ? 1 : 0;  // white text over the red or green backing
            }
        return n;
    };
    Draw();
    EXPECT_GT(centre().r, 0.5f);
    EXPECT_LT(centre().g, 0.2f);
    // The label has no text yet. The steps from here on build on each other, each changing one
    // thing and drawing again.
    EXPECT_EQ(ink(), 0);

    back->color = {0, 1, 0, 1};
    Draw();
    EXPECT_LT(centre().r, 0.2f) << "a colour set by code shows";
    EXPECT_GT(centre().g, 0.5f);

    label->text = "HM";
    Draw();
    const int written = ink();
    EXPECT_GT(written, 20) << "new text shows";
    label->text = "I";
    Draw();
    EXPECT_GT(ink(), 3);
    EXPECT_LT(ink(), written / 2) << "changed text shows as it is now";
    // Without this, white letters at the centre could satisfy the green checks below in place of
    // the backing.
    label->text.clear();

    // The panel reaches one unit to each side, so moved by three it spans x 2 to 4 and clears the
    // middle of the view.
    sign->transform()->SetPosition({3, 0, 3});
    Draw();
    EXPECT_LT(centre().g, 0.2f) << "the panel went with its object";
    sign->transform()->SetPosition({0, 0, 3});
    back->Rect()->sizeDelta = {0.2f, 0.2f};
    Draw();
    EXPECT_GT(centre().g, 0.5f);
    // Rows count from the top, so this looks twelve pixels above the centre, beyond the shrunk
    // backing.
    EXPECT_LT(At(display->Size().x / 2, display->Size().y / 2 - 12).g, 0.2f) << "a resized widget shows";
}

}  // namespace
}  // namespace hm::test
