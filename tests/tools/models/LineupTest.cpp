/*
 * Draws models on an offscreen display and judges the picture by counting pixels of a colour
 * family around the places where a part should show. A test calls Look to make the camera, fills
 * the scene with Place and perhaps Dress, then calls Shoot, which runs a frame, reads it back and
 * saves it. The counting helpers look at the pixels read last, and world points are projected
 * through the camera Look made, so both have to come before any count.
 */
#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/Math.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ModelSpawner.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "tests/support/OffscreenDisplay.h"
#include "tests/support/TestRuntime.h"
#include "tests/support/TestSupport.h"

namespace hm::test {
namespace {

namespace fs = std::filesystem;

// Both the camera's clear colour and the reference for Background. It passes none of the colour
// tests below: IsBlue, for one, needs blue above 0.16 + 0.15 = 0.31, and this has 0.3.
constexpr glm::vec4 kBackground{0.16f, 0.1f, 0.3f, 1};

// Colour families by ratio rather than value, so that lit and shaded faces of one material both count.
bool IsBlue(glm::vec4 p) {
    // Fixed differences, not ratios, so a blue face in deep shade drops out: the player's shirt at
    // a tenth of its colour has 0.095 blue against the 0.17 needed.
    return p.b > p.r + 0.15f && p.b > p.g + 0.05f;
}
bool IsOrange(glm::vec4 p) {
    // The armoured figure's red shirt (0.82, 0.2, 0.16) is not orange, since its green would have
    // to exceed 0.16 * 1.6 = 0.256.
    return p.r > 0.35f && p.r > p.g * 1.5f && p.g > p.b * 1.6f;
}
bool IsSkin(glm::vec4 p) {
    // The lower bound on blue keeps fair hair out: the player's (0.95, 0.78, 0.3) fits in green
    // but would need blue above 0.95 * 0.42 = 0.399.
    return p.r > 0.35f && p.g > p.r * 0.65f && p.g < p.r * 0.9f && p.b > p.r * 0.42f && p.b < p.r * 0.75f;
}
bool IsSteel(glm::vec4 p) {
    const float hi = std::max({p.r, p.g, p.b}), lo = std::min({p.r, p.g, p.b});
    // The spread allowed grows with brightness: 0.07 at 0.3, 0.11 at 0.7. The last condition drops
    // warm greys; the armoured trousers (0.3, 0.27, 0.24) pass the spread with 0.06 and fail only
    // there.
    return hi > 0.28f && hi - lo < 0.1f * hi + 0.04f && p.b >= p.r - 0.01f;
}
bool IsWood(glm::vec4 p) {
    // Overlaps IsOrange where red is 1.5 to 2 times green, so it cannot tell wood from orange
    // paint. The upper bound keeps it apart from IsRed, which starts at 2.5 times.
    return p.r > 0.25f && p.r > p.g * 1.2f && p.g > p.b * 1.3f && p.r < p.g * 2.0f;
}
bool IsRed(glm::vec4 p) {
    return p.r > 0.3f && p.r > p.g * 2.5f && p.r > p.b * 2.5f;
}
bool IsYellow(glm::vec4 p) {
    // Green above 0.7 of red rules out anything IsOrange accepts, where green stays below two
    // thirds of red.
    return p.r > 0.4f && p.g > p.r * 0.7f && p.b < p.g * 0.45f;
}

class LineupTest : public OffscreenDisplayTest {
protected:
    // The pixel thresholds in the tests go with this size; a smaller picture would show the same
    // models in fewer pixels.
    LineupTest() : OffscreenDisplayTest({1600, 640}) {}
    void SetUp() override {
        OffscreenDisplayTest::SetUp();
        // A skip inside the base's SetUp returns only from that function, so without this check
        // the scene would still be built for a skipped test.
        if (IsSkipped()) return;
        Scene& s = fixture.scene();
        auto* sun = s.CreateObject("Sun");
        // The tests' cameras look along yaw 180, so a sun at yaw 150 shines 30 degrees off their
        // view and lights the sides they see.
        sun->transform()->SetRotation(EulerToQuat({35, 150, 0}));
        sun->AddComponent<Light>()->shadows = false;
    }

