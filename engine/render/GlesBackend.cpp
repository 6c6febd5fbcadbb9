#include "engine/render/GlesBackend.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cstring>

#include <glm/gtc/type_ptr.hpp>

#include "engine/core/Log.h"

namespace hm {

// ---------------------------------------------------------------------------------------------
// Context bookkeeping shared with Texture, Mesh and RenderTexture.

namespace {
std::uint64_t currentContext = 0;
std::uint64_t lastContext = 0;
}  // namespace

std::uint64_t CurrentGpuContext() { return currentContext; }

void ReleaseGpuTexture(Texture::Gpu& gpu) {
    if (gpu.id && gpu.context == currentContext && currentContext) glDeleteTextures(1, &gpu.id);
    gpu = {};
}

void ReleaseGpuMesh(Mesh::Gpu& gpu) {
    if (gpu.vao && gpu.context == currentContext && currentContext) {
        glDeleteVertexArrays(1, &gpu.vao);
        glDeleteBuffers(1, &gpu.vbo);
        glDeleteBuffers(1, &gpu.ibo);
    }
    gpu = {};
}

void ReleaseGpuTarget(RenderTargetGpu& gpu) {
    if (gpu.framebuffer && gpu.context == currentContext && currentContext) {
        glDeleteFramebuffers(1, &gpu.framebuffer);
        glDeleteRenderbuffers(1, &gpu.depth);
    }
    gpu = {};
}

namespace {

constexpr int kMaxBones = 128;
constexpr int kShadowSize = 2048;

// kModel is a per-instance mat4 and takes four locations, kModel..kModel + 3.
enum Attr : GLuint { kPos = 0, kNormal = 1, kUv = 2, kColor = 3, kWeights = 4, kJoints = 5, kModel = 6 };

// Mesh and depth vertex shaders come in two builds, with SKINNED and without: a software rasteriser runs
// both sides of a branch for every vertex, so static meshes would pay for the bone lookups too.
const char* kMeshVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
layout(location = 4) in vec4 aWeights;
layout(location = 5) in vec4 aJoints;
layout(location = 6) in mat4 aModel;
uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
uniform vec4 uTexST;
#ifdef SKINNED
layout(std140) uniform Bones { mat4 uBones[128]; };
#endif
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
out vec4 vShadowPos;
void main() {
#ifdef SKINNED
    ivec4 j = ivec4(aJoints + 0.5);
    mat4 m = uBones[j.x] * aWeights.x + uBones[j.y] * aWeights.y + uBones[j.z] * aWeights.z +
             uBones[j.w] * aWeights.w;
#else
    mat4 m = aModel;
#endif
    vec4 world = m * vec4(aPos, 1.0);
    vNormal = mat3(m) * aNormal;
    vUv = aUv * uTexST.xy + uTexST.zw;
    vColor = aColor;
    vShadowPos = uLightViewProj * world;
    gl_Position = uViewProj * world;
}
)";

const char* kMeshFs = R"(#version 300 es
precision highp float;
precision highp sampler2DShadow;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
in vec4 vShadowPos;
uniform sampler2D uTex;
uniform sampler2DShadow uShadowMap;
uniform vec4 uColor;
uniform vec3 uEmission;
uniform bool uLit;
uniform bool uShadows;
uniform float uShadowStrength;
uniform float uShadowBias;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
out vec4 fragColor;
float Shadow(float ndotl) {
    vec3 p = vShadowPos.xyz / vShadowPos.w * 0.5 + 0.5;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    float bias = uShadowBias * (1.0 + 2.0 * (1.0 - ndotl));
    vec2 texel = 1.0 / vec2(textureSize(uShadowMap, 0));
    float lit = 0.0;
    for (int y = -1; y <= 1; y += 2)
        for (int x = -1; x <= 1; x += 2)
            lit += texture(uShadowMap, vec3(p.xy + vec2(x, y) * texel * 0.75, p.z - bias));
    return mix(1.0, lit * 0.25, uShadowStrength);
}
void main() {
    vec4 base = uColor * vColor * texture(uTex, vUv);
    vec3 rgb = base.rgb;
    if (uLit) {
        vec3 n = normalize(vNormal);
        if (!gl_FrontFacing) n = -n;
        float ndotl = max(dot(n, -uLightDir), 0.0);
        float shadow = (uShadows && ndotl > 0.0) ? Shadow(ndotl) : 1.0;
        rgb = base.rgb * (uAmbient + uLightColor * ndotl * shadow);
    }
    fragColor = vec4(rgb + uEmission, base.a);
}
)";

