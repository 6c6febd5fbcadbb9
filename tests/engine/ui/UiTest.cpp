/*
 * Builds small interface trees in a test scene and checks what the engine makes of them: screen
 * rectangles, generated quads, pointer routing and log messages. The fixture resets the shared
 * Input state, installs a scripted input source and creates one root canvas, on which the tests
 * hang widgets placed in canvas units. Geometry tests change fields and then call Layout, Build or
 * ScreenCorners directly. Input tests queue touches or mouse moves on the script first, and
 * nothing reaches the widgets until the scene's frames are run. Some tests also switch the global
 * content root or clear the asset cache, so state outside the fixture matters when adding a test.
 */
#include <gtest/gtest.h>

#include <stb_image_write.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInputSource.h"
#include "engine/ui/AspectRatioFitter.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Font.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/PointerTrigger.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/WorldCanvasRenderer.h"
#include "tests/support/TestSupport.h"

namespace hm {
namespace {

// Keeps the delta of each drag event in order of arrival, so a test can check both how many events
// came and how far each one moved.
class Dragger final : public Behaviour, public IDragHandler {
public:
    std::vector<glm::vec2> deltas;
    void OnDrag(PointerEventData& e) override { deltas.push_back(e.delta); }
};

// Gives each test a fresh scene with a 720 x 1280 screen and one canvas. Unless a test changes the
// canvas scale, one canvas unit is one screen pixel, which lets tests use the same numbers for
// widget positions and for taps.
class UiTest : public ::testing::Test {
protected:
    UiTest() {
        // Input is static and outlives a single test, so leftovers are dropped before the screen
        // size and the source are set.
        Input::Reset();
        Input::SetScreenSize({720, 1280});
        Input::SetSource(script);
        GameObject* c = fx.scene().CreateObject("Canvas");
        c->AddComponent<RectTransform>();
        canvas = c->AddComponent<Canvas>();
    }
    // A destructor's body runs before the members are destroyed, so Input is reset while the scene
    // and the script still exist.
    ~UiTest() override { Input::Reset(); }

    // A widget with its rectangle given by the bottom-left corner and size in canvas units.
    template <class T = Image>
    T* Widget(const char* name, glm::vec2 pos, glm::vec2 size, GameObject* parent = nullptr) {
        // Without a parent the widget goes straight under the fixture's canvas. With one, its
        // position counts from that parent's bottom-left corner.
        GameObject* g = fx.scene().CreateObject(name, (parent ? parent : canvas->gameObject())->transform());
        auto* rt = g->AddComponent<RectTransform>();
        // With both anchors and the pivot at the bottom-left, the anchored position is the corner
        // itself and sizeDelta is the whole size: {100, 200} with {200, 100} covers x 100 to 300
        // and y 200 to 300. Tests that move the anchors afterwards change the meaning of both
        // values.
        rt->anchorMin = rt->anchorMax = {0, 0};
        rt->pivot = {0, 0};
        rt->anchoredPosition = pos;
        rt->sizeDelta = size;
        // The component is returned rather than the object, so callers get at the object through
        // gameObject().
        return g->AddComponent<T>();
    }
    // Takes corner 0 as bottom-left and corner 2 as top-right. The two bound the rectangle only
    // while it is not rotated.
    static void Corners(const RectTransform* rt, glm::vec2& lo, glm::vec2& hi) {
        glm::vec2 c[4];
        rt->ScreenCorners(c);
        lo = c[0];
        hi = c[2];
    }

