#pragma once

#include "sequence/charclass.h"
#include "sequence/prefixtable.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace helixor {

// A search pattern for byte sequence text: case-insensitive, every hit reported, overlapping
// ones included. With `degenerate`, the IUPAC codes of the pattern stand for the bases they
// name (N any base, R A or G, Y C or T, ...), T and U match each other, and a code matches its
// own letter too; any other unit of the pattern matches itself in either case.
class PatternMatcher {
public:
    PatternMatcher(std::string_view pattern, bool degenerate);

    std::size_t length() const { return sets_.size(); }

    // Calls onMatch(start) for every hit in `text`, in order of its start. An empty pattern has
    // no hits.
    template <class F> void forEachMatch(std::string_view text, F&& onMatch) const
    {
        const std::size_t m = length();
        if (m == 0 || text.size() < m)
            return;
        const std::size_t starts = text.size() - m + 1;
        // Stretches of starts, long beside the pattern so that each one's start-up is small.
        const std::size_t stretch = std::max<std::size_t>(std::size_t{1} << 16, 4 * m);
        std::vector<std::size_t> hits;
        for (std::size_t at = 0; at < starts; at += std::min(stretch, starts - at)) {
            hits.clear();
            matchesIn(text, at, std::min(starts, at + stretch), hits);
            for (const std::size_t s : hits)
                onMatch(s);
        }
    }

    // The hits starting in [begin, end), appended to `hits` in order; end is at most
    // text.size() - length() + 1.
    void matchesIn(std::string_view text, std::size_t begin, std::size_t end,
                   std::vector<std::size_t>& hits) const;

private:
    struct Probe {
        std::size_t at;                       // position in the pattern
        std::array<unsigned char, 8> members; // units that match there, after folding
        std::size_t count;
        unsigned char fold; // 0x20 where members are letters, else 0
    };

    std::size_t linearFrom(std::string_view text, std::size_t begin, std::size_t end,
                           std::vector<std::size_t>& hits) const;

    std::vector<CharClass> sets_; // the units each position accepts
    std::string folded_;          // the pattern in lower case, for the plain linear search
    bool degenerate_;
    std::vector<Probe> probes_; // the positions the vector filter tests
    // The linear searches: a prefix table of the folded pattern (plain patterns), or the
    // shift-and masks of each class of units (degenerate ones), `words_` words per class.
    std::vector<detail::PrefixTable> prefix_;
    std::array<std::uint8_t, 256> classOf_{};
    std::vector<std::uint64_t> masks_;
    std::size_t words_ = 0;
};

// The pattern of the reverse strand: reversed, each IUPAC code complemented (A-T, C-G, R-Y,
// K-M, B-V, D-H; S, W, N stay; U gives A), case kept.
std::string reverseComplementPattern(std::string_view pattern);

} // namespace helixor
