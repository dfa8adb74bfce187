#include "translate/viewsearch.h"

#include "sequence/casemap.h"

#include <algorithm>

namespace helixor {
namespace {

// Sequence offset of the base at column `col` of a line that shows the block starting at
// sequence offset `blockStart`; every eleventh column is a group blank, which stands for the
// base after it. Past the line's last base it is the next block's first.
std::ptrdiff_t baseAtColumn(std::ptrdiff_t blockStart, std::ptrdiff_t col)
{
    col = std::max<std::ptrdiff_t>(col, 0);
    return blockStart + std::min(col - col / 11, positionsPerLine);
}

} // namespace

void viewSearchCommonStart(FindState& state, std::ptrdiff_t selStart)
{
    captureCaret(state, selStart);
}

std::ptrdiff_t displayToSequence(std::ptrdiff_t displayOffset, const ViewGeometry& g)
{
    const std::ptrdiff_t offset = std::max<std::ptrdiff_t>(displayOffset, 0);
    const std::ptrdiff_t textStart = g.labelWidth + 2;

    if (offset < g.lastBlockOffset) {
        const std::ptrdiff_t block = offset / g.blockStride;
        const std::ptrdiff_t blockStart = block * positionsPerLine;
        const std::ptrdiff_t within = offset % g.blockStride;
        if (within >= g.rowsPerBlock * g.lineLength) // the empty line after the block
            return blockStart + positionsPerLine;
        // A short last row just before the last block only ends earlier: the columns of its
        // line stay where they are.
        return baseAtColumn(blockStart, within % g.lineLength - textStart);
    }
    // The last block's lines are as long as what they show.
    const std::ptrdiff_t blockStart = g.lastBlock * positionsPerLine;
    std::ptrdiff_t within = offset - g.lastBlockOffset;
    for (int r = 0; r < g.rowsPerBlock; ++r) {
        const std::ptrdiff_t line = g.lastBlockLines[static_cast<std::size_t>(r)];
        if (within < line)
            return std::min(baseAtColumn(blockStart, within - textStart), g.sequenceLength);
        within -= line;
    }
    return g.sequenceLength;
}

std::ptrdiff_t sequenceToDisplay(std::ptrdiff_t sequenceOffset, const ViewGeometry& g)
{
    const std::ptrdiff_t block = sequenceOffset / positionsPerLine;
    const std::ptrdiff_t col = sequenceOffset % positionsPerLine;
    const std::ptrdiff_t blockOffset =
        block >= g.lastBlock ? g.lastBlockOffset + (block - g.lastBlock) * g.blockStride
                             : block * g.blockStride;
    return blockOffset + col + col / 10 + g.labelWidth + 2;
}

FindHit findInLaidOutView(FindState& state, std::u16string_view dna, DisplayView display, int frame,
                          std::u16string_view pattern)
{
    constexpr std::size_t npos = std::u16string_view::npos;
    // The sequence is searched in its lower-case mapping, lowered piece by piece.
    const std::u16string loweredPattern = lowerCase(pattern);
    const ViewGeometry g = viewGeometry(dna.size(), display, frame);
    const auto start = static_cast<std::size_t>(displayToSequence(state.LastCursorPos, g));
    std::size_t at = findInLowered(dna, loweredPattern, start);
    if (at == npos)
        at = findInLowered(dna, loweredPattern, 0, start);
    if (at == npos)
        return {};
    state.LastCursorPos = sequenceToDisplay(static_cast<std::ptrdiff_t>(at), g);
    return {true, state.LastCursorPos, 1};
}

FindHit findInAminoAcidView(FindState& state, std::u16string_view memoText,
                            std::u16string_view pattern)
{
    const std::u16string loweredPattern = lowerCase(pattern);
    std::u16string haystack = lowerCase(memoText);
    // The header word in capitals: a lower-cased pattern cannot match it, while the ">" and
    // the frame digit of a header line stay searchable.
    constexpr std::u16string_view header = u">frame";
    constexpr std::u16string_view masked = u">FRAME";
    for (std::size_t at = haystack.find(header); at != std::u16string::npos;
         at = haystack.find(header, at + header.size()))
        haystack.replace(at, header.size(), masked);
    return searchFromLastCursor(state, haystack, loweredPattern);
}

} // namespace helixor
