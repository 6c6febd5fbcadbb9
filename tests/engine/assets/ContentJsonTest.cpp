/*
 * Checks the strict reading of content JSON, which refuses repeated keys, comments, overflowing
 * numbers and very deep nesting and says where each one is. One test passes strings straight to
 * ParseContentJson; the other loads fixture files through Assets, to see that the same faults
 * arrive with the right file name and leave the scene empty.
 */
#include <gtest/gtest.h>

#include "engine/assets/AssetError.h"
#include "engine/assets/Assets.h"
#include "engine/assets/ContentJson.h"
#include "engine/core/JsonCodecs.h"
#include "engine/core/Runtime.h"
#include "tests/support/TestSupport.h"

namespace hm::test {
namespace {

TEST(ContentJsonTest, RepeatedKeysCommentsAndDeepNestingAreRefusedWhereTheyAre) {
    // Locations are JSON Pointers, where "/" in a key is written "~1" and "~" is "~0", so "a/b~"
    // becomes "/a~1b~0". Comments are located by line and column. An empty reason marks the
    // nesting case.
    const struct {
        std::string text, location, reason;
    } cases[] = {
        {R"({"a": 1, "a": 2})", "/a", "duplicate key \"a\""},
        {R"({"objects": [{"name": "A"}, {"x": [1, {}], "name": "B", "name": "C"}]})", "/objects/1/name",
         "duplicate key \"name\""},
        {R"({"a/b~": {"k": 1}, "a/b~": 2})", "/a~1b~0", "duplicate key \"a/b~\""},
        {R"([[], {"p": {"q": 1, "q": 1}}])", "/1/p/q", "duplicate key \"q\""},
        {"{\n  // note\n  \"a\": 1\n}", "line 2, column 3", "malformed JSON: comments are not allowed"},
        {"[1, /* note */ 2]", "line 1, column 5", "malformed JSON: comments are not allowed"},
        {R"({"objects": [{"position": [0, 1e400, 0]}]})", "/objects/0/position/1",
         "malformed JSON: number overflow parsing '1e400'"},
        {std::string(300, '[') + std::string(300, ']'), "/0/0/0", ""},
    };
    for (const auto& c : cases) {
        try {
            ParseContentJson(c.text, "f.json");
            // Not fatal, so the remaining cases still run.
            ADD_FAILURE() << c.text << " was read";
        } catch (const AssetError& e) {
            EXPECT_EQ(e.File(), "f.json");
            if (c.reason.empty()) {
                EXPECT_EQ(e.Reason(), "nested deeper than 256 levels");
                // With 300 nested arrays against a limit of 256 the full location is very long, so
                // only its start is compared.
                EXPECT_EQ(e.Location().substr(0, c.location.size()), c.location);
            } else {
                EXPECT_EQ(e.Location(), c.location) << c.text;
                EXPECT_EQ(e.Reason(), c.reason) << c.text;
            }
        }
    }
    // The same key in different objects is fine, and the value is exactly what a plain parse gives.
    const std::string good = R"({"a": {"k": 1}, "b": {"k": [{"k": 2}, {"k": 3}]}, "s": "// not a comment"})";
    // The "//" inside a string must survive: only real comments are refused.
    EXPECT_EQ(ParseContentJson(good, "f.json"), Json::parse(good));
    // Ordinary syntax errors leave this function as the JSON library's own exception, not as
    // AssetError.
    EXPECT_THROW(ParseContentJson("{\"a\": }", "f.json"), Json::parse_error);
}

TEST(ContentJsonTest, ScenesAndTemplatesWithRepeatedKeysOrCommentsNameTheFile) {
    Runtime runtime;  // its own cache, gone with the test
    Assets::SetContentRoot(FixturesDir() / "assets");
    Scene scene("test");
    const struct {
        bool scene;
        const char* file;
        const char* location;
        const char* reason;
    } cases[] = {
        {true, "bad/duplicate_key_scene.json", "/objects/1/position", "duplicate key \"position\""},
        {false, "bad/duplicate_key_template.json", "/root/children/0/tag", "duplicate key \"tag\""},
        {true, "bad/comment.json", "line 3, column 5", "malformed JSON: comments are not allowed"},
    };
    for (const auto& c : cases) {
        try {
            if (c.scene)
                Assets::LoadScene(scene, c.file);
            else
                Assets::LoadTemplate(c.file);
            ADD_FAILURE() << c.file << " loaded";
        } catch (const AssetError& e) {
            // The whole message is compared here, so its format and wording are both fixed.
            EXPECT_EQ(std::string(e.what()), std::string(c.file) + ": " + c.location + ": " + c.reason);
        }
    }
    EXPECT_TRUE(scene.Roots().empty());
}

}  // namespace
}  // namespace hm::test
