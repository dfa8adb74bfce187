#include "sequence/filters.h"

#include <gtest/gtest.h>

namespace {

using helixor::CleanDNA;
using helixor::CleanProtein;

TEST(CleanDNA, KeepsNucleotideCodesInOrderAndCase)
{
    EXPECT_EQ(CleanDNA(u"  1 acgt NNRY-*\r\n61 ugca"), u"acgtNNRYugca");
    EXPECT_EQ(CleanDNA(u">seq1"), u"s");
    EXPECT_EQ(CleanDNA(u""), u"");
}

TEST(CleanDNA, AlphabetIsExactlyTheIupacCodes)
{
    std::u16string all;
    for (char16_t u = 0; u < 0x180; ++u)
        all.push_back(u);
    EXPECT_EQ(CleanDNA(all), u"ABCDGHKMNRSTUVWYabcdghkmnrstuvwy");
    // Of the twenty amino-acid letters only E, F, I, L, P and Q go.
    EXPECT_EQ(CleanDNA(u"ACDEFGHIKLMNPQRSTVWY"), u"ACDGHKMNRSTVWY");
}

TEST(CleanProtein, AlphabetIsLettersButJAndOPlusGap)
{
    std::u16string all;
    for (char16_t u = 0; u < 0x180; ++u)
        all.push_back(u);
    EXPECT_EQ(CleanProtein(all), u"-ABCDEFGHIKLMNPQRSTUVWXYZabcdefghiklmnpqrstuvwxyz");
    EXPECT_EQ(CleanProtein(u">seq1"), u"seq");
    EXPECT_EQ(CleanProtein(u"BUXZ-JO*12 \r\n"), u"BUXZ-");
}

TEST(Filters, DropUnitsAboveLatin1)
{
    // Greek alpha, a fullwidth A, a lone surrogate and a NUL never pass.
    const std::u16string odd = {u'A', 0x03B1, 0xFF21, 0xD800, 0, u'c'};
    EXPECT_EQ(CleanDNA(odd), u"Ac");
    EXPECT_EQ(CleanProtein(odd), u"Ac");
}

} // namespace
