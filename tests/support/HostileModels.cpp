/*
 * Builds glTF text by joining strings, so that a test picks the depth or size with one count.
 * HostileModelText makes the node list, ModelWithNodes wraps it in a complete one-triangle
 * document, and WriteModel saves that as text or as a binary container.
 */
#include "tests/support/HostileModels.h"

#include <cstdint>
#include <fstream>

namespace hm::test {

std::string HostileModelText(ModelShape shape, int count) {
    std::string nodes;
    switch (shape) {
        case ModelShape::Chain:
            // With a count of 3, node 0 leads to 1, 1 leads to 2, and node 2 has the mesh; a count
            // of 1 or less leaves just the mesh node.
            for (int i = 0; i + 1 < count; ++i) nodes += "{\"children\":[" + std::to_string(i + 1) + "]},";
            nodes += "{\"mesh\":0}";
            break;
        case ModelShape::Flat:
            for (int i = 0; i < count; ++i)
                nodes += std::string(i ? "," : "") + "{\"mesh\":" + std::to_string(i) + "}";
            break;
        case ModelShape::Extras:
            nodes = "{\"mesh\":0,\"extras\":" + std::string(count, '[') + std::string(count, ']') + "}";
            break;
    }
    std::string text = ModelWithNodes(nodes);
    if (shape == ModelShape::Flat) {  // a mesh of its own for every node, all drawing the one triangle
        std::string meshes;
        for (int i = 0; i < count; ++i)
            meshes += std::string(i ? "," : "") + R"({"primitives":[{"attributes":{"POSITION":0}}]})";
        // This must match the meshes entry in ModelWithNodes character for character: otherwise
        // find returns npos and replace throws.
        const std::string one = R"("meshes":[{"primitives":[{"attributes":{"POSITION":0}}]}])";
        text.replace(text.find(one), one.size(), "\"meshes\":[" + meshes + "]");
    }
    return text;
}

std::string ModelWithNodes(const std::string& nodes) {
    // The triangle (0,0,0) (1,0,0) (0,1,0) as 36 bytes of floats.
    return R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0]}],)"
           R"("buffers":[{"byteLength":36,"uri":"data:application/octet-stream;base64,)"
           R"(AAAAAAAAAAAAAAAAAACAPwAAAAAAAAAAAAAAAAAAgD8AAAAA"}],)"
           R"("bufferViews":[{"buffer":0,"byteLength":36}],)"
           R"("accessors":[{"bufferView":0,"componentType":5126,"count":3,"type":"VEC3",)"
           R"("min":[0,0,0],"max":[1,1,0]}],)"
           R"("meshes":[{"primitives":[{"attributes":{"POSITION":0}}]}],"nodes":[)" +
           nodes + "]}";
}

std::filesystem::path WriteModel(const std::filesystem::path& file, const std::string& json) {
    std::ofstream out(file, std::ios::binary);
    if (file.extension() != ".glb") {
        out << json;
        return file;
    }
    // Header (magic, version 2, total length), then the JSON chunk padded with spaces to 4 bytes.
    std::string chunk = json;
    // Rounds up to the next multiple of 4: 13 becomes 16, 12 stays 12.
    chunk.resize((chunk.size() + 3) / 4 * 4, ' ');
    // Lowest byte first, as the format wants, whatever the host's byte order: 2 is written 02 00
    // 00 00.
    auto word = [&out](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) out.put(static_cast<char>(v >> (8 * i) & 0xFF));
    };
    out << "glTF";
    word(2);
    // 20 is the 12-byte header plus the chunk's own 8 bytes of length and type.
    word(static_cast<std::uint32_t>(20 + chunk.size()));
    word(static_cast<std::uint32_t>(chunk.size()));
    word(0x4E4F534A);  // "JSON"
    out << chunk;
    return file;
}

std::filesystem::path WriteHostileModel(const std::filesystem::path& file, ModelShape shape, int count) {
    return WriteModel(file, HostileModelText(shape, count));
}

}  // namespace hm::test
