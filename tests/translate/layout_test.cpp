/*
 * Checks the laid-out sequence text: BuildTranslationText for every view, layOutTranslationText
 * handing the same text out in pieces of whole blocks, viewGeometry's row and block sizes, and
 * aminoAcidViewText's per-frame records. The main check compares against referenceLayout, which
 * writes each block of 60 bases as its rows. Each row is a right-aligned label, two blanks, the
 * bases or translation units with a blank after every tenth position, and CR LF. linesOf splits
 * the results on CR LF so that labels and line lengths can be checked one by one.
 */
#include "translate/layout.h"

#include "sequence/geneticcode.h"
#include "sequence/transforms.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using namespace helixor;

// Seeded, so each length gets the same bases on every run.
std::u16string randomBases(std::size_t n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::u16string s(n, u'A');
    for (char16_t& u : s)
        u = u"ACGT"[rng() % 4];
    return s;
}

// Splits only on CR LF and drops it. The text must be empty or end in CR LF, which the check on
// start reports, and an empty text gives no lines.
std::vector<std::u16string> linesOf(const std::u16string& text)
{
    std::vector<std::u16string> lines;
    std::size_t start = 0;
    for (std::size_t at = text.find(u"\r\n"); at != std::u16string::npos;
         at = text.find(u"\r\n", start)) {
        lines.push_back(text.substr(start, at - start));
        start = at + 2;
    }
    EXPECT_EQ(start, text.size()) << "text does not end in CR LF";
    return lines;
}

// The label column is the first five units, or six for the labels that long sequences widen.
std::u16string labelOf(const std::u16string& line, std::size_t width = 5)
{
    return line.substr(0, width);
}

// The layout written out step by step, piece by piece, with a label width of `width`.
std::u16string referenceLayout(std::u16string_view dna, DisplayView d, int f, std::size_t width)
{
    const std::size_t n = dna.size();
    // Row 0 is the sequence. DoubleStrand adds its complement, and Translation adds one translated
    // row per frame, all three when f is 0.
    std::vector<std::u16string> rows{std::u16string(dna)};
    if (d == DisplayView::DoubleStrand)
        rows.push_back(Complement(dna));
    if (d == DisplayView::Translation) {
        if (f == 0)
            for (int k = 1; k <= 3; ++k)
                rows.push_back(TranslateFrame(dna, k, true));
        else
            rows.push_back(TranslateFrame(dna, f, true));
    }
    // Right-aligns a number in width units. A number wider than width gets no padding and is not
    // cut, because std::min keeps the blank count from wrapping below zero. With width 5, 61 gives
    // three blanks and then 61.
    auto padded = [width](std::size_t v) {
        std::u16string digits;
        for (char c : std::to_string(v))
            digits.push_back(static_cast<char16_t>(c));
        return std::u16string(width - std::min(width, digits.size()), u' ') + digits;
    };
    std::u16string out;
    for (std::size_t pos = 1; pos <= n; pos += 60) {
        for (std::size_t r = 0; r < rows.size(); ++r) {
            if (r == 0)
                out += padded(pos);
            else if (d == DisplayView::DoubleStrand)
                out += std::u16string(width, u' ');
            else {
                // The first translation row in the all-frames view, or the only row in frame 1,
                // counts one more. For the block at 61, frame 1 gives 61 / 3 + 1 = 21 and frames 2
                // and 3 give 20. The block at 1 gives 1 for every frame because of the pos == 1
                // case.
                const bool frameOne = (f == 0 && r == 1) || f == 1;
                out += padded(pos / 3 + ((pos == 1 || frameOne) ? 1 : 0));
            }
            out += u"  ";
            // Each line holds up to 60 positions. Translated rows are indexed by base position, so
            // unit k sits under base k. A row shorter than k adds nothing there, but the group
            // blank after each tenth position is still written, even after the sixtieth.
            for (std::size_t k = pos; k <= std::min(pos + 59, n); ++k) {
                if (rows[r].size() >= k)
                    out += rows[r][k - 1];
                if (k % 10 == 0)
                    out += u' ';
            }
            out += u"\r\n";
        }
        // Views with more than one row put an empty line between blocks, but not after the last
        // block.
        if (rows.size() > 1 && pos + 59 < n)
            out += u"\r\n";
    }
    return out;
}

struct ViewChoice {
    DisplayView display;
    int frame;
};
const ViewChoice laidOutViews[] = {
    {DisplayView::SingleStrand, 0}, {DisplayView::DoubleStrand, 0}, {DisplayView::Translation, 0},
    {DisplayView::Translation, 1},  {DisplayView::Translation, 2},  {DisplayView::Translation, 3},
};

