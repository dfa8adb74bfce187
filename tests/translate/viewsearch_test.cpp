#include "translate/viewsearch.h"

#include "translate/layout.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using namespace helixor;

std::u16string randomBases(std::size_t n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::u16string s(n, u'A');
    for (char16_t& u : s)
        u = u"ACGT"[rng() % 4];
    return s;
}

// A sequence of A with `marker` at sequence offset `at`.
std::u16string sequenceWith(std::size_t n, std::size_t at, std::u16string_view marker)
{
    std::u16string s(n, u'A');
    s.replace(at, marker.size(), marker);
    return s;
}

// One search press of the window: the common start, then the view's search.
FindHit pressFindDna(FindState& state, std::ptrdiff_t selStart, std::u16string_view dna,
                     DisplayView display, int frame, std::u16string_view pattern)
{
    viewSearchCommonStart(state, selStart);
    return findInLaidOutView(state, dna, display, frame, pattern);
}

FindHit pressFindProtein(FindState& state, std::ptrdiff_t selStart, std::u16string_view memo,
                         std::u16string_view pattern)
{
    viewSearchCommonStart(state, selStart);
    return findInAminoAcidView(state, memo, pattern);
}

struct HitCase {
    const char* name;
    std::size_t length;
    std::size_t at; // where the only CGT stands
    DisplayView display;
    int frame;
    std::ptrdiff_t selected;
};

TEST(FindInLaidOutView, HitSelectsItsFirstBaseInRowOne)
{
    const HitCase cases[] = {
        {"single strand, second line", 130, 64, DisplayView::SingleStrand, 0, 86},
        {"all frames, third block", 130, 125, DisplayView::Translation, 0, 616},
        {"double strand, first base", 130, 0, DisplayView::DoubleStrand, 0, 7},
        {"frame 2, after a group", 130, 70, DisplayView::Translation, 2, 152 + 7 + 10 + 1},
        {"six-digit labels", 100100, 100025, DisplayView::SingleStrand, 0, 1667 * 76 + 8 + 5},
        {"one million, all frames", 1000000, 999975, DisplayView::Translation, 0,
         16666 * 306 + 8 + 15 + 1},
    };
    for (const HitCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::u16string dna = sequenceWith(c.length, c.at, u"CGT");
        FindState state;
        state.reset();
        const FindHit hit = pressFindDna(state, 0, dna, c.display, c.frame, u"cGt");
        ASSERT_TRUE(hit.found);
        EXPECT_EQ(hit.start, c.selected);
        EXPECT_EQ(hit.length, 1);
        EXPECT_EQ(state.LastCursorPos, c.selected);
        // The selection stands on the hit in the displayed text.
        const std::u16string text = BuildTranslationText(dna, c.display, c.frame);
        EXPECT_EQ(text.substr(static_cast<std::size_t>(hit.start), 3), u"CGT");
    }
}

TEST(FindInLaidOutView, LastBlockAfterAShortFrameThreeRow)
{
    // 61 bases: frame 3 has no codon over positions 60-62, so the last line of the first
    // block is one unit short and the last block starts at 301, not at 302.
    const std::u16string dna = sequenceWith(61, 60, u"C");
    for (int frame : {0, 3}) {
        const std::u16string text = BuildTranslationText(dna, DisplayView::Translation, frame);
        const ViewGeometry g = viewGeometry(dna.size(), DisplayView::Translation, frame);
        FindState state;
        state.reset();
        const FindHit hit = pressFindDna(state, 0, dna, DisplayView::Translation, frame, u"c");
        ASSERT_TRUE(hit.found);
        EXPECT_EQ(hit.start, static_cast<std::ptrdiff_t>(text.find(u"   61  C")) + 7);
        EXPECT_EQ(text[static_cast<std::size_t>(hit.start)], u'C');
        EXPECT_EQ(displayToSequence(hit.start, g), 60);
    }
}

TEST(FindInLaidOutView, FindNextContinuesAfterTheHit)
{
    // All frames of 130 bases: C at 125 and 127; the caret left on 616 resumes at 617,
    // which is sequence offset 126, and finds the second C next.
    std::u16string dna = sequenceWith(130, 125, u"CAC");
    const ViewGeometry g = viewGeometry(dna.size(), DisplayView::Translation, 0);
    EXPECT_EQ(displayToSequence(617, g), 126);
    FindState state;
    state.reset();
    FindHit hit = pressFindDna(state, 0, dna, DisplayView::Translation, 0, u"c");
    ASSERT_EQ(hit.start, 616);
    hit = pressFindDna(state, hit.start, dna, DisplayView::Translation, 0, u"c");
    EXPECT_EQ(hit.start, 618);
    hit = pressFindDna(state, hit.start, dna, DisplayView::Translation, 0, u"c");
    EXPECT_EQ(hit.start, 616) << "wraps silently to the first";
}

