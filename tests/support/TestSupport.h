#pragma once
#include <filesystem>
#include <string>

#include "engine/core/Scene.h"
#include "engine/core/Time.h"

namespace hm::test {

// A live scene with fresh clocks and a fixed seed, torn down after each test.
class SceneFixture {
public:
    SceneFixture();
    ~SceneFixture();
    Scene& scene() { return *scene_; }
    // Runs frames of 1/60 s.
    void Frames(int n, float dt = 1.0f / 60.0f);

private:
    std::unique_ptr<Scene> scene_;
};

// A fresh directory under the system's temporary folder, removed with the object.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::filesystem::path& Path() const { return path_; }
    std::string Str() const { return path_.string(); }

private:
    std::filesystem::path path_;
};

std::filesystem::path SourceDir();
std::filesystem::path ContentDir();
std::filesystem::path FixturesDir();

}  // namespace hm::test