TEST(BuildTranslationText, TwelveBases)
{
    const std::u16string dna = u"ATGGCCATTGTA";
    // Twelve bases give a label of five, two blanks, ten bases, the group blank, then two bases
    // with no blank after them, since 12 is not a multiple of ten.
    EXPECT_EQ(BuildTranslationText(dna, DisplayView::SingleStrand, 0), u"    1  ATGGCCATTG TA\r\n");
    EXPECT_EQ(BuildTranslationText(dna, DisplayView::Translation, 1), u"    1  ATGGCCATTG TA\r\n"
                                                                      u"    1    M  A  I   V\r\n");
    EXPECT_EQ(BuildTranslationText(dna, DisplayView::DoubleStrand, 0), u"    1  ATGGCCATTG TA\r\n"
                                                                       u"       TACCGGTAAC AT\r\n");
    // Frame 3: two leading blanks, codons GGC CAT TGT; the group blank after position 10.
    EXPECT_EQ(BuildTranslationText(dna, DisplayView::Translation, 3), u"    1  ATGGCCATTG TA\r\n"
                                                                      u"    1      G  H   C\r\n");
}

TEST(BuildTranslationText, DoubleStrandSeventyBases)
{
    const std::u16string dna = randomBases(70, 1);
    const auto lines = linesOf(BuildTranslationText(dna, DisplayView::DoubleStrand, 0));
    // 70 bases make two blocks of two rows, with one empty line between them.
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(labelOf(lines[0]), u"    1");
    EXPECT_EQ(labelOf(lines[1]), u"     ");
    EXPECT_EQ(lines[2], u"");
    EXPECT_EQ(lines[3], u"   61  " + dna.substr(60) + u" ");
    EXPECT_EQ(lines[4], u"       " + Complement(dna.substr(60)) + u" ");
    // Five label units, two blanks, sixty bases and six group blanks make 73.
    EXPECT_EQ(lines[0].size(), 73u); // 75 with its CR LF
}

TEST(BuildTranslationText, TranslationLabels)
{
    const std::u16string dna = randomBases(130, 2);
    const auto all = linesOf(BuildTranslationText(dna, DisplayView::Translation, 0));
    ASSERT_EQ(all.size(), 14u); // three blocks of four lines, two empty lines between
    // Translation row labels are the block start divided by three, plus one for frame 1: 61 gives
    // 21, 20, 20 and 121 gives 41, 40, 40.
    const std::vector<std::u16string> expected = {u"    1", u"    1", u"    1", u"    1", u"",
                                                  u"   61", u"   21", u"   20", u"   20", u"",
                                                  u"  121", u"   41", u"   40", u"   40"};
    for (std::size_t i = 0; i < all.size(); ++i)
        EXPECT_EQ(labelOf(all[i]), expected[i]) << "line " << i;

    // Frame 2 alone gives two rows per block, so its row sits at indices 1, 4 and 7.
    const auto frame2 = linesOf(BuildTranslationText(dna, DisplayView::Translation, 2));
    ASSERT_EQ(frame2.size(), 8u);
    EXPECT_EQ(labelOf(frame2[1]), u"    1");
    EXPECT_EQ(labelOf(frame2[4]), u"   20");
    EXPECT_EQ(labelOf(frame2[7]), u"   40");
}

TEST(BuildTranslationText, EmptySequenceGivesEmptyText)
{
    for (const ViewChoice& v : laidOutViews)
        EXPECT_EQ(BuildTranslationText(u"", v.display, v.frame), u"");
}

// Every view at the lengths where lines, groups and blocks begin and end, and where a codon
// is incomplete, against the step-by-step layout; below 100021 bases with labels of five.
TEST(BuildTranslationText, MatchesStepByStepLayout)
{
    // 100020 is sixty times 1667, so its last block starts at 99961 and its labels still fit in
    // five units.
    const std::size_t lengths[] = {1,  2,  3,   4,   9,   10,  11,  59,    60,
                                   61, 62, 119, 120, 121, 130, 600, 100020};
    for (std::size_t n : lengths) {
        const std::u16string dna = randomBases(n, static_cast<unsigned>(n));
        for (const ViewChoice& v : laidOutViews) {
            ASSERT_EQ(BuildTranslationText(dna, v.display, v.frame),
                      referenceLayout(dna, v.display, v.frame, 5))
                << n << " bases, view " << static_cast<int>(v.display) << ", frame " << v.frame;
        }
    }
}

