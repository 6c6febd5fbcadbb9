/*
 * Compiles and links the backend's programs from the embedded shader sources. Build calls Make for
 * each program; Make puts the header in front of both stages, links them and then looks up the
 * uniforms. A failure comes back as id 0 with the driver's log in `error`, to which the callers
 * add the stage and the program name. A GL context must be current throughout.
 */
#include "engine/render/gles/GlPrograms.h"

#include "engine/render/ShaderSources.h"
#include "engine/render/gles/GlResources.h"

namespace hm::gles {

namespace {

// The embedded sources start below the version line, so that each build can put its defines in front.
std::string Header(bool skinned) {
    // GLSL accepts #version only at the very start, so this has to precede the defines and the
    // source.
    std::string h = "#version 300 es\n#define MAX_BONES " + std::to_string(kMaxBones) + "\n";
    if (skinned) h += "#define SKINNED\n";
    return h;
}

GLuint Compile(GLenum type, const std::string& src, std::string& error) {
    GLuint sh = glCreateShader(type);
    const char* text = src.c_str();
    glShaderSource(sh, 1, &text, nullptr);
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

// Returns 0 on failure, with no shader or program left behind.
GLuint Link(const std::string& vs, const std::string& fs, std::string& error) {
    GLuint v = Compile(GL_VERTEX_SHADER, vs, error);
    if (!v) return 0;
    GLuint f = Compile(GL_FRAGMENT_SHADER, fs, error);
    if (!f) return glDeleteShader(v), 0;
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    // A shader still attached is only marked for deletion and goes away with the program, so both
    // can be let go here, whether or not the link worked.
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

// Names a program does not use give -1, which glUniform calls ignore, so one list serves all
// programs.
void FindUniforms(Program& p) {
    auto u = [&p](const char* n) { return glGetUniformLocation(p.id, n); };
    p.viewProj = u("uViewProj");
    p.lightViewProj = u("uLightViewProj");
    p.texST = u("uTexST");
    p.tex = u("uTex");
    p.shadowMap = u("uShadowMap");
    p.color = u("uColor");
    p.emission = u("uEmission");
    p.lit = u("uLit");
    p.shadows = u("uShadows");
    p.shadowStrength = u("uShadowStrength");
    p.shadowBias = u("uShadowBias");
    p.lightDir = u("uLightDir");
    p.lightColor = u("uLightColor");
    p.ambient = u("uAmbient");
    p.invViewProj = u("uInvViewProj");
    p.top = u("uTop");
    p.horizon = u("uHorizon");
    p.bottom = u("uBottom");
    p.tint = u("uTint");
    p.textured = u("uTextured");
    GLuint block = glGetUniformBlockIndex(p.id, "Bones");
    // Only a program with an active Bones block has an index here; its palette is read from
    // uniform buffer binding 0.
    if (block != GL_INVALID_INDEX) glUniformBlockBinding(p.id, block, 0);
    // glUniform1i writes to the program in use, so this must come before the sampler units are
    // set. They are stored in the program and need setting only once.
    glUseProgram(p.id);
    // Unit 0 holds the surface's texture, unit 1 the shadow map.
    if (p.tex >= 0) glUniform1i(p.tex, 0);
    if (p.shadowMap >= 0) glUniform1i(p.shadowMap, 1);
}

// A broken skinned build reads like "mesh (skinned) vertex shader: ..." in `error`.
bool Make(Program& p, const char* name, const char* vs, const char* fs, bool skinned, std::string& error) {
    const std::string head = Header(skinned);
    p.id = Link(head + vs, head + fs, error);
    if (!p.id) {
        error = std::string(name) + (skinned ? " (skinned) " : " ") + error;
        return false;
    }
    FindUniforms(p);
    return true;
}

}  // namespace

bool Programs::Build(std::string& error) {
    using namespace shaders;
    // Stops at the first failure, leaving the earlier programs built and the later ones with id 0.
    // Release() copes with such a partial set.
    return Make(mesh, "mesh", kMeshVert, kMeshFrag, false, error) &&
           Make(meshSkinned, "mesh", kMeshVert, kMeshFrag, true, error) &&
           Make(depth, "depth", kDepthVert, kDepthFrag, false, error) &&
           Make(depthSkinned, "depth", kDepthVert, kDepthFrag, true, error) &&
           Make(sky, "sky", kSkyVert, kSkyFrag, false, error) &&
           Make(flat, "flat", kFlatVert, kFlatFrag, false, error);
}

// Resetting each entry clears its id and locations, so a second call deletes nothing.
void Programs::Release() {
    for (Program* p : {&mesh, &meshSkinned, &depth, &depthSkinned, &sky, &flat}) {
        if (p->id) glDeleteProgram(p->id);
        *p = {};
    }
}

}  // namespace hm::gles
