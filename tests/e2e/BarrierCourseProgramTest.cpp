// The barrier course played by the program itself, as a designer runs it from the command line.
#include <string>

#include <gtest/gtest.h>

#include "tests/support/ProgramRun.h"
#include "tests/support/TestSupport.h"

namespace {

TEST(BarrierCourseProgramTest, TheBotWinsTheBarrierCourseHeadless) {
    hm::test::TempDir data;
    const hm::test::ProgramResult r =
        hm::test::RunProgram("--headless --seed 3 --autoplay --levels 1 --seconds 60 --data-dir " +
                             data.Str() + " --level-file levels/barrier_course.json");
    EXPECT_EQ(r.code, 0) << r.output;
    EXPECT_NE(r.output.find("level 1 Simple: won"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("rror"), std::string::npos) << r.output;
}

}  // namespace
