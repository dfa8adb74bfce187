#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace helixor {

// How the melting temperature at 1 M Na+ is carried to the solution's ions.
enum class SaltCorrection {
    SantaLucia1998, // entropy 0.368 (N-1) ln[Na+ equivalent], as Primer3's default
    Owczarzy2004,   // on 1/Tm, by G/C content and ln[Na+ equivalent]
    Owczarzy2008,   // on 1/Tm, magnesium taken as magnesium (free of dNTP) beside monovalent ions
};

// The solution a primer melts in; Primer3's defaults.
struct DuplexConditions {
    double monovalentMillimolar = 50.0;
    double divalentMillimolar = 1.5; // Mg2+
    double dntpMillimolar = 0.6;
    double oligoNanomolar = 50.0; // each strand; the target is taken to be in excess of nothing
    SaltCorrection saltCorrection = SaltCorrection::SantaLucia1998;
    double temperatureCelsius = 37.0; // for the free energies
};

// The nearest-neighbour figures of a primer melting from its perfect complement.
struct NearestNeighbour {
    double enthalpyKcalPerMol = 0.0;   // ΔH
    double entropyCalPerKMol = 0.0;    // ΔS, salt-corrected where the correction is on ΔS
    double freeEnergyKcalPerMol = 0.0; // ΔG at the conditions' temperature
    double meltingCelsius = 0.0;       // Tm
    bool selfComplementary = false;
};

// The bases of a primer as A, C, G, T (upper case, U read as T), or nothing when it holds any
// other letter (white space and digits are skipped, as a typed primer may have them).
std::optional<std::string> primerBases(std::string_view text);

// SantaLucia 1998 unified nearest-neighbour parameters: the sum of the stacks, initiation by
// each terminal pair, the symmetry term of a self-complementary primer, the salt correction
// chosen, and Tm = ΔH / (ΔS + R ln(C)) with C the strand concentration over 4 (over 1 when the
// primer is its own complement). Nothing for fewer than two bases or bases other than ACGT.
std::optional<NearestNeighbour> nearestNeighbour(std::string_view bases,
                                                 const DuplexConditions& conditions);

// The monovalent-ion equivalent of the solution in millimolar: [Mon+] + 120 sqrt([Mg2+] -
// [dNTP]) (von Ahsen et al. 2001), no magnesium counting when the dNTP bind it all.
double sodiumEquivalentMillimolar(const DuplexConditions& conditions);

// Entropy of the salt correction per nearest-neighbour stack (SantaLucia 1998), cal/(K mol).
double saltEntropyPerStack(const DuplexConditions& conditions);

// Molecular weight in g/mol of a single-stranded DNA oligo with 5'-OH:
// 313.21 A + 304.2 T + 289.18 C + 329.21 G - 61.96.
double molecularWeight(std::string_view bases);

// Extinction coefficient at 260 nm in L/(mol cm) by the nearest-neighbour method (Cantor,
// Warshaw and Shapiro 1970; the dinucleotides summed, the inner mononucleotides taken off).
double extinction260(std::string_view bases);

// nmol and µg of the oligo in one OD260 unit (1 mL, 1 cm).
double nanomolesPerOd(std::string_view bases);
double microgramsPerOd(std::string_view bases);

} // namespace helixor
