#pragma once

// The sequence functions on ASCII bytes that the tool runs on each record's sequence. Each
// gives byte for byte what the editor's UTF-16 function gives on the same text.

#include "sequence/primer.h"

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace helixor::cli {

enum class UnitFunction { Complement, TToU, UToT, Upper, Lower, InvertCase };

// Applies f to n ASCII bytes from in to out (in == out is allowed).
void applyUnits(UnitFunction f, const char* in, std::size_t n, char* out);
// The same on UTF-8 text that may hold non-ASCII characters, through the UTF-16 functions.
std::string applyText(UnitFunction f, std::string_view utf8);

bool keptByCleanDna(char c);
bool keptByCleanProtein(char c);
// Keeps the bytes the clean-up keeps, in place; returns the new length.
std::size_t cleanInPlace(bool dna, char* p, std::size_t n);
// The clean-up of UTF-8 text that may hold non-ASCII characters.
std::string cleanText(bool dna, std::string_view utf8);

// Reverses UTF-8 text character by character, as the editor reverses its text.
std::string reverseUtf8(std::string_view utf8);

PrimerStats primerStatsOf(std::string_view utf8);

// The amino acids of one reading frame (offset 0, 1 or 2) of cleaned DNA.
struct CodeTable {
    int id = 1;
    std::array<char, 64> aminoAcids{}; // index 16*b1 + 4*b2 + b3 with T=0, C=1, A=2, G=3
};
const CodeTable* geneticCode(int ncbiId);
std::string translateOffset(std::string_view dna, std::size_t offset, const CodeTable& table,
                            char stopSymbol, bool resolveAmbiguous);
// Reverse complement of cleaned DNA (ASCII letters only), in place.
void reverseComplementInPlace(char* p, std::size_t n);

// Every case-insensitive, overlapping hit of a pattern; with degenerate, IUPAC codes in the
// pattern stand for the bases they name.
class Matcher {
public:
    Matcher(std::string_view pattern, bool degenerate);
    std::size_t length() const { return accepts_.size(); }
    // onMatch(start) for every hit, in order.
    template <class F> void forEachMatch(std::string_view text, F&& onMatch) const
    {
        const std::size_t m = accepts_.size();
        if (m == 0 || text.size() < m)
            return;
        const auto* t = reinterpret_cast<const unsigned char*>(text.data());
        for (std::size_t i = 0; i + m <= text.size(); ++i) {
            std::size_t k = 0;
            while (k < m && accepts_[k][t[i + k]])
                ++k;
            if (k == m)
                onMatch(i);
        }
    }

private:
    std::vector<std::array<bool, 256>> accepts_; // bytes each pattern position accepts
};
std::string reverseComplementOfPattern(std::string_view pattern);

} // namespace helixor::cli
