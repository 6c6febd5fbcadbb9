/*
 * Gives each test a scene with a fresh clock and a fixed random seed, temporary folders, and the
 * paths of the source tree.
 */
#include "tests/support/TestSupport.h"

#include <random>

#include "engine/core/Random.h"
#include "engine/core/Time.h"

namespace hm::test {

SceneFixture::SceneFixture() {
    Time::Reset();
    Random::Seed(1);
    scene_ = std::make_unique<Scene>("Test");
}

SceneFixture::~SceneFixture() {
    // The scene goes before the clock is reset, so its teardown still sees the test's time.
    scene_.reset();
    Time::Reset();
}

void SceneFixture::Frames(int n, float dt) {
    for (int i = 0; i < n; ++i) scene_->Frame(dt);
}

TempDir::TempDir() {
    std::random_device rd;
    path_ =
        std::filesystem::temp_directory_path() / ("hm-test-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code form keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(path_, ec);
}

std::filesystem::path SourceDir() {
    return HM_SOURCE_DIR;
}
std::filesystem::path ContentDir() {
    return SourceDir() / "content";
}
std::filesystem::path FixturesDir() {
    return SourceDir() / "tests" / "fixtures";
}

}  // namespace hm::test
