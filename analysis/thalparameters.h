/*
 * Declares the enthalpy and entropy tables the secondary-structure search reads, with loop tables
 * indexed by loop size minus one and special loops looked up by their bases.
 */
#pragma once

#include <array>
#include <string_view>

namespace helixor::thal {

// A loop with a bonus of its own: the closing pair's bases and the loop's, 5' to 3'.
struct SpecialLoop {
    // Compared whole against a slice of the strand from the closing pair's 5' base, so triloop
    // keys are five bases long and tetraloop keys six.
    std::string_view bases;
    double enthalpy;
    double entropy;
};

// Indexed at 64a + 16b + 4c + d, with A 0, C 1, G 2, T 3.
extern const std::array<double, 256> stackH;
extern const std::array<double, 256> stackS;
extern const std::array<double, 256> stackMismatchH;
extern const std::array<double, 256> stackMismatchS;
// The first 64 entries are 3' dangles at 16x + 4y + d, the next 64 are 5' dangles.
extern const std::array<double, 128> dangleH;
extern const std::array<double, 128> dangleS;
extern const std::array<double, 256> terminalMismatchH;
extern const std::array<double, 256> terminalMismatchS;
extern const std::array<double, 256> loopMismatchH;
extern const std::array<double, 256> loopMismatchS;
extern const std::array<double, 30> interiorLoopH;
extern const std::array<double, 30> interiorLoopS;
extern const std::array<double, 30> bulgeLoopH;
extern const std::array<double, 30> bulgeLoopS;
extern const std::array<double, 30> hairpinLoopH;
extern const std::array<double, 30> hairpinLoopS;
extern const std::array<SpecialLoop, 77> tetraloops;
extern const std::array<SpecialLoop, 16> triloops;

} // namespace helixor::thal
