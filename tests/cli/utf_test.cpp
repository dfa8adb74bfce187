/*
 * Tests the UTF-8 helpers that convert between bytes and UTF-16 units. decodeUtf8 comes in two
 * forms: one fills a std::u16string and returns a bool, the other writes into a caller's buffer,
 * returns std::string::npos on failure and sets the index of the bad byte. toUtf8 goes the other
 * way, and incompleteTail measures an unfinished sequence at the end of a byte run. Valid text
 * must survive a round trip through both directions.
 */
#include "cli/utf.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using helixor::cli::decodeUtf8;
using helixor::cli::incompleteTail;
using helixor::cli::toUtf8;

TEST(Utf8, DecodesAndRoundTripsValidText)
{
    struct Case {
        std::string bytes;
        std::u16string units;
    };
    // The cases cover the largest value of each encoded length: two, three and four bytes. U+1F600
    // and U+10FFFF need a surrogate pair, so one four-byte sequence becomes two units. The
    // embedded NUL checks that length, not a terminator, bounds the input.
    const Case cases[] = {
        {"", u""},
        {"ACGT acgt", u"ACGT acgt"},
        {"Caf\xC3\xA9", u"Caf\u00E9"},
        {"\xE2\x82\xAC", u"\u20AC"},
        {"\xEF\xBF\xBF", u"\uFFFF"},
        {"\xF0\x9F\x98\x80", u"\U0001F600"},
        {"\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
        {std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
        // Longer than one sixteen-byte step, non-ASCII in the middle and at the end.
        {"ACGTACGTACGTACGTACGT\xC3\xA9TTTTTTTTTTTTTTTTTTTT\xC3\xA9",
         u"ACGTACGTACGTACGTACGT\u00E9TTTTTTTTTTTTTTTTTTTT\u00E9"},
    };
    for (const Case& c : cases) {
        std::u16string decoded;
        ASSERT_TRUE(decodeUtf8(c.bytes, decoded)) << c.bytes;
        EXPECT_EQ(decoded, c.units) << c.bytes;
        // Encoding the decoded units must give back the exact input bytes, not just equivalent
        // text.
        EXPECT_EQ(toUtf8(decoded), c.bytes);
    }
}

TEST(Utf8, ReportsTheFirstBadByte)
{
    struct Case {
        std::string bytes;
        std::size_t badIndex;
    };
    // The reported index is the lead byte of the failing sequence, not the byte that breaks it.
    // For example, "A\xC3G" reports 1, where the C3 lead sits, although the G at 2 is the byte
    // that breaks it.
    const Case cases[] = {
        {"AC\xFFGT", 2},                  // never a UTF-8 byte
        {"AC\x80", 2},                    // continuation without a lead
        {"A\xC3G", 1},                    // lead without its continuation
        {"A\xC3", 1},                     // cut off at the end
        {"\xC0\xAF", 0},                  // overlong two-byte form
        {"\xE0\x80\xAF", 0},              // overlong three-byte form
        {"\xF0\x80\x80\xAF", 0},          // overlong four-byte form
        {"ok\xED\xA0\x80", 2},            // an encoded surrogate
        {"\xF4\x90\x80\x80", 0},          // above U+10FFFF
        {"ACGTACGTACGTACGTACGT\xFE", 20}, // after a fast sixteen-byte step
    };
    for (const Case& c : cases) {
        // UTF-8 never yields more UTF-16 units than it has bytes (four bytes give at most two
        // units), so a buffer of bytes.size() units is always enough.
        std::u16string out(c.bytes.size(), u'\0');
        // No case expects 999, so an index the decoder leaves unset fails the check below.
        std::size_t bad = 999;
        EXPECT_EQ(decodeUtf8(reinterpret_cast<const unsigned char*>(c.bytes.data()), c.bytes.size(),
                             out.data(), bad),
                  std::string::npos)
            << c.bytes;
        EXPECT_EQ(bad, c.badIndex) << c.bytes;
    }
}

TEST(Utf8, IncompleteTailKeepsOnlyUnfinishedSequences)
{
    struct Case {
        std::string bytes;
        std::size_t tail;
    };
    // Only a lead byte still waiting for continuations counts toward the tail. "AC\xE2\x82" gives
    // 2 because E2 opens a three-byte sequence with just one continuation present. A finished
    // sequence and stray continuation bytes both give 0.
    const Case cases[] = {
        {"ACGT", 0},
        {"AC\xC3", 1},
        {"AC\xE2\x82", 2},
        {"A\xF0\x9F\x98", 3},
        {"AC\xE2\x82\xAC", 0},
        {"AC\x80\x80\x80\x80", 0},
        {"", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(
            incompleteTail(reinterpret_cast<const unsigned char*>(c.bytes.data()), c.bytes.size()),
            c.tail)
            << c.bytes;
}

TEST(Utf8, LoneSurrogatesAreWrittenAsReplacementCharacters)
{
    // 0xD800 is a high surrogate followed by B instead of a low one, and 0xDC00 is a low surrogate
    // with no high one before it. Each is written as EF BF BD, the encoding of U+FFFD.
    const std::u16string units{u'A', char16_t(0xD800), u'B', char16_t(0xDC00)};
    EXPECT_EQ(toUtf8(units), "A\xEF\xBF\xBD"
                             "B\xEF\xBF\xBD");
}

} // namespace
