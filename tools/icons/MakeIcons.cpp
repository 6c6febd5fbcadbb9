// Writes the interface's pictures: the shop icons of the twelve weapons, photographed from their models
// with the real renderer on an offscreen GL ES surface, and the flat pictures (panels, buttons, the man
// of the kill line, cross, lock, gem, level kinds, bonus badges, needle, damage flash, hints), painted
// as distance fields. Usage: hm_make_icons <generated content dir> <weapon names...>. It reads
// <dir>/models/weapons/<name>.glb and writes <dir>/sprites/weapons/<name>.png, <dir>/sprites/ui/*.png and
// the kit sandbox's flip-book, <dir>/sprites/kit/flipbook.png.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/Display.h"
#include "engine/render/Light.h"
#include "engine/render/ModelSpawner.h"
#include "engine/render/RenderTypes.h"
#include "tools/icons/Painter.h"

namespace fs = std::filesystem;
using namespace hm;
using namespace hm::tools;

namespace {

constexpr int kShot = 512;  // the surface the weapons are photographed on
constexpr int kIcon = 256;  // the icon written, the shot halved for smooth edges

using Rgba = std::vector<std::uint8_t>;

// ---- weapon photographs ----------------------------------------------------------------------------

struct Framing {
    glm::vec2 shift{0};   // of the camera, metres across the view
    float distance = 16;  // far enough that the longest weapon (the spear) fits the first shot
};

// One frame of the weapon on a plain background.
Rgba Photograph(Display& display, const std::string& name, const Framing& f, glm::vec3 background) {
    Time::Reset();
    Scene scene("Icon");
    GameObject* cam = scene.CreateObject("Camera");
    cam->transform()->SetPosition(glm::vec3(f.shift, -f.distance));
    auto* camera = cam->AddComponent<Camera>();
    camera->fieldOfView = 12;  // nearly flat, so every weapon is seen side on
    camera->nearClip = 0.5f;
    camera->farClip = 200;
    camera->clearFlags = ClearMode::SolidColor;
    camera->backgroundColor = glm::vec4(background, 1);
    GameObject* sun = scene.CreateObject("Sun");
    sun->transform()->SetRotation(glm::quat(glm::radians(glm::vec3(35, -25, 0))));
    auto* light = sun->AddComponent<Light>();
    light->shadows = false;
    light->intensity = 1.1f;

    GameObject* holder = scene.CreateObject("Weapon");
    // The flat of the blade to the camera, the grip low left and the tip high right.
    holder->transform()->SetRotation(glm::angleAxis(glm::radians(-45.0f), glm::vec3(0, 0, 1)) *
                                     glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)));
    auto* spawner = holder->AddComponent<ModelSpawner>();
    spawner->model = "models/weapons/" + name + ".glb";
    if (!spawner->Spawn()) return {};
    scene.Frame(1.0f / 60);
    Rgba px;
    if (!display.ReadPixels(px)) return {};
    return px;
}

// Where the weapon lies in a shot: the box of pixels that differ from the background, in 0..1.
bool Coverage(const Rgba& px, glm::vec2& lo, glm::vec2& hi) {
    lo = glm::vec2(1e9f);
    hi = glm::vec2(-1e9f);
    for (int y = 0; y < kShot; ++y)
        for (int x = 0; x < kShot; ++x) {
            const std::uint8_t* p = &px[(static_cast<std::size_t>(y) * kShot + x) * 4];
            if (p[0] + p[1] + p[2] < 12) continue;  // the black background
            lo = glm::min(lo, glm::vec2(x, y));
            hi = glm::max(hi, glm::vec2(x + 1, y + 1));
        }
    lo /= static_cast<float>(kShot);
    hi /= static_cast<float>(kShot);
    return hi.x > lo.x;
}

