/*
 * Expects a whole float to print without a decimal point.
 */
#include <gtest/gtest.h>
#include "platform/text_format.h"
TEST(TextFormat, WholeNumbersArePlain) { EXPECT_EQ(pm::format_number(20.0f), "20"); }
