/*
 * Checks that GltfReader carries a glTF file into the engine's mirrored axes unchanged in shape,
 * and that ModelCache keeps one model per path. Sample builds a model in memory, Write saves it as
 * a binary file, and the tests read that file back. Expected placements come from Sample's own
 * fields, sent through Trs and the x mirror. The bad-file cases patch a fresh Sample before it is
 * written and look for the reason in the AssetError. The cache tests share a fixture that points
 * the global content root at a temporary folder.
 */
#include <fstream>
#include <functional>

#include <gtest/gtest.h>
#include <tiny_gltf.h>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/assets/AssetError.h"
#include "engine/assets/Assets.h"
#include "engine/assets/GltfReader.h"
#include "engine/assets/ModelCache.h"
#include "tests/support/TestSupport.h"

namespace hm::test {
namespace {

// The reflection between glTF's axes and ours.
const glm::mat4 kMirror = glm::scale(glm::mat4(1), glm::vec3(-1, 1, 1));

// A point is scaled first and moved last, the order glTF gives a node's properties. With no
// rotation, s = (1, 2, 1) and t = (1, 2, 3), the point (0, 1, 0) goes to (0, 2, 0) and then to (1,
// 4, 3).
glm::mat4 Trs(glm::vec3 t, glm::quat r, glm::vec3 s = glm::vec3(1)) {
    return glm::translate(glm::mat4(1), t) * glm::mat4_cast(r) * glm::scale(glm::mat4(1), s);
}

// ASSERT_NEAR returns from this helper alone, so a mismatch reports its first bad element and the
// calling test goes on. The tolerance is absolute, which suits the small numbers used here.
void ExpectNear(const glm::mat4& a, const glm::mat4& b, const std::string& what) {
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            ASSERT_NEAR(a[c][r], b[c][r], 1e-5f) << what << " [" << c << "][" << r << "]";
}

// A small skinned, animated model written with tinygltf in glTF's own right-handed axes: a root turned
// about a slanted axis, a bone below it, and one counter-clockwise triangle skinned to both.
struct Sample {
    tinygltf::Model m;
    // Mirroring x turns (w, x, y, z) into (w, x, -y, -z). A turn about x alone would come out
    // unchanged and could not show a wrong sign, hence the slanted axis.
    glm::quat rootRot = glm::normalize(glm::quat(0.8f, 0.3f, -0.4f, 0.2f));
    glm::quat boneRot = glm::angleAxis(0.5f, glm::normalize(glm::vec3(0.2f, 0.1f, 1)));
    glm::vec3 rootPos{1, 2, 3}, bonePos{0.5f, 0.25f, -0.1f};
    std::vector<glm::vec3> positions{{0, 0, 0}, {1, 0, 0}, {0, 1, 0.5f}};
    // Members are initialised in the order declared, so positions has to stay above this line. The
    // edges (1, 0, 0) and (0, 1, 0.5) cross to (0, -0.5, 1) before normalising.
    glm::vec3 normal = glm::normalize(glm::cross(positions[1] - positions[0], positions[2] - positions[0]));
    std::vector<float> times{0, 1};
    std::vector<glm::vec3> keyPos{{0.5f, 0.25f, -0.1f}, {0.2f, 0.7f, 0.4f}};
    std::vector<glm::quat> keyRot{glm::quat(1, 0, 0, 0), glm::normalize(glm::quat(0.6f, -0.5f, 0.4f, 0.3f))};