// The weapon photographed twice, on black and on white: what differs between the two is how much of
// the background shows through, which gives a clean alpha at every anti-aliased edge.
bool WeaponIcon(Display& display, const std::string& name, Rgba& icon) {
    Framing f;
    const float tanHalf = std::tan(glm::radians(6.0f));
    for (int pass = 0; pass < 3; ++pass) {
        const Rgba probe = Photograph(display, name, f, glm::vec3(0));
        glm::vec2 lo, hi;
        if (probe.empty() || !Coverage(probe, lo, hi)) {
            std::fprintf(stderr, "hm_make_icons: %s.glb draws nothing\n", name.c_str());
            return false;
        }
        // Centre the weapon and let its longer side fill 86% of the square.
        const float halfView = f.distance * tanHalf;  // metres from the centre to the top edge
        const glm::vec2 centre = (lo + hi) * 0.5f - glm::vec2(0.5f);
        // Rows run top down; the camera's right is the screen's right.
        f.shift += glm::vec2(-centre.x, -centre.y) * 2.0f * halfView * glm::vec2(-1, 1);
        const float extent = std::max(hi.x - lo.x, hi.y - lo.y);
        f.distance *= extent / 0.86f;
    }
    const Rgba black = Photograph(display, name, f, glm::vec3(0));
    const Rgba white = Photograph(display, name, f, glm::vec3(1));
    if (black.empty() || white.empty()) return false;
    Rgba matte(black.size());
    for (std::size_t i = 0; i < black.size(); i += 4) {
        float through = 0;
        for (int c = 0; c < 3; ++c) through += (white[i + c] - black[i + c]) / 255.0f;
        const float a = glm::clamp(1 - through / 3, 0.0f, 1.0f);
        for (int c = 0; c < 3; ++c)
            matte[i + c] = a > 0.004f ? static_cast<std::uint8_t>(std::lround(
                                            glm::clamp(black[i + c] / 255.0f / a, 0.0f, 1.0f) * 255))
                                      : 0;
        matte[i + 3] = static_cast<std::uint8_t>(std::lround(a * 255));
    }
    // A dark outline keeps light blades readable on light panels.
    Painter p(kIcon, kIcon);
    Rgba shadow = matte;
    for (std::size_t i = 0; i < shadow.size(); i += 4) shadow[i] = shadow[i + 1] = shadow[i + 2] = 20;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (dx || dy) p.Blit(shadow, kShot, kShot, glm::vec2(dx * 2.5f, dy * 2.5f), glm::vec2(kIcon));
    p.Blit(matte, kShot, kShot, glm::vec2(0), glm::vec2(kIcon));
    icon = p.Rgba();
    return true;
}

// ---- flat pictures ---------------------------------------------------------------------------------

const glm::vec4 kInk{0.08f, 0.09f, 0.14f, 1};
const glm::vec4 kWhite{1, 1, 1, 1};

// Panels and buttons are drawn for nine-slice stretching: corners of `radius` inside a 96-pixel square.
Painter Panel() {
    Painter p(96, 96);
    const glm::vec2 c(48), half(46);
    p.Fill({0, 0, 0, 0.35f}, [&](glm::vec2 q) { return RoundedBox(q, c + glm::vec2(0, 2), half, 24); });
    p.FillShaded([&](glm::vec2 q) { return RoundedBox(q, c, half - glm::vec2(0, 1), 24); },
                 [](glm::vec2 q) {
                     return glm::mix(glm::vec4(0.2f, 0.25f, 0.42f, 0.96f),
                                     glm::vec4(0.12f, 0.15f, 0.28f, 0.96f), q.y / 96);
                 });
    p.Fill({0.55f, 0.7f, 1, 1},
           [&](glm::vec2 q) { return Ring(RoundedBox(q, c, half - glm::vec2(3, 4), 21), 4); });
    return p;
}

// White, to be tinted by the image colour; a darker lip at the bottom makes it read as pressable.
Painter Button() {
    Painter p(96, 96);
    const glm::vec2 c(48);
    p.Fill({0.55f, 0.55f, 0.58f, 1}, [&](glm::vec2 q) {
        return RoundedBox(q, c + glm::vec2(0, 3), {46, 44}, 28);
    });
    p.FillShaded(
        [&](glm::vec2 q) {
            return RoundedBox(q, c - glm::vec2(0, 2), {46, 43}, 28);
        },
        [](glm::vec2 q) { return glm::mix(kWhite, glm::vec4(0.86f, 0.86f, 0.88f, 1), q.y / 96); });
    p.Fill({1, 1, 1, 0.5f}, [&](glm::vec2 q) { return RoundedBox(q, {48, 22}, {36, 8}, 8); });
    p.Fill({0.3f, 0.3f, 0.34f, 1}, [&](glm::vec2 q) {
        return Ring(RoundedBox(q, c, {46.5f, 46.5f}, 28), 2.5f);
    });
    return p;
}

