// Linked into the libFuzzer programs only: an instrumented copy of tinygltf, which the game takes from
// libtinygltf (see InstrumentedStb.cpp).
#define TINYGLTF_IMPLEMENTATION
#include <tiny_gltf.h>
