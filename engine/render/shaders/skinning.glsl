// The world-from-model matrix of a mesh vertex. Static builds take the instance's matrix; skinned builds
// (SKINNED defined) blend the palette entries of the vertex's bones, which already hold the object's pose.
layout(location = 4) in vec4 aWeights;
layout(location = 5) in vec4 aJoints;
layout(location = 6) in mat4 aModel;
#ifdef SKINNED
layout(std140) uniform Bones { mat4 uBones[MAX_BONES]; };
#endif

mat4 ModelMatrix() {
#ifdef SKINNED
    ivec4 j = ivec4(aJoints + 0.5);
    return uBones[j.x] * aWeights.x + uBones[j.y] * aWeights.y + uBones[j.z] * aWeights.z +
           uBones[j.w] * aWeights.w;
#else
    return aModel;
#endif
}