Painter Slot(bool selected) {
    Painter p(96, 96);
    const glm::vec2 c(48);
    p.Fill(selected ? glm::vec4(0.98f, 0.86f, 0.3f, 1) : glm::vec4(0.3f, 0.36f, 0.52f, 1), [&](glm::vec2 q) {
        return RoundedBox(q, c, {46, 46}, 18);
    });
    p.FillShaded(
        [&](glm::vec2 q) {
            return RoundedBox(q, c, {40, 40}, 13);
        },
        [&](glm::vec2 q) {
            const glm::vec4 top =
                selected ? glm::vec4(0.45f, 0.55f, 0.85f, 1) : glm::vec4(0.24f, 0.29f, 0.45f, 1);
            return glm::mix(top, top * glm::vec4(0.7f, 0.7f, 0.7f, 1), q.y / 96);
        });
    return p;
}

// Kept clear of the picture's edges (outline included), so that stretching and filtering never
// bring the feet in at the top.
float ManShape(glm::vec2 q) {
    float d = Circle(q, {64, 24}, 14);
    d = Union(d, RoundedBox(q, {64, 60}, {16, 22}, 9));
    d = Union(d, Segment(q, {51, 45}, {38, 76}, 6.5f));
    d = Union(d, Segment(q, {77, 45}, {90, 76}, 6.5f));
    d = Union(d, Segment(q, {57, 80}, {53, 110}, 7.5f));
    d = Union(d, Segment(q, {71, 80}, {75, 110}, 7.5f));
    return d;
}

Painter Man(bool dead) {
    Painter p(128, 128);
    p.Fill(kInk, [](glm::vec2 q) { return ManShape(q) - 4; });
    p.Fill(dead ? glm::vec4(0.5f, 0.5f, 0.55f, 1) : glm::vec4(0.95f, 0.3f, 0.22f, 1), ManShape);
    return p;
}

Painter Cross() {
    Painter p(128, 128);
    const auto shape = [](glm::vec2 q) {
        return Union(Segment(q, {22, 22}, {106, 106}, 12), Segment(q, {106, 22}, {22, 106}, 12));
    };
    p.Fill({1, 1, 1, 1}, [&](glm::vec2 q) { return shape(q) - 5; });
    p.Fill({0.9f, 0.08f, 0.08f, 1}, shape);
    return p;
}

Painter Lock() {
    Painter p(128, 128);
    const auto shackle = [](glm::vec2 q) {
        const float arc = Ring(Circle(q, {64, 50}, 24), 11);
        return Union(Cut(arc, RoundedBox(q, {64, 80}, {40, 30}, 0)),
                     Union(Segment(q, {40, 50}, {40, 66}, 5.5f), Segment(q, {88, 50}, {88, 66}, 5.5f)));
    };
    const auto body = [](glm::vec2 q) { return RoundedBox(q, {64, 88}, {36, 28}, 8); };
    p.Fill(kInk, [&](glm::vec2 q) { return Union(shackle(q), body(q)) - 4; });
    p.Fill({0.78f, 0.8f, 0.86f, 1}, shackle);
    p.FillShaded(body, [](glm::vec2 q) {
        return glm::mix(glm::vec4(1, 0.85f, 0.3f, 1), glm::vec4(0.85f, 0.6f, 0.12f, 1), (q.y - 60) / 56);
    });
    p.Fill(kInk, [](glm::vec2 q) {
        return Union(Circle(q, {64, 84}, 7), Segment(q, {64, 86}, {64, 100}, 3.5f));
    });
    return p;
}

