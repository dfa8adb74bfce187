#pragma once

#include "sequence/textsource.h"
#include "translate/layout.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace helixor {

// The text of a Single Strand, Double Strand or Translation view computed from the cleaned
// sequence as it is read, never held whole: unit for unit and line for line the text of
// BuildTranslationText. Every block but the last two has the same length and the same lines
// (the layout is arithmetic); those two, whose lines follow what the sequence's end shows, are
// laid out once when the source is made. Reading lays out the runs of blocks it touches and
// keeps the last run for the next read nearby.
//
// Not for AminoAcidsOnly (that view is editable and stays a plain text): it gives an empty text.
// Reads change the kept run, so one source serves one thread.
class LaidOutText final : public TextSource {
public:
    LaidOutText(std::shared_ptr<const std::u16string> dna, DisplayView display, int frame);

    std::ptrdiff_t length() const override;
    void read(std::ptrdiff_t start, std::ptrdiff_t count, char16_t* out) const override;
    std::ptrdiff_t lineCount() const override;
    std::ptrdiff_t lineStart(std::ptrdiff_t line) const override;
    std::ptrdiff_t lineAt(std::ptrdiff_t offset) const override;

private:
    // The laid-out blocks [first, first + blocksPerRun) from the kept run, made anew if needed.
    const std::u16string& run(std::ptrdiff_t first) const;

    std::shared_ptr<const std::u16string> dna_;
    DisplayView display_;
    int frame_;
    ViewGeometry geometry_;
    std::ptrdiff_t linesPerBlock_ = 1;
    std::ptrdiff_t regularBlocks_ = 0; // blocks before the tail, each blockStride long
    std::ptrdiff_t tailOffset_ = 0;
    std::u16string tail_;                   // the last one or two blocks
    std::vector<std::ptrdiff_t> tailLines_; // line starts within the tail
    mutable std::ptrdiff_t runFirst_ = -1;  // first block of the kept run
    mutable std::u16string run_;
};

} // namespace helixor
