/*
 * Checks that CleanDNA and CleanProtein keep, in order and case, only the letters of their
 * alphabets. The kept-stretch functions must return the [from, to) runs whose concatenation is
 * exactly what each filter keeps. This holds for byte and UTF-16 texts alike.
 */
#include "sequence/filters.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using helixor::CleanDNA;
using helixor::CleanProtein;

TEST(CleanDNA, KeepsNucleotideCodesInOrderAndCase)
{
    EXPECT_EQ(CleanDNA(u"  1 acgt NNRY-*\r\n61 ugca"), u"acgtNNRYugca");
    // The '>', e, q and 1 are all dropped, leaving s as the only IUPAC code.
    EXPECT_EQ(CleanDNA(u">seq1"), u"s");
    EXPECT_EQ(CleanDNA(u""), u"");
}

TEST(CleanDNA, AlphabetIsExactlyTheIupacCodes)
{
    std::u16string all;
    for (char16_t u = 0; u < 0x180; ++u)
        all.push_back(u);
    // Units 0 to 0x17F span ASCII, Latin-1 and more, yet only these 32 letters survive.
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

namespace {

using helixor::KeptStretch;

// Joins the text from each stretch's from up to its to, in the order given.
template <typename Text> Text overStretches(const Text& text, const std::vector<KeptStretch>& kept)
{
    Text out;
    for (const KeptStretch& k : kept)
        out += text.substr(k.from, k.to - k.from);
    return out;
}

TEST(KeptStretches, AreTheLongestRunsTheFiltersKeepInBothForms)
{
    struct Case {
        std::string text;
        std::vector<KeptStretch> dna;
        std::vector<KeptStretch> protein;
    };
    // In "  1 acgt EF-*\r\n61 ugca" DNA keeps units 4 to 8 and 18 to 22, while protein also keeps
    // E, F and '-' at 9 to 12. In the last case the two bytes at or above 0x80 split the stretch.
    const Case cases[] = {
        {"", {}, {}},
        {"ACGT", {{0, 4}}, {{0, 4}}},
        {"  1 acgt EF-*\r\n61 ugca", {{4, 8}, {18, 22}}, {{4, 8}, {9, 12}, {18, 22}}},
        {"12 34", {}, {}},
        {"JOAc", {{2, 4}}, {{2, 4}}},
        {"a\xC3\xA9t", {{0, 1}, {3, 4}}, {{0, 1}, {3, 4}}},
    };
    for (const Case& c : cases) {
        // Each byte widens to one unit, so the same stretches index both forms.
        const std::u16string wide(c.text.begin(), c.text.end());
        EXPECT_EQ(helixor::stretchesKeptByCleanDNA(std::string_view(c.text)), c.dna) << c.text;
        EXPECT_EQ(helixor::stretchesKeptByCleanProtein(std::string_view(c.text)), c.protein)
            << c.text;
        // The result is what the filter keeps, unit for unit.
        EXPECT_EQ(overStretches(wide, helixor::stretchesKeptByCleanDNA(wide)), CleanDNA(wide));
        EXPECT_EQ(overStretches(wide, helixor::stretchesKeptByCleanProtein(wide)),
                  CleanProtein(wide));
    }
}

} // namespace
