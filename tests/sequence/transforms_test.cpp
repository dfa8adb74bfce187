#include "sequence/casemap.h"
#include "sequence/filters.h"
#include "sequence/transforms.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using namespace helixor;

TEST(Complement, IupacTableBothCases)
{
    EXPECT_EQ(Complement(u"ACGTUacgtu"), u"TGCAAtgcaa");
    EXPECT_EQ(Complement(u"RYKMBVDHSWN"), u"YRMKVBHDSWN");
    EXPECT_EQ(Complement(u"rykmbvdhswn"), u"yrmkvbhdswn");
    EXPECT_EQ(Complement(u"12 -\r\n*x"), u"12 -\r\n*x");
    EXPECT_EQ(Complement(u""), u"");
}

TEST(Complement, TwiceIsIdentityWithoutU)
{
    const std::u16string all = u"ABCDGHKMNRSTVWYabcdghkmnrstvwy 0-\r\n\u00e9";
    EXPECT_EQ(Complement(Complement(all)), all);
}

TEST(Reverse, ExchangesCrAndLf)
{
    EXPECT_EQ(reverseText(u"A\r\nB\r\nC"), u"C\r\nB\r\nA");
    EXPECT_EQ(reverseText(u"AC\r\n"), u"\r\nCA");
    EXPECT_EQ(reverseText(u"A\rB\nC"), u"C\rB\nA");
    EXPECT_EQ(reverseText(u""), u"");
}

TEST(Reverse, KeepsSurrogatePairsInOrder)
{
    // U+1F600 is D83D DE00; a lone high and a lone low surrogate move as single units.
    const std::u16string text = {u'A', 0xD83D, 0xDE00, u'B', 0xDC00, 0xD800, u'C'};
    const std::u16string expected = {u'C', 0xD800, 0xDC00, u'B', 0xD83D, 0xDE00, u'A'};
    EXPECT_EQ(reverseText(text), expected);
}

TEST(Reverse, TwiceIsIdentity)
{
    // Well-formed text with pairs, line breaks and NULs, and lone surrogates between other
    // characters. (A lone low surrogate directly before a lone high one would pair up once
    // reversed: no order of the two can survive both directions.)
    std::mt19937 rng(7);
    const std::u16string pool[] = {u"A",
                                   u"\r",
                                   u"\n",
                                   std::u16string(1, u'\0'),
                                   {0xD83D, 0xDE00},
                                   {u'x', 0xD800, u'x'},
                                   {u'x', 0xDC00, u'x'}};
    for (int round = 0; round < 300; ++round) {
        std::u16string text;
        const int len = static_cast<int>(rng() % 12);
        for (int i = 0; i < len; ++i)
            text += pool[rng() % std::size(pool)];
        EXPECT_EQ(reverseText(reverseText(text)), text);
    }
}

TEST(ReverseComplement, IsComplementOfReverse)
{
    EXPECT_EQ(reverseComplement(u"AACGTu\r\nRY"), u"RY\r\naACGTT");
    const std::u16string pair = {u'A', 0xD83D, 0xDE00, u'G'};
    const std::u16string expected = {u'C', 0xD83D, 0xDE00, u'T'};
    EXPECT_EQ(reverseComplement(pair), expected);
    EXPECT_EQ(reverseComplement(u""), u"");
}

TEST(ReplaceTU, BothCases)
{
    EXPECT_EQ(replaceTWithU(u"tTaU"), u"uUaU");
    EXPECT_EQ(replaceUWithT(u"uUtA"), u"tTtA");
    EXPECT_EQ(replaceAll(u"aaaa", u"aa", u"a"), u"aa");
    EXPECT_EQ(replaceAll(u"abc", u"", u"x"), u"abc");
}

struct CaseRow {
    std::u16string in, upper, lower, inverted;
};

