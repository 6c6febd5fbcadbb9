#include "tools/humanoid/Body.h"

#include <algorithm>
#include <cmath>

namespace hm::tools {

std::vector<Bone> Skeleton() {
    std::vector<Bone> b;
    auto add = [&](const std::string& n, const std::string& parent, glm::vec3 off) {
        b.push_back({n, FindBone(b, parent), off});
    };
    add("Hips", "", {0, 1.0f, 0});
    add("Spine", "Hips", {0, 0.12f, 0});
    add("Chest", "Spine", {0, 0.15f, 0});
    add("Neck", "Chest", {0, 0.22f, 0});
    add("Head", "Neck", {0, 0.1f, 0});
    for (int side = 0; side < 2; ++side) {
        const std::string s = side == 0 ? "Left" : "Right";
        const float x = side == 0 ? 1.0f : -1.0f;
        add(s + "Shoulder", "Chest", {0.07f * x, 0.18f, 0});
        add(s + "UpperArm", s + "Shoulder", {0.12f * x, 0, 0});
        add(s + "LowerArm", s + "UpperArm", {0.28f * x, 0, 0});
        add(s + "Hand", s + "LowerArm", {0.25f * x, 0, 0});
        add(s + "UpperLeg", "Hips", {0.1f * x, -0.05f, 0});
        add(s + "LowerLeg", s + "UpperLeg", {0, -0.45f, 0});
        add(s + "Foot", s + "LowerLeg", {0, -0.42f, 0});
    }
    return b;
}

int FindBone(const std::vector<Bone>& bones, const std::string& name) {
    for (std::size_t i = 0; i < bones.size(); ++i)
        if (bones[i].name == name) return static_cast<int>(i);
    return -1;
}

std::vector<glm::vec3> WorldJoints(const std::vector<Bone>& bones) {
    std::vector<glm::vec3> w(bones.size());
    for (std::size_t i = 0; i < bones.size(); ++i)
        w[i] = (bones[i].parent < 0 ? glm::vec3(0) : w[bones[i].parent]) + bones[i].offset;
    return w;
}

const char* BodyMaterialName(int slot) {
    static const char* names[] = {"Skin", "Hair", "Shirt", "Trousers", "Shoes", "Mouth"};
    return names[slot];
}

// The file's own colours are a brawler's (orange work shirt, denim); the player and the other kinds
// repaint the slots by name.
glm::vec4 BodyMaterialColor(int slot) {
    static const glm::vec4 colors[] = {{0.96f, 0.74f, 0.58f, 1}, {0.3f, 0.19f, 0.11f, 1},
                                       {0.95f, 0.45f, 0.14f, 1}, {0.24f, 0.3f, 0.45f, 1},
                                       {0.2f, 0.15f, 0.13f, 1},  {0.5f, 0.13f, 0.12f, 1}};
    return colors[slot];
}

namespace {

// Weights along one line of bones (a limb, or the torso up the spine): between joints a vertex
// belongs to one bone; within `half` of a joint it blends smoothly into the next, half and half at
// the joint itself, so both sides of a bend agree and nothing tears.
struct Joint {
    float at;
    int before, after;
    float half;
};
Influence AlongChain(float s, const std::vector<Joint>& joints) {
    std::vector<std::pair<int, float>> w;
    for (const Joint& j : joints) {
        if (s < j.at - j.half) {
            AddWeight(w, j.before, 1);
            return Normalised(w);
        }
        if (s <= j.at + j.half) {
            const float t = (s - (j.at - j.half)) / (2 * j.half);
            const float k = t * t * (3 - 2 * t);
            AddWeight(w, j.before, 1 - k);
            AddWeight(w, j.after, k);
            return Normalised(w);
        }
    }
    AddWeight(w, joints.back().after, 1);
    return Normalised(w);
}

// Head rings: height in the head's space, half width, depth over width, and how far forward (the jaw
// and face sit ahead of the skull's middle).
struct HeadRing {
    float y, rx, depth, forward;
};
const HeadRing kHead[] = {
    {0.01f, 0.055f, 1.0f, 0.0f},      {0.03f, 0.09f, 1.06f, 0.015f},   {0.06f, 0.11f, 1.1f, 0.012f},
    {0.1f, 0.124f, 1.06f, 0.008f},    {0.14f, 0.128f, 1.05f, 0.005f},  {0.18f, 0.123f, 1.06f, 0.0f},
    {0.215f, 0.102f, 1.08f, -0.005f}, {0.238f, 0.065f, 1.1f, -0.008f}, {0.25f, 0.0f, 1.0f, -0.01f}};
constexpr int kHeadSides = 14;

// How far forward the face's surface is at (x, y) of the head's space.
float FaceZ(float x, float y) {
    std::size_t i = 0;
    while (i + 2 < std::size(kHead) && kHead[i + 1].y < y) ++i;
    const HeadRing &a = kHead[i], &b = kHead[i + 1];
    const float t = std::clamp((y - a.y) / (b.y - a.y), 0.0f, 1.0f);
    const float rx = glm::mix(a.rx, b.rx, t), rz = glm::mix(a.rx * a.depth, b.rx * b.depth, t);
    const float fwd = glm::mix(a.forward, b.forward, t);
    const float inset = std::cos(kPi / kHeadSides);  // the flat faces lie inside the round
    return fwd + inset * rz * std::sqrt(std::max(0.0f, 1 - (x / rx) * (x / rx)));
}

std::vector<Ring> Rings(std::initializer_list<std::pair<float, float>> pairs, float squash = 1,
                        float thicker = 1) {
    std::vector<Ring> r;
    for (auto [along, radius] : pairs) r.push_back({along, radius * thicker, squash});
    return r;
}

float Smoothstep(float a, float b, float x) {
    const float t = std::clamp((x - a) / (b - a), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

void BuildHead(MeshBuilder& m, glm::vec3 head) {
    m.place = glm::translate(glm::mat4(1), head);
    std::vector<Ring> rings;
    // The lathe's second cross axis is -z, so "forward" is a negative shift.
    for (const HeadRing& r : kHead) rings.push_back({r.y, r.rx, r.depth, {0, -r.forward}});
    const auto hair = [head](const glm::vec3& c) {
        const glm::vec3 p = c - head;
        const float front = p.z / std::max(1e-4f, std::sqrt(p.x * p.x + p.z * p.z));
        return p.y > 0.125f + 0.072f * front ? kHair : kSkin;
    };
    // Hair stands a little off the scalp, so that its edge catches the light as a ledge.
    auto head3 = LatheRings({0, 0, 0}, {0, 1, 0}, {1, 0, 0}, rings, kHeadSides);
    for (auto& ring : head3)
        for (glm::vec3& p : ring) {
            const float flat = std::sqrt(p.x * p.x + p.z * p.z);
            const float front = p.z / std::max(1e-4f, flat);
            if (p.y > 0.118f + 0.072f * front && flat > 1e-4f)
                p += glm::vec3(p.x / flat, 0, p.z / flat) * 0.009f + glm::vec3(0, 0.006f, 0);
        }
    m.Loft(hair, head3, true, false);

    // Nose: a small wedge between and below the eyes.
    const float nz = FaceZ(0, 0.095f);
    m.Loft(kSkin,
           {{{-0.02f, 0.082f, nz - 0.012f}, {0.02f, 0.082f, nz - 0.012f}, {0, 0.125f, nz - 0.012f}},
            {{-0.011f, 0.079f, nz + 0.024f}, {0.011f, 0.079f, nz + 0.024f}, {0, 0.097f, nz + 0.017f}}});
    // Mouth: a dark line, a little wider than the nose.
    m.Box(kMouth, {0, 0.052f, FaceZ(0, 0.052f) - 0.002f}, {0.025f, 0.0055f, 0.007f});
    for (float sx : {1.0f, -1.0f}) {
        // Brows, inner ends low: a determined look that reads from a distance.
        const float bx = 0.046f * sx;
        const glm::quat turn = glm::angleAxis(glm::radians(15.0f * sx), glm::vec3(0, 0, 1)) *
                               glm::angleAxis(0.35f * sx, glm::vec3(0, 1, 0));
        m.Box(kHair, {bx, 0.162f, FaceZ(bx, 0.162f) - 0.001f}, {0.024f, 0.0065f, 0.008f}, turn);
        // Ears.
        m.Loft(kSkin, LatheRings({0.114f * sx, 0.105f, -0.01f}, {sx, 0, 0}, {0, 1, 0},
                                 Rings({{0, 0.024f}, {0.018f, 0.032f}, {0.028f, 0.022f}}, 0.55f), 8));
    }
    m.place = glm::mat4(1);
}

void BuildTorso(MeshBuilder& m, const Build& build) {
    struct T {
        float y, rx, depth, forward;
    };
    const T profile[] = {
        {0.875f, 0.09f, 0.8f, 0},    {0.9f, 0.14f, 0.72f, 0},      {0.95f, 0.163f, 0.68f, 0},
        {1.02f, 0.16f, 0.66f, 0},    {1.035f, 0.157f, 0.66f, 0},   {1.045f, 0.166f, 0.67f, 0},
        {1.06f, 0.159f, 0.66f, 0},   {1.12f, 0.152f, 0.66f, 0},    {1.2f, 0.162f, 0.67f, 0.005f},
        {1.3f, 0.18f, 0.65f, 0.01f}, {1.39f, 0.19f, 0.6f, 0.008f}, {1.45f, 0.18f, 0.58f, 0},
        {1.5f, 0.12f, 0.65f, 0},     {1.53f, 0.075f, 0.9f, 0},     {1.55f, 0.064f, 0.95f, 0}};
    std::vector<Ring> rings;
    for (const T& t : profile) {
        // The heavy build widens from the hips to the chest, the belly most at the waist; the neck and
        // the crotch stay as they are so the head and legs sit where the skeleton has them.
        const float body = Smoothstep(0.88f, 0.96f, t.y) * (1 - Smoothstep(1.42f, 1.52f, t.y));
        const float waist = std::exp(-std::pow((t.y - 1.12f) / 0.14f, 2.0f));
        const float rx = t.rx * (1 + (build.girth - 1) * body);
        const float depth = t.depth * (1 + (build.belly - 1) * body * (0.45f + 0.55f * waist));
        const float forward = t.forward + (build.belly - 1) * 0.06f * waist * body;
        rings.push_back({t.y, rx, depth / (1 + (build.girth - 1) * body), {0, -forward}});
    }
    m.Loft([](const glm::vec3& c) { return c.y < 1.038f ? kTrousers : kShirt; },
           LatheRings({0, 0, 0}, {0, 1, 0}, {1, 0, 0}, rings, 16));
    // The neck, into the head.
    m.Loft(kSkin, LatheRings({0, 0, 0}, {0, 1, 0}, {1, 0, 0}, Rings({{1.47f, 0.06f}, {1.62f, 0.06f}}), 10));
}

}  // namespace

glm::vec3 EyesPosition() {
    return {0, 0.128f, FaceZ(0.042f, 0.128f)};
}

MeshBuilder BuildEyes(bool dead) {
    MeshBuilder m(1);
    for (float sx : {1.0f, -1.0f}) {
        const glm::vec3 c(0.042f * sx, 0, FaceZ(0.042f, 0.128f) - EyesPosition().z);
        if (!dead) {
            // Tall dark ovals standing a little proud of the face.
            m.Loft(0, LatheRings(c - glm::vec3(0, 0, 0.004f), {0, 0, 1}, {1, 0, 0},
                                 Rings({{0, 0.016f}, {0.006f, 0.015f}, {0.009f, 0.009f}}, 1.45f), 10));
        } else {
            // Crosses: the cartoon sign that reads at a glance on a phone.
            for (float a : {45.0f, -45.0f})
                m.Box(0, c + glm::vec3(0, 0, 0.002f), {0.021f, 0.0045f, 0.005f},
                      glm::angleAxis(glm::radians(a), glm::vec3(0, 0, 1)));
        }
    }
    return m;
}

MeshBuilder BuildBeard() {
    MeshBuilder m(1);
    // A short full beard: a shell over the jaw and chin, from ear to ear below the mouth line, standing
    // a little off the face, and a moustache over the mouth.
    std::vector<std::vector<glm::vec3>> shell;
    const float ys[] = {0.0f, 0.018f, 0.036f, 0.058f, 0.075f};
    for (float y : ys) {
        std::vector<glm::vec3> row;
        for (int i = 0; i <= 10; ++i) {
            const float x = -0.1f + 0.02f * static_cast<float>(i);
            // Narrower towards the mouth line, lower at the chin than at the ears.
            const float xx = x * (y < 0.04f ? 1.0f : 1.0f - 0.6f * (y - 0.04f) / 0.035f);
            row.push_back({xx, y - (0.02f - std::abs(x) * 0.12f), FaceZ(xx, std::max(y, 0.012f)) + 0.008f});
        }
        shell.push_back(row);
    }
    // Each row closes behind, inside the head, so the beard is a solid crescent.
    m.Loft(0, shell, true, true);
    m.Box(0, {0, 0.066f, FaceZ(0, 0.066f) + 0.004f}, {0.034f, 0.008f, 0.01f});
    return m;
}

MeshBuilder BuildMoustache() {
    MeshBuilder m(1);
    // A thick moustache drooping at the ends, and sideburns down to the jaw.
    for (float sx : {1.0f, -1.0f}) {
        const glm::quat droop = glm::angleAxis(glm::radians(-22.0f * sx), glm::vec3(0, 0, 1));
        m.Box(0, {0.02f * sx, 0.066f, FaceZ(0.02f, 0.066f) + 0.004f}, {0.024f, 0.0095f, 0.012f}, droop);
        m.Box(0, {0.045f * sx, 0.05f, FaceZ(0.045f, 0.05f) + 0.001f}, {0.007f, 0.018f, 0.01f}, droop);
        m.Box(0, {0.112f * sx, 0.085f, 0.02f}, {0.012f, 0.04f, 0.03f});
    }
    return m;
}

MeshBuilder BuildScowl() {
    MeshBuilder m(1);
    // One heavy brow, low in the middle, over a scar across the left cheek: a face that means trouble.
    for (float sx : {1.0f, -1.0f}) {
        const float bx = 0.045f * sx;
        const glm::quat turn = glm::angleAxis(glm::radians(24.0f * sx), glm::vec3(0, 0, 1));
        m.Box(0, {bx, 0.158f, FaceZ(bx, 0.158f) + 0.002f}, {0.034f, 0.013f, 0.012f}, turn);
    }
    const glm::quat slash = glm::angleAxis(glm::radians(55.0f), glm::vec3(0, 0, 1));
    m.Box(0, {-0.058f, 0.098f, FaceZ(-0.058f, 0.098f) + 0.001f}, {0.005f, 0.05f, 0.004f}, slash);
    return m;
}

MeshBuilder BuildHand() {
    MeshBuilder m(kBodyMaterialCount);
    // The fist: rounded stations along the grip, knuckles a little proud on +Z, around the grip's middle.
    std::vector<std::vector<glm::vec3>> fist;
    const float stations[][3] = {{-0.052f, 0.07f, 0.066f},
                                 {-0.044f, 0.094f, 0.088f},
                                 {0.0f, 0.102f, 0.094f},
                                 {0.038f, 0.098f, 0.09f},
                                 {0.05f, 0.078f, 0.07f}};
    for (const auto& st : stations)
        fist.push_back(RoundedRect({0, st[0], 0.006f}, {1, 0, 0}, {0, 0, 1}, st[1], st[2], 0.4f));
    m.Loft(kSkin, fist);
    // The thumb over the fingers, on the far side of the grip.
    m.Loft(kSkin,
           LatheRings({0.035f, 0.03f, -0.03f}, glm::normalize(glm::vec3(-0.6f, 0.35f, 0.2f)), {0, 0, 1},
                      Rings({{0, 0.016f}, {0.012f, 0.019f}, {0.04f, 0.016f}, {0.052f, 0.008f}}), 8));
    // The forearm, from the wrist down and back into the sleeve.
    const glm::vec3 wrist(0, -0.045f, 0.0f);
    const glm::vec3 along = glm::normalize(glm::vec3(0, -1, 0.35f));
    m.Loft(
        kSkin,
        LatheRings(
            wrist, along, {1, 0, 0},
            Rings(
                {{0, 0.034f}, {0.02f, 0.04f}, {0.1f, 0.05f}, {0.2f, 0.054f}, {0.27f, 0.052f}, {0.28f, 0.03f}},
                0.85f),
            12));
    m.Loft(
        kShirt,
        LatheRings(
            wrist, along, {1, 0, 0},
            Rings({{0.24f, 0.045f}, {0.25f, 0.064f}, {0.34f, 0.068f}, {0.5f, 0.072f}, {0.52f, 0.05f}}, 0.9f),
            12));
    return m;
}

MeshBuilder BuildBody(const std::vector<Bone>& bones, const Build& build) {
    const auto world = WorldJoints(bones);
    const auto bone = [&](const std::string& n) { return FindBone(bones, n); };
    const auto at = [&](const std::string& n) { return world[bone(n)]; };
    MeshBuilder m(kBodyMaterialCount);

    // The torso and the neck follow the spine by height.
    const std::vector<Joint> spine = {{at("Spine").y, bone("Hips"), bone("Spine"), 0.05f},
                                      {at("Chest").y, bone("Spine"), bone("Chest"), 0.06f},
                                      {at("Neck").y, bone("Chest"), bone("Neck"), 0.04f},
                                      {at("Head").y, bone("Neck"), bone("Head"), 0.03f}};
    m.weigh = [spine](const glm::vec3& p) { return AlongChain(p.y, spine); };
    BuildTorso(m, build);
    const int head = bone("Head");
    m.weigh = [head](const glm::vec3&) { return Normalised({{head, 1.0f}}); };
    BuildHead(m, at("Head"));

    for (const std::string s : {"Left", "Right"}) {
        const float sx = s == "Left" ? 1.0f : -1.0f;
        // Arms, out along x in the bind pose: a short sleeve, bare forearm, a fist with its thumb.
        const glm::vec3 shoulder = at(s + "UpperArm");
        const std::vector<Joint> arm = {
            {std::abs(shoulder.x), bone(s + "Shoulder"), bone(s + "UpperArm"), 0.04f},
            {std::abs(at(s + "LowerArm").x), bone(s + "UpperArm"), bone(s + "LowerArm"), 0.05f},
            {std::abs(at(s + "Hand").x), bone(s + "LowerArm"), bone(s + "Hand"), 0.025f}};
        m.weigh = [arm](const glm::vec3& p) { return AlongChain(std::abs(p.x), arm); };
        const glm::vec3 armLine(0, shoulder.y, 0), out(sx, 0, 0);
        m.Loft([](const glm::vec3& c) { return std::abs(c.x) < 0.351f ? kShirt : kSkin; },
               LatheRings(armLine, out, {0, 1, 0},
                          Rings({{0.15f, 0.035f},
                                 {0.165f, 0.066f},
                                 {0.19f, 0.076f},
                                 {0.26f, 0.071f},
                                 {0.335f, 0.068f},
                                 {0.34f, 0.074f},
                                 {0.35f, 0.074f},
                                 {0.352f, 0.054f},
                                 {0.44f, 0.053f},
                                 {0.47f, 0.051f},
                                 {0.49f, 0.035f}},
                                0.92f, build.limbs),
                          12));
        m.Loft(kSkin, LatheRings(armLine, out, {0, 1, 0},
                                 Rings({{0.45f, 0.035f},
                                        {0.465f, 0.051f},
                                        {0.53f, 0.054f},
                                        {0.62f, 0.047f},
                                        {0.7f, 0.04f},
                                        {0.725f, 0.038f},
                                        {0.735f, 0.024f}},
                                       0.9f, build.limbs),
                                 12));
        {
            std::vector<std::vector<glm::vec3>> fist;
            const float stations[][3] = {{0.728f, 0.056f, 0.046f},
                                         {0.74f, 0.072f, 0.056f},
                                         {0.775f, 0.084f, 0.066f},
                                         {0.808f, 0.082f, 0.062f},
                                         {0.824f, 0.062f, 0.046f}};
            for (const auto& st : stations)
                fist.push_back(RoundedRect({st[0] * sx, shoulder.y - 0.004f, 0.004f}, {0, 0, 1}, {0, 1, 0},
                                           st[1], st[2], 0.35f));
            m.Loft(kSkin, fist);
            const glm::vec3 thumb(0.748f * sx, shoulder.y - 0.018f, 0.03f);
            m.Loft(kSkin,
                   LatheRings(thumb, glm::normalize(glm::vec3(0.55f * sx, -0.05f, 0.8f)), {0, 1, 0},
                              Rings({{0, 0.012f}, {0.01f, 0.015f}, {0.034f, 0.013f}, {0.045f, 0.006f}}), 8));
        }

        // Legs down from the hips: trousers to the ankle, with a hem over the shoe.
        const glm::vec3 hip = at(s + "UpperLeg");
        const std::vector<Joint> leg = {
            {-hip.y, bone("Hips"), bone(s + "UpperLeg"), 0.05f},
            {-at(s + "LowerLeg").y, bone(s + "UpperLeg"), bone(s + "LowerLeg"), 0.06f},
            {-at(s + "Foot").y, bone(s + "LowerLeg"), bone(s + "Foot"), 0.03f}};
        m.weigh = [leg](const glm::vec3& p) { return AlongChain(-p.y, leg); };
        const glm::vec3 legLine(hip.x, 0, 0), down(0, -1, 0);
        const auto legRings = [&build](std::initializer_list<std::pair<float, float>> heights) {
            std::vector<Ring> r;
            for (auto [y, radius] : heights) r.push_back({-y, radius * build.limbs, 0.95f});
            return r;
        };
        m.Loft(kTrousers, LatheRings(legLine, down, {1, 0, 0},
                                     legRings({{0.99f, 0.06f},
                                               {0.96f, 0.09f},
                                               {0.85f, 0.09f},
                                               {0.7f, 0.078f},
                                               {0.56f, 0.066f},
                                               {0.5f, 0.062f},
                                               {0.47f, 0.04f}}),
                                     12));
        m.Loft(kTrousers, LatheRings(legLine, down, {1, 0, 0},
                                     legRings({{0.53f, 0.045f},
                                               {0.51f, 0.062f},
                                               {0.42f, 0.066f},
                                               {0.3f, 0.056f},
                                               {0.16f, 0.05f},
                                               {0.135f, 0.057f},
                                               {0.11f, 0.058f},
                                               {0.105f, 0.04f}}),
                                     12));
        // Shoes: rounded, the toe longer than the heel, flat on the ground.
        std::vector<std::vector<glm::vec3>> shoe;
        const float shoeStations[][3] = {{-0.06f, 0.068f, 0.075f}, {-0.046f, 0.088f, 0.112f},
                                         {0.0f, 0.1f, 0.122f},     {0.06f, 0.106f, 0.095f},
                                         {0.12f, 0.106f, 0.07f},   {0.165f, 0.096f, 0.055f},
                                         {0.192f, 0.07f, 0.04f}};
        for (const auto& st : shoeStations)
            shoe.push_back(RoundedRect({hip.x, st[2] / 2, st[0]}, {1, 0, 0}, {0, 1, 0}, st[1], st[2], 0.3f));
        m.Loft(kShoes, shoe);
    }
    m.weigh = nullptr;
    return m;
}

MeshBuilder BuildHelmet() {
    MeshBuilder m(kGearMaterialCount);
    // A round steel cap over the skull, its rolled rim just above the brows, and a nose guard.
    std::vector<Ring> dome;
    const float ys[] = {0.17f, 0.195f, 0.225f, 0.25f, 0.272f, 0.29f, 0.3f};
    const float rs[] = {0.139f, 0.138f, 0.128f, 0.11f, 0.082f, 0.046f, 0.0f};
    for (int i = 0; i < 7; ++i) dome.push_back({ys[i], rs[i], 1.07f, {0, -0.004f}});
    m.Loft(kSteel, LatheRings({0, 0, 0}, {0, 1, 0}, {1, 0, 0}, dome, 14), true, false);
    m.Loft(kStrap,
           LatheRings({0, 0, 0}, {0, 1, 0}, {1, 0, 0},
                      {{0.158f, 0.138f, 1.07f, {0, -0.004f}},
                       {0.164f, 0.149f, 1.07f, {0, -0.004f}},
                       {0.18f, 0.149f, 1.07f, {0, -0.004f}},
                       {0.186f, 0.14f, 1.07f, {0, -0.004f}}},
                      14),
           false, false);
    m.Box(kSteel, {0, 0.14f, FaceZ(0, 0.14f) + 0.012f}, {0.009f, 0.035f, 0.006f},
          glm::angleAxis(0.15f, glm::vec3(1, 0, 0)));
    // A ridge front to back.
    m.Box(kSteel, {0, 0.285f, -0.01f}, {0.008f, 0.018f, 0.085f}, glm::angleAxis(-0.1f, glm::vec3(1, 0, 0)));
    return m;
}

MeshBuilder BuildChestPlate() {
    MeshBuilder m(kGearMaterialCount);
    // A breastplate and back plate in one, a little outside the torso, with a ridge down the front;
    // the origin is the chest joint.
    const float chestY = 1.27f;
    struct T {
        float y, rx, depth;
    };
    const T profile[] = {{1.07f, 0.175f, 0.76f}, {1.12f, 0.172f, 0.78f}, {1.2f, 0.18f, 0.8f},
                         {1.3f, 0.198f, 0.78f},  {1.39f, 0.207f, 0.72f}, {1.45f, 0.197f, 0.7f},
                         {1.48f, 0.15f, 0.78f}};
    std::vector<std::vector<glm::vec3>> rings;
    constexpr int sides = 16;
    for (const T& t : profile) {
        std::vector<glm::vec3> ring;
        for (int k = 0; k < sides; ++k) {
            const float a = 2 * kPi * static_cast<float>(k) / sides;
            const float front = std::max(0.0f, std::sin(a));
            // The front is pushed out to a keel, which the flat shading turns into two lit faces.
            const float z = t.rx * t.depth * std::sin(a) * (1 + 0.12f * front * front * front);
            ring.push_back({t.rx * std::cos(a), t.y - chestY, z + 0.01f});
        }
        rings.push_back(ring);
    }
    m.Loft([chestY](const glm::vec3& c) { return c.y + chestY < 1.095f ? kStrap : kSteel; }, rings);
    return m;
}

MeshBuilder BuildShoulderPad() {
    MeshBuilder m(kGearMaterialCount);
    // Three overlapping plates over the top of the shoulder joint, largest on top.
    for (int i = 0; i < 3; ++i) {
        const float y = 0.045f - 0.022f * static_cast<float>(i), r = 0.102f - 0.01f * static_cast<float>(i);
        m.Loft(i == 2 ? kStrap : kSteel, LatheRings({0, 0, 0}, {0, 1, 0}, {1, 0, 0},
                                                    {{y - 0.012f, r, 0.9f},
                                                     {y, r * 1.02f, 0.9f},
                                                     {y + 0.03f, r * 0.75f, 0.9f},
                                                     {y + 0.045f, r * 0.3f, 0.9f}},
                                                    12));
    }
    return m;
}

}  // namespace hm::tools