TEST(BuildTranslationText, NonBaseLettersKeepTheirPlaces)
{
    // The layout takes the sequence as given; letters the code does not know translate to ?.
    const std::u16string dna = u"ATGNNNacgRYK";
    // Codons NNN and RYK become ?, while lowercase acg still reads as T.
    EXPECT_EQ(BuildTranslationText(dna, DisplayView::Translation, 1), u"    1  ATGNNNacgR YK\r\n"
                                                                      u"    1    M  ?  T   ?\r\n");
}

// Positions of six digits widen the label of every line of the text, so that no position is
// cut; the search reads the same width from viewGeometry.
TEST(BuildTranslationText, LongSequencesWidenEveryLabel)
{
    // 100021 is the first length whose last block starts at a six-digit position.
    for (std::size_t n : {std::size_t{100021}, std::size_t{1000000}}) {
        const std::u16string dna = randomBases(n, 3);
        for (const ViewChoice& v : laidOutViews) {
            const std::u16string text = BuildTranslationText(dna, v.display, v.frame);
            ASSERT_EQ(text, referenceLayout(dna, v.display, v.frame, 6))
                << n << " bases, view " << static_cast<int>(v.display) << ", frame " << v.frame;
            EXPECT_EQ(viewGeometry(n, v.display, v.frame).labelWidth, 6);
        }
        const auto lines = linesOf(BuildTranslationText(dna, DisplayView::SingleStrand, 0));
        EXPECT_EQ(labelOf(lines.front(), 6), u"     1");
        // One more label unit than the 73 of a first line with a five-wide label.
        EXPECT_EQ(lines.front().size(), 74u);
    }
    const auto lines =
        linesOf(BuildTranslationText(randomBases(100021, 4), DisplayView::SingleStrand, 0));
    // The last block holds base 100021 alone: six label units, two blanks, then that base at index
    // 8.
    EXPECT_EQ(lines.back(), u"100021  " + std::u16string(1, lines.back()[8]));
    EXPECT_EQ(labelOf(lines[lines.size() - 2], 6), u" 99961");
}

// The text handed out in pieces is the whole text: every piece size, down to one block, at
// lengths where a codon, a line or the frame-3 row of the block before the last straddles a
// piece's end; letters the code does not know included.
TEST(LayOutTranslationText, PiecesMakeTheWholeText)
{
    std::vector<std::size_t> lengths;
    for (std::size_t n = 1; n <= 250; ++n)
        lengths.push_back(n);
    for (std::size_t n : {421, 1200, 1201, 6002, 100021})
        lengths.push_back(n);
    for (std::size_t n : lengths) {
        std::u16string dna = randomBases(n, static_cast<unsigned>(n) + 7);
        if (n % 5 == 0)
            dna[n / 2] = u'N';
        // Blocks of 60 bases, rounded up. Every fifth length gets an N in the middle, so unknown
        // codons also cross piece ends.
        const std::size_t blocks = (n + 59) / 60;
        for (const ViewChoice& v : laidOutViews) {
            const std::u16string whole = BuildTranslationText(dna, v.display, v.frame);
            // 0 blocks per piece is expected to act as one, as step below shows.
            for (std::size_t perPiece : {0, 1, 2, 3, 7, 1000}) {
                std::u16string joined;
                std::size_t pieces = 0;
                bool piecesEndLines = true;
                layOutTranslationText(
                    dna, v.display, v.frame, perPiece, [&](std::u16string_view piece) {
                        joined += piece;
                        ++pieces;
                        // Each piece must end in CR LF, so no line is cut between pieces.
                        piecesEndLines = piecesEndLines && piece.size() >= 2 &&
                                         piece.substr(piece.size() - 2) == u"\r\n";
                    });
                SCOPED_TRACE(testing::Message()
                             << n << " bases, view " << static_cast<int>(v.display) << ", frame "
                             << v.frame << ", " << perPiece << " blocks per piece");
                ASSERT_EQ(joined, whole);
                const std::size_t step = std::max<std::size_t>(perPiece, 1);
                // Pieces are whole groups of step blocks, and the last group may be short. 421
                // bases make 8 blocks, and 3 blocks per piece gives 3 pieces.
                EXPECT_EQ(pieces, (blocks + step - 1) / step);
                EXPECT_TRUE(piecesEndLines);
            }
        }
    }
}

TEST(LayOutTranslationText, EmptyAndAminoAcidViews)
{
    std::vector<std::u16string> pieces;
    const auto collect = [&](std::u16string_view piece) { pieces.emplace_back(piece); };
    // For an empty sequence the callback is not called at all. The amino-acid view comes as one
    // piece equal to aminoAcidViewText.
    layOutTranslationText(u"", DisplayView::Translation, 0, 1, collect);
    EXPECT_TRUE(pieces.empty());
    layOutTranslationText(u"ATGGCCATTGTA", DisplayView::AminoAcidsOnly, 0, 1, collect);
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_EQ(pieces[0], aminoAcidViewText(u"ATGGCCATTGTA", 0));
}

