#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "engine/storage/Settings.h"

namespace hm {
namespace {

// A settings store in a fresh temporary directory, filled like the game's own, removed afterwards.
class BenchStore {
public:
    BenchStore() {
        std::string pattern = (std::filesystem::temp_directory_path() / "hm-bench-XXXXXX").string();
        if (mkdtemp(pattern.data())) dir_ = pattern;
        ok_ = !dir_.empty() && Settings::Open(dir_);
        for (int i = 0; ok_ && i < 40; ++i) Settings::SetInt("WeaponOpened_" + std::to_string(i), i % 2);
        if (ok_) Settings::SetInt("CurrentAmount", 1234);
    }
    ~BenchStore() {
        Settings::Close();
        std::error_code ec;
        if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
    }
    bool Ok() const { return ok_; }

private:
    std::filesystem::path dir_;
    bool ok_ = false;
};

// One iteration is one store access, so the reported time (in microseconds) is the time per access.
void BM_Settings_Read(benchmark::State& state) {
    BenchStore store;
    if (!store.Ok()) return state.SkipWithError("cannot open a settings store");
    int sum = 0;
    for (auto _ : state) {
        sum += Settings::GetInt("CurrentAmount");
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_Settings_Read)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Each write is its own committed transaction.
void BM_Settings_Write(benchmark::State& state) {
    BenchStore store;
    if (!store.Ok()) return state.SkipWithError("cannot open a settings store");
    int value = 0;
    for (auto _ : state) Settings::SetInt("CurrentAmount", ++value);
}
BENCHMARK(BM_Settings_Write)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
}  // namespace hm
