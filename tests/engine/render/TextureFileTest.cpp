#include <gtest/gtest.h>

#include "engine/assets/GltfReader.h"
#include "engine/core/Log.h"
#include "engine/render/Model.h"
#include "engine/render/Texture.h"
#include "tests/support/TestSupport.h"

namespace hm::test {
namespace {

TEST(TextureFileTest, ASixteenBitPngDrawsTheSameInAModelAsOnItsOwn) {
    LogCapture log;
    const auto alone = Texture::Load((FixturesDir() / "textures/green16.png").string());
    const auto model = Model::Build(
        std::make_shared<const GltfData>(GltfReader::Read(FixturesDir() / "models/png16.glb")));
    ASSERT_EQ(model->textures.size(), 1u);
    const auto& inModel = model->textures[0];
    ASSERT_NE(inModel, nullptr);
    EXPECT_FALSE(alone->IsFallback());
    EXPECT_FALSE(inModel->IsFallback());
    EXPECT_EQ(inModel->Pixels(), alone->Pixels());
    EXPECT_EQ(alone->Pixels(), (std::vector<std::uint8_t>{0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255,
                                                          0, 255, 0, 255}));
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

TEST(TextureFileTest, AHeaderClaimingAHugePictureIsRefusedBeforeDecoding) {
    LogCapture log;
    const std::string file = (FixturesDir() / "textures/huge_header.png").string();
    const auto tex = Texture::Load(file);
    EXPECT_TRUE(tex->IsFallback());
    EXPECT_TRUE(log.Contains("texture " + file + ": cannot load (an image of 16000x16000 pixels)"))
        << (log.Lines().empty() ? "nothing logged" : log.Lines()[0].text);
}

}  // namespace
}  // namespace hm::test