struct GeometryCase {
    std::size_t n;
    DisplayView display;
    int frame;
    int rows;
    std::ptrdiff_t labelWidth;
    std::ptrdiff_t lineLength;
    std::ptrdiff_t blockStride;
};

TEST(ViewGeometry, RowsWidthsAndStrides)
{
    // lineLength is label, two blanks, sixty units, six group blanks and CR LF: 5 + 2 + 60 + 6 + 2
    // = 75. blockStride is rows times lineLength, plus 2 for the empty line between blocks when
    // there is more than one row, so 4 × 75 + 2 = 302. A frame given with SingleStrand still gives
    // one row, and 1000021 widens labels to seven.
    const GeometryCase cases[] = {
        {130, DisplayView::SingleStrand, 0, 1, 5, 75, 75},
        {130, DisplayView::SingleStrand, 2, 1, 5, 75, 75},
        {130, DisplayView::DoubleStrand, 0, 2, 5, 75, 152},
        {130, DisplayView::Translation, 0, 4, 5, 75, 302},
        {130, DisplayView::Translation, 2, 2, 5, 75, 152},
        {0, DisplayView::Translation, 0, 4, 5, 75, 302},
        {100020, DisplayView::SingleStrand, 0, 1, 5, 75, 75},
        {100021, DisplayView::SingleStrand, 0, 1, 6, 76, 76},
        {1000000, DisplayView::Translation, 0, 4, 6, 76, 306},
        {1000021, DisplayView::DoubleStrand, 0, 2, 7, 77, 156},
    };
    for (const GeometryCase& c : cases) {
        const ViewGeometry g = viewGeometry(c.n, c.display, c.frame);
        SCOPED_TRACE(testing::Message() << c.n << " bases, view " << static_cast<int>(c.display)
                                        << ", frame " << c.frame);
        EXPECT_EQ(g.rowsPerBlock, c.rows);
        EXPECT_EQ(g.labelWidth, c.labelWidth);
        EXPECT_EQ(g.lineLength, c.lineLength);
        EXPECT_EQ(g.blockStride, c.blockStride);
    }
}

TEST(ViewGeometry, LastBlockLinesMatchTheText)
{
    for (std::size_t n : {1, 2, 3, 4, 5, 59, 60, 61, 62, 63, 70, 119, 120, 121, 122}) {
        const std::u16string dna = randomBases(n, 5);
        for (const ViewChoice& v : laidOutViews) {
            const ViewGeometry g = viewGeometry(n, v.display, v.frame);
            const auto lines = linesOf(BuildTranslationText(dna, v.display, v.frame));
            const auto rows = static_cast<std::size_t>(g.rowsPerBlock);
            ASSERT_GE(lines.size(), rows);
            // lastBlockLines holds the length of each row of the last block including its CR LF,
            // hence the + 2 on the lines linesOf splits off.
            for (std::size_t r = 0; r < rows; ++r)
                EXPECT_EQ(g.lastBlockLines[r],
                          static_cast<std::ptrdiff_t>(lines[lines.size() - rows + r].size() + 2))
                    << n << " bases, view " << static_cast<int>(v.display) << ", frame " << v.frame
                    << ", row " << r;
        }
    }
}

TEST(AminoAcidViewText, FastaPerFrame)
{
    const std::u16string dna = u"ATGGCCATTGTA";
    // Each frame is a >frameN header line followed by its protein line. Frame 0 gives all three
    // frames, and an empty sequence leaves the protein lines empty.
    EXPECT_EQ(aminoAcidViewText(dna, 0),
              u">frame1\r\nMAIV\r\n>frame2\r\nWPL\r\n>frame3\r\nGHC\r\n");
    EXPECT_EQ(aminoAcidViewText(dna, 2), u">frame2\r\nWPL\r\n");
    EXPECT_EQ(aminoAcidViewText(u"", 0), u">frame1\r\n\r\n>frame2\r\n\r\n>frame3\r\n\r\n");
    EXPECT_EQ(aminoAcidViewText(u"", 1), u">frame1\r\n\r\n");
    // BuildTranslationText in the amino-acid view gives the same record as aminoAcidViewText does
    // for that frame.
    EXPECT_EQ(BuildTranslationText(dna, DisplayView::AminoAcidsOnly, 3), u">frame3\r\nGHC\r\n");
}

} // namespace
