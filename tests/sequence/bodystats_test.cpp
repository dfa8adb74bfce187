/*
 * Checks BodyStats against figures counted again over the whole text after every change. BodyStats
 * learns of each edit through contentsChanged and reads text back through its callback.
 * expectedFigures skips the header and counts bases before the caret for the position. It takes
 * letters and G/C from the selection, or from the whole body when the selection holds no base.
 * FollowedText changes its text first and reports the change second. The cases run from fixed
 * texts to hundreds of random edits across many blocks.
 */
#include "sequence/bodystats.h"

#include "sequence/header.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

namespace {

using helixor::BodyFigures;
using helixor::BodyStats;

// The figures counted the slow way, from the whole text.
BodyFigures expectedFigures(const std::u16string& text, std::ptrdiff_t selStart,
                            std::ptrdiff_t selLength)
{
    const auto n = static_cast<std::ptrdiff_t>(text.size());
    // bodyStart is where the body begins, since everything before it is the header that
    // splitHeaderView leaves off; a header-only text gives bodyStart == n.
    const std::ptrdiff_t bodyStart =
        n - static_cast<std::ptrdiff_t>(helixor::splitHeaderView(text).body.size());
    const std::ptrdiff_t begin = std::clamp<std::ptrdiff_t>(selStart, 0, n);
    const std::ptrdiff_t end = std::clamp<std::ptrdiff_t>(begin + selLength, begin, n);
    // Both bounds are lifted to bodyStart, so a range inside the header counts nothing and one
    // starting in it counts only its body part: with caret 2 in ">s g\r\nACGT" (bodyStart 6),
    // count(0, 2) is empty and position stays 1.
    const auto count = [&](std::ptrdiff_t from, std::ptrdiff_t to) {
        from = std::max(from, bodyStart);
        to = std::max(to, bodyStart);
        return helixor::countUnits(std::u16string_view(text).substr(
            static_cast<std::size_t>(from), static_cast<std::size_t>(to - from)));
    };
    BodyFigures f;
    f.position = 1 + count(0, begin).bases;
    const helixor::UnitCounts selected = count(begin, end);
    f.selectedBases = selected.bases;
    // A selection with no bases, such as just the CR LF in "AC\r\nGT", falls back to the whole
    // body, giving letters 4 and gc 2 there.
    const helixor::UnitCounts counted = selected.bases > 0 ? selected : count(0, n);
    f.letters = counted.letters;
    f.gc = counted.gc;
    return f;
}

void expectSame(const BodyFigures& a, const BodyFigures& b)
{
    EXPECT_EQ(a.position, b.position);
    EXPECT_EQ(a.selectedBases, b.selectedBases);
    EXPECT_EQ(a.letters, b.letters);
    EXPECT_EQ(a.gc, b.gc);
}

// An editor's text that BodyStats follows through its notifications.
struct FollowedText {
    std::u16string text;
    // The reader returns the requested range of this object's own text; the lambda captures this,
    // so it reads from no other FollowedText.
    BodyStats stats{[this](std::ptrdiff_t start, std::ptrdiff_t length) {
        return text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(length));
    }};

    // The text is changed before contentsChanged is called, so whatever BodyStats reads back
    // through the reader already holds the new contents.
    void replace(std::ptrdiff_t pos, std::ptrdiff_t removed, const std::u16string& inserted)
    {
        text.replace(static_cast<std::size_t>(pos), static_cast<std::size_t>(removed), inserted);
        stats.contentsChanged(pos, removed, static_cast<std::ptrdiff_t>(inserted.size()));
    }
    void set(const std::u16string& t)
    {
        const auto old = static_cast<std::ptrdiff_t>(text.size());
        text = t;
        stats.contentsChanged(0, old, static_cast<std::ptrdiff_t>(t.size()));
    }
};

struct UnitCountsByHand {
    std::int64_t lineFeeds = 0;
    std::int64_t gc = 0;
    std::int64_t letters = 0;
};

TEST(BodyStats, CountsUnits)
{
    const helixor::UnitCounts c = helixor::countUnits(u"aCg\r\nT N-\n\u00e7\u0147");
    EXPECT_EQ(c.bases, 9);   // every unit but CR and the two LFs
    EXPECT_EQ(c.letters, 5); // a C g T N: not the blank, '-' or letters beyond ASCII
    EXPECT_EQ(c.gc, 2);
    EXPECT_EQ(c.lineFeeds, 2);

    // Far past what one piece's narrow counters hold, a count per unit kind each time.
    std::u16string longText;
    // Every seventh unit, starting with the first, is a line feed; of the others, those at
    // multiples of three are G and the rest a.
    for (int i = 0; i < 300000; ++i)
        longText += i % 7 == 0 ? u'\n' : i % 3 == 0 ? u'G' : u'a';
    UnitCountsByHand want;
    for (const char16_t u : longText) {
        want.lineFeeds += u == u'\n';
        want.gc += u == u'G';
        // Only LF, G and a occur, so every unit but LF is a letter, and with no CR the bases equal
        // the letters.
        want.letters += u != u'\n';
    }
    const helixor::UnitCounts l = helixor::countUnits(longText);
    EXPECT_EQ(l.lineFeeds, want.lineFeeds);
    EXPECT_EQ(l.gc, want.gc);
    EXPECT_EQ(l.letters, want.letters);
    EXPECT_EQ(l.bases, want.letters);
}