// The money: a cut gem, facets in three shades of cyan.
Painter Gem() {
    Painter p(128, 128);
    const std::vector<glm::vec2> outline{{34, 22}, {94, 22}, {118, 48}, {64, 114}, {10, 48}};
    p.Fill(kInk, [&](glm::vec2 q) { return Polygon(q, outline) - 4; });
    const std::vector<std::pair<std::vector<glm::vec2>, glm::vec4>> facets{
        {{{34, 22}, {94, 22}, {80, 48}, {48, 48}}, {0.7f, 1, 1, 1}},
        {{{34, 22}, {48, 48}, {10, 48}}, {0.35f, 0.85f, 0.95f, 1}},
        {{{94, 22}, {118, 48}, {80, 48}}, {0.35f, 0.85f, 0.95f, 1}},
        {{{10, 48}, {48, 48}, {64, 114}}, {0.12f, 0.6f, 0.85f, 1}},
        {{{48, 48}, {80, 48}, {64, 114}}, {0.25f, 0.75f, 0.95f, 1}},
        {{{80, 48}, {118, 48}, {64, 114}}, {0.08f, 0.45f, 0.75f, 1}},
    };
    for (const auto& [poly, colour] : facets)
        p.Fill(colour, [&](glm::vec2 q) { return Polygon(q, poly) - 0.4f; });
    p.Fill({1, 1, 1, 0.85f}, [](glm::vec2 q) { return Segment(q, {40, 30}, {52, 30}, 3); });
    return p;
}

// Level kinds, light on a dark rim so the level line's colours tint them.
Painter LevelSimple() {
    Painter p(96, 96);
    p.Fill(kInk, [](glm::vec2 q) { return Circle(q, {48, 48}, 40); });
    p.Fill(kWhite, [](glm::vec2 q) { return Circle(q, {48, 48}, 33); });
    return p;
}

std::vector<glm::vec2> Star(glm::vec2 c, float outer, float inner, int points) {
    std::vector<glm::vec2> v;
    for (int i = 0; i < points * 2; ++i) {
        const float a = glm::pi<float>() * i / points - glm::half_pi<float>();
        const float r = i % 2 ? inner : outer;
        v.push_back(c + r * glm::vec2(std::cos(a), std::sin(a)));
    }
    return v;
}

Painter LevelBonus() {
    Painter p(96, 96);
    const auto star = Star({48, 50}, 44, 20, 5);
    p.Fill(kInk, [&](glm::vec2 q) { return Polygon(q, star) - 4; });
    p.Fill(kWhite, [&](glm::vec2 q) { return Polygon(q, star) + 1; });
    return p;
}

Painter LevelBoss() {
    Painter p(96, 96);
    const auto skull = [](glm::vec2 q) {
        return Union(Circle(q, {48, 40}, 30), RoundedBox(q, {48, 70}, {18, 16}, 5));
    };
    const auto holes = [](glm::vec2 q) {
        float d = Union(Circle(q, {36, 42}, 8.5f), Circle(q, {60, 42}, 8.5f));
        d = Union(d, Polygon(q, {{48, 54}, {42, 64}, {54, 64}}));
        d = Union(d, Union(RoundedBox(q, {42, 80}, {1.5f, 6}, 1), RoundedBox(q, {54, 80}, {1.5f, 6}, 1)));
        return d;
    };
    p.Fill(kInk, [&](glm::vec2 q) { return skull(q) - 4; });
    p.Fill(kWhite, [&](glm::vec2 q) { return Cut(skull(q), holes(q)); });
    return p;
}

// The bonus offer's pictures: the weapon on a golden burst.
Painter BonusBadge(const Rgba& weapon) {
    Painter p(256, 256);
    const auto burst = Star({128, 128}, 124, 96, 16);
    p.Fill({0.98f, 0.62f, 0.12f, 1}, [&](glm::vec2 q) { return Polygon(q, burst); });
    p.FillShaded(
        [](glm::vec2 q) {
            return Circle(q, {128, 128}, 92);
        },
        [](glm::vec2 q) {
            return glm::mix(glm::vec4(1, 0.93f, 0.45f, 1), glm::vec4(1, 0.75f, 0.2f, 1), q.y / 256);
        });
    p.Blit(weapon, kIcon, kIcon, {28, 28}, {200, 200});
    return p;
}

