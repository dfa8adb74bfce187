#pragma once

#include "analysis/thermodynamics.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace helixor {

// Where a dimer's alignment may lie.
enum class DimerAlignment {
    Any,        // anywhere
    ThreePrime, // ending with the first strand's 3' base paired, the 3'-end dimer
};

// The most stable structure found by thermodynamic alignment: nearest-neighbour stacks,
// single mismatches, bulges, interior and hairpin loops of up to 30 bases, dangling ends and
// terminal mismatches. Each pair keeps its most stable way there at 37 °C; a dimer is the most
// stable duplex, a hairpin the stem with the highest melting temperature.
struct SecondaryStructure {
    double enthalpyKcalPerMol = 0.0;
    double entropyCalPerKMol = 0.0;    // salt-corrected
    double freeEnergyKcalPerMol = 0.0; // at the conditions' temperature
    double meltingCelsius = 0.0;
    // Pairs as 0-based positions: (in the first strand, in the second strand) for a dimer,
    // (5' base, 3' base) within the one strand for a hairpin; 5' to 3' along the first.
    std::vector<std::pair<std::size_t, std::size_t>> pairs;
};

// The longest primer whose hairpins and dimers are looked for, as Primer3's thermodynamic
// alignment limits it: the alignment's work grows with the square of the length, and a
// selection of a whole gene or genome is no primer.
inline constexpr std::size_t maxStructureBases = 60;

// The most stable hairpin of a primer (A, C, G, T), or nothing when none can form.
std::optional<SecondaryStructure> hairpin(std::string_view bases,
                                          const DuplexConditions& conditions);

// The most stable duplex of two primers (each 5' to 3'), or nothing when none can form.
std::optional<SecondaryStructure> dimer(std::string_view first, std::string_view second,
                                        const DuplexConditions& conditions,
                                        DimerAlignment alignment = DimerAlignment::Any);

// The structure drawn as text lines: for a dimer the first strand 5'->3' over the second
// strand 3'->5', each pair joined by '|', unpaired bases shifted as the alignment has them;
// for a hairpin the strand folded at its loop the same way.
std::vector<std::string> dimerDrawing(std::string_view first, std::string_view second,
                                      const SecondaryStructure& structure);
std::vector<std::string> hairpinDrawing(std::string_view bases,
                                        const SecondaryStructure& structure);

} // namespace helixor
