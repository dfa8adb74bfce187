#pragma once

#include <array>
#include <string>
#include <string_view>

namespace helixor {

struct TCodonEntry {
    char16_t AminoAcid; // one-letter code, '-' for a stop codon
    char Codon[4];      // upper-case DNA letters, NUL-terminated
};

// The standard genetic code (NCBI table 1) written with T, in its stored order.
extern const std::array<TCodonEntry, 64> GeneticCode;

// Translates `text` in reading frame `frame` (1, 2 or 3). Compact: one letter per codon.
// Aligned: three characters per codon (two blanks and the letter, which stands under the
// codon's third base), after frame-1 leading blanks. A codon with any unit other than
// A, C, G, T (either case, U read as T) gives '?'.
std::u16string TranslateFrame(std::u16string_view text, int frame, bool aligned);

} // namespace helixor
