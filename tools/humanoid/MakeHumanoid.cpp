// Writes the humanoid model: skeleton, a low-poly skinned body with smooth weights at the joints, eyes
// and dead eyes, and the clips the combat code plays. Everything is computed, so the output is the same
// on every build.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <numbers>
#include <string>
#include <vector>

#include <tiny_gltf.h>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

struct Bone {
    std::string name;
    int parent;
    glm::vec3 offset;  // from the parent joint, bind pose (T-pose, facing +Z, Y up)
};

std::vector<Bone> Skeleton() {
    std::vector<Bone> b;
    auto add = [&](const char* n, const char* parent, glm::vec3 off) {
        int p = -1;
        for (std::size_t i = 0; i < b.size(); ++i)
            if (b[i].name == parent) p = static_cast<int>(i);
        b.push_back({n, p, off});
    };
    add("Hips", "", {0, 1.0f, 0});
    add("Spine", "Hips", {0, 0.12f, 0});
    add("Chest", "Spine", {0, 0.15f, 0});
    add("Neck", "Chest", {0, 0.22f, 0});
    add("Head", "Neck", {0, 0.1f, 0});
    for (int side = 0; side < 2; ++side) {
        const std::string s = side == 0 ? "Left" : "Right";
        const float x = side == 0 ? 1.0f : -1.0f;
        add((s + "Shoulder").c_str(), "Chest", {0.07f * x, 0.18f, 0});
        add((s + "UpperArm").c_str(), (s + "Shoulder").c_str(), {0.12f * x, 0, 0});
        add((s + "LowerArm").c_str(), (s + "UpperArm").c_str(), {0.28f * x, 0, 0});
        add((s + "Hand").c_str(), (s + "LowerArm").c_str(), {0.25f * x, 0, 0});
        add((s + "UpperLeg").c_str(), "Hips", {0.1f * x, -0.05f, 0});
        add((s + "LowerLeg").c_str(), (s + "UpperLeg").c_str(), {0, -0.45f, 0});
        add((s + "Foot").c_str(), (s + "LowerLeg").c_str(), {0, -0.42f, 0});
    }
    return b;
}

int Find(const std::vector<Bone>& b, const std::string& n) {
    for (std::size_t i = 0; i < b.size(); ++i)
        if (b[i].name == n) return static_cast<int>(i);
    return -1;
}

std::vector<glm::vec3> WorldJoints(const std::vector<Bone>& b) {
    std::vector<glm::vec3> w(b.size());
    for (std::size_t i = 0; i < b.size(); ++i)
        w[i] = (b[i].parent < 0 ? glm::vec3(0) : w[b[i].parent]) + b[i].offset;
    return w;
}

struct MeshBuild {
    std::vector<glm::vec3> pos, nrm;
    std::vector<glm::vec2> uv;
    std::vector<glm::u16vec4> joints;
    std::vector<glm::vec4> weights;
    std::vector<std::uint32_t> idx;
};

