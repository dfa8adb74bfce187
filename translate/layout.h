#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace helixor {

// The Display choices of the translation window, by index.
enum class DisplayView : int {
    SingleStrand = 0,
    DoubleStrand = 1,
    Translation = 2,
    AminoAcidsOnly = 3,
};

// Reading Frame choice: 0 is All, 1..3 a single frame.

// Widths of the laid-out text of one sequence in one view.
struct ViewGeometry {
    int rowsPerBlock = 1;            // lines per block of 60 positions
    std::ptrdiff_t labelWidth = 5;   // 5, or the digits of the largest label when more
    std::ptrdiff_t lineLength = 75;  // a complete line with its CR LF: labelWidth + 70
    std::ptrdiff_t blockStride = 75; // rowsPerBlock * lineLength, + 2 for multi-row blocks

    // The end of the text does not follow the strides: the last block's lines are as long as
    // what they show, and a translation row lacks the positions after its last complete
    // codon, which can shorten a line of the block before the last (frame 3 of 60m+1 bases).
    std::ptrdiff_t sequenceLength = 0;
    std::ptrdiff_t lastBlock = 0;                   // index of the last block
    std::ptrdiff_t lastBlockOffset = 0;             // display offset of its first line
    std::array<std::ptrdiff_t, 4> lastBlockLines{}; // its line lengths with CR LF, by row
};

// Blocks hold 60 positions, a blank follows every tenth, a label and two blanks open a line.
inline constexpr std::ptrdiff_t positionsPerLine = 60;
inline constexpr std::ptrdiff_t minimumLabelWidth = 5;

ViewGeometry viewGeometry(std::size_t sequenceLength, DisplayView display, int frame);

// The numbered, grouped text of the Single Strand, Double Strand and Translation views of the
// cleaned sequence `dna`. Empty for an empty sequence. Every line's label has the width of
// the largest label of the text (at least 5). For AminoAcidsOnly it gives aminoAcidViewText.
std::u16string BuildTranslationText(std::u16string_view dna, DisplayView display, int frame);

// The same text handed to `sink` in pieces of `blocksPerPiece` blocks of 60 positions (at
// least one; the last piece may hold fewer), so that it is never held whole: the pieces put
// together are BuildTranslationText's text, each piece ends in a line break, and a piece
// takes memory for its own blocks only. An empty sequence gives no piece; AminoAcidsOnly
// gives aminoAcidViewText as one piece.
void layOutTranslationText(std::u16string_view dna, DisplayView display, int frame,
                           std::size_t blocksPerPiece,
                           const std::function<void(std::u16string_view)>& sink);

// Appends to `out` the text of the blocks [firstBlock, endBlock) of BuildTranslationText's text
// (a block is the lines of 60 positions, with the blank line after it in the multi-row views):
// the same units, whatever run of blocks is asked for. Blocks past the end give nothing.
void appendTranslationBlocks(std::u16string_view dna, DisplayView display, int frame,
                             std::size_t firstBlock, std::size_t endBlock, std::u16string& out);

// The FASTA text of the amino-acid-only view: ">frameN" CR LF, the compact translation, CR LF,
// for the one frame, or for frames 1 to 3 when `frame` is 0.
std::u16string aminoAcidViewText(std::u16string_view dna, int frame);

} // namespace helixor
