#include "sequence/findnext.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using namespace helixor;

// One press of Find Next: where the caret stands (kOnHit: where the last hit left it) and the
// hit expected (start -1 for a miss).
constexpr std::ptrdiff_t kOnHit = -100;
struct Press {
    std::ptrdiff_t caret;
    std::ptrdiff_t start;
    std::ptrdiff_t length;
};

struct FindCase {
    const char* name;
    std::u16string text;
    std::u16string pattern;
    std::vector<Press> presses;
};

class FindNextSequence : public testing::TestWithParam<FindCase> {};

TEST_P(FindNextSequence, SelectsEachHitInTurn)
{
    const FindCase& c = GetParam();
    FindState state;
    state.reset(); // Find... opens the dialog
    std::ptrdiff_t selStart = 0;
    for (std::size_t i = 0; i < c.presses.size(); ++i) {
        const Press& p = c.presses[i];
        if (p.caret != kOnHit)
            selStart = p.caret;
        const FindHit hit = FindNext(state, c.text, selStart, c.pattern);
        SCOPED_TRACE(testing::Message() << "press " << i + 1);
        EXPECT_EQ(state.AktCursorPos, selStart);
        if (p.start < 0) {
            EXPECT_FALSE(hit.found);
            EXPECT_EQ(state.LastCursorPos, 0); // the wrap attempt leaves it at the start
            continue;
        }
        ASSERT_TRUE(hit.found);
        EXPECT_EQ(hit.start, p.start);
        EXPECT_EQ(hit.length, p.length);
        EXPECT_EQ(state.LastCursorPos, p.start);
        selStart = hit.start; // the editor's selection now starts at the hit
    }
}

const FindCase findCases[] = {
    {"NextHitThenSilentWrap", u"ACGTACGT", u"cg", {{0, 1, 2}, {kOnHit, 5, 2}, {kOnHit, 1, 2}}},
    {"CaseInsensitive", u"acgtACGT", u"CG", {{0, 1, 2}, {kOnHit, 5, 2}}},
    {"OverlappingHits",
     u"AAAA",
     u"aa",
     {{0, 0, 2}, {kOnHit, 1, 2}, {kOnHit, 2, 2}, {kOnHit, 0, 2}}},
    {"MovedCaretSearchesFromThere",
     u"CGxxCGxxCG",
     u"cg",
     {{0, 0, 2}, {kOnHit, 4, 2}, {0, 0, 2}, {7, 8, 2}}},
    {"OnlyBeforeCaretFoundByWrap", u"CGAAAA", u"cg", {{3, 0, 2}}},
    {"CaretAtEndWraps", u"ACGT", u"gt", {{4, 2, 2}}},
    {"CaretPastEndWraps", u"ACGT", u"gt", {{40, 2, 2}}},
    {"NeverAcrossLineBreak", u"AC\r\nGT", u"cg", {{0, -1, 0}}},
    {"CrLfCountsTwo", u">s\r\nAC\r\nCG", u"cg", {{0, 8, 2}}},
    {"HeaderSearchedToo", u">seq1\r\nACGT", u"SEQ", {{0, 1, 3}}},
    {"Nowhere", u"ACGTACGT", u"tt", {{0, -1, 0}, {3, -1, 0}}},
    {"EmptyPatternNeverFound", u"ACGT", u"", {{0, -1, 0}}},
    {"PatternLongerThanText", u"AC", u"acg", {{0, -1, 0}}},
    {"EmptyText", u"", u"a", {{0, -1, 0}}},
    {"SoleHitFoundAgainByWrap", u"xCGx", u"cg", {{0, 1, 2}, {kOnHit, 1, 2}}},
    {"NonAsciiSimpleCaseMapping",
     u"\u00c4\u00d6\u03a3x\u00e4\u00f6\u03c3",
     u"\u00e4\u00f6\u03c3",
     {{0, 0, 3}, {kOnHit, 4, 3}}},
    {"LoneSurrogatesAndNuls",
     std::u16string{u'a', 0xD800, u'\0', u'b', 0xD800, u'\0'},
     std::u16string{0xD800, u'\0'},
     {{0, 1, 2}, {kOnHit, 4, 2}}},
};

INSTANTIATE_TEST_SUITE_P(FindNext, FindNextSequence, testing::ValuesIn(findCases),
                         [](const testing::TestParamInfo<FindCase>& param) {
                             return std::string(param.param.name);
                         });

