#pragma once

#include "analysis/digest.h"
#include "analysis/restrictionsearch.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace helixor::analysis {

// Which enzymes of a result are reported.
struct EnzymeFilter {
    std::size_t minSite = 0; // bases of the site, N included
    std::size_t maxSite = SIZE_MAX;
    std::uint64_t minCuts = 1;
    std::uint64_t maxCuts = std::numeric_limits<std::uint64_t>::max();
};

// For each enzyme of the search, whether the filter lets it through for this result.
std::vector<bool> passingEnzymes(const RestrictionSearch& search, const RestrictionResult& result,
                                 const EnzymeFilter& filter);

// One BED line per cut of a passing enzyme, in the result's order: identifier, 0-based start
// and end of the site (past the end for a site across the origin), enzyme, 0, strand of the site
// ('-' for a site read on the bottom strand), top-strand cut, bottom-strand cut.
// Only the cuts [first, last) of the result when given, for writing a long list in pieces.
void appendRestrictBed(std::string& out, std::string_view id, const RestrictionSearch& search,
                       const RestrictionResult& result, const std::vector<bool>& passing,
                       std::size_t first = 0, std::size_t last = SIZE_MAX);

// The 1-based positions of the first base after each top-strand cut of each enzyme.
std::vector<std::vector<std::uint64_t>> cutPositions(const RestrictionSearch& search,
                                                     const RestrictionResult& result);

// One line per passing enzyme, in the search's order: enzyme, site with its cut marks,
// number of cuts, the 1-based positions of the first base after each top-strand cut
// (comma-separated), after the record's identifier.
void appendRestrictTsv(std::string& out, std::string_view id, const RestrictionSearch& search,
                       const RestrictionResult& result, const std::vector<bool>& passing);

// One line per fragment: identifier, 1-based start, end, length, the enzymes at its start and
// at its end ('-' where the sequence ends; several enzymes cutting at one place joined by ',').
void appendDigestTsv(std::string& out, std::string_view id, const RestrictionSearch& search,
                     const std::vector<Fragment>& fragments, std::uint64_t sequenceLength);

// The enzymes of one fragment end as written in appendDigestTsv.
std::string endEnzymes(const RestrictionSearch& search, const std::vector<std::uint32_t>& ids);

} // namespace helixor::analysis
