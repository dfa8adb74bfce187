#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>

// The distance in bases between the numbered ticks of a ruler of `bases` drawn over `pixels`:
// a round number (1, 2 or 5 times a power of ten) that leaves at least `minPixels` between
// two ticks, so that their numbers never run into each other.
inline double rulerStep(std::size_t bases, int pixels, int minPixels = 80)
{
    const double perPixel = static_cast<double>(bases) / (pixels > 0 ? pixels : 1);
    const double least = std::max(1.0, perPixel * minPixels);
    double power = std::pow(10.0, std::floor(std::log10(least)));
    for (;;) {
        for (const double m : {1.0, 2.0, 5.0}) {
            if (m * power >= least)
                return m * power;
        }
        power *= 10;
    }
}
