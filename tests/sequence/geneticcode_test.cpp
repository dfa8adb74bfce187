/*
 * Checks the GeneticCode table and TranslateFrame against each other. The table must hold 64
 * distinct codons, three of them stops. TranslateFrame must agree with a reference that scans the
 * table in stored order, for every three-letter combination of a small alphabet. The frame cases
 * then pin down one-based frame numbers, the compact and aligned output forms, U read as T, lower
 * case, and '?' for a codon with no table entry.
 */
#include "sequence/geneticcode.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using helixor::GeneticCode;
using helixor::TranslateFrame;

// The lookup as the table states it: first match in stored order, ASCII case-insensitive.
char16_t referenceLookup(std::u16string_view codon)
{
    // Linear scan that returns the first entry equal to the upper-cased codon, so any codon
    // holding N, R or '-' matches nothing and falls through to '?'.
    for (const auto& e : GeneticCode) {
        bool same = true;
        for (int i = 0; i < 3; ++i) {
            char16_t u = codon[static_cast<std::size_t>(i)];
            // Only ASCII a..z are folded, and subtracting 32 maps 'g' (103) to 'G' (71).
            if (u >= u'a' && u <= u'z')
                u = static_cast<char16_t>(u - 32);
            same = same && u == static_cast<char16_t>(e.Codon[i]);
        }
        if (same)
            return e.AminoAcid;
    }
    return u'?';
}

TEST(GeneticCode, StandardTableWithDistinctCodons)
{
    std::set<std::string> codons;
    int stops = 0;
    for (const auto& e : GeneticCode) {
        codons.insert(e.Codon);
        stops += e.AminoAcid == u'-';
    }
    EXPECT_EQ(codons.size(), 64u);
    EXPECT_EQ(stops, 3);
    EXPECT_STREQ(GeneticCode[0].Codon, "ATT");
    EXPECT_STREQ(GeneticCode[36].Codon, "TCG");
    EXPECT_STREQ(GeneticCode[63].Codon, "CGG");
}

TEST(GeneticCode, DirectIndexEqualsStoredOrderLookup)
{
    const char16_t letters[] = u"ACGTUacgtuNR-";
    for (char16_t a : letters)
        for (char16_t b : letters)
            for (char16_t c : letters) {
                if (a == 0 || b == 0 || c == 0)
                    continue;
                std::u16string codon = {a, b, c};
                std::u16string asDna = codon;
                for (auto& u : asDna)
                    u = u == u'U' ? u'T' : u == u'u' ? u't' : u;
                EXPECT_EQ(TranslateFrame(codon, 1, false),
                          std::u16string(1, referenceLookup(asDna)))
                    << std::string(codon.begin(), codon.end());
            }
}

struct FrameCase {
    std::u16string text;
    int frame;
    std::u16string compact;
    std::u16string aligned;
};

TEST(TranslateFrame, Frames)
{
    // Aligned output pads by the frame and puts each amino acid under the last base of its codon,
    // so frame 2 of ATGGCCATTGTA gives three spaces before W. "A" in frame 3 gives two spaces and
    // no letter.
    const FrameCase cases[] = {
        {u"ATGGCCATTGTA", 1, u"MAIV", u"  M  A  I  V"},
        {u"ATGGCCATTGTA", 2, u"WPL", u"   W  P  L"},
        {u"ATGGCCATTGTA", 3, u"GHC", u"    G  H  C"},
        {u"AUGUAA", 1, u"M-", u"  M  -"},
        {u"augtaa", 1, u"M-", u"  M  -"},
        {u"ATGNNNTGA", 1, u"M?-", u"  M  ?  -"},
        {u"ATR", 1, u"?", u"  ?"},
        {u"A", 3, u"", u"  "},
        {u"AT", 1, u"", u""},
        {u"ACGT", 2, u"R", u"   R"},
        {u"", 1, u"", u""},
    };
    for (const FrameCase& c : cases) {
        EXPECT_EQ(TranslateFrame(c.text, c.frame, false), c.compact);
        EXPECT_EQ(TranslateFrame(c.text, c.frame, true), c.aligned);
    }
}

} // namespace
