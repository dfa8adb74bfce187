/*
 * Splits a sequence at the top-strand cut places of a restriction result and records, for each
 * fragment, the enzymes that cut at its two ends. Cuts are first grouped by place in one pass.
 * Linear and circular sequences then differ only in their first and last fragments.
 */
#include "analysis/digest.h"

namespace helixor::analysis {

std::vector<Fragment> digest(const RestrictionResult& result)
{
    std::vector<Fragment> fragments;
    const std::uint64_t length = result.length;
    if (length == 0)
        return fragments;
    // The cut places with the enzymes that cut there; cuts come sorted by place.
    std::vector<std::uint64_t> places;
    std::vector<std::vector<std::uint32_t>> cutters;
    for (const Cut& c : result.cuts) {
        // Cuts come sorted by place, so each new place opens a new group.
        if (places.empty() || places.back() != c.top) {
            places.push_back(c.top);
            cutters.emplace_back();
        }
        // Only the last enzyme is compared, so an enzyme listed back to back at one place is kept
        // once.
        if (cutters.back().empty() || cutters.back().back() != c.enzyme)
            cutters.back().push_back(c.enzyme);
    }
    if (places.empty()) {
        fragments.push_back(Fragment{0, length, {}, {}});
        return fragments;
    }
    const bool circular = result.topology == Topology::Circular;
    if (!circular)
        fragments.push_back(Fragment{0, places.front(), {}, cutters.front()});
    for (std::size_t i = 0; i + 1 < places.size(); ++i)
        fragments.push_back(
            Fragment{places[i], places[i + 1] - places[i], cutters[i], cutters[i + 1]});
    // Example: on a circle of 100 with cuts at 10 and 60, the fragments are 10+50 and 60+50; the
    // last one ends at 110, past the origin. With a single cut, one fragment covers the whole
    // circle.
    if (circular)
        fragments.push_back(Fragment{places.back(), length - places.back() + places.front(),
                                     cutters.back(), cutters.front()});
    else
        fragments.push_back(Fragment{places.back(), length - places.back(), cutters.back(), {}});
    return fragments;
}

std::uint64_t fragmentFirst(const Fragment& f)
{
    return f.start + 1;
}

std::uint64_t fragmentLast(const Fragment& f, std::uint64_t sequenceLength)
{
    if (sequenceLength == 0)
        return 0;
    // Example: start 60, length 50 on a sequence of 100 gives (109 % 100) + 1 = 10.
    return (f.start + f.length - 1) % sequenceLength + 1;
}

} // namespace helixor::analysis
