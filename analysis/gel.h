#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace helixor::analysis {

// A DNA size marker as its maker publishes it: the sizes of its bands in base pairs.
struct Ladder {
    std::string name;
    std::vector<std::uint64_t> sizes; // largest first
};

// New England Biolabs' 1 kb (N3232), 1 kb Plus (N3200) and 100 bp (N3231) DNA ladders.
const std::vector<Ladder>& ladders();

// Where a band of `size` runs on an agarose gel whose lanes span sizes from `largest` (top,
// 0) to `smallest` (bottom, 1): distance falls with the logarithm of size. Bands outside the
// span stay at its ends.
double bandPosition(std::uint64_t size, std::uint64_t smallest, std::uint64_t largest);

// The span a gel shows for a ladder and a digest's fragments: a little beyond both.
struct GelSpan {
    std::uint64_t smallest = 1;
    std::uint64_t largest = 1;
};
GelSpan gelSpan(const Ladder& ladder, const std::vector<std::uint64_t>& fragments);

} // namespace helixor::analysis