Painter Needle() {
    Painter p(48, 80);
    const std::vector<glm::vec2> arrow{{24, 4}, {44, 36}, {31, 36}, {31, 76}, {17, 76}, {17, 36}, {4, 36}};
    p.Fill(kInk, [&](glm::vec2 q) { return Polygon(q, arrow) - 3; });
    p.Fill(kWhite, [&](glm::vec2 q) { return Polygon(q, arrow); });
    return p;
}

// Red at the edges of the screen, clear in the middle: the flash of a blow.
Painter Flash() {
    Painter p(128, 128);
    p.FillShaded([](glm::vec2) { return -1.0f; },
                 [](glm::vec2 q) {
                     const glm::vec2 e = glm::abs(q / 64.0f - glm::vec2(1));
                     const float edge = glm::clamp((std::max(e.x, e.y) - 0.55f) / 0.45f, 0.0f, 1.0f);
                     return glm::vec4(0.95f, 0.05f, 0.05f, edge * edge * 0.9f);
                 });
    return p;
}

// The drag hint: a fingertip with arrows to either side.
Painter Hand() {
    Painter p(256, 128);
    const auto arrows = [](glm::vec2 q) {
        float d = Segment(q, {30, 64}, {226, 64}, 6);
        d = Union(d, Polygon(q, {{8, 64}, {40, 40}, {40, 88}}));
        d = Union(d, Polygon(q, {{248, 64}, {216, 40}, {216, 88}}));
        return d;
    };
    p.Fill(kInk, [&](glm::vec2 q) { return arrows(q) - 4; });
    p.Fill(kWhite, arrows);
    p.Fill(kInk, [](glm::vec2 q) { return Circle(q, {128, 64}, 34); });
    p.Fill({1, 0.85f, 0.7f, 1}, [](glm::vec2 q) { return Circle(q, {128, 64}, 28); });
    p.Fill({1, 1, 1, 0.7f}, [](glm::vec2 q) { return Circle(q, {120, 56}, 8); });
    return p;
}

// Restart: a circular arrow.
Painter Restart() {
    Painter p(96, 96);
    const auto shape = [](glm::vec2 q) {
        const glm::vec2 v = q - glm::vec2(48);
        const float angle = std::atan2(v.y, v.x);  // the gap at the top right
        float arc = Ring(glm::length(v) - 28, 11);
        if (angle > -1.3f && angle < -0.25f) arc = std::max(arc, 4.0f);
        return Union(arc, Polygon(q, {{62, 4}, {84, 26}, {56, 34}}));
    };
    p.Fill(kInk, [&](glm::vec2 q) { return shape(q) - 4; });
    p.Fill(kWhite, shape);
    return p;
}

// A play triangle for the start button, and a little bag for the shop button.
Painter PlayArrow() {
    Painter p(96, 96);
    const std::vector<glm::vec2> tri{{28, 16}, {80, 48}, {28, 80}};
    p.Fill(kWhite, [&](glm::vec2 q) { return Polygon(q, tri) - 3; });
    return p;
}

Painter Circle96() {
    Painter p(96, 96);
    p.Fill(kWhite, [](glm::vec2 q) { return Circle(q, {48, 48}, 46); });
    return p;
}

// The advertisement icon of the money and shop buttons: a film frame with a play mark.
Painter AdMark() {
    Painter p(96, 96);
    p.Fill(kInk, [](glm::vec2 q) { return RoundedBox(q, {48, 48}, {44, 34}, 10); });
    p.Fill(kWhite, [](glm::vec2 q) { return RoundedBox(q, {48, 48}, {38, 28}, 7); });
    p.Fill(kInk, [](glm::vec2 q) { return Polygon(q, {{38, 32}, {64, 48}, {38, 64}}); });
    return p;
}

