#include "translate/layout.h"

#include "sequence/geneticcode.h"
#include "sequence/transforms.h"

#include <algorithm>
#include <cstring>

namespace helixor {
namespace {

constexpr std::size_t lineUnits = static_cast<std::size_t>(positionsPerLine);
constexpr std::size_t groupUnits = 10;

int normalFrame(int frame)
{
    return std::clamp(frame, 0, 3);
}

int rowsPerBlockOf(DisplayView display, int frame)
{
    if (display == DisplayView::SingleStrand)
        return 1;
    if (display == DisplayView::Translation && normalFrame(frame) == 0)
        return 4;
    return 2;
}

std::ptrdiff_t digitsOf(std::size_t value)
{
    std::ptrdiff_t digits = 1;
    while (value >= 10) {
        value /= 10;
        ++digits;
    }
    return digits;
}

// Length of TranslateFrame(text of n units, frame, aligned): frame-1 leading blanks, then
// three units for every complete codon.
std::size_t alignedLength(std::size_t n, int frame)
{
    const auto f = static_cast<std::size_t>(frame);
    const std::size_t codons = n >= f + 2 ? (n - f - 2) / 3 + 1 : 0;
    return (f - 1) + 3 * codons;
}

// The reading frame shown by row `row` (0-based) of a Translation view, 0 for a DNA row.
int frameOfRow(DisplayView display, int frame, int row)
{
    if (display != DisplayView::Translation || row == 0)
        return 0;
    return frame == 0 ? row : frame;
}

// Writes `value` right-aligned in `width` units.
char16_t* writeLabel(char16_t* out, std::size_t value, std::ptrdiff_t width)
{
    char16_t* end = out + width;
    std::fill(out, end, u' ');
    char16_t* o = end;
    do {
        *--o = static_cast<char16_t>(u'0' + value % 10);
        value /= 10;
    } while (value != 0 && o != out);
    return end;
}

// One line of a block: the positions [first, end) of `row`, in groups of ten, each complete
// group followed by a blank; positions the row does not reach give no units, their group
// blanks are still written. `row` holds the positions from `origin` on.
char16_t* writeLine(char16_t* o, std::u16string_view row, std::size_t origin, std::size_t first,
                    std::size_t end)
{
    const std::size_t rowEnd = origin + row.size();
    *o++ = u' ';
    *o++ = u' ';
    for (std::size_t k = first; k < end; k += groupUnits) {
        const std::size_t group = std::min(groupUnits, end - k);
        const std::size_t have = rowEnd > k ? std::min(group, rowEnd - k) : 0;
        if (have == groupUnits)
            std::memcpy(o, row.data() + (k - origin), groupUnits * sizeof(char16_t));
        else if (have != 0)
            std::memcpy(o, row.data() + (k - origin), have * sizeof(char16_t));
        o += have;
        if (group == groupUnits)
            *o++ = u' ';
    }
    *o++ = u'\r';
    *o++ = u'\n';
    return o;
}

// The same for a translation row, written from the compact translation of `frame`: the
// aligned text (frame-1 blanks, then two blanks and the letter of each codon) is never built.
// `protein` translates the sequence from `origin` on (a multiple of 3, so in the same frame);
// the aligned row of the whole sequence is `rowLength` units long.
char16_t* writeTranslationLine(char16_t* o, std::u16string_view protein, std::size_t origin,
                               int frame, std::size_t rowLength, std::size_t first, std::size_t end)
{
    const auto f = static_cast<std::size_t>(frame);
    *o++ = u' ';
    *o++ = u' ';
    for (std::size_t k = first; k < end; k += groupUnits) {
        const std::size_t group = std::min(groupUnits, end - k);
        const std::size_t have = rowLength > k ? std::min(group, rowLength - k) : 0;
        std::fill_n(o, have, u' ');
        // A codon's letter stands at its third base: 0-based positions f+1, f+4, ...
        std::size_t at = std::max(k, f + 1);
        at += (3 - (at - (f + 1)) % 3) % 3;
        for (; at < k + have; at += 3)
            o[at - k] = protein[(at - origin - f - 1) / 3];
        o += have;
        if (group == groupUnits)
            *o++ = u' ';
    }
    *o++ = u'\r';
    *o++ = u'\n';
    return o;
}

// The laid-out text of one sequence, written block by block. Each run of blocks lays out its
// complement and translation rows from its own stretch of the sequence: a run starts at a
// block start, a multiple of 60 and so of 3, so every frame keeps its codons; a codon whose
// bases straddle the run's start belongs to the run that shows its letter.
class BlockWriter {
public:
    BlockWriter(std::u16string_view dna, DisplayView display, int frame)
        : dna_(dna), display_(display), frame_(normalFrame(frame)),
          geometry_(viewGeometry(dna.size(), display, frame_)),
          rows_(static_cast<std::size_t>(geometry_.rowsPerBlock))
    {
        for (std::size_t r = 1; r < rows_; ++r) {
            const int rowFrame = frameOfRow(display_, frame_, static_cast<int>(r));
            rowLength_[r] = rowFrame == 0 ? dna.size() : alignedLength(dna.size(), rowFrame);
        }
    }