struct FigureCase {
    const char* name;
    std::u16string text;
    std::ptrdiff_t selStart;
    std::ptrdiff_t selLength;
    BodyFigures expected;
};

class BodyFiguresTest : public ::testing::TestWithParam<FigureCase> {};

TEST_P(BodyFiguresTest, FromTheBodyOnly)
{
    const FigureCase& c = GetParam();
    FollowedText followed;
    followed.set(c.text);
    expectSame(followed.stats.figures(c.selStart, c.selLength), c.expected);
}

// In "lone_cr_in_header" the header runs to the first LF, so the body is "GG" and caret 7 has one
// G before it, giving position 2 with letters 2 and gc 2. In "digits_only" digits and the blank
// are bases but not letters, so 5 bases are selected while letters and gc stay 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, BodyFiguresTest,
    ::testing::Values(
        FigureCase{"empty", u"", 0, 0, {1, 0, 0, 0}},
        FigureCase{"caret_after_header", u">s g\r\nACGT", 6, 0, {1, 0, 4, 2}},
        FigureCase{"caret_in_header", u">s g\r\nACGT", 2, 0, {1, 0, 4, 2}},
        FigureCase{"line_breaks_not_counted", u">s\r\nAC\r\nGG\r\nTT", 12, 0, {5, 0, 6, 3}},
        FigureCase{"selection_over_a_break", u">s\r\nAC\r\nGG\r\nTT", 5, 5, {2, 3, 3, 3}},
        FigureCase{"selection_from_the_header", u">s\r\nATGC", 1, 5, {1, 2, 2, 0}},
        FigureCase{"only_breaks_selected", u"AC\r\nGT", 2, 2, {3, 0, 4, 2}},
        FigureCase{"no_line_feed_no_header", u">ACGG", 5, 0, {6, 0, 4, 3}},
        FigureCase{"lone_cr_in_header", u">s\rAC\nGG", 7, 0, {2, 0, 2, 2}},
        FigureCase{"end_of_text", u"acgtn", 5, 0, {6, 0, 5, 2}},
        FigureCase{"digits_only", u"12 34", 0, 5, {1, 5, 0, 0}}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(BodyStats, StatusTexts)
{
    const helixor::StatusTexts t = helixor::statusTexts({12, 3, 6, 2}, u',');
    EXPECT_EQ(t.position, u"Base 12");
    EXPECT_EQ(t.selection, u"Selected 3");
    EXPECT_EQ(t.gc, u"G/C 33,333 %");
    // 1 G/C among 256 letters is 0.390625 percent, shown rounded to 0.39063.
    EXPECT_EQ(helixor::statusTexts({1, 0, 256, 1}, u'.').gc, u"G/C 0.39063 %");
    EXPECT_EQ(helixor::statusTexts({1, 0, 0, 0}, u'.').gc, u"G/C \u2013");
}

// Random edits of every size, on texts longer than many blocks, compared with counting the
// whole text after each one: block splits, merges, header made and unmade.
TEST(BodyStats, FollowsEdits)
{
    std::mt19937 random(7);
    const auto pick = [&](std::ptrdiff_t lo, std::ptrdiff_t hi) {
        return std::uniform_int_distribution<std::ptrdiff_t>(lo, hi)(random);
    };
    // The array ends in its terminating NUL, so pick(0, 13) draws only from the fourteen
    // characters before it.
    const char16_t alphabet[] = u"ACGTacgtN\r\n>- ";
    const auto randomText = [&](std::ptrdiff_t n) {
        std::u16string t;
        for (std::ptrdiff_t i = 0; i < n; ++i)
            t += alphabet[pick(0, 13)];
        return t;
    };

    FollowedText followed;
    followed.set(u">head\r\n" + randomText(5 * BodyStats::blockLength));
    for (int step = 0; step < 400; ++step) {
        const auto n = static_cast<std::ptrdiff_t>(followed.text.size());
        const int kind = step % 10;
        if (kind == 9) {
            followed.set(randomText(pick(0, 3 * BodyStats::blockLength)));
        } else {
            // Steps on multiples of seven edit at 0, where a header begins; removed is capped at n
            // - pos so the range stays inside the text.
            const std::ptrdiff_t pos = step % 7 == 0 ? 0 : pick(0, n);
            const std::ptrdiff_t maxRemove = kind < 5 ? 3 : 2 * BodyStats::blockLength;
            const std::ptrdiff_t removed = pick(0, std::min(maxRemove, n - pos));
            const std::ptrdiff_t inserted =
                kind < 5 ? pick(0, 3) : pick(0, 2 * BodyStats::blockLength);
            // Every thirteenth step inserts ">x\n", which can make a new header line or move one.
            followed.replace(pos, removed, step % 13 == 0 ? u">x\n" : randomText(inserted));
        }
        const auto len = static_cast<std::ptrdiff_t>(followed.text.size());
        ASSERT_EQ(followed.stats.length(), len);
        for (int probe = 0; probe < 3; ++probe) {
            const std::ptrdiff_t s = pick(0, len);
            const std::ptrdiff_t l = probe == 0 ? 0 : pick(0, len - s);
            SCOPED_TRACE(testing::Message() << "step " << step << " sel " << s << "+" << l);
            expectSame(followed.stats.figures(s, l), expectedFigures(followed.text, s, l));
        }
    }
}

} // namespace
