// The bases the windows read from the editor, and the way back to editor offsets.

#include "analysis/editorbases.h"
#include "analysis/primeranalysis.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using helixor::EditorBases;

// The header takes units 0 to 7; after it the spaces, line breaks and the digit 1 are dropped, so
// "ACGTT" remains.
TEST(EditorBases, SkipTheHeaderAndWhatTheCleanUpDrops)
{
    // Header 8 units with CR LF; then "AC GT\r\nT1" at 8.
    const EditorBases b(u">x y\r\nz\nAC GT\r\nT1");
    EXPECT_EQ(b.dna(), "ACGTT");
    // Offsets: A 8, C 9, G 11, T 12, T 15.
    const std::size_t expected[] = {8, 9, 11, 12, 15};
    for (std::size_t k = 0; k < 5; ++k)
        EXPECT_EQ(b.offsetOf(k), expected[k]) << k;
    // Bases 1 to 3 (C, G, T) lie at units 9 to 12, the space at 10 inside, giving start 9 and four
    // units.
    EXPECT_EQ(b.editorRange(1, 4), (std::pair<std::size_t, std::size_t>{9, 4}));
    // Units 9 to 11 hold C, a space and G, which are bases 1 and 2, so the pair reads 1 up to 3.
    EXPECT_EQ(b.basesIn(9, 3), (std::pair<std::size_t, std::size_t>{1, 3}));
    // Units 13 and 14 are the CR LF between two Ts: no base, so the range is empty at base 4.
    EXPECT_EQ(b.basesIn(13, 2), (std::pair<std::size_t, std::size_t>{4, 4}));
    EXPECT_EQ(b.basesIn(0, 8), (std::pair<std::size_t, std::size_t>{0, 0}));
}

TEST(EditorBases, EmptyAndHeaderOnlyTextsHoldNoBases)
{
    EXPECT_TRUE(EditorBases(u"").dna().empty());
    EXPECT_TRUE(EditorBases(u">only a header\r\n").dna().empty());
    EXPECT_EQ(EditorBases(u"").editorRange(0, 0).second, 0u);
}

TEST(PrimerAnalysis, ThermodynamicFiguresOnlyForTheFourBases)
{
    const helixor::DuplexConditions c;
    const helixor::PrimerFigures f = helixor::analysePrimer(u"cgatcgatcgaattcgatcg", c);
    ASSERT_TRUE(f.thermodynamic());
    EXPECT_NEAR(f.nearestNeighbour->meltingCelsius, 56.8055, 0.01); // oligotm
    // 60 is 2 × 10 for A or T plus 4 × 10 for G or C; for ACGTNACGT below, 2 × 4 + 4 × 4 = 24, the
    // N adding nothing.
    EXPECT_DOUBLE_EQ(f.stats.tm, 60.0);
    ASSERT_TRUE(f.hairpin && f.selfDimer && f.endDimer);
    EXPECT_EQ(f.selfDimer->drawing.size(), 3u);
    const helixor::PrimerFigures n = helixor::analysePrimer(u"ACGTNACGT", c);
    EXPECT_FALSE(n.thermodynamic());
    EXPECT_DOUBLE_EQ(n.stats.tm, 24.0);
    EXPECT_FALSE(helixor::analysePrimer(u"", c).thermodynamic());
}

} // namespace
