/*
 * Sets up the engine's global services for one test: content and generated roots first, then a
 * settings store and services folder in the temporary data folder, silent audio and scripted
 * input.
 */
#include "tests/support/TestRuntime.h"

#include <gtest/gtest.h>

#include "engine/animation/AnimatorController.h"
#include "engine/assets/Assets.h"
#include "engine/audio/Audio.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInputSource.h"
#include "engine/storage/Settings.h"
#include "platform/services/Services.h"

namespace hm::test {

// The services are opened in the program's order; the runtime closes them in reverse.
TestRuntime::TestRuntime(const std::filesystem::path& contentRoot)
    : contentRoot_(contentRoot), fingers_(std::make_shared<ScriptedInputSource>()) {
    Assets::SetContentRoot(contentRoot_);
    Assets::SetGeneratedRoot(HM_CONTENT_GEN_DIR);
    AnimatorController::SetSearchRoots({contentRoot_, HM_CONTENT_GEN_DIR});
    // A store that fails to open marks the test failed but construction goes on, as a constructor
    // cannot use a fatal assertion.
    if (!Settings::Open(data_.Path()))
        ADD_FAILURE() << "the settings store in " << data_.Str() << " did not open";
    Services::SetDataDir(data_.Path());
    Audio::Open(AudioBackend::Null);
    Input::SetSource(fingers_);
}

TestRuntime::~TestRuntime() = default;

}  // namespace hm::test