// A tube from joint a to b owned by `bone`; near its ends the weights blend into the neighbour bones so
// that elbows and knees bend smoothly.
void Tube(MeshBuild& m, glm::vec3 a, glm::vec3 b, float ra, float rb, int bone, int before, int after) {
    const int sides = 8, rings = 5;
    glm::vec3 axis = glm::normalize(b - a);
    glm::vec3 side = std::abs(axis.y) > 0.9f ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0);
    glm::vec3 u = glm::normalize(glm::cross(axis, side));
    glm::vec3 v = glm::cross(axis, u);
    const auto base = static_cast<std::uint32_t>(m.pos.size());
    for (int r = 0; r < rings; ++r) {
        const float s = static_cast<float>(r) / (rings - 1);
        const glm::vec3 c = glm::mix(a, b, s);
        const float rad = glm::mix(ra, rb, s);
        float wBefore = 0, wAfter = 0;
        if (before >= 0 && s < 0.3f) wBefore = 0.5f * (1 - s / 0.3f);
        if (after >= 0 && s > 0.7f) wAfter = 0.5f * (1 - (1 - s) / 0.3f);
        for (int k = 0; k < sides; ++k) {
            const float ang = 2 * kPi * static_cast<float>(k) / sides;
            const glm::vec3 n = std::cos(ang) * u + std::sin(ang) * v;
            m.pos.push_back(c + n * rad);
            m.nrm.push_back(n);
            m.uv.emplace_back(static_cast<float>(k) / sides, s);
            m.joints.emplace_back(bone, before < 0 ? 0 : before, after < 0 ? 0 : after, 0);
            m.weights.emplace_back(1 - wBefore - wAfter, wBefore, wAfter, 0);
        }
    }
    for (int r = 0; r + 1 < rings; ++r)
        for (int k = 0; k < sides; ++k) {
            const std::uint32_t i0 = base + r * sides + k, i1 = base + r * sides + (k + 1) % sides;
            const std::uint32_t j0 = i0 + sides, j1 = i1 + sides;
            m.idx.insert(m.idx.end(), {i0, i1, j0, i1, j1, j0});  // counter-clockwise seen from outside
        }
    // Caps close the open ends (hands, feet, head top).
    for (int end = 0; end < 2; ++end) {
        const glm::vec3 c = end == 0 ? a : b;
        const glm::vec3 n = end == 0 ? -axis : axis;
        const auto centre = static_cast<std::uint32_t>(m.pos.size());
        m.pos.push_back(c);
        m.nrm.push_back(n);
        m.uv.emplace_back(0.5f, end);
        const std::uint32_t ring = base + (end == 0 ? 0 : (rings - 1) * sides);
        m.joints.push_back(m.joints[ring]);
        m.weights.push_back(m.weights[ring]);
        for (int k = 0; k < sides; ++k) {
            const std::uint32_t p0 = ring + k, p1 = ring + (k + 1) % sides;
            if (end == 0)
                m.idx.insert(m.idx.end(), {centre, p1, p0});
            else
                m.idx.insert(m.idx.end(), {centre, p0, p1});
        }
    }
}

// Two small boxes in front of the head, in the head's space.
void EyeBoxes(MeshBuild& m, float size) {
    for (float x : {0.04f, -0.04f}) {
        const glm::vec3 c(x, 0, 0);
        const auto base = static_cast<std::uint32_t>(m.pos.size());
        for (int i = 0; i < 8; ++i) {
            glm::vec3 corner((i & 1 ? 1.0f : -1.0f) * size, (i & 2 ? 1.0f : -1.0f) * size,
                             (i & 4 ? 1.0f : -1.0f) * size * 0.5f);
            m.pos.push_back(c + corner);
            m.nrm.push_back(glm::normalize(corner));
            m.uv.emplace_back(i & 1, (i & 2) >> 1);
        }
        const std::uint32_t f[] = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                                   2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
        for (std::uint32_t i : f) m.idx.push_back(base + i);
    }
}

struct Writer {
    tinygltf::Model model;
    std::vector<unsigned char>& data() { return model.buffers[0].data; }

