#include "textmodel/positionindex.h"

#include <algorithm>
#include <cstring>

namespace helixor {

std::int64_t* PositionIndex::prepare(std::size_t count, std::int64_t textLength)
{
    std::size_t gap = 64 + count / 8;
    // The array held is used again when it fits, as the text store does with its buffer.
    if (data_.size() >= count + 64 && data_.size() <= 2 * (count + gap))
        gap = data_.size() - count;
    else
        data_ = HugeArray<std::int64_t>(count + gap);
    capacity_ = count + gap;
    gapStart_ = count;
    gapEnd_ = capacity_;
    total_ = textLength;
    return data_.data();
}

void PositionIndex::adopt(HugeArray<std::int64_t> entries, std::size_t count,
                          std::int64_t textLength)
{
    const std::size_t wanted = count + 64 + count / 8;
    if (entries.size() < wanted) {
        std::int64_t* to = prepare(count, textLength);
        if (count > 0)
            std::memcpy(to, entries.data(), count * sizeof(std::int64_t));
        return;
    }
    // A gap of the whole array would cost its pages as soon as an edit moves the entries
    // behind the gap to its far end.
    data_ = std::move(entries);
    capacity_ = wanted;
    gapStart_ = count;
    gapEnd_ = capacity_;
    total_ = textLength;
}

std::size_t PositionIndex::lowerBound(std::int64_t pos) const
{
    const std::int64_t* d = data_.data();
    // Both halves are sorted in offset order, so search them one after the other.
    if (gapStart_ > 0 && d[gapStart_ - 1] >= pos)
        return static_cast<std::size_t>(std::lower_bound(d, d + gapStart_, pos) - d);
    // Behind the gap an entry holds total_ - offset, which falls as the offset rises.
    const std::int64_t key = total_ - pos;
    const std::int64_t* first = d + gapEnd_;
    const std::int64_t* it = std::lower_bound(
        first, d + capacity(), key, [](std::int64_t stored, std::int64_t k) { return stored > k; });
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
    if (gapEnd_ - gapStart_ >= needed)
        return;
    const std::size_t count = size();
    const std::size_t newGap = needed + 64 + count / 8;
    HugeArray<std::int64_t> grown(count + newGap);
    const std::size_t tail = capacity() - gapEnd_;
    if (gapStart_ > 0)
        std::memcpy(grown.data(), data_.data(), gapStart_ * sizeof(std::int64_t));
    if (tail > 0)
        std::memcpy(grown.data() + grown.size() - tail, data_.data() + gapEnd_,
                    tail * sizeof(std::int64_t));
    gapEnd_ = grown.size() - tail;
    capacity_ = grown.size();
    data_ = std::move(grown);
}

void PositionIndex::replaceRange(std::int64_t pos, std::int64_t oldSpan, std::int64_t lengthDelta,
                                 const std::vector<std::int64_t>& fresh)
{
    moveGapTo(lowerBound(pos));
    const std::int64_t last = pos + oldSpan;
    while (gapEnd_ < capacity() && total_ - data_[gapEnd_] <= last)
        ++gapEnd_;
    total_ += lengthDelta;
    growGap(fresh.size());
    for (std::int64_t p : fresh)
        data_[gapStart_++] = p;
}

} // namespace helixor
