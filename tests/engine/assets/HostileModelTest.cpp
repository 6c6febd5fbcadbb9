// Models as they come from modders and packers: broken, hostile, or using features a plain exporter
// does not. The fixtures are made by tests/fixtures/models/make_models.py.
#include <fstream>

#include <gtest/gtest.h>

#include "engine/assets/AssetError.h"
#include "engine/assets/GltfReader.h"
#include "engine/core/Log.h"
#include "tests/support/HostileModels.h"
#include "tests/support/TestSupport.h"

namespace hm::test {
namespace {

// The tests read from this path and also expect it back, as a string, from AssetError::File().
std::filesystem::path Model(const char* name) {
    return FixturesDir() / "models" / name;
}

// Location and reason are compared whole, not searched for, so rewording a message in the reader
// means changing its row here too.
TEST(HostileModelTest, BrokenModelsAreRefusedNamingTheFilePlaceAndReason) {
    const struct {
        const char* file;
        const char* location;
        const char* reason;
    } cases[] = {
        {"image_view_too_long.glb", "images/0", "its buffer view (3) runs past its buffer"},
        {"image_view_far_offset.glb", "images/0", "its buffer view (3) runs past its buffer"},
        {"bad_jpeg.glb", "images/0", "a damaged JPEG Huffman table (1267 codes)"},
        {"needs_meshopt.glb", "", "needs the extension EXT_meshopt_compression, which is not supported"},
        {"nan_position.glb", "meshes/0/primitives/0/POSITION (accessor 0)",
         "element 2 is not a finite number"},
        {"inf_normal.glb", "meshes/0/primitives/0/NORMAL (accessor 1)", "element 2 is not a finite number"},
    };
    for (const auto& c : cases) {
        try {
            GltfReader::Read(Model(c.file));
            // Reached only when Read did not throw. ADD_FAILURE records that without leaving the
            // test, so the remaining files are still tried.
            ADD_FAILURE() << c.file << " was read";
        } catch (const AssetError& e) {
            EXPECT_EQ(e.File(), Model(c.file).string());
            EXPECT_EQ(e.Location(), c.location) << e.what();
            EXPECT_EQ(e.Reason(), c.reason) << e.what();
        }
    }
}

TEST(HostileModelTest, QuantizedAttributesAndTheTextureTransformReadIntoRange) {
    // Made before Read, so that it is listening when the reader logs.
    LogCapture log;
    const GltfData d = GltfReader::Read(Model("quantized.glb"));
    EXPECT_EQ(log.Count(LogLevel::Warning), 0);
    ASSERT_EQ(d.meshes.size(), 1u);
    const GltfPrimitive& p = d.meshes[0].primitives.at(0);
    const std::vector<glm::vec3> positions{{0, 0, 0}, {-1, 0, 0}, {-1, 1, 0}, {0, 1, 0}};  // x mirrored
    const std::vector<glm::vec2> uvs{{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    ASSERT_EQ(p.positions.size(), 4u);
    ASSERT_EQ(p.uvs.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        // Positions are compared exactly, while normals and texture coordinates get a tolerance,
        // because turning normalised integers into fractions rounds.
        EXPECT_EQ(p.positions[i], positions[i]) << i;
        EXPECT_NEAR(p.normals[i].z, 1.0f, 1e-6f) << i;
        EXPECT_NEAR(p.uvs[i].x, uvs[i].x, 1e-5f) << i;
        EXPECT_NEAR(p.uvs[i].y, uvs[i].y, 1e-5f) << i;
    }
    // The scale of 2 stays on the node. The positions above still span one unit, so applying it to
    // the vertices as well would enlarge the model twice.
    EXPECT_EQ(d.nodes.at(0).scale, glm::vec3(2));
    ASSERT_EQ(d.images.size(), 1u);
    // Two opaque pixels of four bytes each, red then blue.
    EXPECT_EQ(d.images[0].pixels, (std::vector<std::uint8_t>{255, 0, 0, 255, 0, 0, 255, 255}));
    EXPECT_EQ(d.materials.at(0).baseColorImage, 0);
}

TEST(HostileModelTest, TheTextureTransformScalesThenRotatesThenOffsets) {
    const GltfData d = GltfReader::Read(Model("texture_transform.glb"));
    const GltfPrimitive& p = d.meshes.at(0).primitives.at(0);
    const std::vector<glm::vec2> file{{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    // Asserted, not just expected, because the loop indexes p.uvs by the length of the other list.
    ASSERT_EQ(p.uvs.size(), file.size());
    for (std::size_t i = 0; i < file.size(); ++i) {
        // Scale (2, 3), a quarter turn (x, y) -> (y, -x), then offset (0.5, 0.25).
        const glm::vec2 want(3 * file[i].y + 0.5f, -2 * file[i].x + 0.25f);
        // Coordinates outside 0 to 1 are kept and not wrapped: (1, 0) ends at (0.5, -1.75).
        EXPECT_NEAR(p.uvs[i].x, want.x, 1e-5f) << i;
        EXPECT_NEAR(p.uvs[i].y, want.y, 1e-5f) << i;
    }
}

// A strip or fan of n vertices makes n - 2 triangles, so four corners become six list indices. In
// a strip every second triangle is wound the other way and needs two corners swapped; without that
// its z below would be negative.
TEST(HostileModelTest, StripsAndFansBecomeTriangleListsWithOurFrontFaces) {
    LogCapture log;
    const GltfData d = GltfReader::Read(Model("strip_and_fan.glb"));
    EXPECT_EQ(log.Count(LogLevel::Warning), 0);
    ASSERT_EQ(d.meshes.size(), 2u);
    for (const GltfMesh& m : d.meshes) {
        const GltfPrimitive& p = m.primitives.at(0);
        ASSERT_EQ(p.indices.size(), 6u);
        float area = 0;
        for (std::size_t t = 0; t < 6; t += 3) {
            const glm::vec3 a = p.positions[p.indices[t]], b = p.positions[p.indices[t + 1]],
                            c = p.positions[p.indices[t + 2]];
            // The file's counter-clockwise front, seen from +z, reads as ours: cross(b - a, c - a) to +z,
            // the same as a triangle list gets.
            const float z = glm::cross(b - a, c - a).z;
            EXPECT_GT(z, 0) << "triangle " << t / 3;
            // Half the cross product's z is the signed area in the xy plane. Each half of the unit
            // quad adds 0.5, and a triangle facing away would subtract.
            area += z / 2;
        }
        EXPECT_FLOAT_EQ(area, 1.0f);  // the two triangles cover the unit quad
    }
}

TEST(HostileModelTest, ASixteenBitImageReadsAsEightBitRgba) {
    const GltfData d = GltfReader::Read(Model("png16.glb"));
    ASSERT_EQ(d.images.size(), 1u);
    const GltfImage& img = d.images[0];
    EXPECT_EQ(img.bits, 8);
    EXPECT_EQ(img.components, 4);
    // Four pixels of four one-byte channels make 16 bytes; at 16 bits a channel they would take
    // 32.
    ASSERT_EQ(img.pixels.size(), 16u);
    for (std::size_t i = 0; i < 16; i += 4)
        EXPECT_EQ(std::vector<std::uint8_t>(img.pixels.begin() + i, img.pixels.begin() + i + 4),
                  (std::vector<std::uint8_t>{0, 255, 0, 255}));
}

TEST(HostileModelTest, IgnoredFeaturesGetOneWarningNamingThem) {
    LogCapture log;
    const GltfData d = GltfReader::Read(Model("ignored_features.glb"));
    // Ignoring a feature must not cost the geometry, so the primitive is still there.
    EXPECT_EQ(d.meshes.at(0).primitives.size(), 1u);
    // Both ignored features share a single line, and the failure message below needs that line to
    // exist.
    ASSERT_EQ(log.Count(LogLevel::Warning), 1);
    const std::string want = Model("ignored_features.glb").string() +
                             ": ignores the extension KHR_materials_clearcoat and morph targets";
    EXPECT_TRUE(log.Contains(want)) << log.Lines().at(0).text;
}

// The model and tri.bin lie in pack/, and outside.bin lies next to that folder. Both .bin files
// hold the same valid triangle, so what sets them apart is where they are.
TEST(HostileModelTest, ATextModelReadsNoFileOutsideItsFolder) {
    TempDir dir;
    std::filesystem::create_directories(dir.Path() / "pack");
    // Nine floats are 36 bytes: three VEC3 vertices, and the byteLength given in the JSON.
    const float tri[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    for (const auto& bin : {dir.Path() / "pack/tri.bin", dir.Path() / "outside.bin"})
        std::ofstream(bin, std::ios::binary).write(reinterpret_cast<const char*>(tri), sizeof tri);
    // Writes a one-triangle text model into pack/ and returns its path; an empty imageUri leaves
    // the images array out. The text goes out in one statement on a temporary stream, so the file
    // is closed before Read gets the path.
    auto model = [&](const std::string& name, const std::string& bufferUri, const std::string& imageUri) {
        const auto file = dir.Path() / "pack" / name;
        std::ofstream(file) << R"({"asset": {"version": "2.0"}, "buffers": [{"uri": ")" << bufferUri
                            << R"(", "byteLength": 36}], "bufferViews": [{"buffer": 0, "byteLength": 36}],
            "accessors": [{"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3"}],
            "meshes": [{"primitives": [{"attributes": {"POSITION": 0}}]}], "nodes": [{"mesh": 0}])"
                            << (imageUri.empty() ? "" : R"(, "images": [{"uri": ")" + imageUri + "\"}]")
                            << "}";
        return file;
    };
    // The control case: the same JSON with a buffer inside the folder reads, so the refusals below
    // come from the paths and not from the text around them.
    EXPECT_EQ(
        GltfReader::Read(model("inside.gltf", "tri.bin", "")).meshes.at(0).primitives.at(0).positions.size(),
        3u);
    const std::string outside = (dir.Path() / "outside.bin").string();
    // A climb out of the folder, an absolute path, and an image outside beside a good buffer. The
    // last shows that images are held to the same rule as buffers.
    for (const auto& [buffer, image] : {std::pair<std::string, std::string>{"../outside.bin", ""},
                                        {outside, ""},
                                        {"tri.bin", "../outside.bin"}}) {
        try {
            GltfReader::Read(model("escape.gltf", buffer, image));
            ADD_FAILURE() << buffer << " " << image << " was read";
        } catch (const AssetError& e) {
            // rfind from position 0 can match only at the start, so this checks how the reason
            // begins.
            EXPECT_EQ(e.Reason().rfind("names a file outside its folder (", 0), 0u) << e.what();
            EXPECT_NE(e.Reason().find("outside.bin"), std::string::npos) << e.what();
        }
    }
}

// Models made as deep or as big as a hostile pack would: each is refused, naming the limit, before
// anything walks it by recursion (tinygltf's own parse included), so none overflows the stack.
TEST(HostileModelTest, ModelsTooDeepOrTooBigAreRefusedNamingTheLimit) {
    TempDir dir;
    const std::string tooDeep = "JSON nested deeper than 128 levels, the most a model may be";
    // Nodes are numbered from 0, so nodes/256 is the 257th in the chain and the first one too
    // deep. In the row just over the limit, 126 nested extras and the file's own 3 levels make
    // 129, one more than 128.
    const struct {
        const char* file;
        ModelShape shape;
        int count;
        const char* location;
        std::string reason;
    } cases[] = {
        {"chain.gltf", ModelShape::Chain, 20000, "nodes/256",
         "nested more than 256 nodes deep, the most a model may be"},
        {"extras.gltf", ModelShape::Extras, 20000, "", tooDeep},
        {"extras.glb", ModelShape::Extras, 20000, "", tooDeep},
        {"just_too_deep.gltf", ModelShape::Extras, 126, "", tooDeep},  // the file's own 3 levels count
        {"crowd.gltf", ModelShape::Flat, 200000, "nodes",
         "200000 nodes, more than the 65536 a model may have"},
    };
    for (const auto& c : cases) {
        const auto file = WriteHostileModel(dir.Path() / c.file, c.shape, c.count);
        try {
            GltfReader::Read(file);
            ADD_FAILURE() << c.file << " was read";
        } catch (const AssetError& e) {
            EXPECT_EQ(e.File(), file.string());
            EXPECT_EQ(e.Location(), c.location) << e.what();
            EXPECT_EQ(e.Reason(), c.reason) << e.what();
        }
    }
    // At the limits they read.
    const GltfData chain = GltfReader::Read(WriteHostileModel(dir.Path() / "c.gltf", ModelShape::Chain, 256));
    EXPECT_EQ(chain.nodes.size(), 256u);
    const GltfData extras =
        GltfReader::Read(WriteHostileModel(dir.Path() / "e.gltf", ModelShape::Extras, 125));
    EXPECT_EQ(extras.nodes.size(), 1u);
}

// Node transforms are data like any accessor's: a number a float cannot hold, or a rotation that is no
// rotation, is refused naming the node instead of placing it at infinity.
TEST(HostileModelTest, NonFiniteNodeTransformsAreRefused) {
    TempDir dir;
    const std::string identity = "1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1";
    // 1e39 and 1e308 are valid doubles but lie beyond the largest float, about 3.4e38. 1e30 fits a
    // float, but its square, which a column's length needs, does not, so that row is refused when
    // the matrix is taken apart. Matrix elements are counted by column, which makes element 14 the
    // z of the translation.
    const struct {
        std::string node;
        const char* reason;
    } cases[] = {
        {R"("matrix": [1e39,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1])", "matrix element 0 is not a finite number"},
        {R"("matrix": [1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,-1e39,1])", "matrix element 14 is not a finite number"},
        {R"("matrix": [1e30,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1])",
         "a matrix too large to take apart into a finite transform"},
        {R"("translation": [1e308, 0, 0])", "translation element 0 is not a finite number"},
        {R"("rotation": [0, 0, 1e39, 1])", "rotation element 2 is not a finite number"},
        {R"("rotation": [0, 0, 0, 0])", "a rotation quaternion of length zero"},
        {R"("scale": [1, 1e39, 1])", "scale element 1 is not a finite number"},
    };
    for (const auto& c : cases) {
        // The faulty node follows a good one, so the expected nodes/1 shows that the error carries
        // the node's own index.
        const auto file = WriteModel(dir.Path() / "node.gltf",
                                     ModelWithNodes(R"({"mesh": 0}, {"mesh": 0, )" + c.node + "}"));
        try {
            GltfReader::Read(file);
            ADD_FAILURE() << c.node << " was read";
        } catch (const AssetError& e) {
            EXPECT_EQ(e.Location(), "nodes/1") << e.what();
            EXPECT_EQ(e.Reason(), c.reason) << e.what();
        }
    }
    const GltfData fine = GltfReader::Read(
        WriteModel(dir.Path() / "fine.gltf",
                   ModelWithNodes(R"({"matrix": [)" + identity + R"(]}, {"rotation": [0, 0, 0, 2]})")));
    // The file's 0, 0, 0, 2 is in x, y, z, w order and has length 2. Divided by that it is the
    // identity, which glm's constructor takes with w first.
    EXPECT_EQ(fine.nodes.at(1).rotation, glm::quat(1, 0, 0, 0));  // normalised
}

// Many nodes drawing one skinned mesh of many vertices: the check that each vertex's joints lie in the
// skin is made once per mesh and skin, not once per node (60,000 nodes x 60,000 vertices took minutes).
TEST(HostileModelTest, ManyNodesSharingASkinnedMeshReadInTimeLinearInTheFile) {
    TempDir dir;
    // Checked per node, this would be 60,000 x 60,000, or 3.6 billion, vertex checks. glTF reads
    // an accessor without a buffer view as zeros, so the file needs no vertex data and each vertex
    // names joint 0, the one joint the skin has.
    const int count = 60000;  // nodes, and vertices (zeros: accessors without a buffer view)
    std::string nodes;
    // The comma goes before each entry but the first, as JSON allows none at the end.
    for (int i = 0; i < count; ++i) nodes += std::string(i ? "," : "") + R"({"mesh": 0, "skin": 0})";
    const auto file =
        WriteModel(dir.Path() / "crowd.gltf",
                   R"({"asset": {"version": "2.0"}, "accessors": [)"
                   R"({"componentType": 5126, "count": )" +
                       std::to_string(count) +
                       R"(, "type": "VEC3"},)"
                       R"({"componentType": 5121, "count": )" +
                       std::to_string(count) +
                       R"(, "type": "VEC4"}],)"
                       R"("meshes": [{"primitives": [{"attributes": {"POSITION": 0, "JOINTS_0": 1}}]}],)"
                       R"("skins": [{"joints": [0]}], "nodes": [)" +
                       nodes + "]}");
    const GltfData d = GltfReader::Read(file);
    // No time is measured here; a check repeated for each node would show only as a test that runs
    // for minutes.
    EXPECT_EQ(d.nodes.size(), static_cast<std::size_t>(count));
    EXPECT_EQ(d.meshes.at(0).primitives.at(0).joints.size(), static_cast<std::size_t>(count));
    // A skin of more joints than any renderer poses is refused by its count.
    std::string joints;
    // Each entry names node 0, which exists, so no joint is out of range and the count, one over
    // 1024, is what gets refused.
    for (int i = 0; i < 1025; ++i) joints += std::string(i ? "," : "") + "0";
    const auto big =
        WriteModel(dir.Path() / "big_skin.gltf", R"({"asset": {"version": "2.0"}, "nodes": [{}],)"
                                                 R"("skins": [{"joints": [)" +
                                                     joints + "]}]}");
    try {
        GltfReader::Read(big);
        ADD_FAILURE() << "a skin of 1025 joints was read";
    } catch (const AssetError& e) {
        EXPECT_EQ(e.Location(), "skins/0");
        EXPECT_EQ(e.Reason(), "1025 joints, more than the 1024 a skin may have");
    }
}

}  // namespace
}  // namespace hm::test