    // Appends `bytes` as a buffer view and an accessor of `count` elements; returns the accessor.
    int Add(const void* bytes, std::size_t size, int count, int type, int component) {
        // The buffer must exist before the first call, so the constructor sizes m.buffers first.
        // Padding to four bytes keeps float data aligned as glTF requires: the three 16-bit
        // indices end at byte 138, so the bind matrices start at 140.
        auto& buf = m.buffers[0].data;
        while (buf.size() % 4) buf.push_back(0);
        tinygltf::BufferView view;
        view.buffer = 0;
        view.byteOffset = buf.size();
        view.byteLength = size;
        buf.insert(buf.end(), static_cast<const std::uint8_t*>(bytes),
                   static_cast<const std::uint8_t*>(bytes) + size);
        m.bufferViews.push_back(view);
        // One view is pushed per accessor, so the two share a number: view 4 and accessor 4 are
        // both the indices.
        tinygltf::Accessor a;
        a.bufferView = static_cast<int>(m.bufferViews.size()) - 1;
        a.count = count;
        a.type = type;
        a.componentType = component;
        m.accessors.push_back(a);
        return static_cast<int>(m.accessors.size()) - 1;
    }
    static std::vector<double> D(glm::vec3 v) { return {v.x, v.y, v.z}; }
    // glTF stores a rotation as x, y, z, w, while glm's constructor takes w first.
    static std::vector<double> D(glm::quat q) { return {q.x, q.y, q.z, q.w}; }

    // The calls to Add give accessors 0 to 8: positions, normals, joints, weights, indices, bind
    // matrices, key times, translations, rotations. A call put in between shifts the numbers that
    // the bad-file patches use.
    Sample() {
        m.buffers.resize(1);
        m.asset.version = "2.0";
        tinygltf::Node root, bone, body;
        root.name = "Root";
        root.translation = D(rootPos);
        root.rotation = D(rootRot);
        root.children = {1};
        bone.name = "Bone";
        bone.translation = D(bonePos);
        bone.rotation = D(boneRot);
        bone.scale = {1, 2, 1};
        body.name = "Body";
        body.mesh = 0;
        body.skin = 0;
        // Root is 0, Bone 1 and Body 2; the children, scene roots, joints and animation targets
        // here refer to these positions.
        m.nodes = {root, bone, body};
        m.scenes.resize(1);
        m.scenes[0].nodes = {0, 2};

        tinygltf::Primitive prim;
        prim.mode = TINYGLTF_MODE_TRIANGLES;
        prim.attributes["POSITION"] =
            Add(positions.data(), 36, 3, TINYGLTF_TYPE_VEC3, TINYGLTF_COMPONENT_TYPE_FLOAT);
        // glTF requires these bounds for POSITION. back() is the accessor just added, so they must
        // be set before the next Add.
        m.accessors.back().minValues = {0, 0, 0};
        m.accessors.back().maxValues = {1, 1, 0.5};
        const std::vector<glm::vec3> normals(3, normal);
        prim.attributes["NORMAL"] =
            Add(normals.data(), 36, 3, TINYGLTF_TYPE_VEC3, TINYGLTF_COMPONENT_TYPE_FLOAT);
        const std::uint8_t joints[12] = {0, 1, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0};
        prim.attributes["JOINTS_0"] =
            Add(joints, 12, 3, TINYGLTF_TYPE_VEC4, TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE);
        // The sums are 2, 2 and 1, so the first two vertices need dividing: (1, 1, 0, 0) becomes
        // (0.5, 0.5, 0, 0).
        const float weights[12] = {1, 1, 0, 0, 2, 0, 0, 0, 0.25f, 0.75f, 0, 0};  // sums other than one
        prim.attributes["WEIGHTS_0"] = Add(weights, 48, 3, TINYGLTF_TYPE_VEC4, TINYGLTF_COMPONENT_TYPE_FLOAT);
        const std::uint16_t idx[3] = {0, 1, 2};
        prim.indices = Add(idx, 6, 3, TINYGLTF_TYPE_SCALAR, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT);
        m.meshes.resize(1);
        m.meshes[0].primitives = {prim};

        tinygltf::Skin skin;
        skin.joints = {0, 1};
        const glm::mat4 rootWorld = Trs(rootPos, rootRot),
                        boneWorld = rootWorld * Trs(bonePos, boneRot, {1, 2, 1});
        // glm and glTF both store matrices by column, so the array can be written as raw bytes.
        const glm::mat4 ibm[2] = {glm::inverse(rootWorld), glm::inverse(boneWorld)};
        skin.inverseBindMatrices =
            Add(ibm, sizeof(ibm), 2, TINYGLTF_TYPE_MAT4, TINYGLTF_COMPONENT_TYPE_FLOAT);
        m.skins = {skin};

        tinygltf::Animation anim;
        anim.name = "Wave";
        const int in = Add(times.data(), 8, 2, TINYGLTF_TYPE_SCALAR, TINYGLTF_COMPONENT_TYPE_FLOAT);
        m.accessors.back().minValues = {0};
        m.accessors.back().maxValues = {1};
        const int outT = Add(keyPos.data(), 24, 2, TINYGLTF_TYPE_VEC3, TINYGLTF_COMPONENT_TYPE_FLOAT);
        // Spelled out by component because the order in which glm keeps a quaternion in memory
        // depends on its build settings.
        const float rot[8] = {keyRot[0].x, keyRot[0].y, keyRot[0].z, keyRot[0].w,
                              keyRot[1].x, keyRot[1].y, keyRot[1].z, keyRot[1].w};
        const int outR = Add(rot, 32, 2, TINYGLTF_TYPE_VEC4, TINYGLTF_COMPONENT_TYPE_FLOAT);
        // The samplers get numbers 0 and 1 in the order of this list, and the channels below name
        // them so.
        for (int out : {outT, outR}) {
            tinygltf::AnimationSampler s;
            s.input = in;
            s.output = out;
            s.interpolation = "LINEAR";
            anim.samplers.push_back(s);
        }
        tinygltf::AnimationChannel ct, cr;
        ct.sampler = 0, ct.target_node = 1, ct.target_path = "translation";
        cr.sampler = 1, cr.target_node = 1, cr.target_path = "rotation";
        anim.channels = {ct, cr};
        m.animations = {anim};
    }

