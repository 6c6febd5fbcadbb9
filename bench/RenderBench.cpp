#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/render/Display.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SkinnedMeshRenderer.h"

namespace hm {
namespace {

// A chain of `bones` boxes, one bone each: a stand-in for a character's skeleton and skin.
std::shared_ptr<Mesh> ChainMesh(int bones) {
    auto m = std::make_shared<Mesh>();
    auto box = Mesh::Cube(0.2f);
    for (int b = 0; b < bones; ++b) {
        // Taken before this box's vertices are appended, so that adding it to the box's own
        // indices makes them point at this copy.
        const auto base = static_cast<std::uint32_t>(m->positions.size());
        for (std::size_t i = 0; i < box->positions.size(); ++i) {
            m->positions.push_back(box->positions[i] + glm::vec3(0, 0.1f * b, 0));
            m->normals.push_back(box->normals[i]);
            // Full weight on one bone: each box follows bone b rigidly, with no blending.
            m->boneWeights.push_back({1, 0, 0, 0});
            m->boneIndices.push_back({static_cast<std::uint16_t>(b), 0, 0, 0});
        }
        for (auto i : box->indices) m->indices.push_back(base + i);
        // The inverse of the bone's rest position: bone b rests at height 0.1 * b, so its bind
        // pose moves down by the same amount.
        m->bindPoses.push_back(glm::translate(glm::mat4(1), glm::vec3(0, -0.1f * b, 0)));
    }
    m->RecalculateBounds();
    return m;
}

// 500 mesh renderers over 10 materials and 20 skinned characters of 24 bones, a camera and a light.
struct BenchScene {
    Scene scene{"bench"};
    std::vector<Transform*> transforms;
    BenchScene() {
        GameObject* cam = scene.CreateObject("Camera");
        cam->transform()->SetPosition({0, 8, -25});
        cam->transform()->LookAt({0, 0, 10});
        cam->AddComponent<Camera>();
        scene.CreateObject("Sun")->AddComponent<Light>()->transform()->SetForward({0.3f, -1, 0.4f});
        std::vector<std::shared_ptr<Material>> mats;
        for (int i = 0; i < 10; ++i) mats.push_back(Material::Make({0.1f * i, 0.5f, 1 - 0.1f * i, 1}));
        auto cube = Mesh::Cube(), sphere = Mesh::Sphere();
        for (int i = 0; i < 500; ++i) {
            GameObject* o = scene.CreateObject("Prop");
            // 25 columns and 20 rows: i = 27 is column 2, row 1, at x = 3.2 - 20 = -16.8 and z =
            // 1.6.
            o->transform()->SetPosition({(i % 25) * 1.6f - 20, 0, (i / 25) * 1.6f});
            auto* r = o->AddComponent<MeshRenderer>();
            r->mesh = i % 2 ? cube : sphere;
            // Since 10 is even, a material meets just one shape: material 3 goes to props 3, 13,
            // 23 and so on, all cubes. The props thus form 10 mesh and material pairs of 50 each.
            r->SetSharedMaterial(mats[i % mats.size()]);
            transforms.push_back(o->transform());
        }
        auto chain = ChainMesh(24);
        for (int c = 0; c < 20; ++c) {
            GameObject* root = scene.CreateObject("Character");
            root->transform()->SetPosition({c * 2.0f - 19, 0, -4});
            auto* smr = root->AddComponent<SkinnedMeshRenderer>();
            smr->sharedMesh = chain;
            smr->SetSharedMaterial(mats[c % mats.size()]);
            Transform* parent = root->transform();
            for (int b = 0; b < 24; ++b) {
                GameObject* bone = scene.CreateObject("Bone", parent);
                bone->transform()->SetLocalPosition({0, b ? 0.1f : 0, 0});
                // Each bone is a child of the one before, so the angles add up along the chain and
                // it curls: bone b is turned by b * (b + 1) in total, 552 for the last.
                bone->transform()->SetLocalEulerAngles({0, 0, 2.0f * b});
                // The order must match the mesh, whose vertices and bind poses refer to bones by
                // index.
                smr->bones.emplace_back(bone->transform());
                parent = bone->transform();
            }
            smr->rootBone = smr->bones[0];
            // Only the root is listed, so the baseline reads 520 matrices, one per renderer.
            transforms.push_back(root->transform());
        }
    }
};

void RunSubmit(benchmark::State& state, Display* display) {
    BenchScene s;
    RenderSystem& rs = RenderSystem::Of(s.scene);
    // Uploads and shader warm-up belong to the first frames, not to the steady state measured here.
    for (int i = 0; i < 3; ++i) {
        rs.Render();
        if (display) display->Present();
    }
    for (auto _ : state) {
        rs.Render();
        if (!display) continue;  // pausing the clock alone costs a good part of a null frame
        state.PauseTiming();
        display->Present();  // keeps the driver's queue from growing without bound
        state.ResumeTiming();
    }
    state.counters["draw_calls"] = rs.LastFrame().drawCalls;
    state.counters["triangles"] = rs.LastFrame().triangles;
}

// Baseline: reading every renderer's world matrix, the least any renderer must do per frame.
void BM_Frame_Submit_Baseline(benchmark::State& state) {
    BenchScene s;
    for (auto _ : state) {
        glm::mat4 sum(0);
        for (Transform* t : s.transforms) sum += t->LocalToWorld();
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_Frame_Submit_Baseline);

void BM_Frame_Submit_Null(benchmark::State& state) {
    DisplayOptions o;
    o.mode = DisplayMode::Null;
    auto display = Display::Create(o);
    RunSubmit(state, nullptr);
}
BENCHMARK(BM_Frame_Submit_Null)->Unit(benchmark::kMillisecond);

// The same with the 20 characters walking every frame and the props standing: what a fight's frame asks of
// the preparation when only a few renderers change.
void BM_Frame_Submit_NullMoving(benchmark::State& state) {
    BenchScene s;
    RenderSystem& rs = RenderSystem::Of(s.scene);
    for (int i = 0; i < 3; ++i) rs.Render();
    float step = 0.01f;
    for (auto _ : state) {
        for (std::size_t c = s.transforms.size() - 20; c < s.transforms.size(); ++c)
            s.transforms[c]->Translate({0, 0, step}, Space::World);
        step = -step;
        rs.Render();
    }
    state.counters["draw_calls"] = rs.LastFrame().drawCalls;
}
BENCHMARK(BM_Frame_Submit_NullMoving)->Unit(benchmark::kMillisecond);

void BM_Frame_Submit_GLES(benchmark::State& state) {
    // The final 0 keeps a video driver already set in the environment.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    DisplayOptions o;
    o.mode = DisplayMode::Offscreen;
    o.width = 360;
    o.height = 640;
    auto display = Display::Create(o);
    if (!display) {
        state.SkipWithError("no offscreen GL ES 3 context");
        return;
    }
    RunSubmit(state, display.get());
}
BENCHMARK(BM_Frame_Submit_GLES)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace hm
