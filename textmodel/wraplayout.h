#pragma once

#include "textmodel/textstore.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace helixor {

// One visual row: the `row`-th row of logical line `line`, covering the units [start, end).
// `end` is the next row's start, or the line's content end (before its break) for its last row.
struct RowPos {
    std::int64_t line = 0;
    std::int64_t row = 0;
    std::int64_t start = 0;
    std::int64_t end = 0;
    bool last = true; // the last row of its line
};

// Soft wrapping of the text at a width in pixels, computed only for the rows asked for.
//
// A row breaks after the last blank that fits, or anywhere inside a word longer than the row;
// blanks that overflow hang at the end of their row. With a fixed-pitch font a stretch of plain
// printable ASCII wraps every `columns` units, found by arithmetic from the text's index of other
// units. Long lines that need a real scan keep checkpoints (every 32nd row start) so that any
// row is reached from a nearby one; an edit drops only the checkpoints it can have moved.
class WrapLayout {
public:
    // Advance of one character (a code point) in pixels.
    using WidthFn = std::function<double(char32_t)>;

    explicit WrapLayout(const TextStore& store);

    void setMetrics(double width, double charWidth, bool fixedPitch, WidthFn widthOf);
    bool fixedPitch() const { return fixed_; }
    std::int64_t columns() const { return columns_; }

    std::int64_t rowCount(std::int64_t line);
    RowPos rowAt(std::int64_t line, std::int64_t row);
    // The row the caret at `offset` stands on (an offset at a wrap point opens the next row).
    RowPos rowOf(std::int64_t offset);
    bool nextRow(RowPos& pos);
    bool prevRow(RowPos& pos);
    // Cheap guess of a line's row count, used for the scroll range.
    std::int64_t estimatedRows(std::int64_t line) const;

    // Width of unit i when it starts at x within its row (tabs depend on x).
    double unitWidth(std::int64_t i, double x);
    double xOf(const RowPos& row, std::int64_t offset);
    std::int64_t hitTest(const RowPos& row, double x);
    // True when every unit of [start, end) is plain printable ASCII in a fixed-pitch font.
    bool isPlainRun(std::int64_t start, std::int64_t end) const
    {
        return fixed_ && store_.nextSpecial(start, end) >= end;
    }

    // After the store changed: the edit began at `pos`; the lines firstLine..oldLastLine of the
    // old text are now firstLine..newLastLine.
    void edited(std::int64_t pos, std::int64_t firstLine, std::int64_t oldLastLine,
                std::int64_t newLastLine);
    void clear() { caches_.clear(); }

private:
    struct LineCache {
        std::int64_t line = 0;
        std::vector<std::int64_t> checkpoints; // row starts, relative to the line start
        bool complete = false;
        std::int64_t rows = 0;
        std::uint64_t used = 0;
    };

    std::int64_t breakAfter(std::int64_t s, std::int64_t e);
    std::int64_t advanceRows(std::int64_t s, std::int64_t e, std::int64_t n, std::int64_t& moved);
    bool isArithmetic(std::int64_t ls, std::int64_t ce) const
    {
        return fixed_ && store_.nextSpecial(ls, ce) >= ce;
    }
    bool isShort(std::int64_t ls, std::int64_t ce) const;
    LineCache& cacheFor(std::int64_t line);
    void extend(LineCache& cache, std::int64_t ls, std::int64_t ce, std::int64_t uptoIndex,
                std::int64_t uptoOffset);
    double glyphWidth(char32_t c);

    const TextStore& store_;
    double width_ = 800;
    double charWidth_ = 8;
    double tabWidth_ = 64;
    bool fixed_ = true;
    std::int64_t columns_ = 100;
    WidthFn widthOf_;
    std::vector<float> bmpWidths_;
    std::vector<LineCache> caches_;
    std::uint64_t useClock_ = 0;
};

} // namespace helixor
