/*
 * Draws small scenes and checks what came out by visibility flags, draw and triangle counts, and
 * pixels read back from the display. Tests on RenderFixture place meshes before its camera, call
 * Draw and then look, since visibility and counts describe the last frame drawn. SceneFileTest
 * adds a temporary content root, so scenes and materials can be written as files and loaded
 * through Assets. The content, generated and controller search roots are shared state and are put
 * back after use.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include "engine/animation/AnimatorController.h"
#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "engine/render/LODGroup.h"
#include "engine/render/Skybox.h"
#include "tests/engine/render/RenderFixture.h"

namespace hm::test {
namespace {

TEST_F(RenderFixture, FrustumCullingSkipsWhatTheCameraCannotSee) {
    auto* ahead = AddMesh(Mesh::Cube(), {0, 0, 5}, glm::vec4(1));
    auto* behind = AddMesh(Mesh::Cube(), {0, 0, -5}, glm::vec4(1));
    auto* aside = AddMesh(Mesh::Cube(), {50, 0, 5}, glm::vec4(1));
    // Straight ahead, so only its distance can rule it out.
    auto* far = AddMesh(Mesh::Cube(), {0, 0, 900}, glm::vec4(1));
    // A big object whose centre is off screen but whose edge reaches into the view still draws.
    auto* edge = AddMesh(Mesh::Cube(20), {12, 0, 10}, glm::vec4(1));
    Draw();
    EXPECT_TRUE(ahead->IsVisible());
    EXPECT_FALSE(behind->IsVisible());
    EXPECT_FALSE(aside->IsVisible());
    EXPECT_FALSE(far->IsVisible());
    // With a side of 20 around x = 12 and z = 10, the cube spans x from 2 to 22 and z from 0 to
    // 20; a check of its centre alone would drop it.
    EXPECT_TRUE(edge->IsVisible());
    // The two draws are ahead and edge; the three culled cubes must cost none.
    EXPECT_EQ(RenderSystem::Of(scene()).LastFrame().drawCalls, 2);
    // Half a turn about the vertical axis swaps which of the two cubes on the z axis is in view.
    camObject->transform()->SetEulerAngles({0, 180, 0});
    Draw();
    EXPECT_TRUE(behind->IsVisible());
    EXPECT_FALSE(ahead->IsVisible());
}

TEST_F(RenderFixture, LodGroupShowsOneLevelByDistance) {
    auto* fine = AddMesh(Mesh::Sphere(), {0, 0, 0}, glm::vec4(1));
    auto* coarse = AddMesh(Mesh::Cube(), {0, 0, 0}, glm::vec4(1));
    GameObject* g = scene().CreateObject("Tree");
    fine->transform()->SetParent(g->transform(), false);
    coarse->transform()->SetParent(g->transform(), false);
    auto* lod = g->AddComponent<LODGroup>();
    lod->size = 1;
    // The levels go from fine to coarse with falling thresholds. A group's share of the view
    // shrinks with distance, so it should pass below 0.3 between distances 2 and 6, and below
    // 0.05, where nothing is shown, before 40.
    lod->SetLODs({{0.3f, {fine}}, {0.05f, {coarse}}});
    const struct {
        float distance;
        bool fine, coarse;
    } cases[] = {{2, true, false}, {6, false, true}, {40, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.distance);
        // The same group moves from case to case, so the level has to be chosen again in each Draw
        // rather than kept from the last one.
        g->transform()->SetPosition({0, 0, c.distance});
        Draw();
        EXPECT_EQ(fine->IsVisible(), c.fine);
        EXPECT_EQ(coarse->IsVisible(), c.coarse);
    }
}

TEST_F(RenderFixture, RendererMaterialIsAnOwnCopyAndSharedOneIsShared) {
    auto shared = Material::Make({1, 0, 0, 1});
    auto* a = AddMesh(Mesh::Cube(), {0, 0, 5}, glm::vec4(1));
    auto* b = AddMesh(Mesh::Cube(), {0, 0, 5}, glm::vec4(1));
    a->SetSharedMaterial(shared);
    b->SetSharedMaterial(shared);
    // Asking for the renderer's own material is what splits b from the shared one; the green must
    // reach neither shared nor a.
    b->GetMaterial()->color = {0, 1, 0, 1};
    EXPECT_EQ(a->SharedMaterial(), shared);
    EXPECT_EQ(shared->color, glm::vec4(1, 0, 0, 1));
    EXPECT_NE(b->SharedMaterial(), shared);
    EXPECT_EQ(b->GetMaterial(), b->GetMaterial());  // one copy, not one per call
    // Changed after it was assigned: a refers to the material itself, so it sees the new colour
    // without being told.
    shared->color = {0, 0, 1, 1};
    EXPECT_EQ(a->MaterialFor(0)->color, glm::vec4(0, 0, 1, 1));
}

TEST(NullDisplay, CountsDrawsAndRefusesScreenshotsClearly) {
    DisplayOptions o;
    o.mode = DisplayMode::Null;
    o.width = 300;
    o.height = 500;
    auto display = Display::Create(o);
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(Display::SurfaceSize(), glm::ivec2(300, 500));
    SceneFixture f;
    auto* cam = f.scene().CreateObject("Camera")->AddComponent<Camera>();
    cam->clearFlags = ClearMode::SolidColor;
    for (int i = 0; i < 3; ++i) {
        GameObject* o2 = f.scene().CreateObject("Box");
        // The boxes stand at z = 5, 6 and 7 straight ahead, so culling removes none of them from
        // the count.
        o2->transform()->SetPosition({0, 0, 5.0f + i});
        o2->AddComponent<MeshRenderer>()->mesh = Mesh::Cube();
    }
    f.Frames(1);
    EXPECT_EQ(RenderSystem::Of(f.scene()).LastFrame().drawCalls, 3);
    // Three cubes of 12 triangles each.
    EXPECT_EQ(RenderSystem::Of(f.scene()).LastFrame().triangles, 36);
    LogCapture log;
    // With no picture to save, the call must return false and name the file in the log instead of
    // claiming success.
    EXPECT_FALSE(display->SaveScreenshot("out.png"));
    EXPECT_TRUE(log.Contains("out.png"));
}

// Gives a test its own content folder and leaves the drawing to the camera of the scene it loads.
class SceneFileTest : public RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        // A skip in the base SetUp only returns from that function, so it has to be asked for here
        // before the fixture's objects are used.
        if (IsSkipped()) return;
        camObject->SetActive(false);
        Assets::SetContentRoot(dir.Path());
    }
    // The content root is static and outlasts the test, while dir is deleted with the fixture;
    // later tests must not be left pointing at it.
    void TearDown() override { Assets::SetContentRoot(ContentDir()); }
    void Write(const std::string& name, const std::string& text) {
        std::filesystem::create_directories((dir.Path() / name).parent_path());
        // The stream is a temporary, so the file is flushed and closed by the end of this
        // statement and can be loaded at once.
        std::ofstream(dir.Path() / name) << text;
    }
    TempDir dir;
};

TEST_F(SceneFileTest, MaterialsMeshesAndTexturesLoadFromSceneFiles) {
    Write("materials/blue.json", R"({"shader": "Unlit", "color": [0, 0, 1, 1]})");
    Write("scenes/s.json", R"({"objects": [
        {"name": "Cam", "components": [{"type": "Camera", "clearFlags": "SolidColor", "backgroundColor": [0,0,0,1]}]},
        {"name": "Left", "position": [-1, 0, 5], "components": [{"type": "MeshRenderer", "mesh": "cube",
            "materials": ["materials/blue.json"]}]},
        {"name": "Right", "position": [1, 0, 5], "components": [{"type": "MeshRenderer", "mesh": "models/none.glb",
            "materials": [{"shader": "Unlit", "mainTexture": "textures/none.png"}]}]}
    ]})");
    LogCapture log;
    // The model and texture that do not exist are logged by name, but the load goes on and the
    // rest of the scene appears.
    Assets::LoadScene(scene(), "scenes/s.json");
    EXPECT_TRUE(log.Contains("none.glb"));
    EXPECT_TRUE(log.Contains("none.png"));
    Draw();
    const int y = display->Size().y / 2;
    EXPECT_THAT(At(display->Size().x / 2 - 28, y), NearColor(glm::vec4(0, 0, 1, 1), 0.02f));
    // The object whose mesh file does not exist is still drawn, and the texture that could not be
    // found shows as magenta.
    EXPECT_THAT(At(display->Size().x / 2 + 28, y), NearColor(glm::vec4(1, 0, 1, 1), 0.02f));
}

TEST_F(SceneFileTest, PathsOutsideTheContentRootAreRefused) {
    Write("scenes/s.json", R"({"objects": [{"components": [{"type": "MeshRenderer",
        "materials": [{"mainTexture": "../../etc/passwd"}]}]}]})");
    // A catch block rather than EXPECT_THROW, because the error's file and its place in the JSON
    // are checked too. A path that leaves the root stops the load, unlike the absent texture in
    // the test above.
    try {
        Assets::LoadScene(scene(), "scenes/s.json");
        FAIL() << "loaded a texture from outside the content root";
    } catch (const AssetError& e) {
        EXPECT_EQ(e.File(), "scenes/s.json");
        EXPECT_THAT(e.Location(), ::testing::HasSubstr("mainTexture"));
    }
}

TEST_F(RenderFixture, ShowcaseShowsTheHumanoidOnTheFloorUnderTheSky) {
    camObject->SetActive(false);
    Assets::SetContentRoot(ContentDir());
    Assets::SetGeneratedRoot(HM_CONTENT_GEN_DIR);
    AnimatorController::SetSearchRoots({ContentDir(), HM_CONTENT_GEN_DIR});
    LogCapture log;
    Assets::LoadScene(scene(), "scenes/showcase.json");
    // The roots are needed only while loading, so they are reset before any assertion can leave
    // the test early.
    Assets::SetGeneratedRoot({});
    AnimatorController::SetSearchRoots({});
    for (const auto& line : log.Lines()) EXPECT_NE(line.level, LogLevel::Error) << line.text;
    ASSERT_NE(Camera::Main(), nullptr);
    Draw();
    const glm::ivec2 size = display->Size();
    const auto where = [&](glm::vec3 world) {
        // Screen points count y up from the bottom while At counts rows from the top: in a picture
        // 500 high, y = 0 is row 499.
        const glm::vec3 s = Camera::Main()->WorldToScreenPoint(world);
        return At(int(s.x), size.y - 1 - int(s.y));
    };
    const glm::vec4 body = where({0, 1.1f, -0.2f}), sky = At(size.x / 2, 1),
                    floor = At(size.x / 8, size.y * 7 / 8);
    EXPECT_GT(body.r, body.b + 0.2f);    // the humanoid's skin
    EXPECT_GT(sky.b, sky.r + 0.1f);      // blue sky at the top
    EXPECT_GT(floor.g, floor.b + 0.1f);  // green floor
    // Writes the picture for a person to look at when the variable is set; no check depends on it.
    if (const char* out = std::getenv("HM_SHOWCASE_PNG")) display->SaveScreenshot(out);
}

}  // namespace
}  // namespace hm::test
