#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Overlay.h"
#include "engine/render/RenderTexture.h"

namespace hm {

// What the scene side of the renderer hands to a backend: flat lists, already culled and sorted.
struct DrawItem {
    const Mesh* mesh = nullptr;
    int submesh = 0;
    const Material* material = nullptr;
    glm::mat4 model{1};
    const glm::mat4* bones = nullptr;  // skinning palette (model is identity then)
    int boneCount = 0;
    bool receiveShadows = true;
    float sortKey = 0;  // distance from the camera for transparent items
};

// Geometry built on the CPU each frame (particles, lines, trails): plain triangles, or one triangle
// strip for a batch that says so.
struct DynamicVertex {
    glm::vec3 position;
    glm::vec4 color;
    glm::vec2 uv;
};
struct DynamicBatch {
    const Material* material = nullptr;
    std::uint32_t first = 0;  // into ViewDraws::vertices
    std::uint32_t count = 0;
    float sortKey = 0;
    bool strip = false;
};

enum class ClearMode { Sky, SolidColor, DepthOnly, Nothing };
// Beside the enum, so that no file can see the type without its names: one that did would make the
// empty default list and the linker could keep that one for the whole program.
HM_ENUM_NAMES(ClearMode, {"Sky", ClearMode::Sky}, {"SolidColor", ClearMode::SolidColor},
              {"DepthOnly", ClearMode::DepthOnly}, {"Nothing", ClearMode::Nothing})

struct LightState {
    bool present = false;
    glm::vec3 direction{0, -1, 0};  // where the light travels
    glm::vec3 color{1};
    float intensity = 1;
    bool shadows = false;
    float shadowStrength = 1;
    float shadowBias = 0.002f;
    glm::mat4 shadowViewProj{1};
    // The part of the shadow map that the view's surfaces can read (lower and upper corner, 0..1): the
    // shadow pass leaves the rest alone.
    glm::vec4 shadowArea{0, 0, 1, 1};
};

struct ViewState {
    RenderTexture* target = nullptr;  // null: the display
    glm::ivec2 size{1};
    glm::mat4 view{1}, proj{1};
    glm::vec3 cameraPosition{0};
    ClearMode clear = ClearMode::Sky;
    glm::vec4 clearColor{0, 0, 0, 1};
    const Material* sky = nullptr;
    glm::vec3 ambient{0.35f};
    LightState light;
};

struct ViewDraws {
    std::vector<DrawItem> opaque;
    std::vector<DrawItem> transparent;
    std::vector<DrawItem> shadowCasters;
    std::vector<DynamicVertex> vertices;
    std::vector<DynamicBatch> dynamic;
    // Changes whenever opaque, transparent or shadowCasters do (the scene keeps them while nothing in the
    // view changed): a backend may keep what it worked out from those lists while it stays.
    std::uint64_t version = 0;
    // Marks the mesh lists as changed.
    void Touch() {
        static std::uint64_t next = 0;
        version = ++next;
    }
    void Clear() {
        opaque.clear();
        transparent.clear();
        shadowCasters.clear();
        vertices.clear();
        dynamic.clear();
        Touch();
    }
};

// Neighbouring items that one instanced draw can cover: the same geometry and, where colour is drawn, the
// same material and shadow setting. Skinned items carry their own palette and always draw alone.
inline bool SharesDraw(const DrawItem& a, const DrawItem& b, bool depthOnly) {
    const bool skinned = (a.bones && a.boneCount > 0) || (b.bones && b.boneCount > 0);
    if (a.mesh != b.mesh || a.submesh != b.submesh || skinned) return false;
    return depthOnly || (a.material == b.material && a.receiveShadows == b.receiveShadows);
}

// Neighbouring parts of one skinned caster that one depth draw covers: depth does not care for materials, so
// the next submesh in the index list joins the draw.
inline bool ContinuesCaster(const DrawItem& a, const DrawItem& b) {
    if (!a.bones || a.boneCount <= 0 || a.mesh != b.mesh || a.bones != b.bones) return false;
    const SubMesh sa = a.mesh->GetSubMesh(a.submesh), sb = b.mesh->GetSubMesh(b.submesh);
    return sb.indexStart == sa.indexStart + sa.indexCount;
}

struct FrameStats {
    int drawCalls = 0;
    int triangles = 0;
    int views = 0;
    // Of those, what went into shadow maps: caster items (several per instanced draw) and their triangles.
    int shadowCasters = 0;
    int shadowTriangles = 0;
};

// GL ES 3 or nothing at all: everything above this line is the same code either way.
class RenderBackend {
public:
    virtual ~RenderBackend() = default;
    virtual const char* Name() const = 0;
    virtual bool IsNull() const = 0;
    virtual void BeginFrame(glm::ivec2 surfaceSize) = 0;
    virtual void RenderView(const ViewState& view, const ViewDraws& draws, FrameStats& stats) = 0;
    virtual void RenderOverlay(const std::vector<OverlayQuad>& quads, glm::ivec2 surfaceSize,
                               FrameStats& stats) = 0;
    // The surface as RGBA rows, top row first. False when there is nothing to read.
    virtual bool ReadPixels(glm::ivec2 size, std::vector<std::uint8_t>& rgba) = 0;
    // Returns once everything asked for so far has been drawn.
    virtual void Finish() {}
};

}  // namespace hm
