/*
 * Registers one test that passes once its target builds and runs.
 */
#include <gtest/gtest.h>
TEST(FlowSmoke, Builds) { SUCCEED(); }
