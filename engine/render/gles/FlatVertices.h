#pragma once
#include <GLES3/gl3.h>

#include <vector>

#include "engine/render/RenderBackend.h"

namespace hm::gles {

// The vertex buffer of the flat program: particles, lines and interface quads built on the CPU.
class FlatVertices {
public:
    void Init();
    void Release();
    // Binds the buffer and puts `vertices` at its start, growing it when they do not fit.
    void Upload(const std::vector<DynamicVertex>& vertices);

private:
    GLuint vao_ = 0, vbo_ = 0;
    std::size_t capacity_ = 0;
};

}  // namespace hm::gles
