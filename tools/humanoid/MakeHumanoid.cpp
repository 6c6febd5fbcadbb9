// Writes the humanoid model (skeleton, a low-poly skinned body in material slots, eyes and dead eyes,
// and the clips the combat code plays) and the armour that fits it. Everything is computed, so the
// output is the same on every build.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "tools/humanoid/Body.h"

using namespace hm::tools;

namespace {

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

// 0 before a, 1 after b, smooth in between.
float Smooth(float a, float b, float t) {
    const float u = std::clamp((t - a) / (b - a), 0.0f, 1.0f);
    return u * u * (3 - 2 * u);
}

// A pose held at time t; bones a key leaves out are at their bind rotation there.
struct Key {
    float t;
    std::map<std::string, glm::vec3> pose;
};

// Each bone turned along the shorter arc between the keys around t, easing in and out of each key.
std::map<std::string, glm::vec3> Keyed(const std::vector<Key>& keys, float t) {
    std::size_t i = 0;
    while (i + 2 < keys.size() && keys[i + 1].t <= t) ++i;
    const Key &a = keys[i], &b = keys[i + 1];
    const float k = Smooth(a.t, b.t, t);
    std::map<std::string, glm::vec3> out;
    auto at = [](const Key& key, const std::string& bone) {
        auto it = key.pose.find(bone);
        return glm::quat(glm::radians(it == key.pose.end() ? glm::vec3(0) : it->second));
    };
    for (const Key* key : {&a, &b})
        for (const auto& [bone, euler] : key->pose)
            out[bone] = glm::degrees(glm::eulerAngles(glm::slerp(at(a, bone), at(b, bone), k)));
    return out;
}

void Guard(std::map<std::string, glm::vec3>& p, float bob) {
    p["LeftUpperArm"] = {0, -60, -55 + bob};
    p["RightUpperArm"] = {0, 60, 55 - bob};
    p["LeftLowerArm"] = {0, -110, 0};
    p["RightLowerArm"] = {0, 110, 0};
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
    // A right cross: a small wind-up, the fist driven out to the middle of the body in front with the
    // chest turned into it, fully out at the Punch event (0.3 s) and held a moment, then back to guard.
    c.push_back({"Punch",
                 0.6f,
                 [](float t) {
                     std::map<std::string, glm::vec3> p;
                     Guard(p, 0);
                     const float k = Smooth(0.1f, 0.3f, t) * (1 - Smooth(0.36f, 0.6f, t));
                     const float wind = Smooth(0.0f, 0.1f, t) * (1 - Smooth(0.1f, 0.25f, t));
                     p["Spine"] = {8 + 4 * k, 0, 0};
                     p["Chest"] = {0, 30 * k - 10 * wind, 0};
                     p["RightUpperArm"] = glm::mix(glm::vec3(0, 60, 55), glm::vec3(0, 74, -18), k);
                     p["RightLowerArm"] = glm::mix(glm::vec3(0, 110, 0), glm::vec3(0, 5, 0), k);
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
                 // Only the player kicks, and nothing on its rig takes an attack announcement.
                 {}});
    c.push_back({"Throwing Idle",
                 1.5f,
                 [](float t) {
                     std::map<std::string, glm::vec3> p;
                     ArmsDown(p, 0);
                     p["RightUpperArm"] = {0, 0, 10 + 3 * Wave(t, 1.5f)};  // raised, ready
                     p["RightLowerArm"] = {0, 0, -70};
                     return p;
                 },
                 [](float) { return 0.0f; },
                 {}});
    // Overarm: the cup appears in the raised hand, the arm cocks back behind the head with the chest
    // turned away, then whips forward; the cup leaves the hand in front of the head (the Throw event),
    // and the arm follows through across the body before it comes back up.
    c.push_back({"Throw_01",
                 1.0f,
                 [](float t) {
                     const std::vector<Key> keys = {
                         {0.1f, {{"RightUpperArm", {0, 0, 10}}, {"RightLowerArm", {0, 0, -70}}}},
                         {0.45f,
                          {{"RightUpperArm", {0, 0, -20}},
                           {"RightLowerArm", {0, -40, -80}},
                           {"Chest", {0, -25, 0}},
                           {"Spine", {-5, 0, 0}}}},
                         {0.55f,
                          {{"RightUpperArm", {0, 0, -50}},
                           {"RightLowerArm", {0, 60, -70}},
                           {"Chest", {0, 20, 0}},
                           {"Spine", {8, 0, 0}}}},
                         {0.7f,
                          {{"RightUpperArm", {50, 50, 40}},
                           {"RightLowerArm", {70, 40, 10}},
                           {"Chest", {0, 35, 0}},
                           {"Spine", {12, 0, 0}}}},
                         {1.0f, {{"RightUpperArm", {0, 0, 10}}, {"RightLowerArm", {0, 0, -70}}}}};
                     std::map<std::string, glm::vec3> p;
                     ArmsDown(p, 0);
                     for (const auto& [bone, euler] : Keyed(keys, t)) p[bone] = euler;
                     return p;
                 },
                 [](float) { return 0.0f; },
                 {{0.0f, "OnStartAttack"}, {0.1f, "SpawnThrowWeapon"}, {0.55f, "Throw"}}});
    return c;
}

void WriteClips(GlbWriter& w, const std::vector<Bone>& bones) {
    // Every bone a clip moves gets a rotation channel sampled at 30 keys per second.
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
            channel(FindBone(bones, bone), "rotation", w.Floats(values, 4, TINYGLTF_TYPE_VEC4));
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
}

bool WriteHumanoid(const std::string& file) {
    const auto bones = Skeleton();
    const auto world = WorldJoints(bones);
    GlbWriter w("hollowmere humanoid generator");
    for (int slot = 0; slot < kBodyMaterialCount; ++slot)
        w.Material(BodyMaterialName(slot), BodyMaterialColor(slot));
    const int eyeMat = w.Material("Eyes", {0.05f, 0.05f, 0.08f, 1});
    const int deadMat = w.Material("DeadEyes", {0.08f, 0.06f, 0.08f, 1});

    const int bodyMesh = w.Mesh("Body", BuildBody(bones), 0);
    const int eyesMesh = w.Mesh("Eyes", BuildEyes(false), eyeMat);
    const int deadMesh = w.Mesh("DeadEyes", BuildEyes(true), deadMat);
    const int heavyMesh = w.Mesh("BodyHeavy", BuildBody(bones, kHeavy), 0);
    const int handMesh = w.Mesh("Hand", BuildHand(), 0);
    const int hairMat = kHair;
    const int faceMeshes[] = {w.Mesh("Beard", BuildBeard(), hairMat),
                              w.Mesh("Moustache", BuildMoustache(), hairMat),
                              w.Mesh("Scowl", BuildScowl(), hairMat)};

    // Nodes: the bones first (node index = bone index), then the eyes under the head, then the body.
    for (const Bone& b : bones) w.Node(b.name, b.parent, b.offset);
    const int head = FindBone(bones, "Head");
    w.Node("Eyes", head, EyesPosition(), eyesMesh);
    const int dead = w.Node("DeadEyes", head, EyesPosition(), deadMesh);
    tinygltf::Value::Object hidden;
    hidden["active"] = tinygltf::Value(false);  // the spare dead eyes wait, hidden, for the death
    w.model.nodes[dead].extras = tinygltf::Value(hidden);
    // The faces and the heavy build wait hidden too: a body template switches on the ones it wears.
    const char* faceNames[] = {"Beard", "Moustache", "Scowl"};
    for (int i = 0; i < 3; ++i)
        w.model.nodes[w.Node(faceNames[i], head, glm::vec3(0), faceMeshes[i])].extras =
            tinygltf::Value(hidden);
    const int body = w.Node("Body", -1, glm::vec3(0), bodyMesh);
    w.model.nodes[body].skin = 0;
    w.model.nodes[w.Node("Hand", -1, glm::vec3(0), handMesh)].extras = tinygltf::Value(hidden);
    const int heavy = w.Node("BodyHeavy", -1, glm::vec3(0), heavyMesh);
    w.model.nodes[heavy].skin = 0;
    w.model.nodes[heavy].extras = tinygltf::Value(hidden);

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
    w.model.scenes[0].name = "Humanoid";
    WriteClips(w, bones);
    return w.Write(file);
}

// One armour piece: a single node named after the piece, its origin on the bone it is worn on.
bool WriteGear(const std::string& file, const std::string& name, const MeshBuilder& mesh) {
    GlbWriter w("hollowmere armour generator");
    w.Material("Steel", {0.66f, 0.7f, 0.76f, 1}, 0.6f, 0.4f);
    w.Material("Strap", {0.36f, 0.23f, 0.15f, 1});
    w.Node(name, -1, glm::vec3(0), w.Mesh(name, mesh, 0));
    w.model.scenes[0].name = name;
    return w.Write(file);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: %s humanoid.glb [armour-folder]\n", argv[0]);
        return 2;
    }
    if (!WriteHumanoid(argv[1])) return 1;
    if (argc == 3) {
        const std::filesystem::path dir = argv[2];
        if (!WriteGear((dir / "helmet.glb").string(), "Helmet", BuildHelmet()) ||
            !WriteGear((dir / "chest_plate.glb").string(), "ChestPlate", BuildChestPlate()) ||
            !WriteGear((dir / "shoulder_pad.glb").string(), "ShoulderPad", BuildShoulderPad()))
            return 1;
    }
    return 0;
}