    // Every call adds another camera object and `camera` keeps the latest, so a test calls this
    // once.
    void Look(glm::vec3 from, glm::vec3 euler, float fov) {
        auto* cam = fixture.scene().CreateObject("Camera");
        cam->transform()->SetPosition(from);
        cam->transform()->SetRotation(EulerToQuat(euler));
        camera = cam->AddComponent<Camera>();
        camera->fieldOfView = fov;
        camera->clearFlags = ClearMode::SolidColor;
        camera->backgroundColor = kBackground;
    }

    // A model placed as scene files place it; `parent` null puts it at the top of the scene.
    GameObject* Place(const std::string& model, glm::vec3 position, glm::vec3 euler = {},
                      Transform* parent = nullptr, const std::string& controller = {}) {
        GameObject* g = fixture.scene().CreateObject(fs::path(model).stem().string(), parent);
        // Local values: below a bone they are offsets in the bone's space and the model follows
        // the animation.
        g->transform()->SetLocalPosition(position);
        g->transform()->SetLocalRotation(EulerToQuat(euler));
        auto* spawner = g->AddComponent<ModelSpawner>();
        spawner->model = model;
        spawner->controller = controller;
        // The spawner's fields are filled in before this call. A failed spawn is recorded without
        // ending the test, and the object is still returned.
        EXPECT_NE(spawner->Spawn(), nullptr) << model;
        return g;
    }

    // Repaints the named material slots of every renderer below `g`, on its own copies.
    static void Dress(GameObject* g, const std::map<std::string, glm::vec4>& colors) {
        std::vector<Renderer*> renderers;
        for (auto* r : g->GetComponentsInChildren<SkinnedMeshRenderer>()) renderers.push_back(r);
        for (auto* r : g->GetComponentsInChildren<MeshRenderer>()) renderers.push_back(r);
        // Slots missing from `colors` keep the model's own paint, and a name that matches no
        // material is passed over silently.
        for (Renderer* r : renderers)
            for (auto& m : r->GetMaterials())
                if (auto it = colors.find(m->name); it != colors.end()) m->color = it->second;
    }

    void Shoot(const std::string& file) {
        fixture.Frames(1);
        ReadFrame();
        fs::create_directories(HM_SHOT_DIR);
        EXPECT_TRUE(display->SaveScreenshot((fs::path(HM_SHOT_DIR) / file).string()));
    }

    // Pixels passing `test` in a square of `half` pixels around where `world` lands.
    int CountAround(glm::vec3 world, int half, const std::function<bool(glm::vec4)>& test) const {
        const glm::vec3 sp = camera->WorldToScreenPoint(world);
        const int w = display->Size().x, h = display->Size().y;
        // Screen points count y from the bottom, At from the top: at a height of 640, y 100
        // becomes row 539.
        const int cx = static_cast<int>(sp.x), cy = h - 1 - static_cast<int>(sp.y);
        int n = 0;
        // Both ends are included, so `half` 6 covers 13 x 13 = 169 pixels and 10 covers 441. The
        // square is clipped to the picture; wholly outside it, the count is 0.
        for (int y = std::max(0, cy - half); y <= std::min(h - 1, cy + half); ++y)
            for (int x = std::max(0, cx - half); x <= std::min(w - 1, cx + half); ++x)
                n += test(At(x, y)) ? 1 : 0;
        return n;
    }
    // Pixels passing `test` in the screen rectangle [x0, x1) x [y0, y1), from the top left.
    int CountIn(int x0, int y0, int x1, int y1, const std::function<bool(glm::vec4)>& test) const {
        int n = 0;
        for (int y = std::max(0, y0); y < std::min(display->Size().y, y1); ++y)
            for (int x = std::max(0, x0); x < std::min(display->Size().x, x1); ++x)
                n += test(At(x, y)) ? 1 : 0;
        return n;
    }
    bool Background(glm::vec4 p) const { return glm::length(glm::vec3(p - kBackground)) < 0.03f; }

