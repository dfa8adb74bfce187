/*
 * Provides a fixed list of DNA ladders and the geometry of a simulated agarose gel. gelSpan picks
 * a size range a little wider than both a ladder's bands and a digest's fragments. bandPosition
 * places a band within that range on a logarithmic scale, with the largest size at 0.
 */
#include "analysis/gel.h"

#include <algorithm>
#include <cmath>

namespace helixor::analysis {

const std::vector<Ladder>& ladders()
{
    static const std::vector<Ladder> list = {
        {"1 kb DNA Ladder (NEB N3232)",
         {10000, 8000, 6000, 5000, 4000, 3000, 2000, 1500, 1000, 500}},
        {"1 kb Plus DNA Ladder (NEB N3200)",
         {10000, 8000, 6000, 5000, 4000, 3000, 2000, 1500, 1200, 1000, 900, 800, 700, 600, 500, 400,
          300, 200, 100}},
        {"100 bp DNA Ladder (NEB N3231)",
         {1517, 1200, 1000, 900, 800, 700, 600, 517, 500, 400, 300, 200, 100}},
    };
    return list;
}

double bandPosition(std::uint64_t size, std::uint64_t smallest, std::uint64_t largest)
{
    // An empty or reversed span puts every band in the middle.
    if (largest <= smallest)
        return 0.5;
    const double s = std::clamp(static_cast<double>(size), static_cast<double>(smallest),
                                static_cast<double>(largest));
    // Example: in a span of 100 to 10000, a 1000 bp band sits at (ln 10000 - ln 1000) / (ln 10000
    // - ln 100) = 0.5.
    return (std::log(static_cast<double>(largest)) - std::log(s)) /
           (std::log(static_cast<double>(largest)) - std::log(static_cast<double>(smallest)));
}

GelSpan gelSpan(const Ladder& ladder, const std::vector<std::uint64_t>& fragments)
{
    // lo starts at the maximum so that any size lowers it. A fragment of size 0 counts as 1, which
    // keeps log positions defined.
    std::uint64_t lo = ~std::uint64_t{0};
    std::uint64_t hi = 0;
    for (const std::uint64_t s : ladder.sizes) {
        lo = std::min(lo, s);
        hi = std::max(hi, s);
    }
    for (const std::uint64_t s : fragments) {
        lo = std::min(lo, std::max<std::uint64_t>(s, 1));
        hi = std::max(hi, s);
    }
    // hi is 0 only when the ladder has no bands and every fragment, if there is any, has size 0.
    if (hi == 0)
        return {};
    GelSpan span;
    // Example: the 100 bp ladder alone (100 to 1517) gives a span of 80 to 1517 + 379 + 1 = 1897.
    span.smallest = std::max<std::uint64_t>(1, lo * 4 / 5);
    span.largest = hi + hi / 4 + 1;
    return span;
}

} // namespace helixor::analysis
