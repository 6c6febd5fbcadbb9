// The breakable props drawn offscreen, whole and a moment after a body part struck each from its left:
// pieces in the air and a puff of dust where each stood. Both frames go side by side into
// <build>/screenshots/fight_prop.png.
#include <gtest/gtest.h>

#include <stb_image_write.h>

#include <filesystem>
#include <functional>
#include <vector>

#include "engine/assets/Assets.h"
#include "engine/core/Math.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "game/combat/Destroyable.h"
#include "game/combat/Tags.h"
#include "tests/support/OffscreenDisplay.h"
#include "tests/support/TestRuntime.h"
#include "tests/support/TestSupport.h"

namespace {

constexpr int kWidth = 480, kHeight = 360;
// Sky() measures pixels against this colour and the camera clears to it, so the two stay in step
// when it changes.
const glm::vec4 kBackground{0.42f, 0.58f, 0.8f, 1};

// `at` is the middle of the prop. In the rows below its y equals halfHeight, so each prop stands
// with its foot at y = 0, the top of the street.
struct Placed {
    const char* file;
    glm::vec3 at;
    float halfWidth, halfHeight;
};
// The order matters: the test takes the crate as entry 1, and Draw matches fists and screen
// positions to props by index.
const Placed kProps[] = {{"templates/props/barrel.json", {-0.85f, 0.4f, 0.1f}, 0.25f, 0.4f},
                         {"templates/props/crate.json", {0, 0.25f, -0.15f}, 0.25f, 0.25f},
                         {"templates/props/vase.json", {0.8f, 0.25f, 0}, 0.15f, 0.25f}};

// Where a prop lands on the screen (pixels from the top left): its middle, and the band just over its top.
struct OnScreen {
    glm::ivec2 middle;
    // Rows count down from the top of the picture, so bandTop is the smaller number.
    int bandTop, bandBottom;
};

class FightPropScreenshot : public hm::test::OffscreenDisplayTest {
protected:
    FightPropScreenshot() : OffscreenDisplayTest({kWidth, kHeight}) {}
    hm::test::TestRuntime runtime;

    // The props on a street, lit from behind the camera's left; `strike` breaks each with a fist.
    std::vector<std::uint8_t> Draw(bool strike, std::vector<OnScreen>* screen = nullptr) {
        // A new scene per call, so the two pictures share camera, light and props. They differ in
        // the strike and in time: 11 frames for the whole props, 21 for the broken ones.
        hm::test::SceneFixture fx;
        hm::Scene& s = fx.scene();
        hm::GameObject* ground = s.CreateObject("Street");
        // The box is 1 high around y = -0.5, which puts its top at y = 0. It gets no renderer; the
        // plane below is what the camera sees.
        ground->transform()->SetPosition({0, -0.5f, 0});
        ground->AddComponent<hm::BoxCollider>()->SetSize({20, 1, 20});
        hm::GameObject* surface = s.CreateObject("Surface");
        auto* plane = surface->AddComponent<hm::MeshRenderer>();
        plane->mesh = hm::Mesh::Plane(20);
        plane->SetSharedMaterial(hm::Material::Make({0.5f, 0.5f, 0.52f, 1}));
        auto* sun = s.CreateObject("Sun");
        sun->transform()->SetRotation(hm::EulerToQuat({40, 30, 0}));
        sun->AddComponent<hm::Light>();
        auto* cam = s.CreateObject("Camera");
        cam->transform()->SetPosition({0, 1.25f, -2.9f});
        cam->transform()->LookAt({0, 0.4f, 0});
        auto* camera = cam->AddComponent<hm::Camera>();
        camera->fieldOfView = 40;
        camera->clearFlags = hm::ClearMode::SolidColor;
        camera->backgroundColor = kBackground;

        std::vector<game::Destroyable*> props;
        for (const Placed& p : kProps) {
            hm::GameObject* copy =
                s.Instantiate(*hm::Assets::LoadTemplate(p.file), p.at, glm::quat(1, 0, 0, 0));
            props.push_back(copy->GetComponent<game::Destroyable>());
            EXPECT_NE(props.back(), nullptr) << p.file;
        }
        fx.Frames(10);  // settled on the street
        if (screen)
            for (const Placed& p : kProps) {
                // Screen y grows upwards while picture rows grow downwards, so it is turned over:
                // y 359 becomes row 0.
                const auto row = [&](const glm::vec3& w) {
                    return kHeight - 1 - static_cast<int>(camera->WorldToScreenPoint(w).y);
                };
                const glm::vec3 sp = camera->WorldToScreenPoint(p.at);
                // The band runs from 0.45 down to 0.1 above the prop's top. For the crate, with
                // its middle at 0.25 and its top at 0.5, that is world height 0.95 to 0.6, clear
                // of the standing prop.
                screen->push_back({{static_cast<int>(sp.x), kHeight - 1 - static_cast<int>(sp.y)},
                                   row(p.at + glm::vec3(0, p.halfHeight + 0.45f, 0)),
                                   row(p.at + glm::vec3(0, p.halfHeight + 0.1f, 0))});
            }
        if (strike) {
            for (std::size_t i = 0; i < props.size(); ++i) {
                hm::GameObject* fist = s.CreateObject("Fist");
                fist->SetTag(std::string(game::Tags::Human));
                // The fist has to overlap the prop. For the crate its middle is at x = -0.3 and
                // its half size is 0.075, so it spans -0.375 to -0.225 and reaches 0.025 past the
                // crate's left side at -0.25.
                fist->transform()->SetPosition(kProps[i].at + glm::vec3(-kProps[i].halfWidth - 0.05f, 0, 0));
                fist->AddComponent<hm::Rigidbody>()->SetIsKinematic(true);
                fist->AddComponent<hm::BoxCollider>()->SetSize(glm::vec3(0.15f));
            }
            fx.Frames(10);  // struck, and a sixth of a second into the flight
            for (game::Destroyable* d : props) EXPECT_TRUE(d->Demolished());
            for (hm::GameObject* g : s.FindAllWithTag(game::Tags::Human)) g->SetActive(false);
            fx.Frames(1);
        } else {
            fx.Frames(1);
        }
        ReadFrame();
        // Returned by value, so the first picture survives when the second Draw reads its own
        // frame.
        return pixels;
    }