// The kit sandbox's flip-book: five 64-pixel frames stacked top to bottom, a clock hand a fifth of a turn
// further round in each, on a background that darkens frame by frame, so every frame is told apart.
Painter FlipBook() {
    constexpr int kFrame = 64, kFrames = 5;
    Painter p(kFrame, kFrame * kFrames);
    for (int k = 0; k < kFrames; ++k) {
        const glm::vec2 c(kFrame * 0.5f, kFrame * (k + 0.5f));
        const float shade = 0.9f - 0.15f * static_cast<float>(k);
        p.Fill(glm::vec4(shade, shade * 0.8f, 0.3f, 1),
               [&](glm::vec2 q) { return RoundedBox(q, c, glm::vec2(kFrame * 0.5f - 1), 6); });
        p.Fill(kInk, [&](glm::vec2 q) { return Ring(Circle(q, c, 24), 5); });
        const float a = glm::radians(72.0f * static_cast<float>(k));
        const glm::vec2 tip = c + glm::vec2(std::sin(a), -std::cos(a)) * 20.0f;
        p.Fill(kInk, [&](glm::vec2 q) { return Segment(q, c, tip, 4); });
    }
    return p;
}

bool Save(const Painter& p, const fs::path& dir, const std::string& name) {
    return p.SavePng((dir / (name + ".png")).string());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: hm_make_icons <generated content dir> <weapon names...>\n");
        return 2;
    }
    const fs::path root = argv[1];
    const fs::path ui = root / "sprites" / "ui", weapons = root / "sprites" / "weapons";
    std::error_code ec;
    fs::create_directories(ui, ec);
    fs::create_directories(weapons, ec);

    RegisterRenderTypes();
    Assets::SetContentRoot(root);
    Assets::SetGeneratedRoot(root);

    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    DisplayOptions o;
    o.width = o.height = kShot;
    o.mode = DisplayMode::Offscreen;
    o.vsync = false;
    auto display = Display::Create(o);
    if (!display || display->IsNull()) {
        std::fprintf(stderr,
                     "hm_make_icons: no offscreen GL ES 3 surface to photograph the weapons on "
                     "(Mesa's llvmpipe: libgl1-mesa-dri, libegl-mesa0)\n");
        return 1;
    }

    bool ok = true;
    std::map<std::string, Rgba> shots;
    for (int i = 2; i < argc; ++i) {
        const std::string name = argv[i];
        Rgba icon;
        if (!WeaponIcon(*display, name, icon)) {
            ok = false;
            continue;
        }
        Painter p(kIcon, kIcon);
        p.Blit(icon, kIcon, kIcon, glm::vec2(0), glm::vec2(kIcon));
        ok &= Save(p, weapons, name);
        shots[name] = std::move(icon);
    }

    ok &= Save(Panel(), ui, "panel");
    ok &= Save(Button(), ui, "button");
    ok &= Save(Slot(true), ui, "slot_selected");
    ok &= Save(Slot(false), ui, "slot_unselected");
    ok &= Save(Man(false), ui, "man_alive");
    ok &= Save(Man(true), ui, "man_dead");
    ok &= Save(Cross(), ui, "cross");
    ok &= Save(Lock(), ui, "lock");
    ok &= Save(Gem(), ui, "gem");
    ok &= Save(LevelSimple(), ui, "level_simple");
    ok &= Save(LevelBonus(), ui, "level_bonus");
    ok &= Save(LevelBoss(), ui, "level_boss");
    ok &= Save(Needle(), ui, "needle");
    ok &= Save(Flash(), ui, "damage_flash");
    ok &= Save(Hand(), ui, "drag_hint");
    ok &= Save(Restart(), ui, "restart");
    ok &= Save(PlayArrow(), ui, "play");
    ok &= Save(Circle96(), ui, "circle");
    ok &= Save(AdMark(), ui, "ad_mark");
    const fs::path kit = root / "sprites" / "kit";
    fs::create_directories(kit, ec);
    ok &= Save(FlipBook(), kit, "flipbook");
    for (const char* kind : {"katana", "cleaner", "spear"}) {
        auto it = shots.find(kind);
        if (it == shots.end()) continue;
        ok &= Save(BonusBadge(it->second), ui, std::string("bonus_") + kind);
    }
    return ok ? 0 : 1;
}
