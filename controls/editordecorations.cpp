#include "controls/editordecorations.h"

#include <algorithm>
#include <limits>

void EditorDecorations::set(std::vector<EditorDecoration> decorations)
{
    for (EditorDecoration& d : decorations) {
        d.start = std::max<std::int64_t>(0, d.start);
        d.end = std::max(d.start, d.end);
    }
    const auto before = [](const EditorDecoration& a, const EditorDecoration& b) {
        return a.start != b.start ? a.start < b.start : a.end > b.end;
    };
    // An owner that keeps its ranges in order hands them over sorted: skip the sort then.
    if (!std::is_sorted(decorations.begin(), decorations.end(), before))
        std::stable_sort(decorations.begin(), decorations.end(), before);
    items_ = std::move(decorations);
    index();
}

void EditorDecorations::clear()
{
    items_.clear();
    maxEnd_.clear();
}

void EditorDecorations::edited(std::int64_t position, std::int64_t removed, std::int64_t inserted)
{
    if (items_.empty() || (removed == 0 && inserted == 0))
        return;
    const std::int64_t removedEnd = position + removed;
    // A place before the edit stays, one after the removed stretch moves by the change, one
    // inside it goes to the edit's start. Then the inserted text pushes a start at the edit
    // (it lands before the decoration) but not an end there (it lands after it).
    const auto mapStart = [&](std::int64_t x) {
        if (x < position)
            return x;
        if (x >= removedEnd)
            return x - removed + inserted;
        return position + inserted;
    };
    const auto mapEnd = [&](std::int64_t x) {
        if (x <= position)
            return x;
        if (x >= removedEnd)
            return x - removed + inserted;
        return position;
    };
    // Both maps keep the order of starts, so the array stays sorted and only the tree's
    // largest ends are counted again.
    for (EditorDecoration& d : items_) {
        if (d.end < position)
            continue;
        const std::int64_t s = mapStart(d.start);
        d.end = std::max(s, mapEnd(d.end));
        d.start = s;
    }
    index();
}

void EditorDecorations::index()
{
    maxEnd_.assign(items_.size(), 0);
    indexRange(0, items_.size());
}

std::int64_t EditorDecorations::indexRange(std::size_t lo, std::size_t hi)
{
    if (lo >= hi)
        return std::numeric_limits<std::int64_t>::min();
    const std::size_t mid = lo + (hi - lo) / 2;
    const std::int64_t e =
        std::max({items_[mid].end, indexRange(lo, mid), indexRange(mid + 1, hi)});
    maxEnd_[mid] = e;
    return e;
}
