#include <gtest/gtest.h>

#include <stb_image.h>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Log.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Overlay.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/render/Skybox.h"
#include "engine/render/TrailRenderer.h"
#include "tests/engine/render/RenderFixture.h"

namespace hm::test {
namespace {

const glm::vec4 kRed{1, 0, 0, 1}, kGreen{0, 1, 0, 1}, kBlue{0, 0, 1, 1}, kBlack{0, 0, 0, 1};

TEST_F(RenderFixture, ColouredMeshCoversTheMiddleAndLeavesTheEdgesClear) {
    AddMesh(Mesh::Cube(), {0, 0, 5}, kRed);
    Draw();
    EXPECT_THAT(Center(), NearColor(kRed, 0.02f));
    EXPECT_THAT(At(2, 2), NearColor(kBlack, 0.02f));
}

TEST_F(RenderFixture, ObjectsRightOfTheCameraDrawOnTheRightHalf) {
    // The camera's right (+X) must be the screen's right, or every scene comes out mirrored.
    AddMesh(Mesh::Cube(0.5f), {1, 0, 5}, kGreen);
    Draw();
    // Both halves are checked: a mirrored image would swap the two results, and a cube covering
    // the whole view would fail the second.
    EXPECT_THAT(At(display->Size().x * 3 / 4, display->Size().y / 2), NearColor(kGreen, 0.02f));
    EXPECT_THAT(At(display->Size().x / 4, display->Size().y / 2), NearColor(kBlack, 0.02f));
}

TEST_F(RenderFixture, CullingMaskHidesLayersTheCameraDoesNotSee) {
    AddMesh(Mesh::Cube(), {0, 0, 5}, kRed, ShaderKind::Unlit, 8);
    camera->cullingMask = ~(1 << 8);
    Draw();
    EXPECT_THAT(Center(), NearColor(kBlack, 0.02f));
    // The same cube must now appear, which proves that the mask hid it above and not its position
    // or material.
    camera->cullingMask = 1 << 8;
    Draw();
    EXPECT_THAT(Center(), NearColor(kRed, 0.02f));
}

TEST_F(RenderFixture, WeaponCameraDrawsOverTheSceneAfterClearingDepth) {
    constexpr int kWeaponLayer = 9;
    camera->cullingMask = ~(1 << kWeaponLayer);
    AddMesh(Mesh::Cube(3), {0, 0, 3}, kBlue);  // a wall filling the scene camera's view
    // The weapon sits behind the wall in depth, yet must show.
    AddMesh(Mesh::Cube(0.5f), {0, 0, 6}, kRed, ShaderKind::Unlit, kWeaponLayer);
    GameObject* wo = scene().CreateObject("WeaponCamera");
    auto* weapon = wo->AddComponent<Camera>();
    // Clearing depth alone keeps the colours of the scene camera but forgets its wall at z = 3, so
    // the cube at z = 6 passes the depth test.
    weapon->clearFlags = ClearMode::DepthOnly;
    weapon->cullingMask = 1 << kWeaponLayer;
    // This depth orders the cameras and has nothing to do with distance: the higher value draws
    // later.
    weapon->depth = 1;
    Draw();
    EXPECT_THAT(Center(), NearColor(kRed, 0.02f));
    // Near the top edge, outside the small cube, the wall must survive, so the second camera may
    // not have cleared colour.
    EXPECT_THAT(At(display->Size().x / 2, 8), NearColor(kBlue, 0.02f));
    weapon->depth = -1;  // drawn first, the scene camera's clear wipes it
    Draw();
    EXPECT_THAT(Center(), NearColor(kBlue, 0.02f));
}

TEST_F(RenderFixture, DirectionalLightLightsFacingSurfacesAndCastsShadows) {
    auto* floor = AddMesh(Mesh::Plane(20), {0, -1, 6}, glm::vec4(1), ShaderKind::Lit);
    // With the floor casting nothing, any dark patch on it comes from the cube.
    floor->castShadows = false;
    AddMesh(Mesh::Cube(1), {0, 0.5f, 6}, glm::vec4(1), ShaderKind::Lit);
    GameObject* lo = scene().CreateObject("Sun");
    // Light moves 0.5 towards the camera for each unit it falls. The cube's centre is 1.5 above
    // the floor, so its shadow lands 0.75 nearer, at z = 5.25.
    lo->transform()->SetForward({0.0f, -1.0f, -0.5f});  // the shadow falls towards the camera
    auto* light = lo->AddComponent<Light>();
    light->shadowStrength = 1;
    camObject->transform()->SetPosition({0, 3, 0});
    camObject->transform()->LookAt({0, -1, 6});
    Draw();
    // The floor straight under the cube is in its shadow; the floor beside it is lit.
    const glm::vec3 beside = camera->WorldToScreenPoint({2.5f, -1, 6});
    const int h = display->Size().y;
    // This point lies on the near side of the shadow, where the cube does not block the camera's
    // view of the floor.
    const glm::vec3 front = camera->WorldToScreenPoint({0, -1, 4.8f});
    const float shadowed = At(int(front.x), h - 1 - int(front.y)).r;
    const float lit = At(int(beside.x), h - 1 - int(beside.y)).r;
    EXPECT_GT(lit, 0.8f);
    // The shadow is judged against the lit floor, not against black, so some remaining ambient
    // light does not fail the test.
    EXPECT_LT(shadowed, lit - 0.3f);
}

// Two bars, one per bone; moving the second bone must move only its bar.
std::shared_ptr<Mesh> TwoBoneMesh() {
    auto m = std::make_shared<Mesh>();
    auto lower = Mesh::Cube(0.4f), upper = Mesh::Cube(0.4f);
    for (int part = 0; part < 2; ++part) {
        const auto& src = part == 0 ? *lower : *upper;
        // Taken before this part's vertices are appended, so its indices can be shifted past the
        // earlier ones. If the first cube had 24 vertices, index 0 of the second would become 24.
        const auto base = static_cast<std::uint32_t>(m->positions.size());
        for (const auto& p : src.positions) {
            m->positions.push_back(p + glm::vec3(0, part == 0 ? -0.5f : 0.5f, 0));
            // All the weight is in the first slot, so the zero indices in the other three slots
            // have no effect.
            m->boneWeights.push_back({1, 0, 0, 0});
            m->boneIndices.push_back({static_cast<std::uint16_t>(part), 0, 0, 0});
        }
        m->normals.insert(m->normals.end(), src.normals.begin(), src.normals.end());
        for (auto i : src.indices) m->indices.push_back(base + i);
    }
    // Bone 0 at the origin, bone 1 at y = 0.5 in the bind pose.
    m->bindPoses = {glm::mat4(1), glm::translate(glm::mat4(1), glm::vec3(0, -0.5f, 0))};
    m->RecalculateBounds();
    return m;
}

TEST_F(RenderFixture, SkinnedMeshFollowsItsBonesOnTheGpu) {
    GameObject* root = scene().CreateObject("Character");
    root->transform()->SetPosition({0, 0, 5});
    GameObject* b0 = scene().CreateObject("Hips", root->transform());
    GameObject* b1 = scene().CreateObject("Arm", b0->transform());
    // This matches the bind pose, so the mesh starts undeformed: a vertex at y = 0.5 goes to 0 in
    // bone space and back to 0.5.
    b1->transform()->SetLocalPosition({0, 0.5f, 0});
    auto* smr = root->AddComponent<SkinnedMeshRenderer>();
    smr->sharedMesh = TwoBoneMesh();
    // The order must match bindPoses and the boneIndices of the mesh: entry 0 moves the lower bar,
    // entry 1 the upper.
    smr->bones = {b0->transform(), b1->transform()};
    smr->rootBone = b0->transform();
    smr->SetSharedMaterial(Material::Make(kGreen, ShaderKind::Unlit));
    Draw();
    const auto px = [&](glm::vec3 world) {
        const glm::vec3 s = camera->WorldToScreenPoint(world);
        return At(int(s.x), display->Size().y - 1 - int(s.y));
    };
    EXPECT_THAT(px({0, 0.5f, 5}), NearColor(kGreen, 0.02f));
    // Empty before the move, so green here later can only come from the arm's bar.
    EXPECT_THAT(px({1.2f, 0.5f, 5}), NearColor(kBlack, 0.02f));
    // Pose: the arm bone slides right; its bar goes with it, the hips' bar stays.
    b1->transform()->SetLocalPosition({1.2f, 0.5f, 0});
    Draw();
    EXPECT_THAT(px({1.2f, 0.5f, 5}), NearColor(kGreen, 0.02f));
    EXPECT_THAT(px({0, 0.5f, 5}), NearColor(kBlack, 0.02f));
    EXPECT_THAT(px({0, -0.5f, 5}), NearColor(kGreen, 0.02f));
}

TEST_F(RenderFixture, ParticleBurstShowsAndFadesAway) {
    GameObject* o = scene().CreateObject("Sparks");
    o->transform()->SetPosition({0, 0, 5});
    auto* ps = o->AddComponent<ParticleSystem>();
    ps->playOnAwake = false;
    // At this speed a particle travels about 0.2 * 0.5 = 0.1 units in its life, which keeps the
    // burst around the centre pixel.
    ps->startSpeed = 0.2f;
    ps->startSize = 0.6f;
    ps->startLifetime = 0.5f;
    ps->duration = 0.1f;
    ps->startColor = kRed;
    // One burst of 60 particles at time 0.
    ps->bursts = {{0, 60}};
    ps->SetSharedMaterial(Material::Make(glm::vec4(1), ShaderKind::Transparent));
    ps->Play();
    EXPECT_TRUE(ps->IsPlaying());
    Draw();
    EXPECT_EQ(ps->ParticleCount(), 60);
    EXPECT_GT(Center().r, 0.5f);
    // The frames must outlast the 0.1 s duration plus the 0.5 s lifetime. At 1/60 s a frame, 40
    // frames make about 0.67 s.
    fixture.Frames(40);
    EXPECT_FALSE(ps->IsPlaying());
    Draw();
    EXPECT_THAT(Center(), NearColor(kBlack, 0.02f));
}

// A world-space emitter that moves fast lays its steady emission along its path (a blade's trail), and
// a particle without a material is drawn as a soft dot: brightest in its middle.
TEST_F(RenderFixture, MovingEmitterLeavesAStreakOfSoftDots) {
    GameObject* o = scene().CreateObject("Trail");
    o->transform()->SetPosition({-2, 0, 5});
    auto* ps = o->AddComponent<ParticleSystem>();
    ps->playOnAwake = false;
    ps->looping = true;
    // Without speed of their own, particles stay where they were emitted, so their bounds trace
    // the emitter's path.
    ps->startSpeed = 0;
    ps->startLifetime = 1;
    ps->rateOverTime = 600;
    ps->maxParticles = 100;
    ps->shape = ParticleShape::Point;
    ps->Play();
    // Runs one step at x = -2 to give the coming move a starting point.
    fixture.Frames(1);
    ps->Clear();  // only what the move itself emits is left to look at
    o->transform()->SetPosition({2, 0, 5});
    fixture.Frames(1);
    // The start gets the wider tolerance because the first particle may lie a little way along. At
    // 1/60 s a step, 10 particles share 4 units, so the first could sit at -1.6.
    EXPECT_NEAR(ps->WorldBounds().min.x, -2, 0.5f);
    EXPECT_NEAR(ps->WorldBounds().max.x, 2, 0.1f);

    o->transform()->SetPosition({0, 0, 5});
    ps->startSize = 1.5f;
    // With the rate at zero, the single emitted particle is the only one in the picture. Its size
    // is set before Emit() because it applies at birth.
    ps->rateOverTime = 0;
    ps->Clear();
    ps->Emit(1);
    Draw();
    const float middle = Center().r;
    EXPECT_GT(middle, 0.5f);
    const glm::ivec2 size = display->Size();
    // The offset applies to both axes: for a height of 100 it is 10 each way, about 14 pixels
    // diagonally. A plain square would be as bright there as in its middle.
    const int off = size.y / 10;  // towards the dot's corner, outside its round edge
    EXPECT_LT(At(size.x / 2 + off, size.y / 2 + off).r, middle * 0.5f) << "the dot's corner fades out";
}

// A moving edge leaves one continuous strip between where it stood, no gaps between the places it
// kept, fading out at its tail; once it stops emitting the strip is gone within its time.
TEST_F(RenderFixture, MovingEdgeLeavesAContinuousRibbon) {
    GameObject* o = scene().CreateObject("Blade");
    o->transform()->SetPosition({-2, 0, 5});
    auto* trail = o->AddComponent<TrailRenderer>();
    trail->edgeStart = {0, -0.5f, 0};
    trail->edgeEnd = {0, 0.5f, 0};
    trail->time = 1;
    trail->tailWidth = 1;
    trail->startColor = trail->endColor = glm::vec4(1);
    for (int i = 0; i <= 8; ++i) {
        o->transform()->SetPosition({-2 + 0.5f * static_cast<float>(i), 0, 5});
        fixture.Frames(1);
    }
    EXPECT_EQ(trail->SampleCount(), 9u);
    EXPECT_NEAR(trail->WorldBounds().min.x, -2, 1e-4f);
    Draw();
    const glm::ivec2 size = display->Size();
    // Across the whole sweep, at the height of the edge's middle: lit everywhere, between places too.
    for (int x = size.x / 4; x <= size.x * 3 / 4; x += size.x / 40)
        EXPECT_GT(At(x, size.y / 2).r, 0.5f) << "x " << x;
    EXPECT_LT(At(size.x / 2, size.y / 10).r, 0.1f) << "above the edge nothing is drawn";
    trail->emitting = false;
    fixture.Frames(70);
    EXPECT_EQ(trail->SampleCount(), 0u);
    Draw();
    EXPECT_THAT(Center(), NearColor(kBlack, 0.02f));
}

TEST_F(RenderFixture, RenderTextureShowsOnASurface) {
    // A second camera films a red cube far off to the side into a texture ...
    AddMesh(Mesh::Cube(), {100, 0, 5}, kRed);
    GameObject* co = scene().CreateObject("Monitor camera");
    // The offset matches the cube's, so this camera sees it straight ahead, while the main camera
    // is too far away to have it in view.
    co->transform()->SetPosition({100, 0, 0});
    auto* filming = co->AddComponent<Camera>();
    filming->clearFlags = ClearMode::SolidColor;
    filming->backgroundColor = kBlue;
    filming->targetTexture = RenderTexture::Create(64, 64);
    // ... that a quad in front of the main camera shows: red in the middle, blue at the edge.
    auto* screen = AddMesh(Mesh::Quad(2.0f), {0, 0, 1.5f}, glm::vec4(1));
    screen->GetMaterial()->mainTexture = filming->targetTexture;
    // Makes the quad visible whichever way its face points.
    screen->GetMaterial()->doubleSided = true;
    Draw();
    EXPECT_THAT(Center(), NearColor(kRed, 0.05f));
    // Blue here must come from the texture, since the main camera's own background is black.
    const glm::vec3 edge = camera->WorldToScreenPoint({0, 0.7f, 1.5f});
    EXPECT_THAT(At(int(edge.x), display->Size().y - 1 - int(edge.y)), NearColor(kBlue, 0.05f));
}

TEST_F(RenderFixture, ARenderTextureWithASixteenBitDepthBufferHidesWhatIsBehind) {
    // Drawn far to near, so only the depth buffer keeps the far red cube behind the near green one.
    AddMesh(Mesh::Cube(), {100, 0, 3}, kGreen);
    AddMesh(Mesh::Cube(), {100, 0, 6}, kRed);
    GameObject* co = scene().CreateObject("Monitor camera");
    co->transform()->SetPosition({100, 0, 0});
    auto* filming = co->AddComponent<Camera>();
    filming->targetTexture = RenderTexture::Create(64, 64, 16);
    EXPECT_EQ(filming->targetTexture->DepthBits(), 16);
    auto* screen = AddMesh(Mesh::Quad(2.0f), {0, 0, 1.5f}, glm::vec4(1));
    screen->GetMaterial()->mainTexture = filming->targetTexture;
    screen->GetMaterial()->doubleSided = true;
    Draw();
    EXPECT_THAT(Center(), NearColor(kGreen, 0.05f));
}

TEST_F(RenderFixture, SkyGradientFillsTheBackground) {
    camera->clearFlags = ClearMode::Sky;
    auto* sky = scene().CreateObject("Sky")->AddComponent<Skybox>();
    sky->material = Material::Make(glm::vec4(1), ShaderKind::Sky);
    sky->material->skyTop = kBlue;
    // Top and horizon share one colour, so the upper check does not depend on where the gradient
    // blends.
    sky->material->skyHorizon = kBlue;
    sky->material->skyBottom = kGreen;
    camObject->transform()->LookAt({0, 1, 1});  // tilted up: the top of the view is sky
    Draw();
    EXPECT_THAT(At(display->Size().x / 2, 2), NearColor(kBlue, 0.05f));
    camObject->transform()->LookAt({0, -1, 1});
    Draw();
    // The lowest rows look down most steeply, so they are furthest from the horizon colour.
    EXPECT_THAT(At(display->Size().x / 2, display->Size().y - 3), NearColor(kGreen, 0.05f));
}

TEST_F(RenderFixture, LineRunsFromStartToEndColour) {
    auto* line = scene().CreateObject("Line")->AddComponent<LineRenderer>();
    // The line is long enough to run past both sides of the view, so the outermost columns still
    // fall on it.
    line->positions = {{-3, 0, 5}, {3, 0, 5}};
    line->startWidth = line->endWidth = 0.5f;
    line->startColor = kRed;
    line->endColor = kGreen;
    Draw();
    const int y = display->Size().y / 2;
    const glm::vec4 left = At(4, y), right = At(display->Size().x - 5, y);
    // The columns read are not the line's exact ends, so the colours are already slightly mixed. A
    // tenth of the way along, an even blend gives red 0.9 and green 0.1.
    EXPECT_GT(left.r, 0.7f);
    EXPECT_LT(left.g, 0.3f);
    EXPECT_GT(right.g, 0.7f);
    EXPECT_LT(right.r, 0.3f);
}

TEST_F(RenderFixture, OverlayQuadsDrawOverTheSceneInPixelsFromTheTopLeft) {
    AddMesh(Mesh::Cube(), {0, 0, 5}, kRed);
    OverlayQuad q;
    // Corners go round the quad from the top left, with y growing downwards.
    q.corners[0] = {0, 0};
    q.corners[1] = {20, 0};
    q.corners[2] = {20, 10};
    q.corners[3] = {0, 10};
    q.color = kGreen;
    Overlay::Of(scene()).Add(q);
    EXPECT_EQ(Overlay::Of(scene()).ScreenSize(), display->Size());
    Draw();
    EXPECT_THAT(At(5, 5), NearColor(kGreen, 0.02f));
    // Row 15 is below the 10 pixel high quad, so the scene's background must show.
    EXPECT_THAT(At(5, 15), NearColor(kBlack, 0.02f));
    EXPECT_TRUE(Overlay::Of(scene()).Quads().empty());  // cleared once drawn
}

TEST_F(RenderFixture, MissingTextureLogsTheFileAndShowsMagenta) {
    // The capture has to exist before the load, which is where the error is logged.
    LogCapture log;
    auto* r = AddMesh(Mesh::Cube(), {0, 0, 5}, glm::vec4(1));
    r->GetMaterial()->mainTexture = Texture::Load("/nonexistent/wood.png");
    EXPECT_TRUE(log.Contains("/nonexistent/wood.png"));
    // Exactly one error: the failure must not be reported twice.
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
    Draw();
    // The material is white, so the placeholder colour arrives untinted.
    EXPECT_THAT(Center(), NearColor(glm::vec4(1, 0, 1, 1), 0.02f));
}

TEST_F(RenderFixture, ScreenshotIsThePngOfTheFrame) {
    AddMesh(Mesh::Cube(), {0, 0, 5}, kRed);
    Draw();
    TempDir dir;
    const std::string path = (dir.Path() / "shot.png").string();
    ASSERT_TRUE(display->SaveScreenshot(path));
    int w = 0, h = 0, c = 0;
    // Asking for 4 channels gives RGBA whatever the file stores, to match the layout of the
    // frame's pixels.
    stbi_uc* data = stbi_load(path.c_str(), &w, &h, &c, 4);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(glm::ivec2(w, h), display->Size());
    // PNG is lossless, so the bytes must match exactly, including the order of the rows.
    EXPECT_TRUE(std::equal(pixels.begin(), pixels.end(), data));
    stbi_image_free(data);
    LogCapture log;
    // The folder does not exist, so saving must return false and name the path in the log.
    EXPECT_FALSE(display->SaveScreenshot("/nonexistent-dir/shot.png"));
    EXPECT_TRUE(log.Contains("/nonexistent-dir/shot.png"));
}

}  // namespace
}  // namespace hm::test
