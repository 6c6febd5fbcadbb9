// A texture file (PNG, JPEG, anything stb_image reads) a level pack replaces. A broken one must give
// the magenta stand-in, never a crash.
#include "engine/render/Texture.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto file = hm::fuzz::WriteInput("texture.png", data, size);
    const auto tex = hm::Texture::Load(file.string());
    if (tex->Pixels().size() != static_cast<std::size_t>(tex->Width()) * tex->Height() * 4) __builtin_trap();
    return 0;
}
