// The test course in the game scene, mid-fight: the player swinging its katana from scripted drags
// through the input system and ten bodies down as ragdolls (the course's six and four more).
// BM_Course_Step is one frame of the whole game with the null renderer, one physics step long;
// BM_Course_PhysicsOnly is that frame's physics step alone, on the same state.
// BM_Course_Fight is one such frame of the course's biggest fight: twelve enemies, eight of them
// attacking the player and four down as ragdolls, a cup in flight and a crate in pieces.
// BM_Fight_Attackers/N is that fight with N more brawlers attacking from a ring around the player, so that
// what one more attacker costs is measured at several sizes of fight: (BM_Fight_Attackers/N -
// BM_Course_Fight) / N should not grow with N.
// BM_Level_Frame_GLES is that fight's frame drawn as the phone shows it: the same game frame with the real
// GL ES 3 backend at 720x1280, on the offscreen display (software GL where there is no GPU), waited for.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/assets/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInputSource.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Display.h"
#include "engine/render/RenderSystem.h"
#include "game/combat/Armor.h"
#include "game/combat/Destroyable.h"
#include "game/combat/Enemy.h"
#include "game/combat/ThrowWeapon.h"
#include "game/flow/GameManagement.h"
#include "game/flow/LevelManagement.h"
#include "game/world/Character.h"
#include "platform/fracture/FractureManager.h"
#include "platform/services/AdsLayer.h"
#include "tests/support/TestRuntime.h"

namespace {

using namespace hm;

constexpr glm::ivec2 kScreen{720, 1280};
constexpr int kKatana = 11;
constexpr int kBodies = 10;
// The scenes change from frame to frame (bodies fall asleep, fighters fall and are replaced), so each run
// measures the same frames whatever the machine's speed: figures of two builds compare like with like.
constexpr int kStepFrames = 500;
constexpr int kFightFrames = 1000;

// The game as the program runs it headless, on the test course with the katana, started, with the
// ten bodies ragdolled and left to fall for a few frames.
class CourseBench {
public:
    enum class Kind { Ragdolls, Fight };
    explicit CourseBench(Kind kind = Kind::Ragdolls, DisplayMode mode = DisplayMode::Null, int ring = 0)
        : sweeping_(kind == Kind::Ragdolls) {
        // The environment, not only the display's hint: SDL lets the variable override hints.
        if (mode == DisplayMode::Offscreen) setenv("SDL_VIDEODRIVER", "offscreen", 1);
        DisplayOptions o;
        o.mode = mode;
        o.width = kScreen.x;
        o.height = kScreen.y;
        display_ = Display::Create(o);
        if (!display_) return;
        runtime_ = std::make_unique<test::TestRuntime>();
        fingers_ = &runtime_->Fingers();
        AdsLayer::SetAnswer(AdsAnswer::Watch);
        Random::Seed(7);
        Input::SetScreenSize(kScreen);
        scene_ = std::make_unique<Scene>("game");
        Input::Attach(*scene_);
        Assets::LoadScene(*scene_, "scenes/game.json");
        game::LevelManagement::Default()->LevelFile = "levels/test_course.json";
        game::GameManagement::OpenWeapon(kKatana);
        game::GameManagement::Active()->SelectWeapon(kKatana);
        Frames(2);
        fingers_->Tap(0, glm::vec2(kScreen) * 0.5f);
        Frames(4);

        Transform* level = game::LevelManagement::GetLevel();
        GameObject* brawler = Assets::LoadTemplate("templates/bodies/brawler.json");
        const int extras = kind == Kind::Fight ? 6 : 4;
        for (int i = 0; i < extras; ++i) {
            GameObject* extra = scene_->Instantiate(*brawler, level);
            extra->transform()->SetPosition({i % 2 ? 1.2f : -1.2f, 0, 2.0f + static_cast<float>(i)});
        }
        if (kind == Kind::Ragdolls) {
            for (game::Enemy* e : scene_->FindObjectsOfType<game::Enemy>()) {
                for (game::Armor* a : e->gameObject()->GetComponentsInChildren<game::Armor>())
                    a->OnDamage({0, 0, 1}, nullptr);
                e->SetCurrantHp(0);
                ++ragdolls_;
            }
        } else {
            // The player stands the whole fight; every enemy attacks, the first four plain ones fall.
            if (game::Character* c = game::Character::Active()) c->SetCurrantHp(1 << 30);
            for (game::Enemy* e : scene_->FindObjectsOfType<game::Enemy>()) {
                if (ragdolls_ < 4 && e->gameObject()->Name() == "Brawler") {
                    e->SetCurrantHp(0);
                    ++ragdolls_;
                } else {
                    e->StartAttack();
                    ++attackers_;
                    fighters_.emplace_back(e);
                }
            }
            brawler_ = brawler;
            // The ring, where the fight's replacements run in from: the more there are, the closer they
            // crowd the player and one another, as a level's mob does.
            if (game::Character* c = game::Character::Active()) {
                constexpr float radius = 4.0f;
                for (int i = 0; i < ring; ++i) {
                    const float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(ring);
                    const glm::vec3 at =
                        c->transform()->Position() + glm::vec3(std::cos(a), 0, std::sin(a)) * radius;
                    GameObject* extra = scene_->Instantiate(*brawler, at, glm::quat(1, 0, 0, 0), level);
                    auto* e = extra->GetComponent<game::Enemy>();
                    e->AttackDelay = 0;
                    e->StartAttack();
                    ++attackers_;
                    fighters_.emplace_back(e);
                }
            }
            cup_ = Assets::LoadTemplate("templates/props/cup.json");
            crate_ = Assets::LoadTemplate("templates/props/crate.json");
        }
        Frames(10);
        if (kind == Kind::Fight) KeepTheFightGoing();
    }