const char* kDepthVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 4) in vec4 aWeights;
layout(location = 5) in vec4 aJoints;
layout(location = 6) in mat4 aModel;
uniform mat4 uViewProj;
#ifdef SKINNED
layout(std140) uniform Bones { mat4 uBones[128]; };
#endif
void main() {
#ifdef SKINNED
    ivec4 j = ivec4(aJoints + 0.5);
    mat4 m = uBones[j.x] * aWeights.x + uBones[j.y] * aWeights.y + uBones[j.z] * aWeights.z +
             uBones[j.w] * aWeights.w;
#else
    mat4 m = aModel;
#endif
    gl_Position = uViewProj * m * vec4(aPos, 1.0);
}
)";

const char* kDepthFs = R"(#version 300 es
precision mediump float;
out vec4 fragColor;
void main() { fragColor = vec4(1.0); }
)";

const char* kSkyVs = R"(#version 300 es
uniform mat4 uInvViewProj;
out vec3 vDir;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    vec4 far = uInvViewProj * vec4(p, 1.0, 1.0);
    vec4 near = uInvViewProj * vec4(p, -1.0, 1.0);
    vDir = far.xyz / far.w - near.xyz / near.w;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

const char* kSkyFs = R"(#version 300 es
precision highp float;
in vec3 vDir;
uniform vec4 uTop;
uniform vec4 uHorizon;
uniform vec4 uBottom;
uniform vec4 uTint;
uniform bool uTextured;
uniform sampler2D uTex;
out vec4 fragColor;
void main() {
    vec3 d = normalize(vDir);
    vec4 c;
    if (uTextured) {
        vec2 uv = vec2(atan(d.x, -d.z) / 6.2831853 + 0.5, 0.5 - asin(clamp(d.y, -1.0, 1.0)) / 3.1415926);
        c = texture(uTex, uv);
    } else if (d.y >= 0.0) {
        c = mix(uHorizon, uTop, pow(d.y, 0.6));
    } else {
        c = mix(uHorizon, uBottom, pow(-d.y, 0.4));
    }
    fragColor = vec4((c * uTint).rgb, 1.0);
}
)";

// Particles, lines and the interface: positioned vertices with colour and uv.
const char* kFlatVs = R"(#version 300 es
layout(location = 0) in vec3 aPos;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
uniform mat4 uViewProj;
uniform vec4 uTexST;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv * uTexST.xy + uTexST.zw;
    vColor = aColor;
    gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

const char* kFlatFs = R"(#version 300 es
precision mediump float;
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTex;
uniform vec4 uColor;
out vec4 fragColor;
void main() { fragColor = vColor * uColor * texture(uTex, vUv); }
)";