    int View(const void* bytes, std::size_t n, int target) {
        auto& d = data();
        while (d.size() % 4) d.push_back(0);
        tinygltf::BufferView v;
        v.buffer = 0;
        v.byteOffset = d.size();
        v.byteLength = n;
        if (target) v.target = target;
        const auto* p = static_cast<const unsigned char*>(bytes);
        d.insert(d.end(), p, p + n);
        model.bufferViews.push_back(v);
        return static_cast<int>(model.bufferViews.size()) - 1;
    }
    int Accessor(const void* bytes, std::size_t count, int comps, int ctype, int csize, int type, int target,
                 std::vector<double> mn = {}, std::vector<double> mx = {}) {
        tinygltf::Accessor a;
        a.bufferView = View(bytes, count * comps * csize, target);
        a.componentType = ctype;
        a.count = count;
        a.type = type;
        a.minValues = std::move(mn);
        a.maxValues = std::move(mx);
        model.accessors.push_back(a);
        return static_cast<int>(model.accessors.size()) - 1;
    }
    int Floats(const std::vector<float>& f, int comps, int type, int target = 0, bool bounds = false) {
        std::vector<double> mn, mx;
        if (bounds) {
            mn.assign(comps, 1e30);
            mx.assign(comps, -1e30);
            for (std::size_t i = 0; i < f.size(); ++i) {
                mn[i % comps] = std::min(mn[i % comps], static_cast<double>(f[i]));
                mx[i % comps] = std::max(mx[i % comps], static_cast<double>(f[i]));
            }
        }
        return Accessor(f.data(), f.size() / comps, comps, TINYGLTF_COMPONENT_TYPE_FLOAT, 4, type, target, mn,
                        mx);
    }
    int Mesh(const MeshBuild& m, const std::string& name, int material, bool skinned) {
        std::vector<float> p, n, t, w;
        for (auto& v : m.pos) p.insert(p.end(), {v.x, v.y, v.z});
        for (auto& v : m.nrm) n.insert(n.end(), {v.x, v.y, v.z});
        for (auto& v : m.uv) t.insert(t.end(), {v.x, v.y});
        tinygltf::Primitive prim;
        prim.mode = TINYGLTF_MODE_TRIANGLES;
        prim.material = material;
        prim.attributes["POSITION"] = Floats(p, 3, TINYGLTF_TYPE_VEC3, TINYGLTF_TARGET_ARRAY_BUFFER, true);
        prim.attributes["NORMAL"] = Floats(n, 3, TINYGLTF_TYPE_VEC3, TINYGLTF_TARGET_ARRAY_BUFFER);
        prim.attributes["TEXCOORD_0"] = Floats(t, 2, TINYGLTF_TYPE_VEC2, TINYGLTF_TARGET_ARRAY_BUFFER);
        if (skinned) {
            std::vector<std::uint16_t> j;
            for (auto& v : m.joints) j.insert(j.end(), {v.x, v.y, v.z, v.w});
            for (auto& v : m.weights) w.insert(w.end(), {v.x, v.y, v.z, v.w});
            prim.attributes["JOINTS_0"] =
                Accessor(j.data(), m.joints.size(), 4, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT, 2,
                         TINYGLTF_TYPE_VEC4, TINYGLTF_TARGET_ARRAY_BUFFER);
            prim.attributes["WEIGHTS_0"] = Floats(w, 4, TINYGLTF_TYPE_VEC4, TINYGLTF_TARGET_ARRAY_BUFFER);
        }
        prim.indices = Accessor(m.idx.data(), m.idx.size(), 1, TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT, 4,
                                TINYGLTF_TYPE_SCALAR, TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER);
        tinygltf::Mesh mesh;
        mesh.name = name;
        mesh.primitives.push_back(prim);
        model.meshes.push_back(mesh);
        return static_cast<int>(model.meshes.size()) - 1;
    }
    int Material(const std::string& name, glm::vec4 c) {
        tinygltf::Material m;
        m.name = name;
        m.pbrMetallicRoughness.baseColorFactor = {c.r, c.g, c.b, c.a};
        m.pbrMetallicRoughness.metallicFactor = 0;
        m.pbrMetallicRoughness.roughnessFactor = 0.8;
        model.materials.push_back(m);
        return static_cast<int>(model.materials.size()) - 1;
    }
};

// Euler degrees (x, y, z) per bone at time t; bones not returned keep their bind rotation.
using Pose = std::function<std::map<std::string, glm::vec3>(float t)>;

struct ClipSpec {
    std::string name;
    float length;
    Pose pose;
    std::function<float(float)> hipsHeight;  // added to the bind height
    std::vector<std::pair<float, std::string>> events;
};

float Wave(float t, float len, float phase = 0) {
    return std::sin(2 * kPi * (t / len + phase));
}

// Arms hang down from the T-pose, slightly forward.
void ArmsDown(std::map<std::string, glm::vec3>& p, float swing = 0) {
    p["LeftUpperArm"] = {swing, 0, -72};
    p["RightUpperArm"] = {-swing, 0, 72};
    p["LeftLowerArm"] = {0, -10, 0};
    p["RightLowerArm"] = {0, 10, 0};
}

void Guard(std::map<std::string, glm::vec3>& p, float bob) {
    p["LeftUpperArm"] = {0, 60, -55 + bob};
    p["RightUpperArm"] = {0, -60, 55 - bob};
    p["LeftLowerArm"] = {0, 110, 0};
    p["RightLowerArm"] = {0, -110, 0};
    p["Spine"] = {8, 0, 0};
}