    // Rows of four bytes per pixel, scaled to 0..1: x 1, y 1 starts at byte (480 + 1) * 4 = 1924.
    // There is no bounds check here; callers clamp first.
    static glm::vec4 Pixel(const std::vector<std::uint8_t>& rgba, int x, int y) {
        const std::size_t i = (static_cast<std::size_t>(y) * kWidth + x) * 4;
        return glm::vec4(rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]) / 255.0f;
    }
    // The right and bottom edges are left out, and the rectangle is clamped to the picture, so one
    // partly outside is counted only where it overlaps.
    static int Count(const std::vector<std::uint8_t>& rgba, int x0, int y0, int x1, int y1,
                     const std::function<bool(glm::vec4)>& test) {
        int n = 0;
        for (int y = std::max(0, y0); y < std::min(kHeight, y1); ++y)
            for (int x = std::max(0, x0); x < std::min(kWidth, x1); ++x) n += test(Pixel(rgba, x, y)) ? 1 : 0;
        return n;
    }
};

bool Sky(glm::vec4 p) {
    return glm::length(glm::vec3(p - kBackground)) < 0.04f;
}
// Red must lead green and green must lead blue: {0.5, 0.35, 0.2} passes, while the grey of the
// street fails because its red does not exceed its green by a fifth.
bool Wood(glm::vec4 p) {
    return p.r > 0.25f && p.r > p.g * 1.2f && p.g > p.b * 1.25f;
}

TEST_F(FightPropScreenshot, PropsBreakIntoFlyingPiecesAndDust) {
    if (IsSkipped()) return;
    std::vector<OnScreen> at;
    const std::vector<std::uint8_t> whole = Draw(false, &at);
    const std::vector<std::uint8_t> broken = Draw(true);
    ASSERT_EQ(whole.size(), static_cast<std::size_t>(kWidth * kHeight * 4));
    ASSERT_EQ(broken.size(), whole.size());

    const std::filesystem::path out = std::filesystem::path(HM_SHOT_DIR) / "fight_prop.png";
    std::filesystem::create_directories(out.parent_path());
    std::vector<std::uint8_t> both(whole.size() * 2);
    // Each output row holds a row of the whole picture, then the same row of the broken one. For y
    // = 1 the right half starts at byte 3 * 1920 = 5760.
    for (int y = 0; y < kHeight; ++y)
        for (int half = 0; half < 2; ++half)
            std::copy_n((half == 0 ? whole : broken).begin() + static_cast<std::ptrdiff_t>(y) * kWidth * 4,
                        kWidth * 4, both.begin() + (static_cast<std::ptrdiff_t>(y) * 2 + half) * kWidth * 4);
    ASSERT_NE(stbi_write_png(out.c_str(), kWidth * 2, kHeight, 4, both.data(), kWidth * 2 * 4), 0) << out;

    EXPECT_LT(Count(whole, 0, 0, kWidth, kHeight, Sky), kWidth * kHeight / 2) << "the street is in view";
    const glm::ivec2 crate = at[1].middle;
    EXPECT_GT(Count(whole, crate.x - 10, crate.y - 10, crate.x + 10, crate.y + 10, Wood), 300)
        << "the whole crate shows its wood";
    const auto changed = [&](int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = std::max(0, y0); y < std::min(kHeight, y1); ++y)
            for (int x = std::max(0, x0); x < std::min(kWidth, x1); ++x)
                n += glm::length(glm::vec3(Pixel(broken, x, y) - Pixel(whole, x, y))) > 0.1f ? 1 : 0;
        return n;
    };
    for (const OnScreen& p : at) {
        // With the edges the wrong way round the count below would be 0. The band is 80 pixels
        // wide, so 400 changed pixels equal five full rows.
        ASSERT_LT(p.bandTop, p.bandBottom);
        // Over where each prop stood, pieces and dust are in the air.
        EXPECT_GT(changed(p.middle.x - 40, p.bandTop, p.middle.x + 40, p.bandBottom), 400)
            << "nothing flies over the prop at x " << p.middle.x;
    }
    // The crate's pieces are still wood, and spread wider than the crate stood.
    const auto sides = [&](const std::vector<std::uint8_t>& rgba) {
        // Two strips 40 pixels wide, starting 50 pixels to either side of the crate's middle.
        // Comparing both pictures cancels wood-coloured pixels that were there before the strike.
        return Count(rgba, crate.x - 90, 0, crate.x - 50, kHeight, Wood) +
               Count(rgba, crate.x + 50, 0, crate.x + 90, kHeight, Wood);
    };
    EXPECT_GT(sides(broken), sides(whole) + 300);
}

}  // namespace
