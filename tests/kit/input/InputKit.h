#pragma once
// What the input kit's tests share: a rig under an avatar, devices whose values a test sets, and the
// scripted input source read into the frame's state.
#include <memory>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInputSource.h"
#include "kit/camera/PlayerCameraController.h"
#include "kit/input/AvatarOverallInput.h"
#include "kit/input/InputComponentController.h"
#include "kit/input/InputHubController.h"
#include "kit/input/InputPostprocessController.h"
#include "tests/support/TestRuntime.h"
#include "tests/support/TestSupport.h"

namespace hm {

// A device the test moves by hand; it also exposes the reading operations.
class HandDevice : public InputComponentController {
public:
    using InputComponentController::GetAnalogButton;
    using InputComponentController::GetAxis;
    using InputComponentController::GetButton;
    int processed = 0;
    void Process() override { ++processed; }
    static void Reflect(TypeBuilder<HandDevice>& t) { t.Base<InputComponentController>(); }
};

namespace test {

class InputKitTest : public ::testing::Test {
protected:
    void SetUp() override {
        Registry::Register<HandDevice>("HandDevice");
        Input::Reset();
        Input::SetScreenSize({720, 1280});
        Input::SetSource(input);
        Input::Attach(scene());
    }
    void TearDown() override { Input::Reset(); }

    // Runs `n` frames of 1/60 s, each reading the scripted input first, with the physics step at the same
    // length, so that each frame is one step.
    void Frames(int n) {
        Time::SetFixedDeltaTime(1.0f / 60.0f);
        for (int i = 0; i < n; ++i) fixture.scene().Frame(1.0f / 60.0f);
    }
    Scene& scene() { return fixture.scene(); }

    GameObject* Object(std::string name, GameObject* parent = nullptr) {
        return scene().CreateObject(std::move(name), parent ? parent->transform() : nullptr);
    }
    static VirtualInputComponent& Entry(AvatarOverallInput& a, const std::string& name, InputType type) {
        InputEntry e;
        e.key = name;
        e.value->Type = type;
        a.Inputs.push_back(e);
        return *a.Inputs.back().value;
    }

    TestRuntime runtime;
    SceneFixture fixture;
    std::shared_ptr<ScriptedInputSource> input = std::make_shared<ScriptedInputSource>();
};

}  // namespace test
}  // namespace hm