    // Declared before the fixture, so it is up before the scene is made and is destroyed after it.
    TestRuntime runtime;
    SceneFixture fixture;
    Camera* camera = nullptr;
};

// Skin is left out on purpose of neither palette's slots: it keeps the model's own colour, which
// the face check counts.
const std::map<std::string, glm::vec4> kPlayer = {{"Shirt", {0.2f, 0.45f, 0.95f, 1}},
                                                  {"Trousers", {0.18f, 0.2f, 0.28f, 1}},
                                                  {"Shoes", {0.95f, 0.95f, 0.95f, 1}},
                                                  {"Hair", {0.95f, 0.78f, 0.3f, 1}}};
const std::map<std::string, glm::vec4> kArmoured = {{"Shirt", {0.82f, 0.2f, 0.16f, 1}},
                                                    {"Trousers", {0.3f, 0.27f, 0.24f, 1}},
                                                    {"Hair", {0.12f, 0.1f, 0.1f, 1}}};

TEST_F(LineupTest, PlayerBrawlerAndArmouredStandSideBySide) {
    Look({0, 1.05f, 4.2f}, {4, 180, 0}, 40);
    const char* controller = "animation/humanoid.controller.json";
    GameObject* player = Place("models/humanoid.glb", {1.1f, 0, 0}, {0, 0, 0}, nullptr, controller);
    GameObject* brawler = Place("models/humanoid.glb", {0, 0, 0}, {0, 0, 0}, nullptr, controller);
    GameObject* armoured = Place("models/humanoid.glb", {-1.1f, 0, 0}, {0, 0, 0}, nullptr, controller);
    // Repainted before any gear hangs from the bones; Dress walks all children, so later it would
    // also recolour gear slots with matching names.
    Dress(player, kPlayer);
    Dress(armoured, kArmoured);
    const auto bone = [](GameObject* g, const char* path) {
        // The path starts below the placed object, at the spawned model's root, which is also
        // called humanoid.
        Transform* t = g->transform()->Find(std::string("humanoid/") + path);
        EXPECT_NE(t, nullptr) << path;
        return t;
    };
    Place("models/gear/helmet.glb", {0, 0, 0}, {}, bone(armoured, "Hips/Spine/Chest/Neck/Head"));
    Place("models/gear/chest_plate.glb", {0, 0, 0}, {}, bone(armoured, "Hips/Spine/Chest"));
    Place("models/gear/shoulder_pad.glb", {0, 0, 0}, {},
          bone(armoured, "Hips/Spine/Chest/LeftShoulder/LeftUpperArm"));
    Place("models/gear/shoulder_pad.glb", {0, 0, 0}, {},
          bone(armoured, "Hips/Spine/Chest/RightShoulder/RightUpperArm"));
    // The brawler is an armed one: the grip's origin in the fist, the weapon's +Y turned down and ahead.
    Transform* hand = bone(brawler, "Hips/Spine/Chest/RightShoulder/RightUpperArm/RightLowerArm/RightHand");
    GameObject* bat = Place("models/weapons/bat.glb", {0.055f, -0.004f, 0.004f}, {90, 45, 0}, hand);
    fixture.Frames(20);  // into the idle clip, arms down
    // The bones are read only after this, with no further frame in between, so the projected
    // points match the pose in the picture.
    Shoot("humanoid_lineup.png");

    const int w = display->Size().x, h = display->Size().y;
    // At least 3% of the 1600 x 640 pixels, 30720 of them, have to show something other than
    // background.
    EXPECT_LT(CountIn(0, 0, w, h, [&](glm::vec4 p) { return Background(p); }), w * h * 97 / 100) << "blank";
    // Faces in skin, under the head of each.
    for (GameObject* g : {player, brawler, armoured}) {
        // The offset is in world axes, not the bone's. It points at the face because the figures
        // look along +z, towards the camera.
        const glm::vec3 face = bone(g, "Hips/Spine/Chest/Neck/Head")->Position() + glm::vec3(0, 0.07f, 0.1f);
        EXPECT_GT(CountAround(face, 6, IsSkin), 20) << g->Name();
    }
    // Shirts: blue on the player, orange on the brawler; the armoured one shows steel on chest and head.
    const auto chest = [&](GameObject* g) {
        return bone(g, "Hips/Spine/Chest")->Position() + glm::vec3(0, 0.05f, 0.12f);
    };
    EXPECT_GT(CountAround(chest(player), 10, IsBlue), 200);
    // The brawler was never dressed, so this also shows that repainting the other two left the
    // shared model's colours alone.
    EXPECT_GT(CountAround(chest(brawler), 10, IsOrange), 200);
    EXPECT_EQ(CountAround(chest(armoured), 10, IsOrange), 0);
    EXPECT_GT(CountAround(chest(armoured), 10, IsSteel), 200);
    const glm::vec3 crown =
        bone(armoured, "Hips/Spine/Chest/Neck/Head")->Position() + glm::vec3(0, 0.24f, 0.05f);
    EXPECT_GT(CountAround(crown, 5, IsSteel), 40);
    // The bat's barrel, ahead of and below the fist.
    const glm::vec3 barrel = bat->transform()->TransformPoint({0, 0.6f, 0});
    EXPECT_LT(barrel.y, hand->Position().y);
    EXPECT_GT(CountAround(barrel, 6, IsWood), 20);
    // No one is drawn between the three.
    for (float x : {0.55f, -0.55f})
        EXPECT_EQ(CountAround({x, 1.0f, 0}, 4, [&](glm::vec4 p) { return !Background(p); }), 0) << x;
}

// The shop's weapons in shop order, each with the colour it is known by.
struct Shown {
    const char* name;
    std::function<bool(glm::vec4)> known;
    float gap;  // room on its right, in metres
};
const Shown kWeapons[] = {
    {"bat", IsWood, 0.5f},      {"machete", IsSteel, 0.5f},     {"sledgehammer", IsWood, 0.55f},
    {"fire_axe", IsRed, 0.55f}, {"crowbar", IsRed, 0.5f},       {"cleaver", IsSteel, 0.5f},
    {"flail", IsSteel, 0.5f},   {"broadsword", IsYellow, 0.5f}, {"scythe", IsSteel, 0.9f},
    {"spear", IsSteel, 0.5f},   {"cleaner", IsYellow, 0.55f},   {"katana", IsSteel, 0.5f}};

TEST_F(LineupTest, TheTwelveWeaponsStandInARow) {
    float width = 0;
    for (const Shown& s : kWeapons) width += s.gap;
    Look({0, 1.15f, 6.4f}, {0, 180, 0}, 27);
    std::vector<float> xs;
    // The gaps add up to 6.55, so the row runs from 3.275 - 0.25 = 3.025 down to -3.025, centred
    // before the camera. The camera looks along -z, which puts +x on the left of the picture.
    float x = width / 2 - 0.25f;
    for (const Shown& s : kWeapons) {
        // Turned so that the flat of each blade faces the camera and edges point along the row.
        Place(std::string("models/weapons/") + s.name + ".glb", {x, 0.75f, 0}, {0, 90, 0});
        xs.push_back(x);
        x -= s.gap;
    }
    Shoot("weapons_lineup.png");

    const int w = display->Size().x, h = display->Size().y;
    for (std::size_t i = 0; i < std::size(kWeapons); ++i) {
        // A strip 0.4 m wide around each weapon, less than the smallest gap of 0.5, so
        // neighbouring strips do not overlap. Only the x of these points is used, hence the zero
        // height.
        const glm::vec3 a = camera->WorldToScreenPoint({xs[i] + 0.2f, 0, 0});
        const glm::vec3 b = camera->WorldToScreenPoint({xs[i] - 0.2f, 0, 0});
        const int x0 = static_cast<int>(std::min(a.x, b.x)), x1 = static_cast<int>(std::max(a.x, b.x));
        const int drawn = CountIn(x0, 0, x1, h, [&](glm::vec4 p) { return !Background(p); });
        EXPECT_GT(drawn, 500) << kWeapons[i].name << " is drawn";
        EXPECT_GT(CountIn(x0, 0, x1, h, kWeapons[i].known), 60) << kWeapons[i].name << " in its colours";
    }
    EXPECT_LT(CountIn(0, 0, w, h, [&](glm::vec4 p) { return Background(p); }), w * h * 98 / 100) << "blank";
}

}  // namespace
}  // namespace hm::test