GLuint Compile(GLenum type, const char* src, std::string& error) {
    GLuint sh = glCreateShader(type);
    glShaderSource(sh, 1, &src, nullptr);
    glCompileShader(sh);
    GLint ok = 0;
    glGetShaderiv(sh, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetShaderInfoLog(sh, sizeof log, nullptr, log);
        error = std::string(type == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log;
        glDeleteShader(sh);
        return 0;
    }
    return sh;
}

GLuint Link(const char* vs, const char* fs, std::string& error) {
    GLuint v = Compile(GL_VERTEX_SHADER, vs, error);
    if (!v) return 0;
    GLuint f = Compile(GL_FRAGMENT_SHADER, fs, error);
    if (!f) return glDeleteShader(v), 0;
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        error = std::string("program: ") + log;
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

struct Program {
    GLuint id = 0;
    GLint viewProj = -1, lightViewProj = -1, texST = -1, tex = -1, shadowMap = -1,
          color = -1, emission = -1, lit = -1, shadows = -1, shadowStrength = -1, shadowBias = -1, lightDir = -1,
          lightColor = -1, ambient = -1, invViewProj = -1, top = -1, horizon = -1, bottom = -1, tint = -1,
          textured = -1;
    void Find() {
        auto u = [this](const char* n) { return glGetUniformLocation(id, n); };
        viewProj = u("uViewProj");
        lightViewProj = u("uLightViewProj");
        texST = u("uTexST");
        tex = u("uTex");
        shadowMap = u("uShadowMap");
        color = u("uColor");
        emission = u("uEmission");
        lit = u("uLit");
        shadows = u("uShadows");
        shadowStrength = u("uShadowStrength");
        shadowBias = u("uShadowBias");
        lightDir = u("uLightDir");
        lightColor = u("uLightColor");
        ambient = u("uAmbient");
        invViewProj = u("uInvViewProj");
        top = u("uTop");
        horizon = u("uHorizon");
        bottom = u("uBottom");
        tint = u("uTint");
        textured = u("uTextured");
        GLuint block = glGetUniformBlockIndex(id, "Bones");
        if (block != GL_INVALID_INDEX) glUniformBlockBinding(id, block, 0);
        glUseProgram(id);
        if (tex >= 0) glUniform1i(tex, 0);
        if (shadowMap >= 0) glUniform1i(shadowMap, 1);
    }
};

// One instanced draw: `count` neighbouring items of a list from `first`, their model matrices at
// `instance` in the view's instance buffer and, when skinned, their palette at byte `bones` of the bone buffer.
struct Run {
    std::uint32_t first = 0, count = 0, instance = 0;
    GLintptr bones = -1;
};

}  // namespace

struct GlesBackend::State {
    std::uint64_t context = 0;
    Program mesh, depth, sky, flat;
    Program meshSkinned, depthSkinned;
    GLuint bonesUbo = 0;
    GLint bonesAlign = 256;
    // Everything a view draws goes up in one upload per buffer before its first draw: with buffers
    // rewritten between draws the driver has to keep copies or wait for the draws already queued.
    GLuint instanceVbo = 0;
    std::vector<glm::mat4> instances;
    std::vector<glm::mat4> palettes;
    std::vector<std::pair<const glm::mat4*, GLintptr>> paletteAt;
    std::vector<Run> shadowRuns, opaqueRuns, transparentRuns;
    GLuint shadowTex = 0, shadowFbo = 0;
    GLuint flatVao = 0, flatVbo = 0;
    std::size_t flatCapacity = 0;
    GLuint skyVao = 0;
    std::shared_ptr<Texture> white = Texture::White();
    std::vector<DynamicVertex> overlayVerts;
    glm::ivec2 surface{1};
};

GlesBackend::GlesBackend() : s_(std::make_unique<State>()) {}

GlesBackend::~GlesBackend() {
    if (!s_->context || s_->context != currentContext) return;
    for (Program* p : {&s_->mesh, &s_->depth, &s_->sky, &s_->flat, &s_->meshSkinned, &s_->depthSkinned})
        if (p->id) glDeleteProgram(p->id);
    glDeleteBuffers(1, &s_->bonesUbo);
    glDeleteBuffers(1, &s_->instanceVbo);
    glDeleteTextures(1, &s_->shadowTex);
    glDeleteFramebuffers(1, &s_->shadowFbo);
    glDeleteVertexArrays(1, &s_->flatVao);
    glDeleteBuffers(1, &s_->flatVbo);
    glDeleteVertexArrays(1, &s_->skyVao);
    // Objects of this context die with it; the numbers left in meshes and textures are stale from now on.
    currentContext = 0;
}

bool GlesBackend::Init(std::string& error) {
    s_->context = currentContext = ++lastContext;
    auto make = [&](Program& p, const std::string& vs, const char* fs) {
        p.id = Link(vs.c_str(), fs, error);
        if (p.id) p.Find();
        return p.id != 0;
    };
    const std::string head = "#version 300 es\n", skin = head + "#define SKINNED\n";
    if (!make(s_->mesh, head + kMeshVs, kMeshFs) || !make(s_->meshSkinned, skin + kMeshVs, kMeshFs) ||
        !make(s_->depth, head + kDepthVs, kDepthFs) || !make(s_->depthSkinned, skin + kDepthVs, kDepthFs) ||
        !make(s_->sky, kSkyVs, kSkyFs) || !make(s_->flat, kFlatVs, kFlatFs))
        return false;

    glGenBuffers(1, &s_->bonesUbo);
    glBindBuffer(GL_UNIFORM_BUFFER, s_->bonesUbo);
    glBufferData(GL_UNIFORM_BUFFER, sizeof(glm::mat4) * kMaxBones, nullptr, GL_DYNAMIC_DRAW);
    glBindBufferBase(GL_UNIFORM_BUFFER, 0, s_->bonesUbo);
    glGetIntegerv(GL_UNIFORM_BUFFER_OFFSET_ALIGNMENT, &s_->bonesAlign);
    s_->bonesAlign = std::max<GLint>(s_->bonesAlign, 1);
    glGenBuffers(1, &s_->instanceVbo);

    glGenTextures(1, &s_->shadowTex);
    glBindTexture(GL_TEXTURE_2D, s_->shadowTex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kShadowSize, kShadowSize, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &s_->shadowFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, s_->shadowFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, s_->shadowTex, 0);
    GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        error = "the shadow map framebuffer is incomplete";
        return false;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);

    glGenVertexArrays(1, &s_->flatVao);
    glGenBuffers(1, &s_->flatVbo);
    glBindVertexArray(s_->flatVao);
    glBindBuffer(GL_ARRAY_BUFFER, s_->flatVbo);
    glEnableVertexAttribArray(kPos);
    glVertexAttribPointer(kPos, 3, GL_FLOAT, GL_FALSE, sizeof(DynamicVertex), (void*)offsetof(DynamicVertex, position));
    glEnableVertexAttribArray(kColor);
    glVertexAttribPointer(kColor, 4, GL_FLOAT, GL_FALSE, sizeof(DynamicVertex), (void*)offsetof(DynamicVertex, color));
    glEnableVertexAttribArray(kUv);
    glVertexAttribPointer(kUv, 2, GL_FLOAT, GL_FALSE, sizeof(DynamicVertex), (void*)offsetof(DynamicVertex, uv));
    glGenVertexArrays(1, &s_->skyVao);
    glBindVertexArray(0);
    return true;
}

