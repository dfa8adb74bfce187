#pragma once

#include "seqio/feature.h"

#include <cstddef>
#include <string>
#include <vector>

namespace helixor {

// The bases the location names, its parts added up: a base or one base within a range counts
// one, a site between two bases none. A span that runs over the origin of a circular record
// (its end before its start) counts the bases from its start to the record's end and from the
// record's start to its end.
std::size_t locationLength(const seqio::Location& location, std::size_t sequenceLength);

// '+' when every part of the location on this record is on the forward strand, '-' when every
// one is on the reverse strand, '.' when they differ or there are none.
char locationStrand(const seqio::Location& location);

// What the feature list shows of one feature, worked out once when the list is filled.
struct FeatureRow {
    std::size_t feature = 0; // its index in the record's features
    std::string key;
    std::string name;     // annotation::featureName
    std::string location; // in the feature table's notation
    std::size_t length = 0;
    char strand = '.';
    // Where the location sorts: its first and last base on this record (0, 0 when it names
    // none here).
    std::size_t firstBase = 0;
    std::size_t endBase = 0;
};

std::vector<FeatureRow> featureRows(const std::vector<seqio::Feature>& features,
                                    std::size_t sequenceLength);

} // namespace helixor
