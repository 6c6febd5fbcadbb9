/*
 * Runs one frame of an empty scene as a basic check.
 */
#include <gtest/gtest.h>
#include "tests/support/TestSupport.h"
TEST(Smoke, Builds) { hm::test::SceneFixture f; f.Frames(1); }
