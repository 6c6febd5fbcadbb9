/*
 * Loads textures, alone and inside a model, and material files, and checks that sound ones give
 * exact values while damaged ones give a marked fallback and a log line with the reason. Loading
 * does not throw in these cases, so the tests look at both the returned object and the captured
 * log.
 */
#include <fstream>

#include <gtest/gtest.h>

#include "engine/assets/Assets.h"
#include "engine/assets/GltfReader.h"
#include "engine/core/Log.h"
#include "engine/render/Material.h"
#include "engine/render/Model.h"
#include "engine/render/Texture.h"
#include "tests/support/TestSupport.h"

namespace hm::test {
namespace {

TEST(TextureFileTest, ASixteenBitPngDrawsTheSameInAModelAsOnItsOwn) {
    LogCapture log;
    const auto alone = Texture::Load((FixturesDir() / "textures/green16.png").string());
    const auto model =
        Model::Build(std::make_shared<const GltfData>(GltfReader::Read(FixturesDir() / "models/png16.glb")));
    ASSERT_EQ(model->textures.size(), 1u);
    const auto& inModel = model->textures[0];
    ASSERT_NE(inModel, nullptr);
    EXPECT_FALSE(alone->IsFallback());
    EXPECT_FALSE(inModel->IsFallback());
    // The two ways of loading must agree byte for byte, so a change to how one of them narrows
    // 16-bit samples shows here.
    EXPECT_EQ(inModel->Pixels(), alone->Pixels());
    // Four opaque green pixels, as 8-bit RGBA.
    EXPECT_EQ(alone->Pixels(),
              (std::vector<std::uint8_t>{0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255}));
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

TEST(TextureFileTest, DamagedFilesAreRefusedBeforeDecoding) {
    const struct {
        const char* file;
        const char* reason;
    } cases[] = {
        {"huge_header.png", "an image of 16000x16000 pixels"},
        // Found by the texture fuzz target: stb_image would write past its Huffman table.
        {"bad_huffman.jpg", "a damaged JPEG Huffman table (1267 codes)"},
        {"cut_huffman.jpg", "a damaged JPEG Huffman table (1184 codes)"},  // the table cut by the end
    };
    for (const auto& c : cases) {
        // A new capture for each file, so a reason logged for an earlier one cannot satisfy this
        // check.
        LogCapture log;
        const std::string file = (FixturesDir() / "textures" / c.file).string();
        EXPECT_TRUE(Texture::Load(file)->IsFallback()) << c.file;
        EXPECT_TRUE(log.Contains("texture " + file + ": cannot load (" + c.reason + ")"))
            << (log.Lines().empty() ? "nothing logged" : log.Lines()[0].text);
    }
    // A sound JPEG (8 x 8, written by stb_image_write) passes the same check.
    const auto good = Texture::Load((FixturesDir() / "textures/good.jpg").string());
    EXPECT_FALSE(good->IsFallback());
    EXPECT_EQ(good->Width(), 8);
}

TEST(TextureFileTest, AMaterialFileIsReadAsStrictlyAsAScene) {
    TempDir dir;
    std::filesystem::create_directories(dir.Path() / "materials");
    // A lenient JSON reader would keep one of the two colours without a word; here the whole file
    // is refused.
    std::ofstream(dir.Path() / "materials/twice.json") << R"({"color": [1, 0, 0, 1], "color": [0, 1, 0, 1]})";
    std::ofstream(dir.Path() / "materials/red.json") << R"({"color": [1, 0, 0, 1]})";
    Assets::SetContentRoot(dir.Path());
    LogCapture log;
    EXPECT_EQ(Material::LoadShared("materials/twice.json"), Material::Fallback());
    EXPECT_TRUE(log.Contains("materials/twice.json: /color: duplicate key \"color\""))
        << log.Lines().at(0).text;
    EXPECT_EQ(Material::LoadShared("materials/red.json")->color, glm::vec4(1, 0, 0, 1));
    // Put back while the temporary folder still exists, so later loads do not look in a deleted
    // one.
    Assets::SetContentRoot(ContentDir());
}

}  // namespace
}  // namespace hm::test