namespace {

void BindTexture(const Texture* tex, const Texture* white) {
    if (!tex) tex = white;
    Texture::Gpu& g = tex->gpu;
    if (tex->IsRenderTarget()) {
        // Its storage is made when a camera first draws into it; until then it reads as white.
        if (!g.id || g.context != currentContext) tex = white;
    }
    Texture::Gpu& gpu = tex->gpu;
    if (!tex->IsRenderTarget() && (gpu.context != currentContext || gpu.version != tex->Version() || !gpu.id)) {
        if (gpu.context != currentContext) gpu = {};
        if (!gpu.id) glGenTextures(1, &gpu.id);
        gpu.context = currentContext;
        gpu.version = tex->Version();
        glBindTexture(GL_TEXTURE_2D, gpu.id);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, tex->Width(), tex->Height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     tex->Pixels().data());
        const bool point = tex->filter == TextureFilter::Point;
        glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, point ? GL_NEAREST : GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, point ? GL_NEAREST : GL_LINEAR);
        const GLint wrap = tex->wrap == TextureWrap::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
        return;
    }
    glBindTexture(GL_TEXTURE_2D, gpu.id);
}

void UploadMesh(const Mesh& m) {
    Mesh::Gpu& g = m.gpu;
    if (g.context == currentContext && g.version == m.Version() && g.vao) return;
    if (g.context != currentContext) g = {};
    if (!g.vao) {
        glGenVertexArrays(1, &g.vao);
        glGenBuffers(1, &g.vbo);
        glGenBuffers(1, &g.ibo);
    }
    g.context = currentContext;
    g.version = m.Version();
    const std::size_t n = m.positions.size();
    auto bytes = [n](std::size_t have, std::size_t each) { return have == n ? n * each : 0; };
    const std::size_t sPos = n * sizeof(glm::vec3), sNorm = bytes(m.normals.size(), sizeof(glm::vec3)),
                      sUv = bytes(m.uv.size(), sizeof(glm::vec2)), sCol = bytes(m.colors.size(), sizeof(glm::vec4)),
                      sW = bytes(m.boneWeights.size(), sizeof(glm::vec4)),
                      sJ = bytes(m.boneIndices.size(), sizeof(glm::u16vec4));
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(sPos + sNorm + sUv + sCol + sW + sJ), nullptr, GL_STATIC_DRAW);
    std::size_t at = 0;
    auto section = [&](GLuint attr, std::size_t size, const void* data, GLint comps, GLenum type) {
        if (!size) {
            glDisableVertexAttribArray(attr);
            return;
        }
        glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(at), static_cast<GLsizeiptr>(size), data);
        glEnableVertexAttribArray(attr);
        glVertexAttribPointer(attr, comps, type, GL_FALSE, 0, reinterpret_cast<void*>(at));
        at += size;
    };
    section(kPos, sPos, m.positions.data(), 3, GL_FLOAT);
    section(kNormal, sNorm, m.normals.data(), 3, GL_FLOAT);
    section(kUv, sUv, m.uv.data(), 2, GL_FLOAT);
    section(kColor, sCol, m.colors.data(), 4, GL_FLOAT);
    section(kWeights, sW, m.boneWeights.data(), 4, GL_FLOAT);
    section(kJoints, sJ, m.boneIndices.data(), 4, GL_UNSIGNED_SHORT);
    // The model matrix comes per instance; each draw points these at its part of the instance buffer.
    for (GLuint c = 0; c < 4; ++c) {
        glEnableVertexAttribArray(kModel + c);
        glVertexAttribDivisor(kModel + c, 1);
    }
    // ES 3.0 has no base-vertex draws: the offsets go into the uploaded indices instead.
    std::vector<std::uint32_t> idx(m.indices);
    for (int s = 0; s < m.SubMeshCount(); ++s) {
        const SubMesh sm = m.GetSubMesh(s);
        if (!sm.baseVertex) continue;
        for (std::uint32_t i = sm.indexStart; i < sm.indexStart + sm.indexCount && i < idx.size(); ++i)
            idx[i] = static_cast<std::uint32_t>(static_cast<std::int64_t>(idx[i]) + sm.baseVertex);
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * 4), idx.data(), GL_STATIC_DRAW);
    glBindVertexArray(0);
}

