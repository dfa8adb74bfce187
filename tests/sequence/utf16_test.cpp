/*
 * Checks the surrogate helpers: units on each side of the high range D800–DBFF and the low range
 * DC00–DFFF are classed correctly, and code points split into a pair join back to the same value.
 */
#include "sequence/utf16.h"

#include <gtest/gtest.h>

namespace {

using namespace helixor;

TEST(Utf16, SurrogateRangesAndPairs)
{
    const struct {
        char16_t unit;
        bool high, low;
    } cases[] = {{0xD7FF, false, false}, {0xD800, true, false}, {0xDBFF, true, false},
                 {0xDC00, false, true},  {0xDFFF, false, true}, {0xE000, false, false},
                 {u'A', false, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(isHighSurrogate(c.unit), c.high) << int(c.unit);
        EXPECT_EQ(isLowSurrogate(c.unit), c.low) << int(c.unit);
        EXPECT_EQ(isSurrogate(c.unit), c.high || c.low) << int(c.unit);
    }
    // U+1F600 is D83D DE00; the ends of the range round-trip.
    EXPECT_EQ(codePointOf(0xD83D, 0xDE00), U'\U0001F600');
    // U+10000 and U+10FFFF are the lowest and highest code points that take a pair.
    for (char32_t cp : {U'\U00010000', U'\U0001F600', U'\U0010FFFF'}) {
        EXPECT_TRUE(isHighSurrogate(highSurrogateOf(cp)));
        EXPECT_TRUE(isLowSurrogate(lowSurrogateOf(cp)));
        EXPECT_EQ(codePointOf(highSurrogateOf(cp), lowSurrogateOf(cp)), cp);
    }
}

} // namespace