    std::size_t blockCount() const { return (dna_.size() + lineUnits - 1) / lineUnits; }
    // Room enough for the text of `blocks` blocks.
    std::size_t bound(std::size_t blocks) const
    {
        return blocks * static_cast<std::size_t>(geometry_.blockStride);
    }

    // Writes the blocks [firstBlock, endBlock) at `o` and returns the end of what it wrote.
    char16_t* write(char16_t* o, std::size_t firstBlock, std::size_t endBlock)
    {
        const std::size_t n = dna_.size();
        const std::size_t start = firstBlock * lineUnits;
        const std::size_t stop = std::min(endBlock * lineUnits, n);
        if (start >= stop)
            return o;

        // Row 1 is the sequence itself; the complement row is laid out from the complement, a
        // translation row from the frame's compact translation (a third of the aligned size),
        // from the codon whose letter can stand first in the run: it may start up to two
        // bases before the run, so the translation starts a codon early.
        const std::size_t codonStart = start >= 3 ? start - 3 : 0;
        std::array<std::size_t, 4> origin{};
        for (std::size_t r = 1; r < rows_; ++r) {
            const int rowFrame = frameOfRow(display_, frame_, static_cast<int>(r));
            if (rowFrame == 0) {
                derived_[r] = Complement(dna_.substr(start, stop - start));
                origin[r] = start;
            } else {
                derived_[r] =
                    TranslateFrame(dna_.substr(codonStart, stop - codonStart), rowFrame, false);
                origin[r] = codonStart;
            }
        }

        const auto label = static_cast<std::size_t>(geometry_.labelWidth);
        for (std::size_t first = start; first < stop; first += lineUnits) {
            const std::size_t end = std::min(first + lineUnits, n);
            const std::size_t pos = first + 1;
            for (std::size_t r = 0; r < rows_; ++r) {
                const int rowFrame = frameOfRow(display_, frame_, static_cast<int>(r));
                if (r == 0) {
                    o = writeLabel(o, pos, geometry_.labelWidth);
                    o = writeLine(o, dna_, 0, first, end);
                } else if (rowFrame == 0) {
                    o = std::fill_n(o, label, u' '); // the complement row
                    o = writeLine(o, derived_[r], origin[r], first, end);
                } else {
                    // The codon whose letter can stand first on the line.
                    o = writeLabel(o, pos / 3 + ((pos == 1 || rowFrame == 1) ? 1 : 0),
                                   geometry_.labelWidth);
                    o = writeTranslationLine(o, derived_[r], origin[r], rowFrame, rowLength_[r],
                                             first, end);
                }
            }
            if (rows_ > 1 && end < n) {
                *o++ = u'\r';
                *o++ = u'\n';
            }
        }
        return o;
    }

private:
    std::u16string_view dna_;
    DisplayView display_;
    int frame_;
    ViewGeometry geometry_;
    std::size_t rows_;
    std::array<std::size_t, 4> rowLength_{}; // of the whole sequence's aligned rows
    std::array<std::u16string, 4> derived_;  // the rows of the run being written
};

// Blocks laid out at a time by BuildTranslationText: the derived rows of a run stay small.
constexpr std::size_t blocksPerRun = 1024;

} // namespace

ViewGeometry viewGeometry(std::size_t sequenceLength, DisplayView display, int frame)
{
    frame = normalFrame(frame);
    ViewGeometry g;
    g.rowsPerBlock = rowsPerBlockOf(display, frame);
    const std::size_t n = sequenceLength;
    const std::size_t lastStart = n == 0 ? 0 : (n - 1) / lineUnits * lineUnits;
    // Row 1 carries the largest label: the position of the last block's first base.
    g.labelWidth = std::max(minimumLabelWidth, digitsOf(lastStart + 1));
    g.lineLength = g.labelWidth + 2 + positionsPerLine + 6 + 2;
    g.blockStride = g.rowsPerBlock * g.lineLength + (g.rowsPerBlock > 1 ? 2 : 0);
    g.sequenceLength = static_cast<std::ptrdiff_t>(n);
    g.lastBlock = static_cast<std::ptrdiff_t>(lastStart / lineUnits);
    g.lastBlockOffset = g.lastBlock * g.blockStride;
    if (n == 0)
        return g;
    const std::size_t blanks = n / groupUnits - lastStart / groupUnits;
    for (int r = 0; r < g.rowsPerBlock; ++r) {
        const int rowFrame = frameOfRow(display, frame, r);
        const std::size_t rowLength = rowFrame == 0 ? n : std::min(alignedLength(n, rowFrame), n);
        const std::size_t units = rowLength > lastStart ? rowLength - lastStart : 0;
        g.lastBlockLines[static_cast<std::size_t>(r)] =
            g.labelWidth + 2 + static_cast<std::ptrdiff_t>(units + blanks) + 2;
        // Positions of the block before the last that this row does not reach.
        if (lastStart > 0 && rowLength < lastStart)
            g.lastBlockOffset -=
                static_cast<std::ptrdiff_t>(lastStart - std::max(rowLength, lastStart - lineUnits));
    }
    return g;
}

std::u16string BuildTranslationText(std::u16string_view dna, DisplayView display, int frame)
{
    if (display == DisplayView::AminoAcidsOnly)
        return aminoAcidViewText(dna, frame);
    if (dna.empty())
        return {};
    BlockWriter writer(dna, display, frame);
    const std::size_t blocks = writer.blockCount();
    // Written once into room for the whole text, then trimmed.
    std::u16string text(writer.bound(blocks), u'\0');
    char16_t* const begin = text.data();
    char16_t* o = begin;
    for (std::size_t b = 0; b < blocks; b += blocksPerRun)
        o = writer.write(o, b, std::min(b + blocksPerRun, blocks));
    text.resize(static_cast<std::size_t>(o - begin));
    return text;
}

void layOutTranslationText(std::u16string_view dna, DisplayView display, int frame,
                           std::size_t blocksPerPiece,
                           const std::function<void(std::u16string_view)>& sink)
{
    if (display == DisplayView::AminoAcidsOnly) {
        sink(aminoAcidViewText(dna, frame));
        return;
    }
    if (dna.empty())
        return;
    blocksPerPiece = std::max<std::size_t>(blocksPerPiece, 1);
    BlockWriter writer(dna, display, frame);
    const std::size_t blocks = writer.blockCount();
    std::u16string piece(writer.bound(std::min(blocksPerPiece, blocks)), u'\0');
    for (std::size_t b = 0; b < blocks; b += blocksPerPiece) {
        const char16_t* end = writer.write(piece.data(), b, std::min(b + blocksPerPiece, blocks));
        sink(std::u16string_view(piece.data(), static_cast<std::size_t>(end - piece.data())));
    }
}

void appendTranslationBlocks(std::u16string_view dna, DisplayView display, int frame,
                             std::size_t firstBlock, std::size_t endBlock, std::u16string& out)
{
    if (display == DisplayView::AminoAcidsOnly || dna.empty())
        return;
    BlockWriter writer(dna, display, frame);
    endBlock = std::min(endBlock, writer.blockCount());
    if (firstBlock >= endBlock)
        return;
    const std::size_t old = out.size();
    out.resize(old + writer.bound(endBlock - firstBlock));
    const char16_t* end = writer.write(out.data() + old, firstBlock, endBlock);
    out.resize(static_cast<std::size_t>(end - out.data()));
}

std::u16string aminoAcidViewText(std::u16string_view dna, int frame)
{
    frame = normalFrame(frame);
    const int firstFrame = frame == 0 ? 1 : frame;
    const int lastFrame = frame == 0 ? 3 : frame;
    std::array<std::u16string, 3> protein;
    std::size_t size = 0;
    for (int f = firstFrame; f <= lastFrame; ++f) {
        protein[static_cast<std::size_t>(f - 1)] = TranslateFrame(dna, f, false);
        size += 6 + 1 + 2 + protein[static_cast<std::size_t>(f - 1)].size() + 2;
    }
    std::u16string text;
    text.reserve(size);
    for (int f = firstFrame; f <= lastFrame; ++f) {
        text += u">frame";
        text += static_cast<char16_t>(u'0' + f);
        text += u"\r\n";
        text += protein[static_cast<std::size_t>(f - 1)];
        text += u"\r\n";
    }
    return text;
}

} // namespace helixor
