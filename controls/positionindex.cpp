/*
 * Keeps sorted text offsets in a gap buffer, so an edit rewrites only the entries near it. Entries
 * before the gap hold plain offsets. Entries after the gap hold total_ minus the offset, so
 * changing total_ shifts every later entry without rewriting it. lowerBound searches either half,
 * moveGapTo converts entries as they cross the gap, and replaceRange uses both to replace the
 * entries of an edited range.
 */
#include "controls/positionindex.h"

#include <algorithm>

void PositionIndex::reset(std::vector<std::int64_t> positions, std::int64_t textLength)
{
    data_ = std::move(positions);
    // Shrinks only when more than a quarter of the size plus 64 entries would sit unused.
    if (data_.capacity() > data_.size() + data_.size() / 4 + 64)
        data_.shrink_to_fit();
    gapStart_ = data_.size();
    gapEnd_ = data_.size();
    total_ = textLength;
}

std::size_t PositionIndex::lowerBound(std::int64_t pos) const
{
    // Both halves are sorted in offset order, so search them one after the other.
    if (gapStart_ > 0 && data_[gapStart_ - 1] >= pos) {
        auto it =
            std::lower_bound(data_.begin(), data_.begin() + static_cast<long>(gapStart_), pos);
        return static_cast<std::size_t>(it - data_.begin());
    }
    // Behind the gap an entry holds total_ - offset, which falls as the offset rises.
    const std::int64_t key = total_ - pos;
    auto first = data_.begin() + static_cast<long>(gapEnd_);
    // Stored values fall as offsets rise, so the comparator finds the first entry whose offset is
    // at least pos.
    auto it = std::lower_bound(first, data_.end(), key,
                               [](std::int64_t stored, std::int64_t k) { return stored > k; });
    return gapStart_ + static_cast<std::size_t>(it - first);
}

void PositionIndex::moveGapTo(std::size_t index)
{
    while (gapStart_ > index) {
        --gapStart_;
        --gapEnd_;
        data_[gapEnd_] = total_ - data_[gapStart_];
    }
    while (gapStart_ < index) {
        data_[gapStart_] = total_ - data_[gapEnd_];
        ++gapStart_;
        ++gapEnd_;
    }
}

void PositionIndex::growGap(std::size_t needed)
{
    const std::size_t gap = gapEnd_ - gapStart_;
    if (gap >= needed)
        return;
    const std::size_t count = size();
    // Reserves 64 plus an eighth of the entries beyond what is needed, so a run of inserts does
    // not reallocate every time.
    const std::size_t newGap = needed + 64 + count / 8;
    std::vector<std::int64_t> grown(count + newGap);
    std::copy(data_.begin(), data_.begin() + static_cast<long>(gapStart_), grown.begin());
    const std::size_t tail = data_.size() - gapEnd_;
    std::copy(data_.begin() + static_cast<long>(gapEnd_), data_.end(),
              grown.end() - static_cast<long>(tail));
    gapEnd_ = grown.size() - tail;
    data_ = std::move(grown);
}

// Example: total 100, entries 10, 50, 90, gap at the end; replaceRange(40, 20, 5, {45}) puts the
// gap before 50, drops 50, sets total_ to 105 and writes 45, and 90, stored as 10, now reads 95.
void PositionIndex::replaceRange(std::int64_t pos, std::int64_t oldSpan, std::int64_t lengthDelta,
                                 const std::vector<std::int64_t>& fresh)
{
    moveGapTo(lowerBound(pos));
    const std::int64_t last = pos + oldSpan;
    // Drops every entry from pos through pos + oldSpan, both ends included.
    while (gapEnd_ < data_.size() && total_ - data_[gapEnd_] <= last)
        ++gapEnd_;
    total_ += lengthDelta;
    growGap(fresh.size());
    for (std::int64_t p : fresh)
        data_[gapStart_++] = p;
}
