#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/core/Time.h"

namespace hm {
namespace {

class Ticker : public Behaviour {
public:
    int frames = 0;
    void OnFrame() override { ++frames; }
    void OnLateFrame() override { ++frames; }
    static void Reflect(TypeBuilder<Ticker>& t) { t.Base<Behaviour>().Field("frames", &Ticker::frames); }
};

class Extra : public Behaviour {
public:
    float a = 1, b = 2;
    Ref<GameObject> target;
    static void Reflect(TypeBuilder<Extra>& t) {
        t.Base<Behaviour>().Field("a", &Extra::a).Field("b", &Extra::b).Field("target", &Extra::target);
    }
};

// One frame of hook dispatch (the frame and late-frame hooks; the physics step is out of the way).
void BM_Dispatch_Behaviours(benchmark::State& state) {
    Registry::Register<Ticker>("Ticker");
    Time::Reset();
    Time::SetFixedDeltaTime(1e6f);
    Scene scene("bench");
    for (int i = 0; i < state.range(0); ++i) scene.CreateObject("o")->AddComponent<Ticker>();
    scene.Frame(1.0f / 60);
    for (auto _ : state) scene.Frame(1.0f / 60);
    state.SetItemsProcessed(state.iterations() * state.range(0));
    Time::Reset();
}
BENCHMARK(BM_Dispatch_Behaviours)->Arg(1000)->Arg(10000);

}  // namespace

// Made in another file: seeing the only override here, the compiler would turn the "virtual" calls
// into inlined increments, and that is no longer the floor of a virtual dispatch.
struct PlainBase {
    virtual ~PlainBase() = default;
    virtual void Frame() = 0;
    virtual void Late() = 0;
};
std::unique_ptr<PlainBase> MakePlain();

namespace {

// The floor: the same two virtual calls on the same number of heap objects.
void BM_Dispatch_Baseline(benchmark::State& state) {
    std::vector<std::unique_ptr<PlainBase>> objects;
    for (int i = 0; i < state.range(0); ++i) objects.push_back(MakePlain());
    for (auto _ : state) {
        for (auto& o : objects) o->Frame();
        for (auto& o : objects) o->Late();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Dispatch_Baseline)->Arg(1000)->Arg(10000);

// A template of N objects with three components each (transform not counted), copied into a live scene.
void BM_Instantiate(benchmark::State& state) {
    Registry::Register<Ticker>("Ticker");
    Registry::Register<Extra>("Extra");
    Time::Reset();
    Scene templates("templates", false);
    GameObject* root = templates.CreateObject("root");
    GameObject* prev = root;
    for (int i = 1; i < state.range(0); ++i) {
        // Chains of ten under the root: some depth without one very deep path.
        prev = templates.CreateObject("o", (i % 10 == 1 ? root : prev)->transform());
    }
    std::vector<GameObject*> all{root};
    for (std::size_t i = 0; i < all.size(); ++i)
        for (auto& ch : all[i]->Children()) all.push_back(ch.get());
    for (GameObject* o : all) {
        o->AddComponent<Ticker>();
        o->AddComponent<Extra>()->target = root;
        o->AddComponent<Extra>();
    }
    Scene scene("bench");
    for (auto _ : state) {
        GameObject* copy = scene.Instantiate(*root);
        benchmark::DoNotOptimize(copy);
        state.PauseTiming();
        scene.DestroyImmediate(copy);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Instantiate)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

template <int N>
class Filler : public Behaviour {
public:
    int value = N;
};

// Looked up as an interface that is not the first base, so a match needs the pointer adjusted.
class IProbe {
public:
    virtual ~IProbe() = default;
    virtual int Probe() const = 0;
};

class Probed : public Behaviour, public IProbe {
public:
    int Probe() const override { return 7; }
};

// Eight components (the transform and seven behaviours) in front of the one looked up.
GameObject* MakeCrowded(Scene& scene) {
    GameObject* go = scene.CreateObject("crowded");
    go->AddComponent<Filler<0>>();
    go->AddComponent<Filler<1>>();
    go->AddComponent<Filler<2>>();
    go->AddComponent<Filler<3>>();
    go->AddComponent<Filler<4>>();
    go->AddComponent<Filler<5>>();
    go->AddComponent<Filler<6>>();
    go->AddComponent<Probed>();
    return go;
}

template <class T>
void BM_GetComponent(benchmark::State& state) {
    Scene scene("bench");
    GameObject* go = MakeCrowded(scene);
    for (auto _ : state) benchmark::DoNotOptimize(go->GetComponent<T>());
}
BENCHMARK(BM_GetComponent<Probed>)->Name("BM_GetComponent/Class");
BENCHMARK(BM_GetComponent<IProbe>)->Name("BM_GetComponent/Interface");

// The floor it is measured against: a cast of every component in turn, as the lookup used to be.
template <class T>
void BM_GetComponent_Baseline(benchmark::State& state) {
    Scene scene("bench");
    GameObject* go = MakeCrowded(scene);
    auto find = [go]() -> T* {
        for (const auto& c : go->Components())
            if (auto t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    };
    for (auto _ : state) benchmark::DoNotOptimize(find());
}
BENCHMARK(BM_GetComponent_Baseline<Probed>)->Name("BM_GetComponent_Baseline/Class");
BENCHMARK(BM_GetComponent_Baseline<IProbe>)->Name("BM_GetComponent_Baseline/Interface");

class Waiter : public Behaviour {
public:
    int wakes = 0;
    Routine Loop(double period) {
        for (;;) {
            co_await Seconds(period);
            ++wakes;
        }
    }
};

// Routines that each wait 0.5 to 1.5 s over and over, as game routines do; timed per frame.
void BM_Routines_Seconds(benchmark::State& state) {
    Registry::Register<Waiter>("Waiter");
    Time::Reset();
    Time::SetFixedDeltaTime(1e6f);
    Scene scene("bench");
    for (int i = 0; i < state.range(0); ++i) {
        auto* w = scene.CreateObject("w")->AddComponent<Waiter>();
        w->StartRoutine(w->Loop(0.5 + 0.01 * (i % 100)));
    }
    for (auto _ : state) scene.Frame(1.0f / 60);
    state.SetItemsProcessed(state.iterations() * state.range(0));
    Time::Reset();
}
BENCHMARK(BM_Routines_Seconds)->Arg(10000);

// The floor: the same timers as a plain array checked and re-armed each frame.
void BM_Routines_Baseline(benchmark::State& state) {
    struct Timer {
        double until, period;
        int wakes;
    };
    std::vector<Timer> timers;
    for (int i = 0; i < state.range(0); ++i)
        timers.push_back({0.5 + 0.01 * (i % 100), 0.5 + 0.01 * (i % 100), 0});
    double now = 0;
    for (auto _ : state) {
        now += 1.0 / 60;
        for (auto& t : timers)
            if (now >= t.until) {
                t.until = now + t.period;
                ++t.wakes;
            }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Routines_Baseline)->Arg(10000);

}  // namespace
}  // namespace hm
