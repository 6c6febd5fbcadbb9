// A file of scripted drags (--drags): the input is the whole file. A file the reader takes queues its
// drags without running past the frame counter; any other file is refused with a reason.
#include <string>
#include <vector>

#include "app/Drags.h"
#include "engine/input/ScriptedInputSource.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string file = hm::fuzz::WriteInput("drags.json", data, size).string();
    hm::ScriptedInputSource source;
    std::string why;
    if (!hm::app::LoadDrags(file, source, why)) {
        if (why.rfind(file, 0) != 0) __builtin_trap();  // a refusal names the file
        return 0;
    }
    std::vector<hm::InputEvent> events;
    for (int frame = 0; frame < 8; ++frame) source.Pump(events);
    return 0;
}
