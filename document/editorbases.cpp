#include "document/editorbases.h"

#include <algorithm>

namespace helixor::document {
namespace {

constexpr std::int64_t offsetOf(std::int64_t entry)
{
    return entry >> 1;
}

constexpr bool isLf(std::int64_t entry)
{
    return (entry & 1) != 0;
}

// The breaks of `text` (which starts at `start` in the editor) as entries.
std::vector<std::int64_t> breaksOf(std::u16string_view text, std::int64_t start)
{
    std::vector<std::int64_t> out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c == u'\r' || c == u'\n')
            out.push_back((start + static_cast<std::int64_t>(i)) * 2 + (c == u'\n' ? 1 : 0));
    }
    return out;
}

} // namespace

void EditorBases::reset(std::u16string_view text)
{
    s_.length = static_cast<std::int64_t>(text.size());
    s_.startsWithMark = !text.empty() && text.front() == u'>';
    s_.breaks = breaksOf(text, 0);
    findHeader(s_);
}

void EditorBases::findHeader(State& state)
{
    state.headerEnd = 0;
    if (!state.startsWithMark)
        return;
    const auto lf = std::find_if(state.breaks.begin(), state.breaks.end(), isLf);
    if (lf != state.breaks.end())
        state.headerEnd = offsetOf(*lf) + 1;
}

std::size_t EditorBases::breaksBefore(const State& state, std::int64_t offset)
{
    const auto it = std::lower_bound(state.breaks.begin(), state.breaks.end(), offset * 2);
    return static_cast<std::size_t>(it - state.breaks.begin());
}

std::size_t EditorBases::baseAt(const State& state, std::int64_t offset)
{
    offset = std::clamp<std::int64_t>(offset, 0, state.length);
    if (offset <= state.headerEnd)
        return 0;
    const std::size_t breaks = breaksBefore(state, offset) - breaksBefore(state, state.headerEnd);
    return static_cast<std::size_t>(offset - state.headerEnd) - breaks;
}

std::size_t EditorBases::baseAt(std::int64_t offset) const
{
    return baseAt(s_, offset);
}

std::int64_t EditorBases::offsetOfBase(std::size_t base) const
{
    // Base `base` lies after every break that has at most `base` bases before it.
    const std::size_t first = breaksBefore(s_, s_.headerEnd);
    const auto basesBefore = [&](std::size_t k) {
        return static_cast<std::size_t>(offsetOf(s_.breaks[k]) - s_.headerEnd) - (k - first);
    };
    std::size_t lo = first;
    std::size_t hi = s_.breaks.size();
    while (lo < hi) {
        const std::size_t mid = lo + (hi - lo) / 2;
        if (basesBefore(mid) <= base)
            lo = mid + 1;
        else
            hi = mid;
    }
    const std::int64_t offset =
        s_.headerEnd + static_cast<std::int64_t>(base) + static_cast<std::int64_t>(lo - first);
    return std::min(offset, s_.length);
}

BaseEdit EditorBases::edit(std::int64_t position, std::int64_t removed, std::int64_t inserted,
                           const TextReader& reader)
{
    position = std::clamp<std::int64_t>(position, 0, s_.length);
    removed = std::clamp<std::int64_t>(removed, 0, s_.length - position);
    // Only an edit at or before the header's end, or at the start of a text without one, can
    // change where the bases begin.
    const bool headerMayChange =
        s_.headerEnd == 0 ? position == 0 || s_.startsWithMark : position < s_.headerEnd;
    State before;
    if (headerMayChange)
        before = s_;
    const std::size_t basePosition = baseAt(s_, position);
    const std::size_t baseRemoved = baseAt(s_, position + removed) - basePosition;

    // The breaks: those in the removed stretch go, those after it move, the new ones come in.
    const std::int64_t delta = inserted - removed;
    const auto from = std::lower_bound(s_.breaks.begin(), s_.breaks.end(), position * 2);
    const auto to = std::lower_bound(from, s_.breaks.end(), (position + removed) * 2);
    for (auto it = to; it != s_.breaks.end(); ++it)
        *it += delta * 2;
    const auto at = s_.breaks.erase(from, to);
    std::size_t insertedBreaks = 0;
    if (inserted > 0) {
        const std::vector<std::int64_t> added = breaksOf(reader(position, inserted), position);
        insertedBreaks = added.size();
        s_.breaks.insert(at, added.begin(), added.end());
    }
    s_.length += delta;
    if (position == 0)
        s_.startsWithMark = s_.length > 0 && reader(0, 1) == u">";
    findHeader(s_);

    if (!headerMayChange || (before.headerEnd == s_.headerEnd && position >= s_.headerEnd))
        return {basePosition, baseRemoved, static_cast<std::size_t>(inserted) - insertedBreaks};

    // Everything before the first unit that is a base on both sides and lies after the edit
    // counts as replaced; the bases from there on are the same.
    const std::int64_t stay =
        std::max({position + inserted, s_.headerEnd, before.headerEnd + delta});
    return {0, baseAt(before, stay - delta), baseAt(s_, stay)};
}

} // namespace helixor::document
