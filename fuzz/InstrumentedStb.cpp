// Linked into the libFuzzer programs only: instrumented copies of the stb image decoder (and the writer
// tinygltf calls) that the game takes from libstb, so that coverage and the sanitizers reach inside
// them. A program's own definitions take the place of a shared library's.
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
