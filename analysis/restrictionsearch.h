#pragma once

#include "analysis/enzymes.h"

#include <array>
#include <cstdint>
#include <limits>
#include <string_view>
#include <utility>
#include <vector>

namespace helixor::analysis {

enum class Topology { Linear, Circular };

// The letters of a sequence as the sets of bases they can match: A 1, C 2, G 4, T and U 8,
// any other character 0, which no site matches (an N in the sequence is not a base anyone can
// be sure of). One entry per UTF-16 code unit, as the editor and `find` count positions: a
// UTF-8 character of two or three bytes counts once, one of four bytes twice.
std::vector<std::uint8_t> siteLetters(std::string_view utf8);
// The same into `out`, whose room is kept (a caller that prepared a large block reuses it).
void siteLetters(std::string_view utf8, std::vector<std::uint8_t>& out);
// The same for editor text, whose line breaks (CR, LF) are left out.
std::vector<std::uint8_t> siteLetters(std::u16string_view text);
// Offset in `text` of the code unit that siteLetters(text) made letter `letter` from; the
// text's length when letter is past its last letter.
std::size_t textOffsetOfLetter(std::u16string_view text, std::uint64_t letter);

// One cut of both strands by one enzyme.
struct Cut {
    std::uint64_t top = 0;    // top-strand bases before the cut (below the length)
    std::uint32_t enzyme = 0; // index in the search's enzyme list
    std::uint8_t pair = 0;    // which of the enzyme's cut pairs (BaeI has two)
    bool reverse = false;     // the site was read on the bottom strand
};

// Where a cut's site lies and where it cuts the bottom strand.
struct CutPlace {
    std::uint64_t siteStart = 0; // 0-based
    std::uint64_t siteEnd = 0;   // past the last base; above the length for a site that wraps
    std::uint64_t top = 0;
    std::uint64_t bottom = 0; // top-strand bases before the bottom-strand cut
};

struct RestrictionResult {
    std::uint64_t length = 0;
    Topology topology = Topology::Linear;
    // Sorted by top-strand cut, then by enzyme; each cut once, a site across the origin of a
    // circular sequence included.
    std::vector<Cut> cuts;
    // The number of cuts of each enzyme, whether or not its cuts were kept.
    std::vector<std::uint64_t> counts;
};

// The sites of many enzymes found in one pass over a sequence and both its strands. The
// search is built once for a list of enzymes and can then be run on any number of sequences.
class RestrictionSearch {
public:
    // Enzymes without a known cut are never reported; the pointers must outlive the search.
    explicit RestrictionSearch(std::vector<const Enzyme*> enzymes);

    const std::vector<const Enzyme*>& enzymes() const { return enzymes_; }

    // Every cut in `letters` (from siteLetters). A cut is made only when both strands are cut
    // inside a linear sequence; on a circular one, positions are taken modulo the length.
    // With a keepLimit, an enzyme that is found to cut more often than that is left out from
    // then on: none of its cuts are kept and its count stops at keepLimit + 1. `letters` is
    // taken over (pass a copy to keep it).
    RestrictionResult
    run(std::vector<std::uint8_t> letters, Topology topology,
        std::uint64_t keepLimit = std::numeric_limits<std::uint64_t>::max()) const;

    // The site and the bottom-strand cut of a cut found by run() on a sequence of `length`.
    CutPlace place(const Cut& cut, std::uint64_t length, Topology topology) const;

private:
    struct Pattern {
        std::uint32_t enzyme = 0;
        std::uint32_t length = 0;
        bool reverse = false;
        std::uint8_t cutCount = 0;
        int top[2] = {0, 0}; // cut offsets from the site's first base, our top strand
        int bottom[2] = {0, 0};
        // Readings of the same enzyme (strand, cut pair) that come before this one and can
        // make the very same cut from another site: a site on the top strand and one on the
        // bottom strand at the right distance cut both strands at the same two places. The
        // cut is then reported once, by the first reading.
        std::vector<std::pair<std::uint32_t, std::uint8_t>> twins[2];
        std::uint32_t keyOffset = 0;       // where the five bases of its key start in the site
        std::vector<std::uint64_t> words;  // the site's base sets, eight per word
        std::vector<std::uint64_t> ignore; // 0x01 in each byte past the site's end
    };
    // What the scan reads of a pattern, kept apart from the rest so that it stays in cache.
    struct Probe {
        std::uint64_t words[2] = {0, 0};
        std::uint64_t ignore[2] = {0, 0};
        std::uint32_t keyOffset = 0;
        std::uint32_t length = 0;
        bool wide = false; // longer than 16 bases: checked with the pattern's own words
    };
    struct Table {
        std::vector<std::uint32_t> start; // per key, into ids
        std::vector<std::uint32_t> ids;
    };
    // A pattern under one key of five bases: its site starts `back` bases before the end of
    // the key; `exact` when the key is the whole site (a site of up to four bases, the bases
    // before it being any), else the site is checked in full.
    struct Entry {
        std::uint32_t id = 0;
        std::uint16_t back = 0;
        std::uint16_t exact = 0;
    };
    void addKeys(std::vector<std::vector<Entry>>& buckets, std::size_t keyLength,
                 std::size_t keyStart, std::uint32_t id, std::uint16_t back, bool exact) const;
    template <bool circular, bool limited>
    void scan(const std::uint8_t* s, std::uint64_t length, std::uint64_t scanLength,
              std::uint64_t keepLimit, RestrictionResult& result) const;
    template <bool circular, bool limited>
    void hit(const Pattern& p, std::uint64_t start, const std::uint8_t* s, std::uint64_t length,
             std::uint64_t keepLimit, RestrictionResult& result) const;
    bool fits(const Pattern& p, const std::uint8_t* s, std::uint64_t at) const;

    std::vector<const Enzyme*> enzymes_;
    std::vector<Pattern> patterns_;
    std::vector<Probe> probes_;
    // Every pattern by the five bases that end at a place of the sequence.
    std::vector<std::uint32_t> keyStart_;
    std::vector<Entry> keyEntries_;
    // Sites of one to four bases by their whole site, for the places after a letter that is
    // not one base, where five bases are not there to look up.
    Table shortTables_[5];
    std::uint32_t longestSite_ = 0;
    // The pattern of each enzyme as read on each strand ([1] of a palindrome is [0]).
    std::vector<std::array<std::uint32_t, 2>> patternOf_;
};

} // namespace helixor::analysis
