/*
 * Builds the cleaned base string from editor text, skipping the header and the letters the DNA
 * clean-up drops. It also builds a run table that maps base indices back to editor offsets. Runs
 * are sorted on both components, so offsetOf and editorRange (bases to editor) and basesIn (editor
 * to bases) all use binary search over them.
 */
#include "analysis/editorbases.h"

#include "sequence/bytes.h"
#include "sequence/header.h"

#include <algorithm>

namespace helixor {

EditorBases::EditorBases(std::u16string_view text) : textLength_(text.size())
{
    const HeaderSplit split = splitHeaderView(text);
    const std::size_t bodyStart = split.header.size();
    dna_.reserve(split.body.size());
    // previous + 1 wraps to the largest size_t, which no offset reaches, so the first kept base
    // always opens a run.
    std::size_t previous = static_cast<std::size_t>(-2);
    for (std::size_t k = 0; k < split.body.size(); ++k) {
        const char16_t u = split.body[k];
        if (!keptByCleanDNA(u))
            continue;
        const std::size_t offset = bodyStart + k;
        // A dropped character breaks adjacency; a body of "ACG\nTT" at offset 0 gives the runs
        // (0,0) and (3,4).
        if (offset != previous + 1)
            runs_.emplace_back(dna_.size(), offset);
        previous = offset;
        dna_ += static_cast<char>(u);
    }
}

std::size_t EditorBases::offsetOf(std::size_t index) const
{
    if (index >= dna_.size())
        return runs_.empty() ? textLength_ : offsetOf(dna_.size() - 1) + 1;
    // The first run starts at base 0, so a run at or before index always exists and the decrement
    // is valid.
    auto it = std::upper_bound(runs_.begin(), runs_.end(), index,
                               [](std::size_t i, const auto& run) { return i < run.first; });
    --it;
    return it->second + (index - it->first);
}

std::pair<std::size_t, std::size_t> EditorBases::editorRange(std::size_t start,
                                                             std::size_t end) const
{
    if (dna_.empty() || start >= end)
        return {offsetOf(start), 0};
    const std::size_t from = offsetOf(start);
    // The range spans any dropped characters that lie between the two bases.
    const std::size_t to = offsetOf(std::min(end, dna_.size()) - 1) + 1;
    return {from, to - from};
}

std::pair<std::size_t, std::size_t> EditorBases::basesIn(std::size_t offset,
                                                         std::size_t length) const
{
    // The first base at or after each end of the range.
    const auto firstFrom = [this](std::size_t at) {
        auto it = std::upper_bound(runs_.begin(), runs_.end(), at,
                                   [](std::size_t o, const auto& run) { return o < run.second; });
        // An offset before the first kept base maps to base 0.
        if (it == runs_.begin())
            return std::size_t{0};
        --it;
        const std::size_t runEnd =
            std::next(it) == runs_.end() ? dna_.size() : std::next(it)->first;
        // An offset inside a gap maps to the next base: with the runs (0,0),(3,4), offset 3 gives
        // min(3, 3) = 3.
        return std::min(it->first + (at - it->second), runEnd);
    };
    const std::size_t a = firstFrom(offset);
    const std::size_t b = firstFrom(offset + length);
    return {a, std::max(a, b)};
}

} // namespace helixor
