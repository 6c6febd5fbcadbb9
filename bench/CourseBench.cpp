// The test course in the game scene, mid-fight: the player swinging its katana from scripted drags
// through the input system and eight bodies down as ragdolls (the course's four and four more).
// BM_Course_Step is one frame of the whole game with the null renderer, one physics step long;
// BM_Course_PhysicsOnly is that frame's physics step alone, on the same state.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "engine/animation/AnimatorController.h"
#include "engine/assets/Assets.h"
#include "engine/audio/Audio.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInputSource.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Display.h"
#include "engine/storage/Settings.h"
#include "game/combat/Enemy.h"
#include "game/flow/GameManagement.h"
#include "game/flow/LevelManagement.h"
#include "platform/services/AdsLayer.h"
#include "platform/services/Services.h"

namespace {

namespace fs = std::filesystem;
using namespace hm;

constexpr glm::ivec2 kScreen{720, 1280};
constexpr int kKatana = 11;
constexpr int kBodies = 8;

// The game as the program runs it headless, on the test course with the katana, started, with the
// eight bodies ragdolled and left to fall for a few frames.
class CourseBench {
public:
    CourseBench() {
        dir_ = fs::temp_directory_path() / "hm-bench-course";
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        Settings::Open(dir_);
        Services::SetDataDir(dir_);
        Audio::Open(AudioBackend::Null);
        AdsLayer::SetAnswer(AdsAnswer::Watch);
        DisplayOptions o;
        o.mode = DisplayMode::Null;
        o.width = kScreen.x;
        o.height = kScreen.y;
        display_ = Display::Create(o);
        Assets::SetContentRoot(HM_SOURCE_DIR "/content");
        Assets::SetGeneratedRoot(HM_CONTENT_GEN_DIR);
        AnimatorController::SetSearchRoots({HM_SOURCE_DIR "/content", HM_CONTENT_GEN_DIR});
        Time::Reset();
        Random::Seed(7);
        Input::Reset();
        Input::SetScreenSize(kScreen);
        Input::SetSource(fingers_);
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
        for (int i = 0; i < 4; ++i) {
            GameObject* extra = scene_->Instantiate(*brawler, level);
            extra->transform()->SetPosition({i % 2 ? 1.2f : -1.2f, 0, 2.0f + static_cast<float>(i)});
        }
        for (game::Enemy* e : scene_->FindObjectsOfType<game::Enemy>()) {
            e->SetCurrantHp(0);
            ++ragdolls_;
        }
        Frames(10);
    }
    ~CourseBench() {
        scene_.reset();
        Input::Reset();
        Assets::ClearCache();
        Assets::SetGeneratedRoot({});
        AnimatorController::SetSearchRoots({});
        Services::SetDataDir({});
        Settings::Close();
        Time::Reset();
        fs::remove_all(dir_);
    }

    int Ragdolls() const { return ragdolls_; }
    Scene& scene() { return *scene_; }

    // One frame one physics step long; the finger keeps sweeping across the screen.
    void Frame() {
        if (frame_ % 8 == 0) {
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
    fs::path dir_;
    std::unique_ptr<Display> display_;
    std::shared_ptr<ScriptedInputSource> fingers_ = std::make_shared<ScriptedInputSource>();
    std::unique_ptr<Scene> scene_;
    long frame_ = 0;
    int ragdolls_ = 0;
};

void BM_Course_Step(benchmark::State& state) {
    CourseBench course;
    if (course.Ragdolls() != kBodies) state.SkipWithError("the course does not have eight bodies");
    for (auto _ : state) course.Frame();
    state.counters["ragdolls"] = course.Ragdolls();
}
BENCHMARK(BM_Course_Step)->Unit(benchmark::kMillisecond);

void BM_Course_PhysicsOnly(benchmark::State& state) {
    CourseBench course;
    if (course.Ragdolls() != kBodies) state.SkipWithError("the course does not have eight bodies");
    PhysicsWorld& physics = PhysicsWorld::Of(course.scene());
    physics.SetAutoSimulation(false);
    const float dt = Time::FixedDeltaTime();
    for (auto _ : state) physics.Simulate(dt);
    state.counters["ragdolls"] = course.Ragdolls();
}
BENCHMARK(BM_Course_PhysicsOnly)->Unit(benchmark::kMillisecond);

}  // namespace
