#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>

namespace helixor {

// One of the NCBI genetic codes. The amino-acid letter of each codon is at index
// 16*b1 + 4*b2 + b3 with the bases numbered T (or U) 0, C 1, A 2, G 3 (NCBI's own order);
// a stop codon is '*'.
struct CodonTable {
    int id;
    std::string_view name;
    std::array<char, 64> aminoAcids;
};

// The NCBI table of that number (1-6, 9-16, 21-33), or nullptr for any other number.
const CodonTable* codonTable(int ncbiId);

// The NCBI tables in order of their numbers.
std::span<const CodonTable> codonTables();

// The start codons NCBI lists for the table, as its 'Starts' line: 'M' at the index (as for
// aminoAcids) of each start codon, '-' elsewhere. A table not of our list gives ATG alone.
std::string_view startCodons(const CodonTable& table);

// Translates the codons starting at `offset` (0, 1 or 2; other values are taken as the nearest
// of these), offset+3, ...; a partial codon at the end is dropped. Bases are read in either
// case, U as T. A stop codon gives `stopSymbol`. A codon holding any other letter gives '?',
// unless `resolveAmbiguous` is set and its letters are IUPAC codes (N R Y S W K M B D H V):
// then it gives the amino acid (or stop) that every base sequence it stands for shares, and
// '?' when they differ. Amino acids come out in upper case.
// With table 1, '-' and no resolving this is the compact TranslateFrame of the same text.
std::string translateFrame(std::string_view cleanedDna, int offset, const CodonTable& table,
                           char stopSymbol = '-', bool resolveAmbiguous = false);

} // namespace helixor
