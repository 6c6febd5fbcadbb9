#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/render/Light.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "tests/engine/render/RenderFixture.h"

// The renderer keeps world bounds and the sorted draw lists from one frame to the next; these check that
// whatever changes between frames still reaches the picture.

namespace hm::test {
namespace {

const glm::vec4 kRed{1, 0, 0, 1}, kGreen{0, 1, 0, 1}, kBlue{0, 0, 1, 1}, kBlack{0, 0, 0, 1};
const glm::vec3 kAhead{0, 0, 5}, kBehind{0, 0, -5};

// A unit cube whose vertices sit around `center` in its own space.
std::shared_ptr<Mesh> CubeAround(const glm::vec3& center) {
    auto m = Mesh::Cube();
    for (auto& p : m->positions) p += center;
    m->RecalculateBounds();
    return m;
}

// Each builds a red renderer and `place`, which puts it where the camera sees it (true) or behind it.
using Place = std::function<void(bool)>;

MeshRenderer* RedCube(Scene& scene, Transform* parent = nullptr) {
    auto* r = scene.CreateObject("Cube", parent)->AddComponent<MeshRenderer>();
    r->mesh = Mesh::Cube();
    r->SetSharedMaterial(Material::Make(kRed, ShaderKind::Unlit));
    return r;
}

Renderer* ByOwnTransform(Scene& scene, Place& place) {
    Renderer* r = RedCube(scene);
    place = [t = r->transform()](bool seen) { t->SetPosition(seen ? kAhead : kBehind); };
    return r;
}

Renderer* ByParent(Scene& scene, Place& place) {
    Transform* parent = scene.CreateObject("Holder")->transform();
    Renderer* r = RedCube(scene, parent);
    r->transform()->SetLocalPosition({0, 0, 1});
    place = [parent](bool seen) { parent->SetPosition(seen ? glm::vec3(0, 0, 4) : kBehind); };
    return r;
}

Renderer* BySwappedMesh(Scene& scene, Place& place) {
    MeshRenderer* r = RedCube(scene);
    place = [r, ahead = CubeAround(kAhead), behind = CubeAround(kBehind)](bool seen) {
        r->mesh = seen ? ahead : behind;
    };
    return r;
}

Renderer* ByEditedMesh(Scene& scene, Place& place) {
    MeshRenderer* r = RedCube(scene);
    r->mesh = CubeAround(kBehind);
    place = [mesh = r->mesh.get()](bool seen) {
        const glm::vec3 shift = (seen ? kAhead : kBehind) - mesh->GetBounds().Center();
        for (auto& p : mesh->positions) p += shift;
        mesh->RecalculateBounds();
    };
    return r;
}

Renderer* BySkinnedRootBone(Scene& scene, Place& place) {
    Transform* bone = scene.CreateObject("Hips")->transform();
    auto mesh = Mesh::Cube();
    mesh->boneWeights.assign(mesh->positions.size(), {1, 0, 0, 0});
    mesh->boneIndices.assign(mesh->positions.size(), {0, 0, 0, 0});
    mesh->bindPoses = {glm::mat4(1)};
    auto* r = scene.CreateObject("Character")->AddComponent<SkinnedMeshRenderer>();
    r->sharedMesh = mesh;
    r->bones = {bone};
    r->rootBone = bone;
    r->boundsPadding = 0;
    r->SetSharedMaterial(Material::Make(kRed, ShaderKind::Unlit));
    place = [bone](bool seen) { bone->SetPosition(seen ? kAhead : kBehind); };
    return r;
}

struct Move {
    std::string name;
    Renderer* (*make)(Scene&, Place&);
};
void PrintTo(const Move& m, std::ostream* os) {
    *os << m.name;
}

class MovedRendererTest : public RenderFixture, public ::testing::WithParamInterface<Move> {};

// Culling reads the kept bounds: a stale box would leave a renderer culled where it now stands in view,
// or drawn where it no longer is.
TEST_P(MovedRendererTest, IsCulledAndDrawnByItsNewBounds) {
    Place place;
    Renderer* r = GetParam().make(scene(), place);
    place(false);
    Draw();
    EXPECT_FALSE(r->IsVisible());
    EXPECT_THAT(Center(), NearColor(kBlack, 0.02f));
    place(true);
    Draw();
    EXPECT_TRUE(r->IsVisible());
    EXPECT_THAT(Center(), NearColor(kRed, 0.02f));
    place(false);
    Draw();
    EXPECT_FALSE(r->IsVisible());
    EXPECT_THAT(Center(), NearColor(kBlack, 0.02f));
}

INSTANTIATE_TEST_SUITE_P(KeptBounds, MovedRendererTest,
                         ::testing::Values(Move{"OwnTransform", ByOwnTransform}, Move{"Parent", ByParent},
                                           Move{"MeshSwapped", BySwappedMesh},
                                           Move{"MeshEdited", ByEditedMesh},
                                           Move{"SkinnedRootBone", BySkinnedRootBone}),
                         [](const ::testing::TestParamInfo<Move>& info) { return info.param.name; });

// The views keep their culling and lists while nothing changes: after frames in which nothing did, a change
// to the renderer, its object or the camera is seen the frame it happens, and undone the frame after.
struct StillChange {
    std::string name;
    void (*apply)(Camera*, MeshRenderer*, bool on);
    bool visible;     // with the change on
    glm::vec4 color;  // in the middle of the picture with the change on
};
void PrintTo(const StillChange& c, std::ostream* os) {
    *os << c.name;
}

class StillFramesTest : public RenderFixture, public ::testing::WithParamInterface<StillChange> {};

TEST_P(StillFramesTest, ChangeAfterStillFramesIsSeenTheSameFrame) {
    const StillChange& change = GetParam();
    MeshRenderer* r = RedCube(scene());
    r->transform()->SetPosition(kAhead);
    for (int i = 0; i < 3; ++i) Draw();
    ASSERT_TRUE(r->IsVisible());
    const int drawCalls = RenderSystem::Of(scene()).LastFrame().drawCalls;
    for (bool on : {true, false}) {
        change.apply(camera, r, on);
        Draw();
        EXPECT_EQ(r->IsVisible(), on ? change.visible : true) << (on ? "changed" : "changed back");
        EXPECT_THAT(Center(), NearColor(on ? change.color : kRed, 0.02f))
            << (on ? "changed" : "changed back");
        Draw();  // and a still frame after it keeps what it showed
        EXPECT_THAT(Center(), NearColor(on ? change.color : kRed, 0.02f))
            << (on ? "changed" : "changed back");
    }
    EXPECT_EQ(RenderSystem::Of(scene()).LastFrame().drawCalls, drawCalls);
}

INSTANTIATE_TEST_SUITE_P(
    KeptViews, StillFramesTest,
    ::testing::Values(StillChange{"Moved",
                                  [](Camera*, MeshRenderer* r, bool on) {
                                      r->transform()->SetPosition(on ? kBehind : kAhead);
                                  },
                                  false, kBlack},
                      StillChange{"Disabled", [](Camera*, MeshRenderer* r, bool on) { r->SetEnabled(!on); },
                                  false, kBlack},
                      StillChange{"ObjectDeactivated",
                                  [](Camera*, MeshRenderer* r, bool on) { r->gameObject()->SetActive(!on); },
                                  false, kBlack},
                      StillChange{"LayerCulled",
                                  [](Camera* camera, MeshRenderer* r, bool on) {
                                      camera->cullingMask = ~(1 << 5);
                                      r->gameObject()->SetLayer(on ? 5 : 0);
                                  },
                                  false, kBlack},
                      StillChange{"CameraTurned",
                                  [](Camera* camera, MeshRenderer*, bool on) {
                                      camera->transform()->SetForward(on ? glm::vec3(0, 0, -1)
                                                                         : glm::vec3(0, 0, 1));
                                  },
                                  false, kBlack},
                      StillChange{"MaterialSwapped",
                                  [](Camera*, MeshRenderer* r, bool on) {
                                      static auto green = Material::Make(kGreen, ShaderKind::Unlit),
                                                  red = Material::Make(kRed, ShaderKind::Unlit);
                                      r->SetSharedMaterial(on ? green : red);
                                  },
                                  true, kGreen},
                      StillChange{"MeshSwapped",
                                  [](Camera*, MeshRenderer* r, bool on) {
                                      static auto aside = CubeAround({1.5f, 0, 0}), cube = Mesh::Cube();
                                      r->mesh = on ? aside : cube;
                                  },
                                  true, kBlack}),
    [](const ::testing::TestParamInfo<StillChange>& info) { return info.param.name; });

// Cubes in one place draw over each other in queue order (the depth test lets equal depths through), so
// the colour in the middle shows which one the kept order drew last.
TEST_F(RenderFixture, DrawOrderFollowsRenderersAddedRemovedAndChangedBetweenFrames) {
    auto cube = Mesh::Cube();
    auto queued = [](glm::vec4 color, int queue) {
        auto m = Material::Make(color, ShaderKind::Unlit);
        m->renderQueue = queue;
        return m;
    };
    MeshRenderer* red = AddMesh(cube, kAhead, kRed);
    red->SetSharedMaterial(queued(kRed, 0));
    MeshRenderer* green = AddMesh(cube, kAhead, kGreen);
    green->SetSharedMaterial(queued(kGreen, 1));
    Draw();
    EXPECT_THAT(Center(), NearColor(kGreen, 0.02f));

    red->SharedMaterial()->renderQueue = 2;  // the same material, edited in place
    Draw();
    EXPECT_THAT(Center(), NearColor(kRed, 0.02f));

    MeshRenderer* blue = AddMesh(cube, kAhead, kBlue);
    blue->SetSharedMaterial(queued(kBlue, 3));
    Draw();
    EXPECT_THAT(Center(), NearColor(kBlue, 0.02f));

    blue->SetEnabled(false);
    Draw();
    EXPECT_THAT(Center(), NearColor(kRed, 0.02f));
    blue->SetEnabled(true);
    Draw();
    EXPECT_THAT(Center(), NearColor(kBlue, 0.02f));
    scene().DestroyImmediate(blue->gameObject());
    Draw();
    EXPECT_THAT(Center(), NearColor(kRed, 0.02f));

    red->SetSharedMaterial(queued(kRed, -1));  // another material
    Draw();
    EXPECT_THAT(Center(), NearColor(kGreen, 0.02f));

    // Made transparent in place: it leaves the opaque list and blends over the red cube.
    green->SharedMaterial()->shader = ShaderKind::Transparent;
    green->SharedMaterial()->color = {0, 1, 0, 0.5f};
    Draw();
    EXPECT_THAT(Center(), NearColor(glm::vec4(0.5f, 0.5f, 0, 1), 0.03f));
}

// A renderer given another material leaves its run: the lists are sorted again, so the two materials
// make two instanced draws and not a run cut in three around it.
TEST_F(RenderFixture, ChangedMaterialRegroupsTheInstancedRuns) {
    auto cube = Mesh::Cube(0.5f);
    auto red = Material::Make(kRed, ShaderKind::Unlit), green = Material::Make(kGreen, ShaderKind::Unlit);
    std::vector<MeshRenderer*> row;
    for (int i = 0; i < 9; ++i) {
        row.push_back(AddMesh(cube, {i * 0.6f - 2.4f, 0, 8}, kRed));
        row.back()->SetSharedMaterial(red);
    }
    Draw();
    EXPECT_EQ(RenderSystem::Of(scene()).LastFrame().drawCalls, 1);
    row[4]->SetSharedMaterial(green);
    Draw();
    EXPECT_EQ(RenderSystem::Of(scene()).LastFrame().drawCalls, 2);
    EXPECT_THAT(Center(), NearColor(kGreen, 0.02f));
    row[4]->receiveShadows = false;  // a shadow setting of its own cuts it out of a run of its material too
    row[3]->SetSharedMaterial(green);
    Draw();
    EXPECT_EQ(RenderSystem::Of(scene()).LastFrame().drawCalls, 3);
    row[4]->SetSharedMaterial(red);
    row[3]->SetSharedMaterial(red);
    row[4]->receiveShadows = true;
    Draw();
    EXPECT_EQ(RenderSystem::Of(scene()).LastFrame().drawCalls, 1);
    EXPECT_THAT(Center(), NearColor(kRed, 0.02f));
}

// Transparent surfaces go back to front from where the camera sees them this frame.
TEST_F(RenderFixture, TransparentOrderFollowsMovesBetweenFrames) {
    MeshRenderer* red = AddMesh(Mesh::Cube(), {0, 0, 5}, {1, 0, 0, 0.5f}, ShaderKind::Transparent);
    AddMesh(Mesh::Cube(), {0, 0, 7}, {0, 1, 0, 0.5f}, ShaderKind::Transparent);
    Draw();
    EXPECT_THAT(Center(), NearColor(glm::vec4(0.5f, 0.25f, 0, 1), 0.03f));
    red->transform()->SetPosition({0, 0, 9});
    Draw();
    EXPECT_THAT(Center(), NearColor(glm::vec4(0.25f, 0.5f, 0, 1), 0.03f));
}

// A cube skinned wholly to `limb`, culled by a box around `hips`: where the body stands and where it is
// drawn can be set apart.
SkinnedMeshRenderer* LimbCube(Scene& scene, Transform* hips, Transform* limb, float padding) {
    auto mesh = Mesh::Cube();
    mesh->boneWeights.assign(mesh->positions.size(), {1, 0, 0, 0});
    mesh->boneIndices.assign(mesh->positions.size(), {1, 0, 0, 0});
    mesh->bindPoses = {glm::mat4(1), glm::mat4(1)};
    auto* r = scene.CreateObject("Character")->AddComponent<SkinnedMeshRenderer>();
    r->sharedMesh = mesh;
    r->bones = {hips, limb};
    r->rootBone = hips;
    r->boundsPadding = padding;
    r->SetSharedMaterial(Material::Make(kRed, ShaderKind::Unlit));
    return r;
}

// Only drawn bodies get their bone palette worked out: one whose bones moved while it was out of every
// view is drawn in its pose of now once it comes back, by the camera and by the shadow pass alike.
TEST_F(RenderFixture, SkinnedBodyBackInViewIsDrawnInThePoseItTookUnseen) {
    Transform* hips = scene().CreateObject("Hips")->transform();
    Transform* limb = scene().CreateObject("Limb")->transform();
    SkinnedMeshRenderer* body = LimbCube(scene(), hips, limb, 2);
    const glm::vec3 aside = kAhead + glm::vec3(1.2f, 0, 0);
    const auto redAt = [&](glm::vec3 world) {
        const glm::vec3 s = camera->WorldToScreenPoint(world);
        return At(int(s.x), display->Size().y - 1 - int(s.y)).r;
    };
    hips->SetPosition(kAhead);
    limb->SetPosition(kAhead);
    Draw();
    EXPECT_GT(redAt(kAhead), 0.9f);

    hips->SetPosition(kBehind);
    limb->SetPosition(aside);
    Draw();
    EXPECT_FALSE(body->IsVisible());
    EXPECT_LT(redAt(aside), 0.1f);

    hips->SetPosition(kAhead);
    Draw();
    EXPECT_TRUE(body->IsVisible());
    EXPECT_LT(redAt(kAhead), 0.1f);
    EXPECT_GT(redAt(aside), 0.9f);

    // Out of sight overhead under a sun straight above, it is drawn only into the shadow map; its shadow
    // falls on the floor where the limb went while the body stood far behind the camera.
    const glm::vec3 overhead{0, 12, 5}, floorSpot{0, -1, 5};
    AddMesh(Mesh::Plane(60), {0, -1, 20}, glm::vec4(1), ShaderKind::Lit)->castShadows = false;
    GameObject* sun = scene().CreateObject("Sun");
    sun->transform()->SetForward({0, -1, 0});
    sun->AddComponent<Light>()->shadowStrength = 1;
    camObject->transform()->SetPosition({0, 1, 0});
    body->boundsPadding = 0;
    hips->SetPosition({0, 12, -60});
    limb->SetPosition({0, 12, -60});
    Draw();
    EXPECT_GT(redAt(floorSpot), 0.8f);
    EXPECT_EQ(RenderSystem::Of(scene()).LastFrame().shadowCasters, 0);

    limb->SetPosition(overhead);
    Draw();
    EXPECT_GT(redAt(floorSpot), 0.8f);

    hips->SetPosition(overhead);
    Draw();
    ASSERT_GT(camera->WorldToViewportPoint(overhead).y, 1.0f) << "the body must be out of sight";
    EXPECT_FALSE(body->IsVisible());
    EXPECT_EQ(RenderSystem::Of(scene()).LastFrame().shadowCasters, 1);
    EXPECT_LT(redAt(floorSpot), 0.4f);
}

}  // namespace
}  // namespace hm::test
