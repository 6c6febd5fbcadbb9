#pragma once
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/input/InputSource.h"
#include "engine/input/KeyCode.h"

namespace hm {

class Scene;

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    glm::vec2 position{0};       // pixels, origin bottom-left
    glm::vec2 deltaPosition{0};  // movement since the previous frame
    TouchPhase phase = TouchPhase::Began;
};

// The input state of the current frame: touches, mouse, keys, axes and the cursor. Updated once per
// frame from the current source, at FrameSlot::Input of the current scene once it called Attach.
// Everything reads as idle when there is no source.
class Input {
public:
    // Mouse movement in pixels times this gives the "Mouse X" / "Mouse Y" axes.
    static constexpr float kMouseAxisPerPixel = 0.1f;

    static void SetSource(std::shared_ptr<InputSource> source);
    static InputSource* Source();
    // Sees every event a source hands in, in order, with the number of the update it arrived at (the
    // first update since the last Reset is 0). Every device, script and replay passes here, so this is
    // where a recording is taken. Empty stops recording.
    using Recorder = std::function<void(long update, const InputEvent& event)>;
    static void SetRecorder(Recorder recorder);
    // Updates since the last Reset.
    static long UpdateCount();
    // Makes `scene` poll input at the start of its frames (idempotent).
    static void Attach(Scene& scene);
    // Reads the source into the state of a new frame.
    static void Update();
    // Forgets all state and the source; for tests and new runs.
    static void Reset();

    static int TouchCount();
    static Touch GetTouch(int index);  // 0 <= index < TouchCount()
    static const std::vector<Touch>& Touches();

    static bool GetMouseButton(int button);  // 0 left, 1 right, 2 middle
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);
    static glm::vec2 MousePosition();
    static glm::vec2 MouseDelta();        // pixels this frame
    static glm::vec2 MouseScrollDelta();  // wheel notches this frame

    // "Mouse X", "Mouse Y", "Mouse ScrollWheel". Other names log an error once and read 0.
    static float GetAxis(std::string_view name);

    static bool GetKey(KeyCode key);
    static bool GetKeyDown(KeyCode key);
    static bool GetKeyUp(KeyCode key);
    // By designer name; an unknown name logs an error once and reads as not held.
    static bool GetKey(std::string_view name);
    static bool GetKeyDown(std::string_view name);
    static bool GetKeyUp(std::string_view name);
    static bool AnyKey();

    // When on (the default) the first real touch also drives mouse button 0 and the mouse position.
    static bool SimulateMouseWithTouches();
    static void SetSimulateMouseWithTouches(bool on);

    static CursorLockMode LockState();
    static void SetLockState(CursorLockMode mode);
    static bool CursorVisible();
    static void SetCursorVisible(bool visible);

    // The pixel size of the pointer surface (the window's drawable, or --screen in headless runs).
    static glm::ivec2 ScreenSize();
    static void SetScreenSize(glm::ivec2 size);
};

}  // namespace hm
