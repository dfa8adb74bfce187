#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace helixor::seqio {

// A location text that does not follow the feature table's location grammar; what() says
// what is wrong in a sentence fragment ("a range ends before it starts"), without the file.
class LocationError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class Strand { Forward, Reverse };

// One leaf of a location: a base, a range, a site between two bases or one base within a
// range, on this record or (with `remote`) on another entry. Coordinates are 0-based and
// end-exclusive over the bases the text names: `5` is [4,5), `3..8` is [2,8), `3.8` is [2,8)
// (one base somewhere in it), `4^5` is [3,5) (the site between the two bases; the origin site
// `5386^1` of a circular record is start 5385, end 1, the one case where end < start).
struct LocationSpan {
    enum class Kind { Base, Range, Between, Within };
    Kind kind = Kind::Range;
    std::size_t start = 0;
    std::size_t end = 0;
    bool partialStart = false; // `<` before the first number: the feature begins before it
    bool partialEnd = false;   // `>` before the last number: the feature goes on after it
    std::string remote;        // "J00194.1" for `J00194.1:100..202`; empty for this record

    bool operator==(const LocationSpan&) const = default;
};

// A location as the text nests it, held as a tree so that it is written back in the same form:
// `complement(join(1..5,8..10))` and `join(complement(8..10),complement(1..5))` name the same
// bases but stay two different trees. A Span node holds `span`; Complement holds one child,
// Join and Order one or more.
struct Location {
    enum class Kind { Span, Complement, Join, Order };
    Kind kind = Kind::Span;
    LocationSpan span;              // Span only
    std::vector<Location> children; // Complement, Join, Order

    bool operator==(const Location&) const = default;

    // A range [start, end) on this record, forward strand.
    static Location range(std::size_t start, std::size_t end);
    static Location complement(Location inner);
    static Location join(std::vector<Location> parts);
    static Location order(std::vector<Location> parts);
};

// A leaf with the strand the complements around it give it.
struct LocationPart {
    LocationSpan span;
    Strand strand = Strand::Forward;

    bool operator==(const LocationPart&) const = default;
};

// The leaves in reading order with their strands: a complement reverses the order of what it
// holds, so `complement(join(1..5,8..10))` gives [7,10) then [0,5), both on the minus strand.
std::vector<LocationPart> partsOf(const Location& location);

// Parses a location in 1-based INSDC text (no blanks; the reader removes the line breaks of a
// wrapped location). Throws LocationError.
Location parseLocation(std::string_view text);

// The location in INSDC text, the inverse of parseLocation.
std::string formatLocation(const Location& location);

// The largest end of the leaves on this record (0 when there is none): with the record's
// length, tells whether a location lies past the sequence's end.
std::size_t localExtent(const Location& location);

} // namespace helixor::seqio