    // A cup in the air and a crate in pieces at every measured frame: a new one is thrown or broken when
    // the last has landed or its pieces have gone back to the pool.
    void KeepTheFightGoing() {
        game::Character* player = game::Character::Active();
        if (!player) return;
        // A fighter that fell (a knocked-back cup, the resting blade) is replaced by a fresh one running in.
        for (Ref<game::Enemy>& f : fighters_) {
            if (f && !f->Dead()) continue;
            if (f) Destroy(f->gameObject());
            const float a = Random::Range(0.0f, 6.2831853f);
            const glm::vec3 at =
                player->transform()->Position() + glm::vec3(std::cos(a), 0, std::sin(a)) * 4.0f;
            GameObject* fresh =
                scene_->Instantiate(*brawler_, at, glm::quat(1, 0, 0, 0), game::LevelManagement::GetLevel());
            auto* e = fresh->GetComponent<game::Enemy>();
            e->AttackDelay = 0;
            e->StartAttack();
            f = Ref<game::Enemy>(e);
            ++replaced_;
        }
        if (!cupInFlight_ || !cupInFlight_->Active()) {
            game::Enemy* thrower = nullptr;
            for (game::Enemy* e : scene_->FindObjectsOfType<game::Enemy>())
                if (!e->Dead() && (!thrower || e->gameObject()->Name() == "Thrower")) thrower = e;
            if (thrower) {
                const glm::vec3 from = thrower->transform()->Position() + glm::vec3(0, 1.6f, 0);
                GameObject* cup = scene_->Instantiate(*cup_, from, glm::quat(1, 0, 0, 0),
                                                      game::LevelManagement::GetLevel());
                auto* flight = cup->GetComponent<game::ThrowWeapon>();
                flight->Init(thrower);
                flight->Throw(player);
                cupInFlight_ = Ref<game::ThrowWeapon>(flight);
            }
        }
        FractureManager* pools = FractureManager::Of(*scene_);
        if (!pools || pools->LiveChunks() == 0) {
            const glm::vec3 at = player->transform()->Position() + player->transform()->Forward() * 2.0f;
            GameObject* crate = scene_->Instantiate(*crate_, at + glm::vec3(0, 0.25f, 0),
                                                    glm::quat(1, 0, 0, 0), game::LevelManagement::GetLevel());
            Frames(1);
            crate->GetComponent<game::Destroyable>()->Destroy(nullptr);
        }
    }
    int Attackers() const { return attackers_; }
    int Replaced() const { return replaced_; }
    int Standing() {
        int n = 0;
        for (game::Enemy* e : scene_->FindObjectsOfType<game::Enemy>()) n += !e->Dead();
        return n;
    }
    bool CupFlying() const { return cupInFlight_ && cupInFlight_->Active(); }
    int Chunks() {
        FractureManager* pools = FractureManager::Of(*scene_);
        return pools ? pools->LiveChunks() : 0;
    }
    ~CourseBench() {
        scene_.reset();  // before the runtime its objects use
        runtime_.reset();
    }

    int Ragdolls() const { return ragdolls_; }
    Scene& scene() { return *scene_; }
    // Null where the display asked for could not be opened; nothing else is set up then.
    Display* display() { return scene_ ? display_.get() : nullptr; }

