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
// blanks are still written.
char16_t* writeLine(char16_t* o, std::u16string_view row, std::size_t first, std::size_t end)
{
    *o++ = u' ';
    *o++ = u' ';
    for (std::size_t k = first; k < end; k += groupUnits) {
        const std::size_t group = std::min(groupUnits, end - k);
        const std::size_t have = row.size() > k ? std::min(group, row.size() - k) : 0;
        if (have == groupUnits)
            std::memcpy(o, row.data() + k, groupUnits * sizeof(char16_t));
        else if (have != 0)
            std::memcpy(o, row.data() + k, have * sizeof(char16_t));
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
char16_t* writeTranslationLine(char16_t* o, std::u16string_view protein, int frame,
                               std::size_t first, std::size_t end)
{
    const auto f = static_cast<std::size_t>(frame);
    const std::size_t rowLength = (f - 1) + 3 * protein.size();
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
            o[at - k] = protein[(at - f - 1) / 3];
        o += have;
        if (group == groupUnits)
            *o++ = u' ';
    }
    *o++ = u'\r';
    *o++ = u'\n';
    return o;
}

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
    const std::size_t n = dna.size();
    if (n == 0)
        return {};
    frame = normalFrame(frame);
    const ViewGeometry g = viewGeometry(n, display, frame);
    const auto rows = static_cast<std::size_t>(g.rowsPerBlock);

    // Row 1 is the sequence itself; the complement row is laid out from the complement, a
    // translation row from the frame's compact translation (a third of the aligned size).
    std::array<std::u16string, 4> derived;
    std::array<std::u16string_view, 4> rowText{dna};
    for (std::size_t r = 1; r < rows; ++r) {
        const int rowFrame = frameOfRow(display, frame, static_cast<int>(r));
        derived[r] = rowFrame == 0 ? Complement(dna) : TranslateFrame(dna, rowFrame, false);
        rowText[r] = derived[r];
    }

    // Worst case: every row as long as the sequence, a label, two blanks and CR LF per line,
    // the separating empty lines; the text is written into it once and trimmed.
    const auto label = static_cast<std::size_t>(g.labelWidth);
    const std::size_t bound =
        rows * (n + n / groupUnits + (n / lineUnits + 1) * (label + 6) + 7) + 1;
    std::u16string text(bound, u'\0');
    char16_t* const begin = text.data();
    char16_t* o = begin;
    for (std::size_t first = 0; first < n; first += lineUnits) {
        const std::size_t end = std::min(first + lineUnits, n);
        const std::size_t pos = first + 1;
        for (std::size_t r = 0; r < rows; ++r) {
            const int rowFrame = frameOfRow(display, frame, static_cast<int>(r));
            if (r == 0) {
                o = writeLabel(o, pos, g.labelWidth);
            } else if (rowFrame == 0) {
                o = std::fill_n(o, label, u' '); // the complement row
            } else {
                // The codon whose letter can stand first on the line.
                o = writeLabel(o, pos / 3 + ((pos == 1 || rowFrame == 1) ? 1 : 0), g.labelWidth);
            }
            o = rowFrame == 0 ? writeLine(o, rowText[r], first, end)
                              : writeTranslationLine(o, rowText[r], rowFrame, first, end);
        }
        if (rows > 1 && end < n) {
            *o++ = u'\r';
            *o++ = u'\n';
        }
    }
    text.resize(static_cast<std::size_t>(o - begin));
    return text;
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
