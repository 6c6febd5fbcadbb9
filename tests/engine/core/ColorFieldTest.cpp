/*
 * Checks how a vec4 field is read from JSON as a colour, and which reason is given when it cannot
 * be. Both tests go through ReadColorField, which hands the parsed value to the codec with a
 * minimal context. Since that context turns a failure into an exception, one table can compare
 * values and the other can compare messages.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "engine/core/JsonCodecs.h"

namespace hm {
namespace {

// Reads one field value as the loader does, its failure as an exception with the reason.
class ValueOnly : public LoadContext {
public:
    void Reference(const Json&, std::string, std::function<bool(Object*)>) override {}
    // Must not return, so it throws; the reason is passed on unchanged, with no field path added.
    [[noreturn]] void Fail(const std::string& reason) override { throw std::runtime_error(reason); }
    void Push(std::string) override {}
    void Pop() override {}
};

glm::vec4 ReadColorField(const char* json) {
    ValueOnly ctx;
    // Starts at zero, so an alpha of 1 in the results must have been set by the codec.
    glm::vec4 c{0};
    Codec<glm::vec4>::Read(c, Json::parse(json), ctx);
    return c;
}

// Hex pairs are divided by 255, so 80 reads as 128 / 255 and 40 as 64 / 255. Letter case and the
// leading # do not matter, and a missing alpha becomes 1.
TEST(ColorFieldTest, ColoursReadAsHexOrAsListsOfThreeOrFour) {
    const struct {
        const char* json;
        glm::vec4 expected;
    } cases[] = {
        {R"("#ff8000")", {1, 128 / 255.0f, 0, 1}},
        {R"("#FF800040")", {1, 128 / 255.0f, 0, 64 / 255.0f}},
        {R"("ff8000")", {1, 128 / 255.0f, 0, 1}},
        {"[0.1, 0.2, 0.3]", {0.1f, 0.2f, 0.3f, 1}},
        {"[0.1, 0.2, 0.3, 0.4]", {0.1f, 0.2f, 0.3f, 0.4f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        const glm::vec4 got = ReadColorField(c.json);
        for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(got[i], c.expected[i]) << i;
    }
}

TEST(ColorFieldTest, AnythingElseFailsWithTheReason) {
    const struct {
        const char* json;
        const char* reason;
    } cases[] = {
        {R"("#ff80")", "expected a colour as \"#rrggbb\" or \"#rrggbbaa\""},
        {R"("red")", "expected a colour as \"#rrggbb\" or \"#rrggbbaa\""},
        {R"("#gg8000")", "expected a colour as \"#rrggbb\" or \"#rrggbbaa\""},
        {"[1, 2]", "expected a list of 4 numbers"},
        {"[1, 2, \"3\", 4]", "expected a list of 4 numbers"},
        {"true", "expected a list of 4 numbers"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        try {
            ReadColorField(c.json);
            // Reached only if the read succeeds, which would otherwise let a bad value pass
            // unnoticed.
            ADD_FAILURE() << "read";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), c.reason);
        }
    }
}

}  // namespace
}  // namespace hm