TEST(CaseMapping, SimpleUnicodeOneUnitForOne)
{
    const CaseRow rows[] = {
        {u"aBc-1", u"ABC-1", u"abc-1", u"AbC-1"},
        {u"\u00e9\u00c9\u00df", u"\u00c9\u00c9\u00df", u"\u00e9\u00e9\u00df",
         u"\u00c9\u00e9\u00df"},
        {u"\u03b1\u0391\u0131I", u"\u0391\u0391II", u"\u03b1\u03b1\u0131i", u"\u0391\u03b1Ii"},
        {u"\u1e9e", u"\u1e9e", u"\u00df", u"\u00df"},
    };
    for (const CaseRow& r : rows) {
        EXPECT_EQ(upperCase(r.in), r.upper);
        EXPECT_EQ(lowerCase(r.in), r.lower);
        EXPECT_EQ(invertCase(r.in), r.inverted);
    }
}

TEST(CaseMapping, SurrogatesAndNulUnchanged)
{
    // U+10428 (Deseret) has an upper-case form outside the BMP: its units stay as they are.
    const std::u16string odd = {0xD801, 0xDC28, 0xD800, 0, u'a'};
    const std::u16string up = {0xD801, 0xDC28, 0xD800, 0, u'A'};
    EXPECT_EQ(upperCase(odd), up);
    EXPECT_EQ(lowerCase(up), odd);
    EXPECT_EQ(invertCase(odd), up);
}

// The commands map the text in place; each in-place map must give what its copying form gives,
// on any units: lone and paired surrogates in every order, CR, LF, non-ASCII letters, and
// lengths on both sides of the vector width and the block size.
TEST(InPlace, GivesWhatTheCopyingFormGives)
{
    std::mt19937 rng(13);
    const char16_t pool[] = {u'a', u'C', u'g',  u'T',   u'u',   u'N',   u'\r',  u'\n', u'-',
                             0xE9, 0xC9, 0x3A3, 0xD83D, 0xDE00, 0xD800, 0xDC00, u'\0', u'z'};
    const struct {
        const char* name;
        std::u16string (*copying)(std::u16string_view);
        void (*inPlace)(char16_t*, std::size_t);
    } maps[] = {
        {"complement", Complement, complementInPlace}, {"reverse", reverseText, reverseInPlace},
        {"upper", upperCase, upperCaseInPlace},        {"lower", lowerCase, lowerCaseInPlace},
        {"invert", invertCase, invertCaseInPlace},
    };
    for (const std::size_t length : {0u, 1u, 2u, 7u, 31u, 33u, 100u, 5000u, 70000u}) {
        std::u16string text;
        for (std::size_t i = 0; i < length; ++i)
            text += pool[rng() % std::size(pool)];
        for (const auto& m : maps) {
            SCOPED_TRACE(std::string(m.name) + " " + std::to_string(length));
            std::u16string mapped = text;
            m.inPlace(mapped.data(), mapped.size());
            EXPECT_EQ(mapped, m.copying(text));
        }
    }
}

// The clean-ups in place keep what the copying ones keep, in order.
TEST(InPlace, CleanUpsKeepWhatTheCopyingOnesKeep)
{
    std::mt19937 rng(17);
    const char16_t pool[] = {u'a', u'C', u'g', u'T', u'u', u'N',   u'\r',  u'\n', u'-',
                             u' ', u'j', u'O', u'1', 0xE9, 0xD83D, 0xDE00, u'\0', u'*'};
    for (const std::size_t length : {0u, 1u, 7u, 16u, 31u, 33u, 64u, 100u, 5000u, 70000u}) {
        std::u16string text;
        for (std::size_t i = 0; i < length; ++i)
            text += pool[rng() % std::size(pool)];
        // Stretches kept whole, too, where the kernel copies a vector at a time.
        if (length > 40)
            text.replace(3, 32, std::u16string(32, u'A'));
        SCOPED_TRACE(length);
        std::u16string dna = text;
        dna.resize(cleanDnaInPlace(dna.data(), dna.size()));
        EXPECT_EQ(dna, CleanDNA(text));
        std::u16string protein = text;
        protein.resize(cleanProteinInPlace(protein.data(), protein.size()));
        EXPECT_EQ(protein, CleanProtein(text));
    }
}

} // namespace
