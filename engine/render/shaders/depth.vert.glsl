layout(location = 0) in vec3 aPos;
#include "skinning.glsl"
uniform mat4 uViewProj;
void main() { gl_Position = uViewProj * ModelMatrix() * vec4(aPos, 1.0); }