TEST(FindInLaidOutView, WrapsOnceAndReportsMisses)
{
    const std::u16string dna = sequenceWith(130, 5, u"CGT");
    FindState state;
    state.reset();
    // Caret at the end of the text: the only hit lies before it.
    FindHit hit = pressFindDna(state, 200, dna, DisplayView::SingleStrand, 0, u"cgt");
    EXPECT_TRUE(hit.found);
    EXPECT_EQ(hit.start, 12);

    for (std::u16string_view pattern : {u"cg t", u"ttt", u"", u"c\r\ng"}) {
        state.reset();
        hit = pressFindDna(state, 40, dna, DisplayView::SingleStrand, 0, pattern);
        EXPECT_FALSE(hit.found);
        // Only the fields of the common start changed.
        EXPECT_EQ(state.AktCursorPos, 40);
        EXPECT_EQ(state.LastCursorPos, 40);
    }
    state.reset();
    EXPECT_FALSE(pressFindDna(state, 0, u"", DisplayView::DoubleStrand, 0, u"a").found);
}

TEST(ViewSearchCommonStart, ResumesOnlyOnThePreviousHit)
{
    FindState state;
    state.reset();
    viewSearchCommonStart(state, 86);
    EXPECT_EQ(state.AktCursorPos, 86);
    EXPECT_EQ(state.LastCursorPos, 86);
    viewSearchCommonStart(state, 86);
    EXPECT_EQ(state.LastCursorPos, 87);
    viewSearchCommonStart(state, 10);
    EXPECT_EQ(state.AktCursorPos, 10);
    EXPECT_EQ(state.LastCursorPos, 10);
}

// The base a caret at column `col` of the first line of a block stands on or before, counted
// by walking that line: the bases to the left of the caret.
std::ptrdiff_t basesLeftOf(std::u16string_view firstLine, std::ptrdiff_t textStart,
                           std::ptrdiff_t col)
{
    std::ptrdiff_t bases = 0;
    for (std::ptrdiff_t c = textStart; c < col && c < static_cast<std::ptrdiff_t>(firstLine.size());
         ++c)
        if (const char16_t u = firstLine[static_cast<std::size_t>(c)];
            u != u' ' && u != u'\r' && u != u'\n')
            ++bases;
    return bases;
}

// Every display offset of the text, on every row, the empty lines and past the end, against
// the base found by walking the block's first line at the caret's column: a caret on a
// complement or translation row starts where the base above it stands.
TEST(DisplayToSequence, CaretOnAnyRowStartsAtTheBaseAboveIt)
{
    const std::size_t lengths[] = {1, 2, 10, 11, 59, 60, 61, 70, 119, 120, 121, 130, 100081};
    const struct {
        DisplayView display;
        int frame;
    } views[] = {{DisplayView::SingleStrand, 0}, {DisplayView::DoubleStrand, 0},
                 {DisplayView::Translation, 0},  {DisplayView::Translation, 1},
                 {DisplayView::Translation, 2},  {DisplayView::Translation, 3}};
    for (std::size_t n : lengths) {
        const std::u16string dna = randomBases(n, static_cast<unsigned>(n));
        for (const auto& v : views) {
            const std::u16string text = BuildTranslationText(dna, v.display, v.frame);
            const ViewGeometry g = viewGeometry(n, v.display, v.frame);
            const auto sn = static_cast<std::ptrdiff_t>(n);
            std::ptrdiff_t lineStart = 0;
            std::ptrdiff_t block = 0;
            int row = 0;
            std::u16string_view firstLine;
            const std::u16string_view all(text);
            while (lineStart < static_cast<std::ptrdiff_t>(text.size())) {
                const auto end = static_cast<std::ptrdiff_t>(
                    all.find(u"\r\n", static_cast<std::size_t>(lineStart)) + 2);
                const auto line = all.substr(static_cast<std::size_t>(lineStart),
                                             static_cast<std::size_t>(end - lineStart));
                const bool emptyLine = line.size() == 2;
                if (row == 0)
                    firstLine = line;
                for (std::ptrdiff_t off = lineStart; off < end; ++off) {
                    const std::ptrdiff_t expected =
                        emptyLine
                            ? (block + 1) * 60
                            : std::min(sn, block * 60 + basesLeftOf(firstLine, g.labelWidth + 2,
                                                                    off - lineStart));
                    ASSERT_EQ(displayToSequence(off, g), expected)
                        << n << " bases, view " << static_cast<int>(v.display) << " frame "
                        << v.frame << ", offset " << off << " (block " << block << ", row " << row
                        << ")";
                }
                lineStart = end;
                if (emptyLine || (++row == g.rowsPerBlock && g.rowsPerBlock == 1)) {
                    row = 0;
                    ++block;
                } else if (row == g.rowsPerBlock) {
                    row = 0;
                    if (block == g.lastBlock)
                        ++block;
                }
            }
            for (std::ptrdiff_t off : {lineStart, lineStart + 1, lineStart + 1000})
                EXPECT_EQ(displayToSequence(off, g), sn);
        }
    }
}