void EnsureTarget(const RenderTexture& rt) {
    Texture::Gpu& tex = rt.gpu;
    RenderTargetGpu& t = rt.target;
    if (t.context == currentContext && t.framebuffer && tex.version == rt.Version()) return;
    if (t.context != currentContext) t = {}, tex = {};
    if (!tex.id) glGenTextures(1, &tex.id);
    if (!t.framebuffer) {
        glGenFramebuffers(1, &t.framebuffer);
        glGenRenderbuffers(1, &t.depth);
    }
    t.context = tex.context = currentContext;
    tex.version = rt.Version();
    glBindTexture(GL_TEXTURE_2D, tex.id);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, rt.Width(), rt.Height(), 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, rt.Width(), rt.Height());
    glBindFramebuffer(GL_FRAMEBUFFER, t.framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex.id, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.depth);
}

glm::vec4 TexST(const Material& m, const Texture* tex) {
    glm::vec4 st(m.mainTextureScale, m.mainTextureOffset);
    // Camera images are stored bottom row first; flip them so they read like any other texture.
    if (tex && tex->IsRenderTarget()) st = glm::vec4(st.x, -st.y, st.z, 1 - st.w);
    return st;
}

}  // namespace

void GlesBackend::BeginFrame(glm::ivec2 surfaceSize) {
    currentContext = s_->context;
    s_->surface = surfaceSize;
    glVertexAttrib4f(kNormal, 0, 1, 0, 0);
    glVertexAttrib4f(kUv, 0, 0, 0, 0);
    glVertexAttrib4f(kColor, 1, 1, 1, 1);
    glVertexAttrib4f(kWeights, 0, 0, 0, 0);
    glVertexAttrib4f(kJoints, 0, 0, 0, 0);
}

