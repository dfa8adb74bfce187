// The whole-text functions take block-wise and sixteen-unit fast paths on long input; here they
// are checked against plain unit-by-unit references on texts long enough to reach every path,
// with the odd units placed at random so that they fall inside, between and across blocks.
#include "sequence/casemap.h"
#include "sequence/filters.h"
#include "sequence/geneticcode.h"
#include "sequence/primer.h"
#include "sequence/transforms.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using namespace helixor;

// Each unit is taken from odd with probability oddPercent/100 and from common otherwise, so odd
// units land singly, in runs and at any distance from a block boundary.
std::u16string randomText(std::mt19937& rng, std::size_t n, int oddPercent)
{
    const std::u16string common = u"ACGTacgtNnRYuU\r\n -0";
    const std::u16string odd = {0xD83D, 0xDE00, 0xD800, 0xDC00, 0x00E9, 0x00C9, 0x0391, 0x03B1,
                                0,      0x00DF, 0x0161, 0x0141, 0xFF21, u'Z',   u'e'};
    std::u16string t(n, u'A');
    for (auto& u : t)
        u = static_cast<int>(rng() % 100) < oddPercent ? odd[rng() % odd.size()]
                                                       : common[rng() % common.size()];
    return t;
}

// Reference complement: a unit found in from maps to the unit at the same place in to, so 'U'
// gives 'A' and 'R' gives 'Y'. Any other unit, non-ASCII included, is kept.
char16_t complementUnit(char16_t u)
{
    const std::u16string from = u"ATUCGBVDHKMRYatucgbvdhkmry";
    const std::u16string to = u"TAAGCVBHDMKYRtaagcvbhdmkyr";
    const auto at = from.find(u);
    return at == std::u16string::npos ? u : to[at];
}

TEST(LongTexts, MatchUnitByUnitReferences)
{
    std::mt19937 rng(2024);
    // The lengths sit on either side of 16 and 2048, so the fast paths are entered with nothing,
    // exactly one chunk, and one unit left over.
    for (const std::size_t n : {0u, 1u, 15u, 16u, 17u, 2047u, 2048u, 2049u, 70001u}) {
        for (const int oddPercent : {0, 1, 30}) {
            const std::u16string t = randomText(rng, n, oddPercent);

            std::u16string dna, protein, comp, lower, upper, inverted;
            for (const char16_t u : t) {
                if (std::u16string_view(u"ABCDGHKMNRSTUVWYabcdghkmnrstuvwy").find(u) !=
                    std::u16string_view::npos)
                    dna.push_back(u);
                // The protein reference keeps '-' or an ASCII letter other than J and O, in either
                // case. The u < 0x80 test rejects non-ASCII units whose value lands in a..z after
                // | 0x20.
                if (u == u'-' || (((u | 0x20) >= u'a' && (u | 0x20) <= u'z') && u < 0x80 &&
                                  (u | 0x20) != u'j' && (u | 0x20) != u'o'))
                    protein.push_back(u);
                comp.push_back(complementUnit(u));
                lower.push_back(lowerUnit(u));
                upper.push_back(upperUnit(u));
                // The reference inverts case by lowering a unit when lowering changes it, and
                // upper-casing it otherwise.
                inverted.push_back(lowerUnit(u) != u ? lowerUnit(u) : upperUnit(u));
            }
            EXPECT_EQ(CleanDNA(t), dna);
            EXPECT_EQ(CleanProtein(t), protein);
            EXPECT_EQ(Complement(t), comp);
            EXPECT_EQ(lowerCase(t), lower);
            EXPECT_EQ(upperCase(t), upper);
            EXPECT_EQ(invertCase(t), inverted);

            std::u16string reversed;
            // Walks backward. A low surrogate preceded by a high surrogate is copied as the pair
            // in its original order, so the pair survives reversal. CR and LF are swapped, so a
            // CRLF line end still reads CRLF after reversal.
            for (std::size_t i = t.size(); i > 0; --i) {
                const char16_t u = t[i - 1];
                if (u >= 0xDC00 && u <= 0xDFFF && i >= 2 && t[i - 2] >= 0xD800 &&
                    t[i - 2] <= 0xDBFF) {
                    reversed.push_back(t[i - 2]);
                    reversed.push_back(u);
                    --i;
                    continue;
                }
                reversed.push_back(u == u'\r' ? u'\n' : u == u'\n' ? u'\r' : u);
            }
            EXPECT_EQ(reverseText(t), reversed);
            // The reverse complement must equal the complement of that same reversed text.
            EXPECT_EQ(reverseComplement(t), Complement(reversed));

            PrimerStats ref;
            for (const char16_t u : t) {
                // Length counts every ASCII letter, so N or R adds to length but to no base count,
                // and U counts as T.
                const bool letter = u < 0x80 && (u | 0x20) >= u'a' && (u | 0x20) <= u'z';
                ref.length += letter;
                ref.a += u == u'A' || u == u'a';
                ref.c += u == u'C' || u == u'c';
                ref.g += u == u'G' || u == u'g';
                ref.t += u == u'T' || u == u't' || u == u'U' || u == u'u';
            }
            const PrimerStats got = primerStats(t);
            EXPECT_EQ(got.length, ref.length);
            EXPECT_EQ(got.a, ref.a);
            EXPECT_EQ(got.c, ref.c);
            EXPECT_EQ(got.g, ref.g);
            EXPECT_EQ(got.t, ref.t);
            // Tm is 2 per A or T plus 4 per G or C. It is compared exactly, since every term is a
            // whole number.
            EXPECT_EQ(got.tm, 2.0 * static_cast<double>(ref.a + ref.t) +
                                  4.0 * static_cast<double>(ref.c + ref.g));
        }
    }
}

TEST(LongTexts, PrimerCountsPastSixteenBitLanes)
{
    // More units than a 16-bit lane can count, in one body.
    const PrimerStats s = primerStats(std::u16string(3'000'017, u'g'));
    EXPECT_EQ(s.length, 3'000'017);
    EXPECT_EQ(s.g, 3'000'017);
    EXPECT_EQ(s.gc, 3'000'017);
}

} // namespace
