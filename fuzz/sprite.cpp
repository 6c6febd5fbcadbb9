// An interface picture (PNG, JPEG) a level pack replaces, read as an Image's sprite is. A broken one
// must give null with an error, never a crash; a read one has its pixels.
#include "engine/ui/Sprite.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto file = hm::fuzz::WriteInput("sprite.png", data, size);
    if (const hm::Sprite* s = hm::Sprite::Load(file.string())) {
        if (s->Pixels().size() != static_cast<std::size_t>(s->Width()) * s->Height() * 4) __builtin_trap();
    }
    hm::Sprite::ClearCache();  // sprites are cached by path: the next input is read afresh
    return 0;
}