TEST(FindNext, FirstSearchAfterOpeningStartsAtTheCaret)
{
    // Without the reset of Find... a caret at 0 would count as "still on the last hit".
    FindState fresh;
    FindState opened;
    opened.reset();
    EXPECT_EQ(FindNext(opened, u"CGCG", 0, u"cg").start, 0);
    EXPECT_EQ(FindNext(fresh, u"CGCG", 0, u"cg").start, 2);
}

TEST(FindNext, MissChangesNothingButTheCursorFields)
{
    FindState state;
    state.reset();
    ASSERT_TRUE(FindNext(state, u"ACGT", 0, u"gt").found);
    const FindHit miss = FindNext(state, u"ACGT", 2, u"tt");
    EXPECT_FALSE(miss.found);
    EXPECT_EQ(miss.length, 0);
    EXPECT_EQ(state.AktCursorPos, 2);
    EXPECT_EQ(state.LastCursorPos, 0);
}

TEST(FindNext, LoweredVariantSkipsTheCaseMapping)
{
    FindState state;
    state.reset();
    // The haystack is taken as it is: an upper-case letter in it is not matched.
    EXPECT_FALSE(findNextLowered(state, u">FRAME1", 0, u"frame").found);
    EXPECT_EQ(findNextLowered(state, u">FRAME1", 0, u"1").start, 6);
}

// The filtered search against the plain one, on texts and patterns with many partial matches
// and with non-ASCII units, across the sixteen-unit blocks and their tails.
TEST(FindUnits, AgreesWithPlainSearch)
{
    std::mt19937 rng(11);
    const char16_t alphabet[] = {u'a', u'b', 0x0161, 0x0162};
    for (int round = 0; round < 4000; ++round) {
        auto randomText = [&](std::size_t len) {
            std::u16string s;
            for (std::size_t i = 0; i < len; ++i)
                s.push_back(alphabet[rng() % (round % 2 ? 2 : 4)]);
            return s;
        };
        const std::u16string text = randomText(rng() % 90);
        const std::u16string pattern = randomText(1 + rng() % 6);
        const std::size_t from = rng() % 64;
        const std::u16string_view view(text);
        const std::size_t expected =
            pattern.empty() ? std::u16string_view::npos : view.find(pattern, from);
        ASSERT_EQ(findUnits(text, pattern, from), expected)
            << "round " << round << " from " << from;
    }
}

TEST(FindUnits, RepetitiveTextTurnsLinearAndStillFinds)
{
    // Every start of a^20000 matches the pattern's first, second and last unit and then runs
    // a hundred units before failing: the search must go on linearly and still find the hit.
    const std::u16string pattern = std::u16string(100, u'a') + u"b" + std::u16string(100, u'a');
    std::u16string text(20000, u'a');
    EXPECT_EQ(findUnits(text, pattern, 0), std::u16string_view::npos);
    for (std::size_t at : {std::size_t{0}, std::size_t{5000}, std::size_t{19999}}) {
        std::u16string withHit = text;
        withHit.insert(at, pattern);
        withHit[at + 250 < withHit.size() ? at + 250 : 0] = u'b'; // a near miss after the hit
        EXPECT_EQ(findUnits(withHit, pattern, 0), std::u16string_view(withHit).find(pattern));
        EXPECT_EQ(findUnits(withHit, pattern, at + 1),
                  std::u16string_view(withHit).find(pattern, at + 1));
    }
    EXPECT_EQ(findUnits(text, u"", 0), std::u16string_view::npos);
}

TEST(FindInLowered, PiecesDoNotCutHits)
{
    // Pieces hold 16384 starts: hits across their borders, the stop bound, and non-ASCII.
    std::u16string text(40000, u'A');
    const std::u16string pattern = u"cgt\u00e4";
    for (std::size_t at : {16381u, 16382u, 16383u, 16384u, 32767u, 39996u}) {
        std::u16string t = text;
        t.replace(at, 4, u"CgT\u00c4");
        EXPECT_EQ(findInLowered(t, pattern, 0), at);
        EXPECT_EQ(findInLowered(t, pattern, at), at);
        EXPECT_EQ(findInLowered(t, pattern, at + 1), std::u16string_view::npos);
        EXPECT_EQ(findInLowered(t, pattern, 0, at), std::u16string_view::npos);
        EXPECT_EQ(findInLowered(t, pattern, 0, at + 1), at);
    }
    EXPECT_EQ(findInLowered(u"ab", u"abc", 0), std::u16string_view::npos);
    EXPECT_EQ(findInLowered(u"ab", u"", 0), std::u16string_view::npos);
    EXPECT_EQ(findInLowered(u"ab", u"b", 5), std::u16string_view::npos);
}

} // namespace