    test::SceneFixture fx;
    // Shared with Input, while the fixture keeps its own pointer so that tests can go on queueing
    // events.
    std::shared_ptr<ScriptedInputSource> script = std::make_shared<ScriptedInputSource>();
    Canvas* canvas;
};

// Covers matching by width, by height and halfway between them, against a 1080 x 1920 reference.
TEST_F(UiTest, ScalerMatchesWidthHeightOrABlend) {
    auto* scaler = canvas->gameObject()->AddComponent<CanvasScaler>();
    scaler->referenceResolution = {1080, 1920};
    struct Case {
        glm::ivec2 screen;
        float match, scale;
    } cases[] = {
        {{540, 960}, 0, 0.5f}, {{540, 1920}, 0, 0.5f}, {{540, 1920}, 1, 1}, {{540, 1920}, 0.5f, 0.70710678f}};
    // On a 540 x 1920 screen the width ratio is 0.5 and the height ratio is 1. Match 0 takes the
    // first and match 1 the second. Match 0.5 gives the geometric mean, sqrt(0.5 * 1) = 0.7071,
    // not the plain average 0.75.
    for (const auto& c : cases) {
        Input::SetScreenSize(c.screen);
        scaler->matchWidthOrHeight = c.match;
        // The new screen size and match value are in place before Layout runs, and the scale
        // factor is read after it.
        UiSystem::Of(fx.scene()).Layout();
        EXPECT_NEAR(canvas->scaleFactor, c.scale, 1e-5);
    }
    // The canvas spans the screen in canvas units; a centred widget sits in the middle of the screen.
    EXPECT_NEAR(canvas->GetComponent<RectTransform>()->Size().x, 540 / canvas->scaleFactor, 1e-3);
}

// Works the rectangle out by hand for stretched anchors, then converts points both ways and adds
// rotation and scale about the pivot.
TEST_F(UiTest, AnchorsPivotScaleAndRotationPlaceTheRect) {
    canvas->scaleFactor = 2;  // canvas is 360 x 640 units
    auto* img = Widget("Box", {0, 0}, {0, 0});
    auto* rt = img->Rect();
    // Horizontally the anchors lie at a quarter and three quarters of 360 units, that is 90 and
    // 270. The sizeDelta of 0 in x then means exactly that span, 180 units. Vertically both
    // anchors sit at 320, so the height is the sizeDelta of 100 alone.
    rt->anchorMin = {0.25f, 0.5f};
    rt->anchorMax = {0.75f, 0.5f};
    rt->sizeDelta = {0, 100};
    rt->pivot = {0.5f, 0.5f};
    rt->anchoredPosition = {10, -20};
    glm::vec2 lo, hi;
    Corners(rt, lo, hi);
    // The anchored position shifts the anchor span by 10, giving 100 to 280 units, and the factor
    // 2 turns that into pixels 200 to 560.
    EXPECT_NEAR(lo.x, 2 * (90 + 10), 1e-3);
    EXPECT_NEAR(hi.x, 2 * (270 + 10), 1e-3);
    EXPECT_NEAR(lo.y, 2 * (320 - 20 - 50), 1e-3);
    EXPECT_NEAR(hi.y, 2 * (320 - 20 + 50), 1e-3);

    glm::vec2 local;
    // Local points count from the pivot, which lies at (190, 300) in canvas units. The screen
    // point (400, 600) is (200, 300) units, so the local point is (10, 0).
    ASSERT_TRUE(rt->ScreenPointToLocalPoint({2 * 200, 2 * 300}, local));
    EXPECT_NEAR(local.x, 10, 1e-3);
    EXPECT_NEAR(local.y, 0, 1e-3);
    EXPECT_NEAR(glm::distance(rt->LocalToScreenPoint(local), glm::vec2(400, 600)), 0, 1e-3);

    rt->transform()->SetLocalEulerAngles({0, 0, 90});
    rt->transform()->SetLocalScale({0.5f, 1, 1});
    // Turned a quarter about z: the local x axis now points up on the screen.
    const glm::vec2 p = rt->LocalToScreenPoint({20, 0});
    // Rotation and scale leave the pivot at pixel (380, 600). The local 20 shrinks to 10 units by
    // the x scale, then becomes 20 pixels upward, so the point lands at (380, 620).
    EXPECT_NEAR(p.x, 380, 1e-3);
    EXPECT_NEAR(p.y, 600 + 2 * 20 * 0.5f, 1e-3);
    // A zero scale flattens the rectangle to a line, so no local point can be worked out from a
    // screen point and the call must report failure.
    rt->transform()->SetLocalScale({0, 1, 1});
    EXPECT_FALSE(rt->ScreenPointToLocalPoint({0, 0}, local));
}

// Origin 0 fills from the left or the bottom, origin 1 from the right or the top.
TEST_F(UiTest, FilledImageCoversOnlyItsFillAmount) {
    auto* img = Widget("Fill", {100, 200}, {200, 100});
    img->type = ImageType::Filled;
    struct Case {
        FillMethod method;
        int origin;
        glm::vec2 lo, hi;
    } cases[] = {{FillMethod::Horizontal, 0, {100, 200}, {150, 300}},
                 {FillMethod::Horizontal, 1, {250, 200}, {300, 300}},
                 {FillMethod::Vertical, 0, {100, 200}, {300, 225}},
                 {FillMethod::Vertical, 1, {100, 275}, {300, 300}}};
    // A quarter of the 200 x 100 box is 50 units wide when filled horizontally and 25 units high
    // when filled vertically, which gives the corners in the table.
    img->fillAmount = 0.25f;
    for (const auto& c : cases) {
        img->fillMethod = c.method;
        img->fillOrigin = c.origin;
        std::vector<UiQuad> q;
        img->Build(q);
        ASSERT_EQ(q.size(), 1u);
        EXPECT_EQ(q[0].corners[0], c.lo);
        EXPECT_EQ(q[0].corners[2], c.hi);
    }
    // An empty fill must produce no quad at all, not one of zero size.
    img->fillAmount = 0;
    std::vector<UiQuad> none;
    img->Build(none);
    EXPECT_TRUE(none.empty());
}

// Checks markup first, then the place of a short text for three alignments, then wrapping at the
// box's width.
TEST_F(UiTest, LabelAlignsWrapsAndColoursRichText) {
    auto* label = Widget<Label>("Text", {0, 0}, {400, 200});
    ASSERT_NE(Font::Get(), nullptr);
    label->text = "ab <color=#ff0000>cd</color> <color=red>Ж</color><b>x</b> <unknown>";
    label->fontSize = 40;
    // Known tags vanish from the plain text, while a tag the label does not know stays as ordinary
    // characters.
    EXPECT_EQ(label->PlainText(), "ab cd Жx <unknown>");
    std::vector<UiQuad> q;
    label->Build(q);
    // The terms are the glyphs of "ab", "cd", "Жx" and the nine characters of "<unknown>".
    ASSERT_EQ(q.size(), 2u + 2u + 2u + 9u);  // spaces draw nothing
    EXPECT_EQ(q[0].color, glm::vec4(1));
    // Quads follow the text order: 0 and 1 are "ab", 2 and 3 are "cd", 4 is the Cyrillic letter
    // and 5 is the "x" after the colour tag has closed. Both the hex form and the colour name must
    // give the same red.
    EXPECT_EQ(q[2].color, glm::vec4(1, 0, 0, 1));
    EXPECT_EQ(q[4].color, glm::vec4(1, 0, 0, 1));
    EXPECT_EQ(q[5].color, glm::vec4(1));
    EXPECT_GT(q[4].uv[2].x, q[4].uv[0].x);  // the Cyrillic letter has a glyph of its own

    struct Case {
        TextAnchor anchor;
        float minX, maxX, minY, maxY;  // where the glyphs must lie
    } cases[] = {{TextAnchor::UpperLeft, 0, 200, 140, 200},
                 {TextAnchor::MiddleCenter, 100, 300, 60, 140},
                 {TextAnchor::LowerRight, 200, 400, 0, 60}};
    label->text = "Hi";
    // Each range is half of the 400-unit width and a band of the 200-unit height, so a glyph drawn
    // for the wrong anchor falls outside it.
    for (const auto& c : cases) {
        label->alignment = c.anchor;
        std::vector<UiQuad> g;
        label->Build(g);
        ASSERT_EQ(g.size(), 2u);
        for (const auto& quad : g)
            for (const auto& p : quad.corners) {
                EXPECT_GE(p.x, c.minX);
                EXPECT_LE(p.x, c.maxX);
                EXPECT_GE(p.y, c.minY);
                EXPECT_LE(p.y, c.maxY);
            }
    }
    label->alignment = TextAnchor::UpperLeft;
    label->text = "word word word word word word word";
    std::vector<UiQuad> wrapped;
    label->Build(wrapped);
    // Starts far above any glyph, so a build that gave no quads would fail the check below instead
    // of passing it.
    float lowest = 1e9f;
    for (const auto& quad : wrapped) lowest = std::min(lowest, quad.corners[0].y);
    EXPECT_LT(lowest, 150.0f);  // one line of 40-pixel text would stay above 160
    for (const auto& quad : wrapped) EXPECT_LE(quad.corners[2].x, 400.5f);
}

// A counter that may grow past its usual width shrinks into its box instead of running over its
// neighbours; one that fits is drawn at its own size.
TEST_F(UiTest, AShrinkingLabelFitsItsWidestLine) {
    auto* label = Widget<Label>("Purse", {0, 0}, {140, 84});
    label->fontSize = 42;
    label->wrap = false;
    label->alignment = TextAnchor::MiddleRight;
    label->text = "2147483647";
    // Returns the leftmost and rightmost x over all corners of a fresh Build, so it can be called
    // again after each change to the label.
    auto span = [&] {
        std::vector<UiQuad> q;
        label->Build(q);
        float lo = 1e9f, hi = -1e9f;
        for (const auto& quad : q)
            for (const auto& p : quad.corners) lo = std::min(lo, p.x), hi = std::max(hi, p.x);
        return std::pair{lo, hi};
    };
    // The text is aligned to the right and not wrapped, so whatever exceeds the 140-unit box
    // spills over its left edge, below zero.
    EXPECT_LT(span().first, -50.0f) << "without shrinking the digits run far out to the left";
    // Only the flag changes here, not the text, so the label must also lay out again for this
    // setting.
    label->shrinkToFit = true;
    const auto [lo, hi] = span();
    EXPECT_GE(lo, -0.5f);
    EXPECT_LE(hi, 140.5f);
    EXPECT_GT(hi - lo, 120.0f) << "shrunk just enough to fit";
    // Shrinking stays switched on, which shows that it touches only text too wide for the box.
    label->text = "40";
    const auto [shortLo, shortHi] = span();
    EXPECT_GT(shortHi - shortLo, 40.0f) << "two digits keep their 42-pixel size";
}

// The two kinds of resource fail differently: a font is replaced by the default one, a sprite
// comes back null. Both name the path in the log.
TEST_F(UiTest, MissingFontAndSpriteAreNamedAndFallBack) {
    LogCapture log;
    // Compares pointers, so the fallback has to be the default font object itself.
    EXPECT_EQ(Font::Get("/nonexistent/font.ttf"), Font::Get());
    EXPECT_TRUE(log.Contains("/nonexistent/font.ttf: cannot open the file"));
    EXPECT_EQ(Sprite::Load("/nonexistent/pic.png"), nullptr);
    EXPECT_TRUE(log.Contains("/nonexistent/pic.png"));
}

// A label's font is a path a level names: a system font or a content file, never any other file for
// the font reader to parse.
TEST_F(UiTest, ALabelsFontOutsideTheFontsAndTheContentIsRefused) {
    test::TempDir dir;
    Assets::SetContentRoot(dir.Path());
    // The second path begins inside the fonts folder but climbs back to the root, so comparing the
    // start of the raw text would let it through. The third is relative and climbs out of the
    // content root.
    const struct {
        std::string font, error;
    } cases[] = {
        {"/etc/passwd", "Font /etc/passwd: path \"/etc/passwd\" is outside the system's fonts"},
        {"/usr/share/fonts/../../../etc/passwd", "is outside the system's fonts"},
        {"../../../../etc/passwd", "path \"../../../../etc/passwd\" leaves the content root"},
    };
    for (const auto& c : cases) {
        // A new capture for each case keeps a message from an earlier path from satisfying this
        // one.
        LogCapture log;
        auto* label = Widget<Label>("Text", {0, 0}, {400, 100});
        label->text = "x";
        label->font = c.font;
        std::vector<UiQuad> q;
        label->Build(q);
        // One quad for the single letter "x" shows that a refused font still leaves the text
        // visible.
        EXPECT_EQ(q.size(), 1u) << c.font << ": the default font draws";
        EXPECT_TRUE(log.Contains(c.error))
            << c.font << ": " << (log.Lines().empty() ? "" : log.Lines()[0].text);
    }
    LogCapture log;
    auto* bold = Widget<Label>("Bold", {0, 0}, {400, 100});
    bold->text = "x";
    bold->font = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";  // as the shipped interface names it
    std::vector<UiQuad> q;
    bold->Build(q);
    EXPECT_EQ(q.size(), 1u);
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
    // The content root is global, so it is put back for later tests. The checks above are all
    // EXPECT, which carry on after a failure; a failed ASSERT would leave the test before this
    // point.
    Assets::SetContentRoot(test::ContentDir());
}

// An interface picture comes from a level pack like a texture, and is decoded with the same guards.
TEST_F(UiTest, HostileSpriteFilesAreRefusedBeforeTheyAreDecoded) {
    namespace fs = std::filesystem;
    const struct {
        fs::path file;
        std::string reason;
    } named[] = {
        {test::FixturesDir() / "textures/huge_header.png", "an image of 16000x16000 pixels"},
        {test::FixturesDir() / "textures/bad_huffman.jpg", "a damaged JPEG Huffman table (1267 codes)"},
        {test::FixturesDir() / "textures/cut_huffman.jpg", "a damaged JPEG Huffman table (1184 codes)"},
    };
    for (const auto& c : named) {
        LogCapture log;
        EXPECT_EQ(Sprite::Load(c.file.string()), nullptr) << c.file;
        EXPECT_TRUE(log.Contains("Sprite " + c.file.string() + ": " + c.reason))
            << (log.Lines().empty() ? "nothing logged" : log.Lines()[0].text);
    }
    // Every input that ever crashed the texture decoder reaches it no more through a sprite either.
    int crashes = 0;
    // The cases come from the folder's contents, so a file added there is tested without changing
    // this code. Each must log exactly one error.
    for (const auto& e : fs::directory_iterator(test::SourceDir() / "fuzz/crashes/texture")) {
        LogCapture log;
        EXPECT_EQ(Sprite::Load(e.path().string()), nullptr) << e.path();
        EXPECT_EQ(log.Count(LogLevel::Error), 1) << e.path();
        ++crashes;
    }
    // An empty folder would run the loop zero times and check nothing, so at least one file is
    // required.
    EXPECT_GT(crashes, 0);
    // A valid picture must still load, or guards that refuse everything would pass this test. Its
    // 256 bytes are 8 x 8 pixels with four channels, although JPEG stores no alpha.
    const Sprite* good = Sprite::Load((test::FixturesDir() / "textures/good.jpg").string());
    ASSERT_NE(good, nullptr);
    EXPECT_EQ(good->Width(), 8);
    EXPECT_EQ(good->Pixels().size(), 8u * 8u * 4u);
}

// Follows taps through overlapping widgets: the top-most one receives the press, and a click it
// does not handle climbs to its parent.
TEST_F(UiTest, PointerEventsGoToTheTopMostWidget) {
    auto* back = Widget("Back", {0, 0}, {720, 1280});
    auto* backButton = back->gameObject()->AddComponent<Button>();
    auto* front = Widget("Front", {100, 100}, {200, 200});
    auto* button = front->gameObject()->AddComponent<Button>();
    // Its position counts from the front widget, so on the screen it covers 100 to 150 in both
    // directions.
    auto* blocker = Widget("Label", {0, 0}, {50, 50}, front->gameObject());  // a child drawn over it
    auto* trigger = blocker->gameObject()->AddComponent<PointerTrigger>();
    std::vector<std::string> seen;
    trigger->Add(PointerEventType::PointerDown, [&](PointerEventData&) { seen.push_back("down"); });
    trigger->Add(PointerEventType::PointerUp, [&](PointerEventData&) { seen.push_back("up"); });
    int clicks = 0, backClicks = 0;
    button->Clicked.Subscribe([&] { ++clicks; });
    backButton->Clicked.Subscribe([&] { ++backClicks; });

    // These calls only queue events. The last argument spreads them over frames, so one gesture
    // ends before the next begins, and the nine frames below play them all.
    script->Tap(1, {200, 200});     // on the front button
    script->Tap(1, {120, 120}, 2);  // on its child trigger: the trigger takes down/up, the click bubbles
    script->Tap(1, {600, 600}, 4);  // on the back
    script->TouchDown(1, {200, 200}, 6);  // press on the front, release elsewhere: no click
    script->TouchUp(1, {600, 600}, 7);
    fx.Frames(9);
    // The first tap and the one bubbling up from the child make two. The press that ends on the
    // back widget counts for neither button, so the back keeps only its own single click.
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(backClicks, 1);
    // Only the tap at {120, 120} lies on the trigger, hence a single pair of events.
    EXPECT_EQ(seen, (std::vector<std::string>{"down", "up"}));
    EXPECT_EQ(UiSystem::Of(fx.scene()).Raycast({120, 120}), blocker->gameObject());

    button->SetInteractable(false);
    script->Tap(1, {200, 200});
    fx.Frames(3);
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(backClicks, 1);  // a disabled button still blocks what lies under it
}

// A canvas in the world is a panel of its own size in its object's plane: it takes no pointer, is not
// drawn over the screen, and its renderer puts its quads where its transform says.
TEST_F(UiTest, WorldCanvasIsAPanelInTheSceneNotOnTheScreen) {
    GameObject* sign = fx.scene().CreateObject("Sign");
    auto* rt = sign->AddComponent<RectTransform>();
    // In world space these are scene units, not pixels: the panel is 2 wide and 1 high.
    rt->sizeDelta = {2, 1};
    auto* world = sign->AddComponent<Canvas>();
    world->renderMode = CanvasRenderMode::WorldSpace;
    auto* renderer = sign->AddComponent<WorldCanvasRenderer>();
    auto* face = Widget("Face", {0, 0}, {2, 1}, sign);
    face->gameObject()->AddComponent<Button>();
    auto* screen = Widget("Screen", {0, 0}, {10, 10});
    sign->transform()->SetPosition({5, 0, 3});

    fx.Frames(1);
    UiSystem& ui = UiSystem::Of(fx.scene());
    // Only the screen canvas's widget may be listed, although the face on the sign is an active
    // graphic too.
    ASSERT_EQ(ui.Graphics().size(), 1u);
    EXPECT_EQ(ui.Graphics()[0], screen);
    EXPECT_EQ(ui.Raycast({1, 0.5f}), screen->gameObject()) << "the world panel never takes a pointer";
    std::vector<UiQuad> quads;
    // The world canvas is left out of the screen's list, but its quads can still be built on
    // request, in the panel's own coordinates.
    ui.BuildQuads(*world, quads);
    ASSERT_EQ(quads.size(), 1u);
    // The face fills the sign: its corners are the sign's own, centred on its pivot.
    EXPECT_FLOAT_EQ(quads[0].corners[0].x, -1);
    EXPECT_FLOAT_EQ(quads[0].corners[0].y, -0.5f);
    EXPECT_FLOAT_EQ(quads[0].corners[2].x, 1);
    EXPECT_FLOAT_EQ(quads[0].corners[2].y, 0.5f);
    // With the pivot at its centre and the sign at (5, 0, 3), the panel reaches one unit to each
    // side, 4 to 6 in x, and half a unit up, and lies flat at z = 3.
    const Bounds b = renderer->WorldBounds();
    EXPECT_NEAR(b.min.x, 4, 1e-5f);
    EXPECT_NEAR(b.max.x, 6, 1e-5f);
    EXPECT_NEAR(b.max.y, 0.5f, 1e-5f);
    EXPECT_NEAR(b.min.z, 3, 1e-5f);
}

TEST_F(UiTest, DragDeltasAddUpToThePointerPath) {
    auto* pad = Widget("Pad", {0, 0}, {720, 1280});
    auto* dragger = pad->gameObject()->AddComponent<Dragger>();
    // The path of (300, 150) is split into three moves, so each delta is (100, 50).
    script->Drag(2, {100, 100}, {400, 250}, 3);
    fx.Frames(6);
    ASSERT_EQ(dragger->deltas.size(), 3u);
    EXPECT_EQ(dragger->deltas[0], glm::vec2(100, 50));
    EXPECT_EQ(dragger->deltas[2], glm::vec2(100, 50));

    // The mouse drags like a finger when no touch is down.
    dragger->deltas.clear();
    Input::SetSimulateMouseWithTouches(false);
    // This move comes before the button goes down, so it only sets the starting point and must not
    // appear among the deltas.
    script->MouseMove({10, 10});
    script->MouseButton(0, true);
    script->MouseMove({40, 10}, 1);
    script->MouseMove({40, 50}, 2);
    script->MouseButton(0, false, 3);
    fx.Frames(5);
    // From (10, 10) to (40, 10) gives (30, 0), and on to (40, 50) gives (0, 40). The release adds
    // no entry.
    EXPECT_EQ(dragger->deltas, (std::vector<glm::vec2>{{30, 0}, {0, 40}}));
}

// Lays out one row three ways: children keeping their widths, the row sharing its width among
// them, and a fitter overriding the row's share.
TEST_F(UiTest, LayoutGroupSharesWidthOnlyWhenControllingItAndFittersFollow) {
    auto* rowImg = Widget("Row", {0, 0}, {500, 100});
    auto* row = rowImg->gameObject()->AddComponent<HorizontalLayoutGroup>();
    row->paddingLeft = 10;
    row->paddingRight = 10;
    row->spacing = 20;
    row->childForceExpandWidth = false;
    std::vector<Image*> icons;
    for (int i = 0; i < 3; ++i) icons.push_back(Widget("Icon", {0, 0}, {60, 40}, rowImg->gameObject()));
    auto* fitter = icons[1]->gameObject()->AddComponent<AspectRatioFitter>();
    fitter->aspectRatio = 2;

    // Runs Layout before reading, because the group places its children there, then returns the
    // left and right edge of each icon.
    auto layout = [&] {
        UiSystem::Of(fx.scene()).Layout();
        std::vector<std::pair<float, float>> spans;
        for (auto* icon : icons) {
            glm::vec2 lo, hi;
            Corners(icon->Rect(), lo, hi);
            spans.emplace_back(lo.x, hi.x);
        }
        return spans;
    };
    auto spans = layout();
    // The first icon starts after the padding at 10 and is 60 wide. Each next one starts 20 after
    // the previous end, at 90 and at 170. Nothing is stretched, although the row is 500 wide.
    EXPECT_EQ(spans[0], std::make_pair(10.0f, 70.0f));
    EXPECT_EQ(spans[1], std::make_pair(90.0f, 150.0f));
    EXPECT_EQ(spans[2], std::make_pair(170.0f, 230.0f));
    EXPECT_FLOAT_EQ(icons[1]->Rect()->Size().y, 40);  // the fitter's mode is None

    row->childControlWidth = true;
    row->childForceExpandWidth = true;
    fitter->aspectMode = AspectMode::WidthControlsHeight;
    spans = layout();
    // Two paddings and two gaps leave 440 of the 500 units, so each icon gets about 146.67.
    const float share = (500 - 20 - 2 * 20) / 3.0f;
    EXPECT_NEAR(spans[0].second, 10 + share, 1e-3);
    EXPECT_NEAR(spans[2].first, 490 - share, 1e-3);
    // The fitter has to work from the width the row has just assigned: 146.67 / 2 is about 73.33,
    // not half of the old 60.
    EXPECT_NEAR(icons[1]->Rect()->Size().y, share / 2, 1e-3);  // 2:1

    fitter->aspectMode = AspectMode::FitInParent;
    fitter->aspectRatio = 1;
    layout();
    // The largest square inside the 500 x 100 row is limited by its height. The fitter thus
    // replaces the shared width of about 146.67 as well.
    EXPECT_EQ(icons[1]->Rect()->Size(), glm::vec2(100, 100));
}

// Every input of a rect's cached solution, changed after it was read: the cached rect must land where
// a fresh copy of the same tree (which has never been solved) lands.
TEST_F(UiTest, CachedRectsFollowEveryChangeAfterLayout) {
    canvas->scaleFactor = 2;
    auto* parentImg = Widget("Parent", {40, 60}, {300, 200});
    auto* other = Widget("Other", {-20, -20}, {120, 80});
    other->Rect()->anchorMin = other->Rect()->anchorMax = {1, 1};  // hangs from the top right
    auto* child = Widget("Child", {10, 20}, {50, 30}, parentImg->gameObject());
    RectTransform* p = parentImg->Rect();
    RectTransform* c = child->Rect();
    struct Case {
        const char* what;
        std::function<void()> change;
    } cases[] = {
        {"child anchors", [&] { c->anchorMin = glm::vec2(0.5f), c->anchorMax = glm::vec2(1); }},
        {"child size", [&] { c->sizeDelta = glm::vec2(80, 10); }},
        {"child pivot", [&] { c->pivot = glm::vec2(1, 0.5f); }},
        {"child position", [&] { c->anchoredPosition = glm::vec2(-5, 7); }},
        {"child scale", [&] { c->transform()->SetLocalScale(glm::vec3(2, 0.5f, 1)); }},
        {"child rotation", [&] { c->transform()->SetLocalEulerAngles(glm::vec3(0, 0, 30)); }},
        {"parent size", [&] { p->sizeDelta = glm::vec2(500, 100); }},
        {"parent position", [&] { p->anchoredPosition = glm::vec2(0); }},
        {"parent rotation", [&] { p->transform()->SetLocalEulerAngles(glm::vec3(0, 0, -45)); }},
        {"new parent", [&] { c->transform()->SetParent(other->transform(), false); }},
        {"canvas scale", [&] { canvas->scaleFactor = 0.75f; }},
        {"screen size", [&] { Input::SetScreenSize(glm::ivec2(1080, 1920)); }},
    };
    // Changes pile up from case to case, and their order matters. Under "Parent", which hangs from
    // the bottom-left, the child would not move when the screen grows; under "Other", which hangs
    // from the top right, it does. So the new parent has to come before the screen size.
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        UiSystem::Of(fx.scene()).Layout();
        glm::vec2 before[4], after[4], fresh[4];
        // Reading the corners here fills the cache that the change must then invalidate.
        c->ScreenCorners(before);
        k.change();
        // No Layout runs between the change and this read, so the rect has to notice by itself
        // that its cached solution is out of date.
        c->ScreenCorners(after);
        GameObject* copy = fx.scene().Instantiate(*canvas->gameObject());
        // The path inside the copy depends on whether the child has already been moved to its new
        // parent.
        GameObject* copyChild =
            copy->transform()
                ->Find(c->gameObject()->Parent() == other->gameObject() ? "Other/Child" : "Parent/Child")
                ->gameObject();
        copyChild->GetComponent<RectTransform>()->ScreenCorners(fresh);
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(glm::distance(after[i], fresh[i]), 0, 1e-3) << i;
        // Proves that the change really moved the rect. Otherwise a stale cache would agree with
        // the copy and the case would show nothing.
        EXPECT_GT(glm::distance(before[0], after[0]) + glm::distance(before[2], after[2]), 0.5f);
        // Removed at once, so that the next case starts with the original tree alone.
        DestroyImmediate(copy);
    }
}

// The lists of graphics and canvases are kept between frames: they must follow activation, order,
// destruction and the canvases' own state, and pointers must still reach the top-most widget.
TEST_F(UiTest, KeptListsFollowActivationOrderDestructionAndCanvases) {
    UiSystem& ui = UiSystem::Of(fx.scene());
    auto* back = Widget("Back", {0, 0}, {400, 400});
    auto* front = Widget("Front", {100, 100}, {200, 200});
    const glm::vec2 at{150, 150};
    // One frame lets the lists be built first. No frame runs again until the tap at the end, so
    // the queries in between must notice each change themselves.
    fx.Frames(1);
    EXPECT_EQ(ui.Raycast(at), front->gameObject());
    // Hiding a widget is tried in both ways: here by switching off the whole object, and below by
    // disabling only the graphic.
    front->gameObject()->SetActive(false);
    EXPECT_EQ(ui.Raycast(at), back->gameObject());
    front->gameObject()->SetActive(true);
    front->SetEnabled(false);
    EXPECT_EQ(ui.Raycast(at), back->gameObject());
    front->SetEnabled(true);
    EXPECT_EQ(ui.Raycast(at), front->gameObject());
    front->transform()->SetAsFirstSibling();  // now drawn first, under the back
    EXPECT_EQ(ui.Raycast(at), back->gameObject());
    EXPECT_EQ(ui.Graphics(), (std::vector<Graphic*>{front, back}));

    // A second canvas over the first while its sorting order is higher.
    GameObject* top = fx.scene().CreateObject("Top");
    top->AddComponent<RectTransform>();
    auto* topCanvas = top->AddComponent<Canvas>();
    topCanvas->sortingOrder = 1;
    auto* cover = Widget("Cover", {0, 0}, {300, 300}, top);
    EXPECT_EQ(ui.Raycast(at), cover->gameObject());
    // Now below the first canvas, so the cover loses the point although it was created last.
    topCanvas->sortingOrder = -1;
    EXPECT_EQ(ui.Raycast(at), back->gameObject());
    topCanvas->sortingOrder = 1;
    topCanvas->SetEnabled(false);
    EXPECT_EQ(ui.Raycast(at), back->gameObject());
    topCanvas->SetEnabled(true);
    EXPECT_EQ(ui.Raycast(at), cover->gameObject());
    // Nested under the first canvas it is no root of its own: it draws in its parent's order.
    top->transform()->SetParent(canvas->transform(), false);
    // The sorting order is still 1, but it no longer counts on a nested canvas. As first sibling
    // its cover is drawn under both other widgets, and the back one, drawn last, takes the point.
    top->transform()->SetAsFirstSibling();
    EXPECT_EQ(ui.Raycast(at), back->gameObject());

    DestroyImmediate(back->gameObject());
    EXPECT_EQ(ui.Raycast(at), front->gameObject());
    // The cover goes with its canvas, so no pointer to it may remain in the list.
    DestroyImmediate(top);
    EXPECT_EQ(ui.Graphics(), (std::vector<Graphic*>{front}));

    // Taps on what is drawn after those changes.
    int clicks = 0;
    // The button is added to a widget that is already listed, and the tap must still find it
    // there.
    front->gameObject()->AddComponent<Button>()->Clicked.Subscribe([&] { ++clicks; });
    script->Tap(1, {200, 200});
    fx.Frames(3);
    EXPECT_EQ(clicks, 1);
}

// Changes one input at a time on the same label and builds again, so glyphs kept from an earlier
// build would show up as a wrong count, place or colour.
TEST_F(UiTest, LabelLaysOutAgainWhenItsTextOrRectChanges) {
    auto* label = Widget<Label>("Text", {0, 0}, {400, 100});
    label->fontSize = 40;
    label->text = "Hi";
    const auto quads = [&] {
        std::vector<UiQuad> q;
        label->Build(q);
        return q;
    };
    EXPECT_EQ(quads().size(), 2u);
    label->text = "Hello";
    EXPECT_EQ(quads().size(), 5u);
    label->text = "word word word";
    float lowest = 1e9f;
    for (const auto& q : quads()) lowest = std::min(lowest, q.corners[0].y);
    // The text stays the same, so only the rect's new width can make the label wrap. The second
    // line then lies more than 20 units below the first.
    label->Rect()->sizeDelta = {120, 100};  // too narrow for one line now
    float wrapped = 1e9f;
    for (const auto& q : quads()) wrapped = std::min(wrapped, q.corners[0].y);
    EXPECT_LT(wrapped, lowest - 20);
    // The tint applies to glyphs laid out before it changed.
    label->tint = {1, 0, 0, 1};
    EXPECT_EQ(quads()[0].color, glm::vec4(1, 0, 0, 1));
}

TEST_F(UiTest, BoldAndItalicUseTheFamilysFacesOrTheRegularOneWithOneWarning) {
    const Font* regular = Font::Get();
    ASSERT_NE(regular, nullptr);
    struct Case {
        FontStyle style;
        const char* file;
    } cases[] = {{FontStyle::Bold, "DejaVuSans-Bold.ttf"},
                 {FontStyle::Italic, "DejaVuSans-Oblique.ttf"},
                 {FontStyle::BoldItalic, "DejaVuSans-BoldOblique.ttf"}};
    for (const auto& c : cases) {
        const Font* face = regular->Face(c.style);
        // A missing face falls back to the regular font, so being different shows that the
        // family's own file was found.
        ASSERT_NE(face, regular) << c.file;
        EXPECT_EQ(std::filesystem::path(face->Path()).filename(), c.file);
    }
    auto* label = Widget<Label>("Text", {0, 0}, {600, 100});
    // Nested tags combine, which makes "c" both bold and italic. The last closing tag has no
    // opening one: it is left out of the text and "e" stays regular.
    label->text = "a<b>b<i>c</i></b><i>d</i></b>e";
    std::vector<UiQuad> q;
    label->Build(q);
    ASSERT_EQ(q.size(), 5u);
    const std::vector<const Font*> faces{q[0].font, q[1].font, q[2].font, q[3].font, q[4].font};
    EXPECT_EQ(faces, (std::vector<const Font*>{regular, regular->Face(FontStyle::Bold),
                                               regular->Face(FontStyle::BoldItalic),
                                               regular->Face(FontStyle::Italic), regular}));
    EXPECT_EQ(label->PlainText(), "abcde");

    // A family of one face: the regular one draws, and says so once.
    test::TempDir dir;
    const auto lone = dir.Path() / "Lone.ttf";
    // Only the regular file is copied, so the folder holds no bold neighbour to find.
    std::filesystem::copy_file(Font::kDefaultPath, lone);
    LogCapture log;
    const Font* only = Font::Get(lone.string());
    ASSERT_NE(only, nullptr);
    EXPECT_EQ(only->Face(FontStyle::Bold), only);
    // Asks a second time on purpose: the answer is the same font, but the warning must not be
    // repeated.
    EXPECT_EQ(only->Face(FontStyle::Bold), only);
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
    EXPECT_TRUE(log.Contains("Lone-Bold.ttf"));
}

TEST_F(UiTest, SlicedImageKeepsItsEdgesAndStretchesOnlyTheMiddle) {
    auto* img = Widget("Panel", {100, 200}, {300, 100});
    img->type = ImageType::Sliced;
    img->sprite = Sprite::FromPixels("slice-test", 96, 96, std::vector<std::uint8_t>(96 * 96 * 4, 255));
    // A third of the 96-pixel sprite, so the corner pieces have uv steps of 1/3. At a slice scale
    // of 0.5 those 32 pixels take 16 canvas units.
    img->sliceBorder = 32;
    img->sliceScale = 0.5f;  // corners of 16 canvas units
    std::vector<UiQuad> q;
    img->Build(q);
    // Three rows of three, starting at the bottom-left: piece 4 is the middle and piece 8 the
    // top-right corner.
    ASSERT_EQ(q.size(), 9u);
    // Bottom-left corner piece: 16 units square, the sprite's bottom-left third.
    EXPECT_EQ(q[0].corners[0], glm::vec2(100, 200));
    EXPECT_EQ(q[0].corners[2], glm::vec2(116, 216));
    EXPECT_NEAR(q[0].uv[2].x, 1.0f / 3, 1e-5f);
    // The v coordinate counts from the top of the picture, so the upper edge of its bottom third
    // is at 2/3.
    EXPECT_NEAR(q[0].uv[2].y, 2.0f / 3, 1e-5f);
    // The middle stretches over everything between the edges.
    EXPECT_EQ(q[4].corners[0], glm::vec2(116, 216));
    // The far edges keep 16 units too: 400 - 16 = 384 and 300 - 16 = 284.
    EXPECT_EQ(q[4].corners[2], glm::vec2(384, 284));
    EXPECT_EQ(q[8].corners[2], glm::vec2(400, 300));

    // Smaller than its two edges: the edges share the rect and no middle is left.
    img->Rect()->sizeDelta = {20, 100};
    q.clear();
    img->Build(q);
    // The 20 units of width are less than two edges of 16, so each side gets 10 and the middle
    // column disappears. The height still fits all three rows, which leaves two columns of three
    // pieces.
    ASSERT_EQ(q.size(), 6u);
    EXPECT_EQ(q[0].corners[2], glm::vec2(110, 216));
    // Without a sprite it is a plain box.
    img->sprite = nullptr;
    q.clear();
    img->Build(q);
    EXPECT_EQ(q.size(), 1u);
}

TEST_F(UiTest, PicturesAreNamedInFilesLikeAssetsAndBrokenOnesAreLoggedByName) {
    test::TempDir dir;
    // Four opaque red pixels in RGBA, 16 bytes. The 8 passed to the writer below is the length of
    // one row, 2 pixels of 4 bytes.
    const std::vector<std::uint8_t> red{255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255};
    ASSERT_TRUE(stbi_write_png((dir.Path() / "red.png").string().c_str(), 2, 2, 4, red.data(), 8));
    // The temporary stream closes at the end of the statement, so the text is on disk before
    // anything loads it.
    std::ofstream(dir.Path() / "broken.png") << "not a picture";
    // Writes a scene with one object whose image names the given picture. The name is placed
    // between the two halves of the JSON text.
    const auto scene = [&](const char* file, const char* picture) {
        std::ofstream(dir.Path() / file)
            << R"({"objects": [{"name": "Pic", "components": [{"type": "RectTransform"},
                 {"type": "Image", "sprite": {"asset": ")"
            << picture << R"("}}]}]})";
    };
    scene("good.json", "red.png");
    scene("broken.json", "broken.png");
    scene("missing.json", "none.png");
    // Emptied before the root changes, so nothing loaded earlier can stand in for the files made
    // here.
    Assets::ClearCache();
    Assets::SetContentRoot(dir.Path());
    auto roots = Assets::LoadScene(fx.scene(), "good.json");
    ASSERT_EQ(roots.size(), 1u);
    const Sprite* sprite = roots[0]->GetComponent<Image>()->sprite.Get();
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->Width(), 2);
    EXPECT_EQ(sprite->Pixels()[0], 255);
    EXPECT_EQ(sprite->Pixels()[1], 0);
    // A broken or missing picture is named in the log; the scene still loads, the image without it.
    for (const char* bad : {"broken.json", "missing.json"}) {
        LogCapture log;
        auto made = Assets::LoadScene(fx.scene(), bad);
        ASSERT_EQ(made.size(), 1u) << bad;
        EXPECT_EQ(made[0]->GetComponent<Image>()->sprite.Get(), nullptr);
        // Exactly one error per scene: the picture's failure is reported once and the scene adds
        // no second message.
        EXPECT_EQ(log.Count(LogLevel::Error), 1) << bad;
        EXPECT_TRUE(
            log.Contains(std::string(bad) == "broken.json" ? "broken.png" : "none.png: file not found"));
    }
    // The temporary folder goes away with this test, so what was loaded from it should not stay in
    // the cache.
    Assets::ClearCache();
}