    // The flags embed the buffers and ask for binary, so one file holds the whole model. A failed
    // write is recorded and the path still returned, as ASSERT_TRUE cannot be used in a function
    // that returns a value.
    std::filesystem::path Write(const std::filesystem::path& file) {
        tinygltf::TinyGLTF writer;
        EXPECT_TRUE(writer.WriteGltfSceneToFile(&m, file.string(), true, true, false, true));
        return file;
    }
};

// Climbs to the root, multiplying each parent on the left; for the bone that is Trs(root) *
// Trs(bone). A negative parent ends the walk, so the chain must not loop.
glm::mat4 World(const GltfData& d, int node) {
    glm::mat4 w(1);
    for (int n = node; n >= 0; n = d.nodes[n].parent)
        w = Trs(d.nodes[n].position, d.nodes[n].rotation, d.nodes[n].scale) * w;
    return w;
}

TEST(GltfReaderTest, ConvertsNodesSkinsMeshesAndClipsIntoOurAxes) {
    TempDir dir;
    Sample s;
    const GltfData d = GltfReader::Read(s.Write(dir.Path() / "sample.glb"));
    ASSERT_EQ(d.nodes.size(), 3u);
    EXPECT_EQ(d.nodes[1].parent, 0);
    EXPECT_EQ(d.roots, (std::vector<int>{0, 2}));

    // Every node lands where the reflection of its glTF placement puts it, with a proper (unmirrored)
    // rotation and the file's scale.
    const glm::mat4 rootWorld = Trs(s.rootPos, s.rootRot),
                    boneWorld = rootWorld * Trs(s.bonePos, s.boneRot, {1, 2, 1});
    // kMirror is its own inverse, so the inner mirrors of parent and child cancel: (M A M)(M B M)
    // = M A B M. Converting each node's local transform is therefore enough to place the bone.
    ExpectNear(World(d, 0), kMirror * rootWorld * kMirror, "root");
    ExpectNear(World(d, 1), kMirror * boneWorld * kMirror, "bone");
    EXPECT_EQ(d.nodes[1].scale, glm::vec3(1, 2, 1));

    // Bind matrices still undo their bones' rest poses.
    ASSERT_EQ(d.skins.size(), 1u);
    // Joint j is node j only because the skin lists nodes 0 and 1 in that order.
    for (int j = 0; j < 2; ++j)
        ExpectNear(World(d, j) * d.skins[0].inverseBindMatrices[j], glm::mat4(1), "bind");

    // Vertices mirrored, and the triangle reversed so that it still faces along its normal.
    const GltfPrimitive& p = d.meshes.at(0).primitives.at(0);
    ASSERT_EQ(p.positions.size(), 3u);
    // Mirroring only flips the sign of x, which loses no bits, so exact equality is fair.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(p.positions[i], glm::vec3(kMirror * glm::vec4(s.positions[i], 1)));
    EXPECT_EQ(p.normals[0], glm::vec3(-s.normal.x, s.normal.y, s.normal.z));
    // A mirror makes a counter-clockwise triangle clockwise; swapping two corners turns it back.
    EXPECT_EQ(p.indices, (std::vector<std::uint32_t>{0, 2, 1}));
    const glm::vec3 face = glm::cross(p.positions[p.indices[1]] - p.positions[p.indices[0]],
                                      p.positions[p.indices[2]] - p.positions[p.indices[0]]);
    EXPECT_GT(glm::dot(face, p.normals[0]), 0.0f);
    EXPECT_EQ(p.joints[0], glm::u16vec4(0, 1, 0, 0));
    EXPECT_EQ(p.weights[0], glm::vec4(0.5f, 0.5f, 0, 0));
    EXPECT_EQ(p.weights[1], glm::vec4(1, 0, 0, 0));

    // Clip keys convert like the node they move.
    ASSERT_EQ(d.animations.size(), 1u);
    const GltfAnimation& a = d.animations[0];
    EXPECT_EQ(a.name, "Wave");
    ASSERT_EQ(a.channels.size(), 2u);
    EXPECT_EQ(a.channels[0].path, GltfPath::Translation);
    EXPECT_EQ(a.channels[1].path, GltfPath::Rotation);
    EXPECT_EQ(a.channels[0].times, s.times);
    for (int k = 0; k < 2; ++k) {
        // Keys are held as four floats whatever the path; a rotation is x, y, z, w and is
        // reordered for glm. Comparing matrices lets q and -q, the same turn, both pass.
        const glm::vec4 t = a.channels[0].values[k], r = a.channels[1].values[k];
        const glm::mat4 ours = Trs(glm::vec3(t), glm::quat(r.w, r.x, r.y, r.z));
        ExpectNear(ours, kMirror * Trs(s.keyPos[k], s.keyRot[k]) * kMirror, "key " + std::to_string(k));
    }
}

TEST(GltfReaderTest, BadFilesNameTheFileAndTheFault) {
    TempDir dir;
    struct Case {
        const char* name;
        std::function<void(tinygltf::Model&)> patch;
        const char* reason;
    };
    // View 4 holds the indices and view 2 the joints. Writing 9 at byte 2 changes the low byte of
    // the second index, so 0 1 2 becomes 0 9 2 with 3 vertices. Joint 7 lands on vertex 0 of a
    // skin with 2 joints, and 40 positions would need 480 bytes of a 332-byte buffer.
    const Case cases[] = {
        {"index", [](tinygltf::Model& m) { m.buffers[0].data[m.bufferViews[4].byteOffset + 2] = 9; },
         "past the 3 vertices"},
        {"joint", [](tinygltf::Model& m) { m.buffers[0].data[m.bufferViews[2].byteOffset] = 7; }, "joint 7"},
        {"loop", [](tinygltf::Model& m) { m.nodes[1].children = {0}; }, "its own ancestor"},
        {"bone",
         [](tinygltf::Model& m) {
             m.skins[0].joints = {0, 5};
         },
         "names node 5"},
        {"keys", [](tinygltf::Model& m) { m.accessors[m.animations[0].samplers[0].output].count = 1; },
         "key counts differ"},
        {"short", [](tinygltf::Model& m) { m.accessors[0].count = 40; }, "runs past its buffer"},
    };
    for (const Case& c : cases) {
        // A new Sample for each case keeps one patch from reaching the next.
        Sample s;
        c.patch(s.m);
        const auto file = s.Write(dir.Path() / (std::string(c.name) + ".glb"));
        try {
            GltfReader::Read(file);
            ADD_FAILURE() << c.name << " was read";
        } catch (const AssetError& e) {
            EXPECT_EQ(e.File(), file.string()) << c.name;
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << c.name << ": " << e.what();
        }
    }
    // The temporary stream closes at the end of the statement, so the text is on disk before Read
    // opens the file.
    std::ofstream(dir.Path() / "junk.glb") << "not a model";
    EXPECT_THROW(GltfReader::Read(dir.Path() / "junk.glb"), AssetError);
    EXPECT_THROW(GltfReader::Read(dir.Path() / "missing.gltf"), AssetError);
}

// Content with one model under models/, the cache empty before and after.
class ModelCacheTest : public ::testing::Test {
protected:
    ModelCacheTest() {
        // The folders come first, since opening a file for writing does not create them.
        std::filesystem::create_directories(dir.Path() / "content/models");
        Sample().Write(dir.Path() / "content/models/a.glb");
        Assets::SetContentRoot(dir.Path() / "content");
        ModelCache::Clear();
    }
    // This body runs before dir is destroyed, so later tests do not meet cached models whose files
    // are gone.
    ~ModelCacheTest() override { ModelCache::Clear(); }
    TempDir dir;
};

TEST_F(ModelCacheTest, OnePathGivesOneModelReadOnce) {
    const auto a = ModelCache::Load("models/a.glb");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->nodes.size(), 3u);
    // Overwritten on disk, the file is not read again while the cache holds it, under any spelling.
    std::ofstream(dir.Path() / "content/models/a.glb", std::ios::trunc) << "not a model";
    EXPECT_EQ(ModelCache::Load("models/a.glb"), a);
    // There is no folder sub, yet the path reduces to the same cache entry.
    EXPECT_EQ(ModelCache::Load("models/./sub/../a.glb"), a);
    EXPECT_EQ(ModelCache::LoadFile(dir.Path() / "content/models/a.glb"), a);
    // Once forgotten it is read afresh, and the broken file is reported under the path asked for.
    ModelCache::Clear();
    try {
        // Asked for as models/./a.glb, the model is reported as models/a.glb: the error carries
        // the reduced path.
        ModelCache::Load("models/./a.glb");
        ADD_FAILURE() << "a broken model was read";
    } catch (const AssetError& e) {
        EXPECT_EQ(e.File(), "models/a.glb");
        EXPECT_NE(e.Reason().find("cannot read the model"), std::string::npos) << e.what();
    }
    // A failed load is not kept: mended, the file loads.
    Sample().Write(dir.Path() / "content/models/a.glb");
    EXPECT_NE(ModelCache::Load("models/a.glb"), nullptr);
}

TEST_F(ModelCacheTest, PathsOutsideTheContentAndMissingFilesAreRefusedByName) {
    // A good model just above the content root, so the paths leading to it are refused for where
    // they point and not for a missing or broken file.
    Sample().Write(dir.Path() / "outside.glb");
    const std::string outside = (dir.Path() / "outside.glb").string();
    const struct {
        std::string path, reason;
    } cases[] = {
        {"../outside.glb", "leaves the content root"},
        {"models/../../outside.glb", "leaves the content root"},
        {outside, "is absolute"},
        {"", "empty asset path"},
        {"models/none.glb", "no such model file"},
    };
    for (const auto& c : cases) {
        try {
            ModelCache::Load(c.path);
            ADD_FAILURE() << c.path << " was read";
        } catch (const AssetError& e) {
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << c.path << ": " << e.what();
            // Only the last part of the path is looked for, so the message may print the rest in
            // another form.
            const std::string file = std::filesystem::path(c.path).filename().string();
            EXPECT_NE(std::string(e.what()).find(file), std::string::npos) << e.what();
        }
    }
}

}  // namespace
}  // namespace hm::test
