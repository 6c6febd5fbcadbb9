#pragma once
#include <GLES3/gl3.h>

#include <string>

namespace hm::gles {

// A linked program and the locations of the uniforms any of our shaders use (-1 where it has none).
struct Program {
    GLuint id = 0;
    GLint viewProj = -1, lightViewProj = -1, texST = -1, tex = -1, shadowMap = -1, color = -1, emission = -1,
          lit = -1, shadows = -1, shadowStrength = -1, shadowBias = -1, lightDir = -1, lightColor = -1,
          ambient = -1, invViewProj = -1, top = -1, horizon = -1, bottom = -1, tint = -1, textured = -1;
};

// Every program the backend draws with. Mesh and depth programs come in two builds of one source, with
// SKINNED and without: a software rasteriser runs both sides of a branch for every vertex, so static
// meshes would pay for the bone lookups too.
struct Programs {
    Program mesh, meshSkinned, depth, depthSkinned, sky, flat;

    // False (with `error` naming the shader) when one does not build on this driver.
    bool Build(std::string& error);
    void Release();
};

}  // namespace hm::gles
