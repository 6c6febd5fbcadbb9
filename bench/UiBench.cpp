#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "bench/AllocCounter.h"
#include "engine/animation/AnimatorController.h"
#include "engine/assets/Assets.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/render/Display.h"

namespace hm {
namespace {

// The showcase scene (camera, sun, sky, floor, an animated humanoid and an interface panel), one whole
// frame per iteration with the null display: what a headless run pays per frame. The allocation
// counters are per frame, for the whole frame and for the interface's own slots.
void BM_Showcase_Frame(benchmark::State& state) {
    DisplayOptions o;
    o.mode = DisplayMode::Null;
    auto display = Display::Create(o);
    Input::Reset();
    Assets::SetContentRoot(HM_SOURCE_DIR "/content");
    Assets::SetGeneratedRoot(HM_CONTENT_GEN_DIR);
    AnimatorController::SetSearchRoots({HM_SOURCE_DIR "/content", HM_CONTENT_GEN_DIR});
    auto scene = std::make_unique<Scene>("showcase");
    try {
        Assets::LoadScene(*scene, "scenes/showcase.json");
    } catch (const AssetError& e) {
        state.SkipWithError(e.what());
        return;
    }
    // The interface's work brackets: its input-slot work runs at order 0, its draw at -100 of the render
    // slot, so samples just around them count what it allocates. (Audio sources update at -100 too;
    // this scene has none.)
    std::uint64_t uiAllocs = 0, mark = 0;
    const auto begin = [&] { mark = bench::AllocationCount(); };
    const auto end = [&] { uiAllocs += bench::AllocationCount() - mark; };
    const Scene::SlotToken tokens[] = {
        scene->AddToSlot(FrameSlot::Input, begin, -1), scene->AddToSlot(FrameSlot::Input, end, 1),
        scene->AddToSlot(FrameSlot::Render, begin, -101), scene->AddToSlot(FrameSlot::Render, end, -99)};
    constexpr float kFrame = 1.0f / 60.0f;
    // First frames: creation hooks, first uploads, caches filling.
    for (int i = 0; i < 10; ++i) scene->Frame(kFrame);

    uiAllocs = 0;
    const std::uint64_t before = bench::AllocationCount();
    for (auto _ : state) scene->Frame(kFrame);
    const auto frames = static_cast<double>(state.iterations());
    state.counters["allocs_per_frame"] = static_cast<double>(bench::AllocationCount() - before) / frames;
    state.counters["ui_allocs_per_frame"] = static_cast<double>(uiAllocs) / frames;

    for (auto t : tokens) scene->RemoveFromSlot(t);
    scene.reset();
    Assets::SetGeneratedRoot({});
    AnimatorController::SetSearchRoots({});
}
BENCHMARK(BM_Showcase_Frame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace hm