// Follows the button's scale through a full press, a press during which other code changes the
// size, and a press cut short by switching the object off.
TEST_F(UiTest, ButtonSqueezesWhilePressedSpringsBackAndYieldsToOtherSizes) {
    auto* img = Widget("Button", {100, 100}, {200, 100});
    auto* button = img->gameObject()->AddComponent<Button>();
    Transform* t = img->transform();
    const auto scale = [&] { return t->LocalScale().x; };

    script->TouchDown(1, {200, 150});
    fx.Frames(8);
    EXPECT_NEAR(scale(), button->pressScale, 1e-4f) << "held: squeezed";
    script->TouchUp(1, {200, 150});
    float most = 0;
    // Looks at the scale after every frame and keeps the largest, because the overshoot passes
    // quickly and its exact frame does not matter here.
    for (int i = 0; i < 30; ++i) {
        fx.Frames(1);
        most = std::max(most, scale());
    }
    EXPECT_GT(most, 1.02f) << "the release springs past the full size";
    // Compared exactly, since a tiny remainder after each press would add up over many of them.
    EXPECT_EQ(t->LocalScale(), glm::vec3(1)) << "and settles exactly on it";

    // A tween hides the button during a press: the squeeze follows it and leaves it hidden.
    script->TouchDown(1, {200, 150});
    fx.Frames(3);
    // Stands for other code writing the scale in mid-press. The button must take 0.5 as its new
    // full size, squeeze from there, and return to 0.5 and not to 1.
    t->SetLocalScale(glm::vec3(0.5f));
    fx.Frames(2);
    EXPECT_NEAR(scale(), 0.5f * button->pressScale, 1e-4f);
    script->TouchUp(1, {200, 150});
    fx.Frames(30);
    EXPECT_EQ(t->LocalScale(), glm::vec3(0.5f));

    // Switched off while held: it comes back at its own size.
    script->TouchDown(1, {200, 150});
    fx.Frames(4);
    img->gameObject()->SetActive(false);
    // No frame runs between switching off and this check, so the size has to be restored by the
    // deactivation itself.
    EXPECT_EQ(t->LocalScale(), glm::vec3(0.5f));
    img->gameObject()->SetActive(true);
    script->TouchUp(1, {200, 150});
    // The release comes after the object is active again. It must neither squeeze nor stretch the
    // size that was already restored.
    fx.Frames(30);
    EXPECT_EQ(t->LocalScale(), glm::vec3(0.5f));
}

}  // namespace
}  // namespace hm
