#pragma once

#include <QColor>

#include <cstddef>
#include <cstdint>
#include <vector>

// A stretch of the editor's text [start, end), in editor offsets (code units from 0, a CR LF
// counting as two), painted as a band of `color` under its units. `tag` is the owner's (the
// index of the feature the stretch belongs to, say); the editor only hands it back.
struct EditorDecoration {
    std::int64_t start = 0;
    std::int64_t end = 0;
    QColor color;
    int tag = -1;

    bool operator==(const EditorDecoration&) const = default;
};

// The decorations of one editor, held sorted by start (a longer one before a shorter one with
// the same start, so that nested stretches paint inner over outer) in an implicit balanced
// tree over the array, each node knowing the largest end below it. Finding the decorations
// that meet a stretch costs O(log n + found): a paint looks up only the rows on screen, and
// setting ten thousand decorations is one sort and one linear pass.
class EditorDecorations {
public:
    void set(std::vector<EditorDecoration> decorations);
    void clear();
    bool empty() const { return items_.empty(); }
    std::size_t size() const { return items_.size(); }
    // In paint order: by start, the longer first among equal starts.
    const std::vector<EditorDecoration>& items() const { return items_; }

    // Calls f(const EditorDecoration&) for each non-empty decoration that meets [from, to),
    // in paint order.
    template <class F> void forEachIn(std::int64_t from, std::int64_t to, F&& f) const
    {
        if (from < to && !items_.empty())
            visit(0, items_.size(), from, to, f);
    }

    // The decoration painted on top at `offset` (the innermost of nested ones: the last in
    // paint order that holds the unit), or nullptr.
    const EditorDecoration* topAt(std::int64_t offset) const
    {
        const EditorDecoration* top = nullptr;
        forEachIn(offset, offset + 1, [&](const EditorDecoration& d) { top = &d; });
        return top;
    }

    // Moves the decorations with an edit of the text: at `position`, `removed` units went and
    // `inserted` came. A place inside the removed stretch goes to its start; text inserted at a
    // decoration's edge stays outside it, text inserted inside it widens it. One linear pass
    // over the decorations; the owner may set exact ones again afterwards.
    void edited(std::int64_t position, std::int64_t removed, std::int64_t inserted);

private:
    template <class F>
    void visit(std::size_t lo, std::size_t hi, std::int64_t from, std::int64_t to, F& f) const
    {
        // The subtree of [lo, hi) has its root in the middle; maxEnd_ of the root covers it.
        while (lo < hi) {
            const std::size_t mid = lo + (hi - lo) / 2;
            if (maxEnd_[mid] <= from)
                return;
            visit(lo, mid, from, to, f);
            const EditorDecoration& d = items_[mid];
            if (d.start >= to)
                return; // every decoration to the right starts later still
            if (d.end > from && d.end > d.start)
                f(d);
            lo = mid + 1;
        }
    }

    void index();
    std::int64_t indexRange(std::size_t lo, std::size_t hi);

    std::vector<EditorDecoration> items_;
    std::vector<std::int64_t> maxEnd_; // per node: the largest end in its subtree
};
