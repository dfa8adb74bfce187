#pragma once

#include "platform/hugebuffer.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace helixor {

// A sorted set of text offsets (line starts, or the places of units that need a closer look)
// that follows edits of the text without rewriting every entry after the edit.
//
// The entries are kept in an array with a gap, like the text itself. Entries in front of the
// gap hold their offset; entries behind it hold their distance from the end of the text, so an
// edit in front of them moves them all at once without touching them. An edit costs the
// entries it replaces plus the distance the gap travels since the last edit.
class PositionIndex {
public:
    // Starts afresh with room for `count` entries, which the caller writes in ascending order
    // to the returned array; a gap for later edits follows them.
    std::int64_t* prepare(std::size_t count, std::int64_t textLength);
    // Starts afresh with `entries` as the index, their first `count` written in ascending
    // order, without copying them: the room behind those is the gap, as much of it as
    // prepare() would leave (a larger array keeps its further pages untouched).
    void adopt(HugeArray<std::int64_t> entries, std::size_t count, std::int64_t textLength);

    std::size_t size() const { return gapStart_ + (capacity() - gapEnd_); }
    std::int64_t at(std::size_t i) const
    {
        return i < gapStart_ ? data_[i] : total_ - data_[i - gapStart_ + gapEnd_];
    }
    // Index of the first entry >= pos (size() when none).
    std::size_t lowerBound(std::int64_t pos) const;
    // Moves the gap to where an edit at `pos` needs it (the entries stay as they are).
    void prepareEditAt(std::int64_t pos) { moveGapTo(lowerBound(pos)); }

    // The text changed: the units from `pos` on, `removed` of them, became `inserted` units.
    // The entries in [pos, pos + oldSpan] are dropped, those behind them move by the change in
    // length, and `fresh` (sorted, new offsets, all within the replaced stretch) is put in.
    void replaceRange(std::int64_t pos, std::int64_t oldSpan, std::int64_t lengthDelta,
                      const std::vector<std::int64_t>& fresh);

private:
    std::size_t capacity() const { return capacity_; }
    void moveGapTo(std::size_t index);
    void growGap(std::size_t needed);

    HugeArray<std::int64_t> data_;
    std::size_t capacity_ = 0; // the entries of data_ in use, the gap included
    std::size_t gapStart_ = 0;
    std::size_t gapEnd_ = 0;
    std::int64_t total_ = 0;
};

} // namespace helixor