void GlesBackend::RenderView(const ViewState& view, const ViewDraws& draws, FrameStats& stats) {
    State& s = *s_;
    ++stats.views;
    const bool shadows = view.light.present && view.light.shadows && !draws.shadowCasters.empty();

    // Cut the lists into runs and gather their matrices and palettes for one upload each.
    s.instances.clear();
    s.palettes.clear();
    s.paletteAt.clear();
    auto paletteOffset = [&](const DrawItem& d) -> GLintptr {
        for (const auto& [bones, at] : s.paletteAt)
            if (bones == d.bones) return at;
        // Offsets must keep the driver's alignment for uniform buffer ranges (a power of two).
        std::size_t start = s.palettes.size();
        const std::size_t alignBytes = static_cast<std::size_t>(s.bonesAlign);
        while ((start * sizeof(glm::mat4)) % alignBytes) ++start;
        const int n = std::min(d.boneCount, kMaxBones);
        s.palettes.resize(start + static_cast<std::size_t>(n));
        std::copy(d.bones, d.bones + n, s.palettes.begin() + static_cast<std::ptrdiff_t>(start));
        const auto at = static_cast<GLintptr>(start * sizeof(glm::mat4));
        s.paletteAt.emplace_back(d.bones, at);
        return at;
    };
    auto plan = [&](const std::vector<DrawItem>& list, bool depthOnly, std::vector<Run>& runs) {
        runs.clear();
        for (std::size_t i = 0; i < list.size();) {
            std::size_t j = i + 1;
            while (j < list.size() && SharesDraw(list[j - 1], list[j], depthOnly)) ++j;
            Run r;
            r.first = static_cast<std::uint32_t>(i);
            r.count = static_cast<std::uint32_t>(j - i);
            r.instance = static_cast<std::uint32_t>(s.instances.size());
            for (std::size_t k = i; k < j; ++k) s.instances.push_back(list[k].model);
            if (list[i].bones && list[i].boneCount > 0) r.bones = paletteOffset(list[i]);
            runs.push_back(r);
            i = j;
        }
    };
    s.shadowRuns.clear();
    if (shadows) plan(draws.shadowCasters, true, s.shadowRuns);
    plan(draws.opaque, false, s.opaqueRuns);
    plan(draws.transparent, false, s.transparentRuns);
    if (!s.instances.empty()) {
        glBindBuffer(GL_ARRAY_BUFFER, s.instanceVbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(s.instances.size() * sizeof(glm::mat4)),
                     s.instances.data(), GL_STREAM_DRAW);
    }
    if (!s.palettes.empty()) {
        // Every bound range is a whole block long, so the last palette needs room behind it.
        s.palettes.resize(s.palettes.size() + kMaxBones);
        glBindBuffer(GL_UNIFORM_BUFFER, s.bonesUbo);
        glBufferData(GL_UNIFORM_BUFFER, static_cast<GLsizeiptr>(s.palettes.size() * sizeof(glm::mat4)),
                     s.palettes.data(), GL_STREAM_DRAW);
    }

    // The caller has bound the program for static or skinned items as the run needs.
    auto drawRun = [&](const std::vector<DrawItem>& list, const Run& r) {
        const DrawItem& d = list[r.first];
        UploadMesh(*d.mesh);
        const SubMesh sm = d.mesh->GetSubMesh(d.submesh);
        if (!sm.indexCount) return;
        const bool skinned = r.bones >= 0;
        if (skinned)
            glBindBufferRange(GL_UNIFORM_BUFFER, 0, s.bonesUbo, r.bones,
                              static_cast<GLsizeiptr>(sizeof(glm::mat4) * kMaxBones));
        glBindVertexArray(d.mesh->gpu.vao);
        glBindBuffer(GL_ARRAY_BUFFER, s.instanceVbo);
        for (GLuint c = 0; c < 4; ++c)
            glVertexAttribPointer(kModel + c, 4, GL_FLOAT, GL_FALSE, sizeof(glm::mat4),
                                  reinterpret_cast<void*>(r.instance * sizeof(glm::mat4) + c * sizeof(glm::vec4)));
        glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(sm.indexCount), GL_UNSIGNED_INT,
                                reinterpret_cast<void*>(static_cast<std::uintptr_t>(sm.indexStart) * 4),
                                static_cast<GLsizei>(r.count));
        ++stats.drawCalls;
        stats.triangles += static_cast<int>(sm.indexCount / 3 * r.count);
    };

    // Shadow map first: it needs its own framebuffer.
    if (shadows) {
        glBindFramebuffer(GL_FRAMEBUFFER, s.shadowFbo);
        glViewport(0, 0, kShadowSize, kShadowSize);
        glDepthMask(GL_TRUE);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glClear(GL_DEPTH_BUFFER_BIT);
        glDisable(GL_BLEND);
        glDisable(GL_CULL_FACE);  // both faces: thin and open meshes still cast
        for (const Program* dp : {&s.depth, &s.depthSkinned}) {
            glUseProgram(dp->id);
            glUniformMatrix4fv(dp->viewProj, 1, GL_FALSE, glm::value_ptr(view.light.shadowViewProj));
        }
        const Program* usedDepth = nullptr;
        for (const Run& r : s.shadowRuns) {
            const Program* dp = r.bones >= 0 ? &s.depthSkinned : &s.depth;
            if (dp != usedDepth) glUseProgram(dp->id), usedDepth = dp;
            drawRun(draws.shadowCasters, r);
        }
    }

    if (view.target) {
        EnsureTarget(*view.target);
        glBindFramebuffer(GL_FRAMEBUFFER, view.target->target.framebuffer);
    } else {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    glViewport(0, 0, view.size.x, view.size.y);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    const glm::mat4 viewProj = view.proj * view.view;
    switch (view.clear) {
        case ClearMode::SolidColor:
        case ClearMode::Sky:
            glClearColor(view.clearColor.r, view.clearColor.g, view.clearColor.b, view.clearColor.a);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            break;
        case ClearMode::DepthOnly: glClear(GL_DEPTH_BUFFER_BIT); break;
        case ClearMode::Nothing: break;
    }
    if (view.clear == ClearMode::Sky && view.sky) {
        const Material& m = *view.sky;
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        glDisable(GL_CULL_FACE);
        glDepthMask(GL_FALSE);
        glUseProgram(s.sky.id);
        const glm::mat4 inv = glm::inverse(view.proj * glm::mat4(glm::mat3(view.view)));
        glUniformMatrix4fv(s.sky.invViewProj, 1, GL_FALSE, glm::value_ptr(inv));
        glUniform4fv(s.sky.top, 1, glm::value_ptr(m.skyTop));
        glUniform4fv(s.sky.horizon, 1, glm::value_ptr(m.skyHorizon));
        glUniform4fv(s.sky.bottom, 1, glm::value_ptr(m.skyBottom));
        glUniform4fv(s.sky.tint, 1, glm::value_ptr(m.color));
        glUniform1i(s.sky.textured, m.mainTexture != nullptr);
        glActiveTexture(GL_TEXTURE0);
        BindTexture(m.mainTexture.get(), s.white.get());
        glBindVertexArray(s.skyVao);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        ++stats.drawCalls;
        glDepthMask(GL_TRUE);
    }

    // Opaque and transparent meshes.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    const glm::vec3 lightColor = view.light.present ? view.light.color * view.light.intensity : glm::vec3(0);
    for (const Program* mp : {&s.meshSkinned, &s.mesh}) {
        glUseProgram(mp->id);
        glUniformMatrix4fv(mp->viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
        glUniformMatrix4fv(mp->lightViewProj, 1, GL_FALSE, glm::value_ptr(view.light.shadowViewProj));
        glUniform3fv(mp->lightDir, 1, glm::value_ptr(glm::normalize(view.light.direction)));
        glUniform3fv(mp->lightColor, 1, glm::value_ptr(lightColor));
        glUniform3fv(mp->ambient, 1, glm::value_ptr(view.ambient));
        glUniform1f(mp->shadowStrength, view.light.shadowStrength);
        glUniform1f(mp->shadowBias, view.light.shadowBias);
    }
    const Program* used = &s.mesh;  // bound last above
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, s.shadowTex);
    glActiveTexture(GL_TEXTURE0);

    const Material* bound = nullptr;
    bool boundReceive = false;
    // Material uniforms belong to a program: switching programs sets them again.
    auto setMaterial = [&](const Material& m, bool receive, bool skinned) {
        const Program* want = skinned ? &s.meshSkinned : &s.mesh;
        if (want != used) {
            glUseProgram(want->id);
            used = want;
            bound = nullptr;
        }
        const Program& p = *used;
        if (&m == bound && receive == boundReceive) return;
        bound = &m;
        boundReceive = receive;
        const Texture* tex = m.mainTexture.get();
        BindTexture(tex, s.white.get());
        glUniform4fv(p.color, 1, glm::value_ptr(m.color));
        glUniform3fv(p.emission, 1, glm::value_ptr(glm::vec3(m.emissionColor)));
        glUniform4fv(p.texST, 1, glm::value_ptr(TexST(m, tex)));
        glUniform1i(p.lit, m.shader == ShaderKind::Lit);
        glUniform1i(p.shadows, shadows && receive && m.shader == ShaderKind::Lit);
        if (m.doubleSided) glDisable(GL_CULL_FACE);
        else glEnable(GL_CULL_FACE);
        if (m.shader == ShaderKind::Additive) {
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        } else if (m.shader == ShaderKind::Transparent) {
            glEnable(GL_BLEND);
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        } else {
            glDisable(GL_BLEND);
        }
    };
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);  // see Camera::ViewMatrix
    glDepthMask(GL_TRUE);
    for (const Run& r : s.opaqueRuns) {
        const DrawItem& d = draws.opaque[r.first];
        setMaterial(*d.material, d.receiveShadows, r.bones >= 0);
        drawRun(draws.opaque, r);
    }
    glDepthMask(GL_FALSE);
    for (const Run& r : s.transparentRuns) {
        const DrawItem& d = draws.transparent[r.first];
        setMaterial(*d.material, d.receiveShadows, r.bones >= 0);
        drawRun(draws.transparent, r);
    }

    // Particles and lines.
    if (!draws.dynamic.empty()) {
        glUseProgram(s.flat.id);
        glUniformMatrix4fv(s.flat.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
        glBindVertexArray(s.flatVao);
        glBindBuffer(GL_ARRAY_BUFFER, s.flatVbo);
        const std::size_t need = draws.vertices.size() * sizeof(DynamicVertex);
        if (need > s.flatCapacity) {
            s.flatCapacity = std::max(need, s.flatCapacity * 2);
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(s.flatCapacity), nullptr, GL_STREAM_DRAW);
        }
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(need), draws.vertices.data());
        glDisable(GL_CULL_FACE);
        for (const auto& b : draws.dynamic) {
            const Material& m = *b.material;
            const Texture* tex = m.mainTexture.get();
            BindTexture(tex, s.white.get());
            glUniform4fv(s.flat.color, 1, glm::value_ptr(m.color));
            glUniform4fv(s.flat.texST, 1, glm::value_ptr(TexST(m, tex)));
            glEnable(GL_BLEND);
            if (m.shader == ShaderKind::Additive) glBlendFunc(GL_SRC_ALPHA, GL_ONE);
            else glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            glDrawArrays(GL_TRIANGLES, static_cast<GLint>(b.first), static_cast<GLsizei>(b.count));
            ++stats.drawCalls;
            stats.triangles += static_cast<int>(b.count / 3);
        }
    }
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
    if (view.target) glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void GlesBackend::RenderOverlay(const std::vector<OverlayQuad>& quads, glm::ivec2 size, FrameStats& stats) {
    if (quads.empty()) return;
    State& s = *s_;
    auto& v = s.overlayVerts;
    v.clear();
    for (const auto& q : quads)
        for (int i : {0, 1, 2, 0, 2, 3}) v.push_back({glm::vec3(q.corners[i], 0), q.color, q.uv[i]});
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, size.x, size.y);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(s.flat.id);
    // Pixels with the origin at the top left.
    const glm::mat4 proj(glm::vec4(2.0f / size.x, 0, 0, 0), glm::vec4(0, -2.0f / size.y, 0, 0),
                         glm::vec4(0, 0, 1, 0), glm::vec4(-1, 1, 0, 1));
    glUniformMatrix4fv(s.flat.viewProj, 1, GL_FALSE, glm::value_ptr(proj));
    glUniform4f(s.flat.color, 1, 1, 1, 1);
    glUniform4f(s.flat.texST, 1, 1, 0, 0);
    glBindVertexArray(s.flatVao);
    glBindBuffer(GL_ARRAY_BUFFER, s.flatVbo);
    const std::size_t need = v.size() * sizeof(DynamicVertex);
    if (need > s.flatCapacity) {
        s.flatCapacity = std::max(need, s.flatCapacity * 2);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(s.flatCapacity), nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(need), v.data());
    std::size_t start = 0;
    while (start < quads.size()) {
        std::size_t end = start + 1;
        while (end < quads.size() && quads[end].texture == quads[start].texture) ++end;
        const Texture* tex = quads[start].texture.get();
        glUniform4fv(s.flat.texST, 1,
                     glm::value_ptr(tex && tex->IsRenderTarget() ? glm::vec4(1, -1, 0, 1) : glm::vec4(1, 1, 0, 0)));
        BindTexture(tex, s.white.get());
        glDrawArrays(GL_TRIANGLES, static_cast<GLint>(start * 6), static_cast<GLsizei>((end - start) * 6));
        ++stats.drawCalls;
        stats.triangles += static_cast<int>((end - start) * 2);
        start = end;
    }
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
}

bool GlesBackend::ReadPixels(glm::ivec2 size, std::vector<std::uint8_t>& rgba) {
    if (size.x <= 0 || size.y <= 0) return false;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    std::vector<std::uint8_t> raw(static_cast<std::size_t>(size.x) * size.y * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, size.x, size.y, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    if (glGetError() != GL_NO_ERROR) return false;
    // GL's rows start at the bottom; images start at the top.
    rgba.resize(raw.size());
    const std::size_t row = static_cast<std::size_t>(size.x) * 4;
    for (int y = 0; y < size.y; ++y)
        std::memcpy(&rgba[static_cast<std::size_t>(y) * row], &raw[static_cast<std::size_t>(size.y - 1 - y) * row], row);
    for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    return true;
}

}  // namespace hm