std::vector<ClipSpec> Clips() {
    std::vector<ClipSpec> c;
    c.push_back({"Idle",
                 2.0f,
                 [](float t) {
                     std::map<std::string, glm::vec3> p;
                     ArmsDown(p, 2 * Wave(t, 2));
                     p["Chest"] = {2 * Wave(t, 2), 0, 0};
                     p["Head"] = {0, 3 * Wave(t, 2, 0.25f), 0};
                     return p;
                 },
                 [](float t) { return 0.005f * Wave(t, 2); },
                 {}});
    auto gait = [](float len, float legs, float knees, float arms, float lean) {
        return [=](float t) {
            std::map<std::string, glm::vec3> p;
            const float w = Wave(t, len);
            ArmsDown(p, arms * w);
            p["LeftUpperLeg"] = {-legs * w, 0, 0};
            p["RightUpperLeg"] = {legs * w, 0, 0};
            p["LeftLowerLeg"] = {knees * (0.5f + 0.5f * Wave(t, len, 0.25f)), 0, 0};
            p["RightLowerLeg"] = {knees * (0.5f - 0.5f * Wave(t, len, 0.25f)), 0, 0};
            p["Spine"] = {lean, 0, 0};
            return p;
        };
    };
    c.push_back({"Walk",
                 1.0f,
                 gait(1.0f, 25, 35, 20, 3),
                 [](float t) { return 0.02f * std::abs(Wave(t, 1.0f)); },
                 {}});
    c.push_back({"Run",
                 0.66f,
                 gait(0.66f, 45, 80, 40, 12),
                 [](float t) { return 0.05f * std::abs(Wave(t, 0.66f)); },
                 {}});
    c.push_back({"Boxing Idle",
                 1.0f,
                 [](float t) {
                     std::map<std::string, glm::vec3> p;
                     Guard(p, 4 * Wave(t, 1));
                     return p;
                 },
                 [](float t) { return -0.03f + 0.01f * Wave(t, 1); },
                 {}});
    c.push_back({"Punch",
                 0.6f,
                 [](float t) {
                     std::map<std::string, glm::vec3> p;
                     Guard(p, 0);
                     const float k = std::sin(kPi * std::clamp(t / 0.6f, 0.0f, 1.0f));  // out and back
                     p["RightUpperArm"] = glm::mix(glm::vec3(0, -60, 55), glm::vec3(0, -90, 0), k);
                     p["RightLowerArm"] = glm::mix(glm::vec3(0, -110, 0), glm::vec3(0, -5, 0), k);
                     p["Chest"] = {0, -25 * k, 0};
                     return p;
                 },
                 [](float) { return -0.03f; },
                 {{0.05f, "OnStartAttack"}, {0.3f, "Punch"}}});
    c.push_back({"Kick",
                 0.8f,
                 [](float t) {
                     std::map<std::string, glm::vec3> p;
                     ArmsDown(p, 0);
                     const float k = std::sin(kPi * std::clamp(t / 0.8f, 0.0f, 1.0f));
                     p["RightUpperLeg"] = {-85 * k, 0, 0};
                     p["RightLowerLeg"] = {30 * (1 - k), 0, 0};
                     p["Spine"] = {-10 * k, 0, 0};
                     return p;
                 },
                 [](float) { return 0.0f; },
                 {{0.0f, "OnStartAttack"}}});
    c.push_back({"Throwing Idle",
                 1.5f,
                 [](float t) {
                     std::map<std::string, glm::vec3> p;
                     ArmsDown(p, 0);
                     p["RightUpperArm"] = {0, 0, 10 + 3 * Wave(t, 1.5f)};  // raised, ready
                     p["RightLowerArm"] = {0, 0, 70};
                     return p;
                 },
                 [](float) { return 0.0f; },
                 {}});
    c.push_back({"Throw_01",
                 1.0f,
                 [](float t) {
                     std::map<std::string, glm::vec3> p;
                     ArmsDown(p, 0);
                     const float s = std::clamp(t / 1.0f, 0.0f, 1.0f);
                     const float back = s < 0.45f ? s / 0.45f : std::max(0.0f, 1 - (s - 0.45f) / 0.15f);
                     const float fwd = s < 0.45f ? 0
                                                 : std::min(1.0f, (s - 0.45f) / 0.2f) *
                                                       (1 - std::max(0.0f, s - 0.8f) / 0.2f);
                     p["RightUpperArm"] = {-40 * back + 70 * fwd, 0, 10 + 20 * back};
                     p["RightLowerArm"] = {0, 0, 70 * (1 - fwd)};
                     p["Chest"] = {0, 20 * back - 30 * fwd, 0};
                     return p;
                 },
                 [](float) { return 0.0f; },
                 {{0.0f, "OnStartAttack"}, {0.1f, "SpawnThrowWeapon"}, {0.55f, "Throw"}}});
    return c;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s out.glb\n", argv[0]);
        return 2;
    }
    const auto bones = Skeleton();
    const auto world = WorldJoints(bones);
    Writer w;
    w.model.asset.version = "2.0";
    w.model.asset.generator = "hollowmere humanoid generator";
    w.model.buffers.emplace_back();

    const int skinMat = w.Material("Skin", {0.85f, 0.66f, 0.52f, 1});
    const int eyeMat = w.Material("Eyes", {0.05f, 0.05f, 0.08f, 1});
    const int deadMat = w.Material("DeadEyes", {0.9f, 0.9f, 0.9f, 1});

    // The body, bone by bone.
    MeshBuild body;
    auto tube = [&](const char* bone, glm::vec3 to, float ra, float rb, const char* before,
                    const char* after) {
        const int b = Find(bones, bone);
        Tube(body, world[b], to, ra, rb, b, before ? Find(bones, before) : -1,
             after ? Find(bones, after) : -1);
    };
    auto at = [&](const char* n) { return world[Find(bones, n)]; };
    tube("Hips", at("Spine"), 0.14f, 0.13f, nullptr, "Spine");
    tube("Spine", at("Chest"), 0.13f, 0.14f, "Hips", "Chest");
    tube("Chest", at("Neck"), 0.15f, 0.12f, "Spine", "Neck");
    tube("Neck", at("Head"), 0.05f, 0.05f, "Chest", "Head");
    tube("Head", at("Head") + glm::vec3(0, 0.24f, 0), 0.09f, 0.08f, "Neck", nullptr);
    for (std::string s : {"Left", "Right"}) {
        const float x = s == "Left" ? 1.0f : -1.0f;
        auto n = [&](const char* part) { return s + part; };
        tube(n("Shoulder").c_str(), at(n("UpperArm").c_str()), 0.06f, 0.05f, "Chest", n("UpperArm").c_str());
        tube(n("UpperArm").c_str(), at(n("LowerArm").c_str()), 0.05f, 0.045f, n("Shoulder").c_str(),
             n("LowerArm").c_str());
        tube(n("LowerArm").c_str(), at(n("Hand").c_str()), 0.045f, 0.035f, n("UpperArm").c_str(),
             n("Hand").c_str());
        tube(n("Hand").c_str(), at(n("Hand").c_str()) + glm::vec3(0.1f * x, 0, 0), 0.04f, 0.03f,
             n("LowerArm").c_str(), nullptr);
        tube(n("UpperLeg").c_str(), at(n("LowerLeg").c_str()), 0.08f, 0.06f, "Hips", n("LowerLeg").c_str());
        tube(n("LowerLeg").c_str(), at(n("Foot").c_str()), 0.06f, 0.045f, n("UpperLeg").c_str(),
             n("Foot").c_str());
        tube(n("Foot").c_str(), at(n("Foot").c_str()) + glm::vec3(0, -0.05f, 0.18f), 0.045f, 0.035f,
             n("LowerLeg").c_str(), nullptr);
    }
    const int bodyMesh = w.Mesh(body, "Body", skinMat, true);
    MeshBuild eyes, dead;
    EyeBoxes(eyes, 0.015f);
    EyeBoxes(dead, 0.018f);
    const int eyesMesh = w.Mesh(eyes, "Eyes", eyeMat, false);
    const int deadMesh = w.Mesh(dead, "DeadEyes", deadMat, false);

    // Nodes: the bones first (index = bone index), then the body and the eyes.
    for (std::size_t i = 0; i < bones.size(); ++i) {
        tinygltf::Node n;
        n.name = bones[i].name;
        n.translation = {bones[i].offset.x, bones[i].offset.y, bones[i].offset.z};
        w.model.nodes.push_back(n);
    }
    for (std::size_t i = 0; i < bones.size(); ++i)
        if (bones[i].parent >= 0) w.model.nodes[bones[i].parent].children.push_back(static_cast<int>(i));
    const int head = Find(bones, "Head");
    auto addEyes = [&](const char* name, int mesh, bool active) {
        tinygltf::Node n;
        n.name = name;
        n.mesh = mesh;
        n.translation = {0, 0.12, 0.085};
        if (!active) {
            tinygltf::Value::Object o;
            o["active"] = tinygltf::Value(false);
            n.extras = tinygltf::Value(o);
        }
        w.model.nodes.push_back(n);
        w.model.nodes[head].children.push_back(static_cast<int>(w.model.nodes.size()) - 1);
    };
    addEyes("Eyes", eyesMesh, true);
    addEyes("DeadEyes", deadMesh, false);
    tinygltf::Node bodyNode;
    bodyNode.name = "Body";
    bodyNode.mesh = bodyMesh;
    bodyNode.skin = 0;
    w.model.nodes.push_back(bodyNode);
    const int bodyIndex = static_cast<int>(w.model.nodes.size()) - 1;

    tinygltf::Skin skin;
    skin.name = "Humanoid";
    skin.skeleton = 0;
    std::vector<float> ibm;
    for (std::size_t i = 0; i < bones.size(); ++i) {
        skin.joints.push_back(static_cast<int>(i));
        const glm::mat4 inv = glm::inverse(glm::translate(glm::mat4(1), world[i]));
        ibm.insert(ibm.end(), &inv[0][0], &inv[0][0] + 16);
    }
    skin.inverseBindMatrices = w.Floats(ibm, 16, TINYGLTF_TYPE_MAT4);
    w.model.skins.push_back(skin);

    tinygltf::Scene scene;
    scene.name = "Humanoid";
    scene.nodes = {0, bodyIndex};
    w.model.scenes.push_back(scene);
    w.model.defaultScene = 0;

    // Clips: every bone a clip moves gets a rotation channel sampled at 30 keys per second.
    for (const auto& spec : Clips()) {
        tinygltf::Animation anim;
        anim.name = spec.name;
        const int keys = std::max(2, static_cast<int>(std::lround(spec.length * 30)) + 1);
        std::vector<float> times;
        for (int k = 0; k < keys; ++k) times.push_back(spec.length * static_cast<float>(k) / (keys - 1));
        const int timeAcc = w.Accessor(times.data(), times.size(), 1, TINYGLTF_COMPONENT_TYPE_FLOAT, 4,
                                       TINYGLTF_TYPE_SCALAR, 0, {0.0}, {static_cast<double>(spec.length)});
        std::map<std::string, std::vector<float>> rot;
        std::vector<float> hips;
        for (int k = 0; k < keys; ++k) {
            const auto pose = spec.pose(times[k]);
            for (const auto& [bone, euler] : pose) rot[bone];
            for (auto& [bone, values] : rot) {
                auto it = pose.find(bone);
                const glm::quat q(glm::radians(it == pose.end() ? glm::vec3(0) : it->second));
                values.insert(values.end(), {q.x, q.y, q.z, q.w});
            }
            const glm::vec3 h = bones[0].offset + glm::vec3(0, spec.hipsHeight(times[k]), 0);
            hips.insert(hips.end(), {h.x, h.y, h.z});
        }
        auto channel = [&](int node, const char* path, int output) {
            tinygltf::AnimationSampler s;
            s.input = timeAcc;
            s.output = output;
            s.interpolation = "LINEAR";
            anim.samplers.push_back(s);
            tinygltf::AnimationChannel c;
            c.sampler = static_cast<int>(anim.samplers.size()) - 1;
            c.target_node = node;
            c.target_path = path;
            anim.channels.push_back(c);
        };
        for (const auto& [bone, values] : rot)
            channel(Find(bones, bone), "rotation", w.Floats(values, 4, TINYGLTF_TYPE_VEC4));
        channel(0, "translation", w.Floats(hips, 3, TINYGLTF_TYPE_VEC3));
        if (!spec.events.empty()) {
            tinygltf::Value::Array evs;
            for (const auto& [time, fn] : spec.events) {
                tinygltf::Value::Object e;
                e["time"] = tinygltf::Value(static_cast<double>(time));
                e["function"] = tinygltf::Value(fn);
                evs.emplace_back(e);
            }
            tinygltf::Value::Object extras;
            extras["events"] = tinygltf::Value(evs);
            anim.extras = tinygltf::Value(extras);
        }
        w.model.animations.push_back(anim);
    }
    w.model.buffers[0].uri.clear();

    tinygltf::TinyGLTF gltf;
    if (!gltf.WriteGltfSceneToFile(&w.model, argv[1], false, false, false, true)) {
        std::fprintf(stderr, "%s: cannot write the model\n", argv[1]);
        return 1;
    }
    return 0;
}
