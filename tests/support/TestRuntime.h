#pragma once
#include <filesystem>
#include <memory>

#include "engine/core/Runtime.h"
#include "tests/support/TestSupport.h"

namespace hm {
class ScriptedInputSource;
}

namespace hm::test {

// A complete runtime for one test, current while it lives: a settings store and services folder in a
// fresh temporary data folder, the content root (the shipped content unless given) with the generated
// models, clips and sounds behind it, scripted input on a 720x1280 screen, the null audio output, a
// fresh clock and the fixed seed. Whatever the test changes in it (settings, the ads answer, the
// caches, the input source) goes with it, however the test ends.
//
// Make it before the scene the test runs, so that the scene goes first.
class TestRuntime {
public:
    explicit TestRuntime(const std::filesystem::path& contentRoot = ContentDir());
    ~TestRuntime();
    TestRuntime(const TestRuntime&) = delete;
    TestRuntime& operator=(const TestRuntime&) = delete;

    const std::filesystem::path& DataDir() const { return data_.Path(); }
    const std::filesystem::path& ContentRoot() const { return contentRoot_; }
    // The input source, for the touches the test scripts.
    ScriptedInputSource& Fingers() { return *fingers_; }

private:
    TempDir data_;  // outlives the runtime: the store closes before its folder goes
    std::filesystem::path contentRoot_;
    Runtime runtime_;
    std::shared_ptr<ScriptedInputSource> fingers_;
};

// A test class's own runtime, as a base listed before the stage it builds on, so that it is made before
// that stage's scene and torn down after it.
struct WithTestRuntime {
    explicit WithTestRuntime(const std::filesystem::path& contentRoot = ContentDir())
        : runtime(contentRoot) {}
    TestRuntime runtime;
};

}  // namespace hm::test
