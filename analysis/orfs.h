#pragma once

#include "sequence/geneticcodes.h"

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace helixor {

// Which codons may begin an open reading frame.
enum class StartCodonMode {
    Atg,         // ATG only
    Alternative, // the genetic code's own start codons, as NCBI lists them
    Any,         // the first codon after a stop: stop to stop
};

struct OrfSettings {
    StartCodonMode starts = StartCodonMode::Atg;
    // Every start codon gives an ORF, not only the first after the previous stop.
    bool nested = false;
    // Shortest ORF reported, in nucleotides with the stop codon.
    std::size_t minLengthNucleotides = 75;
    // Also an ORF that runs into an end of a linear sequence without a stop (and, with Any, the
    // stretch before a frame's first stop).
    bool partial = false;
    // The sequence is a circle: ORFs may run across the origin.
    bool circular = false;
    const CodonTable* table = nullptr; // nullptr: the standard code (NCBI table 1)
};

// One open reading frame. Coordinates count bases from 0 on the top strand, end excluded, as
// BED has them: a minus-strand ORF has its stop codon at `start`. On a circle an ORF across the
// origin ends past the sequence's length (end - length is where it ends after the origin).
struct Orf {
    std::size_t start = 0;
    std::size_t end = 0;
    int frame = 1;           // 1, 2, 3 on the top strand; -1, -2, -3 on the reverse complement
    bool hasStop = true;     // false for a partial ORF
    bool opensAtEnd = false; // partial at its 5' end: begins where the sequence begins

    std::size_t lengthNucleotides() const { return end - start; }
    std::size_t codons() const { return (end - start) / 3; }
    bool minusStrand() const { return frame < 0; }
};

// The ORFs of a sequence of bases (the DNA clean-up of a text: IUPAC letters in either case, U
// read as T; a codon with another letter than A, C, G, T or U neither starts nor stops one),
// sorted by start, then end, then frame. Frames -1 to -3 read the reverse complement from its
// first, second and third base, as `translate` does.
std::vector<Orf> findOrfs(std::string_view dna, const OrfSettings& settings);

// The ORF's bases on its own strand (the reverse complement for a minus-strand ORF), upper
// case, stop codon included.
std::string orfBases(std::string_view dna, const Orf& orf);

// The ORF's translation: its first codon as M when it is a start codon of the table (every
// ORF but a partial one opening at the sequence's start, or an Any ORF whose first codon is
// not a start), then the table's amino acids, without the stop.
std::string orfProtein(std::string_view dna, const Orf& orf, const CodonTable& table);

// The stop codons of each frame (index 0-2: frames 1-3, index 3-5: frames -1 to -3), as the
// top-strand position of each codon's leftmost base, in increasing order.
std::array<std::vector<std::size_t>, 6> stopCodonPositions(std::string_view dna,
                                                           const CodonTable& table);

} // namespace helixor
