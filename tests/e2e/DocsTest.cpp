// The documents shipped with the tree point only into the tree.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "tests/support/TestSupport.h"

namespace {

// A file that cannot be opened gives an empty string, not an error, so callers must check for
// that.
std::string ReadAll(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

TEST(DocsTest, ReadmeAndArchitectureLinkOnlyInsideTheRepository) {
    const std::filesystem::path root = hm::test::SourceDir();
    for (const char* doc : {"README.md", "docs/ARCHITECTURE.md"}) {
        SCOPED_TRACE(doc);
        const std::string text = ReadAll(root / doc);
        // Stops the test here, since an empty text has no links and would pass every check below.
        ASSERT_FALSE(text.empty());
        EXPECT_EQ(text.find("../"), std::string::npos) << "a path leaves the repository";
        // Captures the target between the brackets. A target with a # does not match at all, so
        // links to a heading are not checked.
        const std::regex link(R"(\]\(([^)#]+)\))");
        for (auto it = std::sregex_iterator(text.begin(), text.end(), link); it != std::sregex_iterator();
             ++it) {
            const std::string target = (*it)[1];
            if (target.rfind("http", 0) == 0) continue;
            // Relative links start from the document's own folder: X.md in docs/ARCHITECTURE.md
            // means docs/X.md.
            EXPECT_TRUE(std::filesystem::exists((root / doc).parent_path() / target)) << target;
        }
    }
    EXPECT_NE(ReadAll(root / "README.md").find("(docs/ARCHITECTURE.md)"), std::string::npos);
}

}  // namespace
