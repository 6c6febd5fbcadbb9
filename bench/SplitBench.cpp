// The triangle scan of a mesh split against two floors: one plain pass copying the index list, and the
// same copy followed by the scan's own visit (three mask look-ups per triangle) with nothing partitioned.
// The second is what a scan cannot avoid; the gap between it and the scan is the cost of the partition.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "kit/physics/MeshExtensions.h"

namespace {

struct SplitInput {
    std::vector<std::uint16_t> indices;
    std::vector<std::uint8_t> mask;
};

// `triangles` triangles over 65,536 vertices, 30 % of them with all three vertices selected and the
// rest with at least one unselected, scattered at random so that the selection does not form runs.
const SplitInput& Input(int triangles) {
    static SplitInput in;
    if (in.indices.size() == static_cast<std::size_t>(triangles) * 3) return in;
    std::mt19937 rng(11);
    const int verts = 65536;
    in.mask.assign(verts, 0);
    for (int v = 0; v < verts / 2; ++v) in.mask[v] = 1;  // the lower half is selected
    in.indices.clear();
    for (int t = 0; t < triangles; ++t) {
        const bool selected = rng() % 100 < 30;
        for (int k = 0; k < 3; ++k) {
            const bool inside = selected || (k != 2 && rng() % 2);
            in.indices.push_back(
                static_cast<std::uint16_t>(inside ? rng() % (verts / 2) : verts / 2 + rng() % (verts / 2)));
        }
    }
    return in;
}

void BM_Split_Scan(benchmark::State& state) {
    const SplitInput& in = Input(static_cast<int>(state.range(0)));
    // Both benchmarks keep their buffers between iterations, so that neither measures the allocator.
    std::vector<std::uint16_t> kept, moved;
    for (auto _ : state) {
        kept.assign(in.indices.begin(), in.indices.end());
        moved.clear();
        hm::MeshExtensions::ScanTriangles(kept, moved, in.mask.data());
        benchmark::DoNotOptimize(kept.data());
        benchmark::DoNotOptimize(moved.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Split_Scan)->Arg(60000);

void BM_Split_Baseline(benchmark::State& state) {
    const SplitInput& in = Input(static_cast<int>(state.range(0)));
    std::vector<std::uint16_t> copy(in.indices.size());
    for (auto _ : state) {
        std::copy(in.indices.begin(), in.indices.end(), copy.begin());
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Split_Baseline)->Arg(60000);

void BM_Split_Floor(benchmark::State& state) {
    const SplitInput& in = Input(static_cast<int>(state.range(0)));
    std::vector<std::uint16_t> copy(in.indices.size());
    const std::uint8_t* mask = in.mask.data();
    for (auto _ : state) {
        std::copy(in.indices.begin(), in.indices.end(), copy.begin());
        benchmark::ClobberMemory();
        const std::uint16_t* t = copy.data();
        std::size_t selected = 0;
        for (std::size_t k = 0; k + 2 < copy.size(); k += 3)
            selected += (mask[t[k]] & mask[t[k + 1]] & mask[t[k + 2]]) != 0;
        benchmark::DoNotOptimize(selected);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Split_Floor)->Arg(60000);

}  // namespace
