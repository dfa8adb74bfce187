#pragma once

#include "analysis/restrictionsearch.h"

#include <cstdint>
#include <vector>

namespace helixor::analysis {

// A piece of a digest: `length` bases from `start` (0-based). On a circular sequence the
// fragment over the origin goes on past the end (start + length above the sequence length).
struct Fragment {
    std::uint64_t start = 0;
    std::uint64_t length = 0;
    std::vector<std::uint32_t> leftEnzymes;  // enzymes whose cut makes its start (search order)
    std::vector<std::uint32_t> rightEnzymes; // ... and its end; empty at the end of a linear one
};

// The fragments of a digest with every enzyme of the result together, in the order of their
// starts (the one over the origin of a circular sequence last). Fragment ends are the
// top-strand cuts; an uncut sequence is one fragment with no enzyme at its ends.
std::vector<Fragment> digest(const RestrictionResult& result);

// The fragment's 1-based first and last base (first above last over the origin).
std::uint64_t fragmentFirst(const Fragment& f);
std::uint64_t fragmentLast(const Fragment& f, std::uint64_t sequenceLength);

} // namespace helixor::analysis
