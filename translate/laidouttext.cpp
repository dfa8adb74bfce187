/*
 * Serves the text that BuildTranslationText would produce, through the TextSource interface,
 * without ever building it whole. The constructor lays out the last one or two blocks into tail_
 * once and records the line starts inside it. Everything before the tail is regularBlocks_ blocks,
 * each blockStride units long, so length, lineStart and lineAt are plain arithmetic plus a search
 * of tailLines_. read copies units from runs of blocks that run() lays out on demand, then from
 * the tail.
 */
#include "translate/laidouttext.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace helixor {
namespace {

// Blocks laid out at a time by a read: a screenful of any view is a few of them.
constexpr std::ptrdiff_t blocksPerRun = 64;

} // namespace

LaidOutText::LaidOutText(std::shared_ptr<const std::u16string> dna, DisplayView display, int frame)
    : dna_(dna ? std::move(dna) : std::make_shared<const std::u16string>()), display_(display),
      frame_(frame), geometry_(viewGeometry(dna_->size(), display, frame))
{
    // The tail always has a line at 0, so lineCount is at least 1 even when the text is empty.
    tailLines_.push_back(0);
    if (display_ == DisplayView::AminoAcidsOnly || dna_->empty())
        return;
    // A multi-row block ends with a blank CR LF line, which counts as one more line; a single-row
    // block has no such line.
    linesPerBlock_ = geometry_.rowsPerBlock + (geometry_.rowsPerBlock > 1 ? 1 : 0);
    // The last two blocks (lastBlock-1 and lastBlock) form the tail. For example, with lastBlock
    // 5, blocks 0..3 are regular and the tail holds blocks 4 and 5.
    regularBlocks_ = std::max<std::ptrdiff_t>(geometry_.lastBlock - 1, 0);
    tailOffset_ = regularBlocks_ * geometry_.blockStride;
    appendTranslationBlocks(*dna_, display_, frame_, static_cast<std::size_t>(regularBlocks_),
                            static_cast<std::size_t>(geometry_.lastBlock + 1), tail_);
    // The laid-out text breaks its lines with CR LF only.
    for (std::size_t i = 0; i + 1 < tail_.size(); ++i)
        if (tail_[i] == u'\r' && tail_[i + 1] == u'\n')
            tailLines_.push_back(static_cast<std::ptrdiff_t>(i + 2));
}

std::ptrdiff_t LaidOutText::length() const
{
    return tailOffset_ + static_cast<std::ptrdiff_t>(tail_.size());
}

const std::u16string& LaidOutText::run(std::ptrdiff_t first) const
{
    if (first != runFirst_) {
        run_.clear();
        appendTranslationBlocks(
            *dna_, display_, frame_, static_cast<std::size_t>(first),
            static_cast<std::size_t>(std::min(first + blocksPerRun, regularBlocks_)), run_);
        runFirst_ = first;
    }
    return run_;
}

void LaidOutText::read(std::ptrdiff_t start, std::ptrdiff_t count, char16_t* out) const
{
    start = std::clamp<std::ptrdiff_t>(start, 0, length());
    count = std::clamp<std::ptrdiff_t>(count, 0, length() - start);
    const std::ptrdiff_t stride = geometry_.blockStride;
    while (count > 0 && start < tailOffset_) {
        const std::ptrdiff_t block = start / stride;
        // The run start is rounded down to a multiple of blocksPerRun so that nearby reads reuse
        // the kept run. For example, block 130 gives a run starting at block 128.
        const std::ptrdiff_t first = block / blocksPerRun * blocksPerRun;
        const std::u16string& units = run(first);
        const std::ptrdiff_t within = start - first * stride;
        const std::ptrdiff_t n =
            std::min(count, static_cast<std::ptrdiff_t>(units.size()) - within);
        std::memcpy(out, units.data() + within, static_cast<std::size_t>(n) * sizeof(char16_t));
        out += n;
        start += n;
        count -= n;
    }
    // What is left lies in the tail, and the clamp above guarantees it fits there.
    if (count > 0)
        std::memcpy(out, tail_.data() + (start - tailOffset_),
                    static_cast<std::size_t>(count) * sizeof(char16_t));
}

std::ptrdiff_t LaidOutText::lineCount() const
{
    return regularBlocks_ * linesPerBlock_ + static_cast<std::ptrdiff_t>(tailLines_.size());
}

std::ptrdiff_t LaidOutText::lineStart(std::ptrdiff_t line) const
{
    line = std::clamp<std::ptrdiff_t>(line, 0, lineCount() - 1);
    const std::ptrdiff_t regularLines = regularBlocks_ * linesPerBlock_;
    if (line < regularLines) {
        // A block's lines are lineLength long; the blank line after them starts where the next
        // row would.
        return line / linesPerBlock_ * geometry_.blockStride +
               line % linesPerBlock_ * geometry_.lineLength;
    }
    return tailOffset_ + tailLines_[static_cast<std::size_t>(line - regularLines)];
}

std::ptrdiff_t LaidOutText::lineAt(std::ptrdiff_t offset) const
{
    offset = std::clamp<std::ptrdiff_t>(offset, 0, length());
    if (offset < tailOffset_) {
        const std::ptrdiff_t within = offset % geometry_.blockStride;
        // The blank line's units divide to index rowsPerBlock, the same line index that lineStart
        // gives it.
        return offset / geometry_.blockStride * linesPerBlock_ + within / geometry_.lineLength;
    }
    // upper_bound minus one picks the last tail line that starts at or before the offset.
    const auto next = std::upper_bound(tailLines_.begin(), tailLines_.end(), offset - tailOffset_);
    return regularBlocks_ * linesPerBlock_ + (next - tailLines_.begin()) - 1;
}

} // namespace helixor