    // One frame one physics step long; the finger keeps sweeping across the screen (in the fight it rests,
    // so that the blade does not end the fight being measured).
    void Frame() {
        if (sweeping_ && frame_ % 8 == 0) {
            const bool toLeft = (frame_ / 8) % 2 == 0;
            fingers_->Drag(1, {toLeft ? 600.0f : 120.0f, 620}, {toLeft ? 120.0f : 600.0f, 620}, 6);
        }
        ++frame_;
        scene_->Frame(Time::FixedDeltaTime());
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }

private:
    std::unique_ptr<Display> display_;
    std::unique_ptr<test::TestRuntime> runtime_;  // made once the display is there
    ScriptedInputSource* fingers_ = nullptr;
    std::unique_ptr<Scene> scene_;
    long frame_ = 0;
    int ragdolls_ = 0;
    int attackers_ = 0;
    int replaced_ = 0;
    std::vector<Ref<game::Enemy>> fighters_;
    GameObject* brawler_ = nullptr;
    bool sweeping_;
    GameObject* cup_ = nullptr;
    GameObject* crate_ = nullptr;
    Ref<game::ThrowWeapon> cupInFlight_;
};

void BM_Course_Step(benchmark::State& state) {
    CourseBench course;
    if (course.Ragdolls() != kBodies) state.SkipWithError("the course does not have ten bodies");
    for (auto _ : state) course.Frame();
    state.counters["ragdolls"] = course.Ragdolls();
}
BENCHMARK(BM_Course_Step)->Iterations(kStepFrames)->Unit(benchmark::kMillisecond);

void BM_Course_PhysicsOnly(benchmark::State& state) {
    CourseBench course;
    if (course.Ragdolls() != kBodies) state.SkipWithError("the course does not have ten bodies");
    PhysicsWorld& physics = PhysicsWorld::Of(course.scene());
    physics.SetAutoSimulation(false);
    const float dt = Time::FixedDeltaTime();
    for (auto _ : state) physics.Simulate(dt);
    state.counters["ragdolls"] = course.Ragdolls();
}
BENCHMARK(BM_Course_PhysicsOnly)->Iterations(kStepFrames)->Unit(benchmark::kMillisecond);

// The fight's frames, each with `draw` after the game frame (the render is part of the game frame).
template <class Draw>
void RunFight(benchmark::State& state, CourseBench& course, Draw draw) {
    if (course.Attackers() < 8 || course.Ragdolls() != 4)
        state.SkipWithError("the fight is not eight on four");
    const RenderSystem& renderer = RenderSystem::Of(course.scene());
    long cupFrames = 0, chunkFrames = 0, frames = 0;
    double drawCalls = 0, triangles = 0, casters = 0, casterTriangles = 0;
    for (auto _ : state) {
        state.PauseTiming();
        course.KeepTheFightGoing();
        cupFrames += course.CupFlying();
        chunkFrames += course.Chunks() > 0;
        ++frames;
        state.ResumeTiming();
        course.Frame();
        draw();
        const FrameStats& f = renderer.LastFrame();
        drawCalls += f.drawCalls;
        triangles += f.triangles;
        casters += f.shadowCasters;
        casterTriangles += f.shadowTriangles;
    }
    state.counters["attackers"] = course.Attackers();
    state.counters["standing"] = course.Standing();
    state.counters["replaced"] = course.Replaced();
    if (game::Character* c = game::Character::Active())
        state.counters["punches"] = ((1 << 30) - c->CurrantHp()) / 10;
    state.counters["ragdolls"] = course.Ragdolls();
    state.counters["cup_share"] = frames ? static_cast<double>(cupFrames) / frames : 0;
    state.counters["chunk_share"] = frames ? static_cast<double>(chunkFrames) / frames : 0;
    // What was drawn, on average over the measured frames: the fight changes from frame to frame.
    const double n = frames ? static_cast<double>(frames) : 1;
    state.counters["draw_calls"] = drawCalls / n;
    state.counters["triangles"] = triangles / n;
    state.counters["shadow_casters"] = casters / n;
    state.counters["shadow_triangles"] = casterTriangles / n;
}

void BM_Course_Fight(benchmark::State& state) {
    CourseBench course(CourseBench::Kind::Fight);
    RunFight(state, course, [] {});
}
BENCHMARK(BM_Course_Fight)->Iterations(kFightFrames)->Unit(benchmark::kMillisecond);

void BM_Fight_Attackers(benchmark::State& state) {
    const int ring = static_cast<int>(state.range(0));
    CourseBench course(CourseBench::Kind::Fight, DisplayMode::Null, ring);
    if (course.Attackers() < 8 + ring) state.SkipWithError("the ring did not join the fight");
    RunFight(state, course, [] {});
    state.counters["ring"] = ring;
}
BENCHMARK(BM_Fight_Attackers)
    ->Arg(5)
    ->Arg(10)
    ->Arg(20)
    ->Arg(40)
    ->Arg(80)
    ->Iterations(kFightFrames)
    ->Unit(benchmark::kMillisecond);

void BM_Level_Frame_GLES(benchmark::State& state) {
    CourseBench course(CourseBench::Kind::Fight, DisplayMode::Offscreen);
    Display* display = course.display();
    if (!display) {
        state.SkipWithError("no offscreen GL ES 3 context");
        return;
    }
    // HM_LEVEL_FRAME_PNG=file keeps the picture of the frame before the measured ones, to compare the look
    // across changes: the fight is the same from run to run.
    if (const char* png = std::getenv("HM_LEVEL_FRAME_PNG")) {
        course.KeepTheFightGoing();
        course.Frame();
        display->SaveScreenshot(png);
        display->Present();
    }
    RunFight(state, course, [display] {
        display->Finish();
        display->Present();
    });
}
BENCHMARK(BM_Level_Frame_GLES)->Unit(benchmark::kMillisecond);

}  // namespace