TEST(DisplayToSequence, CaretOnComplementRowStartsBelowItsColumn)
{
    const ViewGeometry g = viewGeometry(130, DisplayView::DoubleStrand, 0);
    EXPECT_EQ(displayToSequence(75, g), 0) << "start of the complement row";
    EXPECT_EQ(displayToSequence(75 + 7 + 12, g), 11);
    EXPECT_EQ(displayToSequence(150, g), 60) << "the empty line after the block";
    EXPECT_EQ(displayToSequence(152 + 7 + 4, g), 64) << "row 1 keeps its mapping";
}

TEST(SequenceToDisplay, RoundTripsThroughTheMapping)
{
    for (std::size_t n : {std::size_t{130}, std::size_t{100021}, std::size_t{1000000}}) {
        const std::u16string dna = randomBases(n, 9);
        for (DisplayView d :
             {DisplayView::SingleStrand, DisplayView::DoubleStrand, DisplayView::Translation}) {
            const ViewGeometry g = viewGeometry(n, d, 0);
            const std::u16string text = BuildTranslationText(dna, d, 0);
            for (std::ptrdiff_t s = 0; s < static_cast<std::ptrdiff_t>(n); ++s) {
                const std::ptrdiff_t off = sequenceToDisplay(s, g);
                ASSERT_EQ(text[static_cast<std::size_t>(off)], dna[static_cast<std::size_t>(s)])
                    << n << " bases, view " << static_cast<int>(d) << ", offset " << s;
                ASSERT_EQ(displayToSequence(off, g), s) << n << " bases, offset " << s;
            }
        }
    }
}

TEST(FindInAminoAcidView, HeaderWordsAreMasked)
{
    const std::u16string memo = aminoAcidViewText(u"ATGGCCATTGTA", 0);
    const std::size_t m = memo.find(u'M');
    const std::size_t two = memo.find(u'2');
    const std::size_t gt = memo.find(u'>', 1);
    ASSERT_EQ(memo, u">frame1\r\nMAIV\r\n>frame2\r\nWPL\r\n>frame3\r\nGHC\r\n");
    FindState state;
    state.reset();
    EXPECT_FALSE(pressFindProtein(state, 0, memo, u"ame").found);
    EXPECT_EQ(state.LastCursorPos, 0) << "a miss leaves the wrap's start";

    state.reset();
    FindHit hit = pressFindProtein(state, 0, memo, u"m");
    EXPECT_EQ(hit.start, static_cast<std::ptrdiff_t>(m));
    EXPECT_EQ(hit.length, 1);

    state.reset();
    hit = pressFindProtein(state, 0, memo, u"2");
    EXPECT_EQ(hit.start, static_cast<std::ptrdiff_t>(two));

    state.reset();
    hit = pressFindProtein(state, 1, memo, u">");
    EXPECT_EQ(hit.start, static_cast<std::ptrdiff_t>(gt));
    hit = pressFindProtein(state, hit.start, memo, u"WPL");
    EXPECT_EQ(hit.start, static_cast<std::ptrdiff_t>(memo.find(u"WPL")));
    EXPECT_EQ(hit.length, 3);
}

TEST(FindInAminoAcidView, SearchesTheEditedMemo)
{
    // Edits made with Read only unchecked are searched; a header typed in capitals is lowered
    // before the mask, so it is masked too, while "frame" without ">" is plain text.
    const std::u16string memo = u">FRAME1\r\nMAIV frame\r\n";
    FindState state;
    state.reset();
    const FindHit hit = pressFindProtein(state, 0, memo, u"FRAME");
    ASSERT_TRUE(hit.found);
    EXPECT_EQ(hit.start, 14);
    EXPECT_EQ(hit.length, 5);
    // The only hit found again through the wrap.
    EXPECT_EQ(pressFindProtein(state, hit.start, memo, u"frame").start, 14);
}

} // namespace
