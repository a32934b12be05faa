#include "platform/UNumText.h"
#include <gtest/gtest.h>
TEST(NumText, Smoke) { EXPECT_EQ(FloatToStr(1e-8), "1E-8"); }
