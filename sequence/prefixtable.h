#pragma once

#include <cstddef>
#include <vector>

namespace helixor::detail {

// The Knuth-Morris-Pratt prefix table of a pattern: border(i) is the length of the longest
// proper prefix of pattern[0, i] that is also its suffix. The main window's find and the
// sequence-file find both fall back on it when a text makes their filtered search compare too
// much, so neither is ever quadratic. `same(a, b)` says whether two units match (plain
// equality, or equality after case folding).
class PrefixTable {
public:
    template <typename Units, typename Same>
    PrefixTable(const Units& pattern, Same same) : border_(pattern.size(), 0)
    {
        for (std::size_t i = 1, k = 0; i < pattern.size(); ++i) {
            while (k > 0 && !same(pattern[i], pattern[k]))
                k = border_[k - 1];
            if (same(pattern[i], pattern[k]))
                ++k;
            border_[i] = k;
        }
    }

    // Feeds one text unit to a search that has matched `k` units of the pattern; returns how
    // many it has matched after the unit (the pattern's length on a hit).
    template <typename Units, typename Unit, typename Same>
    std::size_t step(const Units& pattern, std::size_t k, Unit u, Same same) const
    {
        if (k == pattern.size())
            k = border_[k - 1];
        while (k > 0 && !same(u, pattern[k]))
            k = border_[k - 1];
        return same(u, pattern[k]) ? k + 1 : k;
    }

private:
    std::vector<std::size_t> border_;
};

} // namespace helixor::detail
