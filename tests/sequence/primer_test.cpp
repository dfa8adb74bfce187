/*
 * Tests formatGeneral, which writes a number with at most five significant digits and uses
 * exponent form once the rounded value reaches 1E5 or falls below 0.0001. It also tests the primer
 * figures from primerStats, addPrimerStats, gcPercent and primerReport. Reports are compared after
 * narrow maps the degree sign to '*'. Pieces fed one at a time to addPrimerStats must add up to
 * the figures of the whole body.
 */
#include "sequence/primer.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace helixor;

std::string narrow(const std::u16string& s)
{
    std::string out;
    // Any other unit is cut to a char, which is exact for the ASCII reports compared here.
    for (char16_t u : s)
        out.push_back(u == u'\u00B0' ? '*' : static_cast<char>(u));
    return out;
}

TEST(FormatGeneral, FiveSignificantDigits)
{
    const struct {
        double value;
        const char* text;
    } rows[] = {
        {58, "58"},
        {47.368421052631575, "47.368"},
        {100.0 / 3.0, "33.333"},
        {12.5, "12.5"},
        {100, "100"},
        {0.0005, "0.0005"},
        {0, "0"},
        {0.390625, "0.39063"}, // an exact tie rounds up
        {0.0001, "0.0001"},
        {99999, "99999"},
        {99999.5, "1E5"},
        {100000, "1E5"},
        {123456, "1.2346E5"},
        {0.000033333, "3.3333E-5"},
        {0.00009999996, "0.0001"}, // rounds up into the plain range
        {9.99995, "10"},
        {1e300, "1E300"},
        {-2.5, "-2.5"},
    };
    // 99999.5 rounds to 100000 at five digits and so prints as 1E5, and 0.00009999996 rounds to
    // 0.0001 and stays plain. 0.390625 ties at its fifth digit and prints 0.39063.
    for (const auto& r : rows)
        EXPECT_EQ(narrow(formatGeneral(r.value, u'.')), r.text) << r.value;
    // The separator argument replaces only the decimal point.
    EXPECT_EQ(narrow(formatGeneral(100.0 / 3.0, u',')), "33,333");
}

TEST(PrimerStats, CountsLettersAndBases)
{
    const struct {
        std::u16string body;
        const char* report;
    } rows[] = {
        {u"ACGTACGTACGTACGTACGT",
         "Tm = 60 *C\r\n\r\nLength = 20\r\nG/C = 50 %\r\n\r\nA = 5, C = 5, G = 5, T = 5"},
        {u"AAAAAAAAGC",
         "Tm = 24 *C\r\n\r\nLength = 10\r\nG/C = 20 %\r\n\r\nA = 8, C = 1, G = 1, T = 0"},
        {u"agcunn",
         "Tm = 12 *C\r\n\r\nLength = 6\r\nG/C = 33.333 %\r\n\r\nA = 1, C = 1, G = 1, T = 1"},
        {u">p1", "Tm = 0 *C\r\n\r\nLength = 1\r\nG/C = 0 %\r\n\r\nA = 0, C = 0, G = 0, T = 0"},
        {u"AC GT\r\n12",
         "Tm = 12 *C\r\n\r\nLength = 4\r\nG/C = 50 %\r\n\r\nA = 1, C = 1, G = 1, T = 1"},
    };
    // Length counts letters, so ">p1" has length 1 and no bases. "agcunn" has length 6, with u
    // counted as T, a Tm of 2*2 + 4*2 = 12, and a G/C of 2/6, printed 33.333.
    for (const auto& r : rows)
        EXPECT_EQ(narrow(primerReport(primerStats(r.body), u'.')), r.report);
}

TEST(PrimerStats, LongBodies)
{
    std::u16string oneIn256(256, u'A');
    oneIn256[100] = u'G';
    // One G in 256 units is 0.390625 percent, which prints as 0.39063.
    EXPECT_EQ(narrow(formatGeneral(gcPercent(primerStats(oneIn256)), u'.')), "0.39063");

    // 25000 G give a Tm of 4*25000 = 100000, printed as 1E5.
    const PrimerStats g = primerStats(std::u16string(25000, u'G'));
    EXPECT_EQ(
        narrow(primerReport(g, u'.')),
        "Tm = 1E5 *C\r\n\r\nLength = 25000\r\nG/C = 100 %\r\n\r\nA = 0, C = 0, G = 25000, T = 0");
}

TEST(PrimerStats, NoLettersMeansLengthZero)
{
    // Digits, spaces, line breaks and a non-ASCII letter count as no letters, and gcPercent then
    // gives 0.
    const PrimerStats s = primerStats(u"12 34\r\n\u00e9");
    EXPECT_EQ(s.length, 0);
    EXPECT_EQ(gcPercent(s), 0.0);
}

} // namespace

// The Primer Check counts a chromosome a piece at a time: any cut into pieces gives the figures
// of the whole.
TEST(PrimerStats, PiecesAddUpToTheWhole)
{
    std::u16string body;
    for (int i = 0; i < 300001; ++i)
        body += u"ACGTUacgtuN-\r\n"[i % 14];
    const helixor::PrimerStats whole = helixor::primerStats(body);
    for (const std::size_t piece : {std::size_t{1}, std::size_t{4097}, std::size_t{131072}}) {
        helixor::PrimerStats parts;
        for (std::size_t at = 0; at < body.size(); at += piece)
            helixor::addPrimerStats(parts, std::u16string_view(body).substr(at, piece));
        EXPECT_EQ(parts.length, whole.length) << piece;
        EXPECT_EQ(parts.a, whole.a);
        EXPECT_EQ(parts.c, whole.c);
        EXPECT_EQ(parts.g, whole.g);
        EXPECT_EQ(parts.t, whole.t);
        EXPECT_EQ(parts.gc, whole.gc);
        // Tm is compared exactly, so the sum over pieces must give the same double as the whole.
        EXPECT_EQ(parts.tm, whole.tm);
    }
}
