/*
 * Checks the built-in ladders' band sizes and their order, and where a band falls between a gel
 * span's largest size at 0 and smallest at 1 on a log scale.
 */
#include "analysis/gel.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace helixor::analysis {
namespace {

TEST(Gel, LaddersHoldNebsPublishedBands)
{
    ASSERT_GE(ladders().size(), 2u);
    EXPECT_EQ(ladders()[0].sizes, (std::vector<std::uint64_t>{10000, 8000, 6000, 5000, 4000, 3000,
                                                              2000, 1500, 1000, 500}));
    EXPECT_EQ(ladders()[2].sizes, (std::vector<std::uint64_t>{1517, 1200, 1000, 900, 800, 700, 600,
                                                              517, 500, 400, 300, 200, 100}));
    // Every ladder lists its bands largest first.
    for (const Ladder& l : ladders())
        EXPECT_TRUE(std::is_sorted(l.sizes.rbegin(), l.sizes.rend())) << l.name;
}

TEST(Gel, BandsRunOnALogScaleOfSize)
{
    EXPECT_DOUBLE_EQ(bandPosition(10000, 100, 10000), 0.0);
    EXPECT_DOUBLE_EQ(bandPosition(100, 100, 10000), 1.0);
    // 1000 is the geometric middle of 100 and 10000: log(10000/1000) / log(10000/100) = 1/2.
    EXPECT_DOUBLE_EQ(bandPosition(1000, 100, 10000), 0.5);
    // Outside the span: at its ends.
    EXPECT_DOUBLE_EQ(bandPosition(50000, 100, 10000), 0.0);
    EXPECT_DOUBLE_EQ(bandPosition(3, 100, 10000), 1.0);
    // A span asked for 20000 and 120 reaches past both sizes.
    const GelSpan span = gelSpan(ladders()[0], {20000, 120});
    EXPECT_LT(span.smallest, 120u);
    EXPECT_GT(span.largest, 20000u);
}

} // namespace
} // namespace helixor::analysis
