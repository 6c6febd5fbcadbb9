// The three bonus courses played by the program itself, as a designer runs them from the command line:
// the bot wins each with the special weapon its character holds.
#include <string>

#include <gtest/gtest.h>

#include "tests/support/ProgramRun.h"
#include "tests/support/TestSupport.h"

namespace {

TEST(BonusCourseProgramTest, TheBotWinsEachBonusCourseHeadless) {
    for (const char* course :
         {"levels/bonus_spear.json", "levels/bonus_cleaner.json", "levels/bonus_katana.json"}) {
        SCOPED_TRACE(course);
        hm::test::TempDir data;
        const hm::test::ProgramResult r =
            hm::test::RunProgram("--headless --seed 3 --autoplay --levels 1 --seconds 90 --data-dir " +
                                 data.Str() + " --level-file " + course);
        EXPECT_EQ(r.code, 0) << r.output;
        EXPECT_NE(r.output.find("level 1 Simple: won"), std::string::npos) << r.output;
        EXPECT_EQ(r.output.find("rror"), std::string::npos) << r.output;
    }
}

}  // namespace
