#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace helixor {

struct PrimerStats {
    std::int64_t length = 0; // letters A-Z, a-z
    std::int64_t a = 0;
    std::int64_t c = 0;
    std::int64_t g = 0;
    std::int64_t t = 0; // T and U
    std::int64_t gc = 0;
    double tm = 0.0; // Wallace rule: 2 per A/T/U, 4 per G/C
};

PrimerStats primerStats(std::u16string_view body);
// The figures of a body read a piece at a time: `more`'s counts added to those in `stats`.
void addPrimerStats(PrimerStats& stats, std::u16string_view more);

// G/C content in percent; 0 for an empty primer.
double gcPercent(const PrimerStats& stats);

// General floating-point format with five significant digits (round half up on the exact
// binary value), plain from 1E-4 up to below 1E5, else d.ddddE[-]x; trailing zeros dropped.
std::u16string formatGeneral(double value, char16_t decimalSeparator);

// The Primer Check report text; lines are separated by CR LF.
std::u16string primerReport(const PrimerStats& stats, char16_t decimalSeparator);

} // namespace helixor
