#pragma once

#include "analysis/secondarystructure.h"
#include "analysis/thermodynamics.h"
#include "sequence/primer.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace helixor {

// A structure with its drawing, for the window.
struct DrawnStructure {
    SecondaryStructure structure;
    std::vector<std::string> drawing;
};

// Every figure of the primer analysis of one primer. The thermodynamic ones are there only for
// a primer of A, C, G, T and U.
struct PrimerFigures {
    PrimerStats stats; // length, base counts, Wallace Tm as the Primer Check report gives them
    double gcPercent = 0.0;
    std::string bases; // A C G T, empty when the primer has other letters
    std::optional<NearestNeighbour> nearestNeighbour;
    double molecularWeight = 0.0;
    double extinction260 = 0.0;
    double nanomolesPerOd = 0.0;
    double microgramsPerOd = 0.0;
    std::optional<DrawnStructure> hairpin;
    std::optional<DrawnStructure> selfDimer;
    std::optional<DrawnStructure> endDimer;
    // Longer than maxStructureBases: no hairpin or dimer was looked for.
    bool structuresSkipped = false;
    bool thermodynamic() const { return nearestNeighbour.has_value(); }
};

// The figures of a primer given as editor text (a selection, a body, or what a user typed).
PrimerFigures analysePrimer(std::u16string_view primer, const DuplexConditions& conditions);

} // namespace helixor
