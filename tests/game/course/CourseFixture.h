#pragma once
// The shipped game scene playing the test course, fed by scripted fingers: the same input path, scene
// and level files as the program, on a fixed 1/60 s frame.
#include <memory>
#include <string>

#include <glm/glm.hpp>

#include "engine/core/Scene.h"
#include "engine/input/ScriptedInputSource.h"
#include "tests/support/TestRuntime.h"
#include "tests/support/TestSupport.h"

namespace coursetest {

class Course {
public:
    static constexpr const char* kLevelFile = "levels/test_course.json";

    static constexpr int kKatana = 11;  // its place in the shop

    // Loads the game scene on a screen of `screen` pixels with `levelFile` (the test course unless told)
    // as its level and the shop's weapon `weapon` selected (-1 keeps the first one).
    explicit Course(glm::ivec2 screen = {720, 1280}, int weapon = -1, unsigned long long seed = 7,
                    const char* levelFile = kLevelFile);
    ~Course();
    Course(const Course&) = delete;
    Course& operator=(const Course&) = delete;

    hm::Scene& scene() { return *scene_; }
    hm::ScriptedInputSource& fingers() { return runtime_.Fingers(); }
    glm::vec2 Screen() const { return screen_; }
    void Frames(int n);
    // Taps the start pad and runs until the game has started.
    void Start();
    // A finger drag across the screen over `frames` frames, then runs until it is lifted.
    void Drag(glm::vec2 from, glm::vec2 to, int frames);

private:
    hm::test::TestRuntime runtime_;
    glm::vec2 screen_;
    std::unique_ptr<hm::Scene> scene_;
};

}  // namespace coursetest
