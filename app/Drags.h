#pragma once
#include <string>

namespace hm {
class ScriptedInputSource;
}

namespace hm::app {

// Reads a file of finger drags, `[{"at": frame, "from": [x, y], "to": [x, y], "frames": n, "finger": 0}]`
// (screen pixels, origin at the bottom left as the input system takes them), and queues each on `source`
// so that the drags reach the game through the input system like a real finger's. False, with `why`
// naming the file and the reason, for a file that cannot be read or a drag that does not fit.
bool LoadDrags(const std::string& path, ScriptedInputSource& source, std::string& why);

}  // namespace hm::app
