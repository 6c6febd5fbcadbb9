/*
 * Streams CPU-built vertices through one buffer that is overwritten by each upload. Init needs a
 * current context and comes before the first Upload, which leaves the vertex array bound for the
 * draw that follows.
 */
#include "engine/render/gles/FlatVertices.h"

#include <algorithm>
#include <cstddef>

#include "engine/render/gles/GlResources.h"

namespace hm::gles {

void FlatVertices::Init() {
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glEnableVertexAttribArray(kPos);
    glVertexAttribPointer(kPos, 3, GL_FLOAT, GL_FALSE, sizeof(DynamicVertex),
                          (void*)offsetof(DynamicVertex, position));
    glEnableVertexAttribArray(kColor);
    glVertexAttribPointer(kColor, 4, GL_FLOAT, GL_FALSE, sizeof(DynamicVertex),
                          (void*)offsetof(DynamicVertex, color));
    glEnableVertexAttribArray(kUv);
    glVertexAttribPointer(kUv, 2, GL_FLOAT, GL_FALSE, sizeof(DynamicVertex),
                          (void*)offsetof(DynamicVertex, uv));
    glBindVertexArray(0);
}

// Zeroing the capacity makes the first Upload after another Init allocate storage, which a fresh
// buffer lacks.
void FlatVertices::Release() {
    glDeleteVertexArrays(1, &vao_);
    glDeleteBuffers(1, &vbo_);
    vao_ = vbo_ = 0;
    capacity_ = 0;
}

void FlatVertices::Upload(const std::vector<DynamicVertex>& vertices) {
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    const std::size_t need = vertices.size() * sizeof(DynamicVertex);
    // At least doubling keeps reallocations rare: from 1000 bytes, a need of 1200 allocates 2000
    // and a need of 3000 allocates 3000.
    if (need > capacity_) {
        capacity_ = std::max(need, capacity_ * 2);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity_), nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(need), vertices.data());
}

}  // namespace hm::gles
