/*
 * Wraps each line of a TextStore into rows that fit a width, and answers where a row starts and
 * ends, which row holds an offset, and how x positions map to offsets within a row. Every row
 * boundary comes from breakAfter, which advanceRows repeats to step over many rows. A line is laid
 * out in one of three ways: by arithmetic, by walking it from its start when it is short, or
 * through a LineCache that records every 32nd row start of a long line. setMetrics must be called
 * before rows mean anything, and edited must be told of each text change so that cached
 * checkpoints stay true.
 */
#include "textmodel/wraplayout.h"

#include "sequence/utf16.h"

#include <algorithm>
#include <cmath>

namespace helixor {

namespace {

// Locating row r of a long line starts from checkpoint r / 32 and walks the rest: row 100 starts
// from the checkpoint of row 96 and then moves 4 rows.
constexpr std::int64_t rowsPerCheckpoint = 32;
// At most this many long lines keep checkpoints; cacheFor drops the least recently used one to
// make room.
constexpr std::size_t maxCaches = 8;

// Only these units are break opportunities: breakAfter ends a row after a run of them.
bool isBlank(char16_t c)
{
    return c == u' ' || c == u'\t';
}

} // namespace

WrapLayout::WrapLayout(const TextStore& store) : store_(store)
{
    // Every code point measures 8 until setMetrics supplies the real widths.
    widthOf_ = [](char32_t) { return 8.0; };
}

void WrapLayout::setMetrics(double width, double charWidth, bool fixedPitch, WidthFn widthOf)
{
    width_ = std::max(width, 1.0);
    charWidth_ = std::max(charWidth, 1.0);
    fixed_ = fixedPitch;
    widthOf_ = std::move(widthOf);
    // Example: width 805 and charWidth 8 give 100 columns, and in fixed pitch width_ becomes 804,
    // so a scan fits 100 units (800) and the 101st (808) goes over, as the arithmetic says.
    columns_ =
        std::max<std::int64_t>(1, static_cast<std::int64_t>(std::floor(width_ / charWidth_)));
    // A width that is a whole number of columns gives the same rows by arithmetic and by scan.
    if (fixed_)
        width_ = static_cast<double>(columns_) * charWidth_ + charWidth_ * 0.5;
    // -1 marks a BMP code point not yet measured; the old widths and every cached row start depend
    // on the metrics, so both are dropped.
    bmpWidths_.assign(0x10000, -1.0f);
    // Tab stops lie every 8 spaces; a space that measures 0 would give tabs no width, hence the
    // fallback.
    tabWidth_ = 8 * (fixed_ ? charWidth_ : glyphWidth(U' '));
    if (tabWidth_ <= 0)
        tabWidth_ = 8 * charWidth_;
    caches_.clear();
}

// Negative widths become 0, and BMP widths are kept as floats after the first call; code points
// above the BMP are measured each time.
double WrapLayout::glyphWidth(char32_t c)
{
    if (c < 0x10000) {
        float& w = bmpWidths_[c];
        if (w < 0)
            w = static_cast<float>(std::max(0.0, widthOf_(c)));
        return w;
    }
    return std::max(0.0, widthOf_(c));
}

// x is the pen position on the row, so a tab reaches the next stop: with tabWidth_ 64 and x 70 it
// is 58 wide, ending at 128. A surrogate pair takes its glyph's width on the high unit and 0 on
// the low one.
double WrapLayout::unitWidth(std::int64_t i, double x)
{
    const char16_t c = store_.at(i);
    if (fixed_ && c >= 0x20 && c < 0x7f)
        return charWidth_;
    if (c == u'\t') {
        const double used = std::fmod(x, tabWidth_);
        return tabWidth_ - used;
    }
    if (isHighSurrogate(c)) {
        if (i + 1 < store_.size() && isLowSurrogate(store_.at(i + 1))) {
            const char32_t cp = codePointOf(c, store_.at(i + 1));
            return glyphWidth(cp);
        }
        return glyphWidth(0xFFFD);
    }
    if (isLowSurrogate(c)) {
        if (i > 0 && isHighSurrogate(store_.at(i - 1)))
            return 0;
        return glyphWidth(0xFFFD);
    }
    // C0 and C1 control units, like unpaired surrogates, are drawn as U+FFFD.
    if (c < 0x20 || (c >= 0x7f && c < 0xa0))
        return glyphWidth(0xFFFD);
    return glyphWidth(c);
}

bool WrapLayout::isShort(std::int64_t ls, std::int64_t ce) const
{
    // A line of content up to this many units is walked from its start on each question instead of
    // getting a cache.
    return ce - ls <= std::max<std::int64_t>(4096, 8 * columns_);
}

// Returns where the row that starts at s ends, e being the line's content end. The overflowing
// unit is never the row's first, so each row holds at least one unit and every caller makes
// progress.
std::int64_t WrapLayout::breakAfter(std::int64_t s, std::int64_t e)
{
    if (s >= e)
        return e;
    // A plain run longer than the columns fills this row exactly; a plain remainder that fits ends
    // the line here.
    if (fixed_) {
        const std::int64_t q = store_.nextSpecial(s, e);
        if (q - s > columns_)
            return s + columns_;
        if (q == e)
            return e;
    }
    double x = 0;
    std::int64_t lastBlankEnd = -1;
    for (std::int64_t i = s; i < e; ++i) {
        const double w = unitWidth(i, x);
        const char16_t c = store_.at(i);
        if (x + w > width_ && i > s) {
            // A blank run at the wrap point is kept at this row's end, so the next row does not
            // start with blanks.
            if (isBlank(c)) {
                std::int64_t j = i;
                while (j < e && isBlank(store_.at(j)))
                    ++j;
                return j;
            }
            if (lastBlankEnd > s)
                return lastBlankEnd;
            // No blank in the row: the word is cut at the unit that does not fit.
            return i;
        }
        if (isBlank(c))
            lastBlankEnd = i + 1;
        x += w;
    }
    return e;
}

// Moves from s over up to n row breaks and returns the start reached; moved counts the breaks, so
// it falls short of n only when the line's last row was reached.
std::int64_t WrapLayout::advanceRows(std::int64_t s, std::int64_t e, std::int64_t n,
                                     std::int64_t& moved)
{
    moved = 0;
    while (moved < n) {
        if (fixed_) {
            const std::int64_t q = store_.nextSpecial(s, e);
            if (q - s > columns_) {
                // The -1 leaves the row that reaches the special unit to breakAfter: with 100
                // columns and q - s of 250, two rows are jumped and the 50 units before q are
                // measured.
                const std::int64_t jumps = std::min(n - moved, (q - s - 1) / columns_);
                s += jumps * columns_;
                moved += jumps;
                continue;
            }
        }
        const std::int64_t r = breakAfter(s, e);
        if (r >= e)
            break;
        s = r;
        ++moved;
    }
    return s;
}

WrapLayout::LineCache& WrapLayout::cacheFor(std::int64_t line)
{
    // The clock ticks on every call, so used orders caches by their last use; a fresh cache holds
    // only checkpoint 0, its row 0 at the line start.
    ++useClock_;
    for (LineCache& c : caches_)
        if (c.line == line) {
            c.used = useClock_;
            return c;
        }
    if (caches_.size() >= maxCaches) {
        auto oldest = std::min_element(
            caches_.begin(), caches_.end(),
            [](const LineCache& a, const LineCache& b) { return a.used < b.used; });
        caches_.erase(oldest);
    }
    LineCache c;
    c.line = line;
    c.checkpoints.push_back(0);
    c.used = useClock_;
    caches_.push_back(std::move(c));
    return caches_.back();
}

// Adds checkpoints 32 rows at a time until one exists at index uptoIndex, one starts after offset
// uptoOffset, or the line ends; -1 turns a bound off, since neither test can then hold.
void WrapLayout::extend(LineCache& cache, std::int64_t ls, std::int64_t ce, std::int64_t uptoIndex,
                        std::int64_t uptoOffset)
{
    while (!cache.complete && (static_cast<std::int64_t>(cache.checkpoints.size()) <= uptoIndex ||
                               ls + cache.checkpoints.back() <= uptoOffset)) {
        std::int64_t moved = 0;
        const std::int64_t from = ls + cache.checkpoints.back();
        const std::int64_t s = advanceRows(from, ce, rowsPerCheckpoint, moved);
        if (moved < rowsPerCheckpoint) {
            cache.complete = true;
            // Example: checkpoints at rows 0, 32 and 64 and a last walk of 10 breaks give 2 * 32 +
            // 10 + 1 = 75 rows.
            cache.rows =
                static_cast<std::int64_t>(cache.checkpoints.size() - 1) * rowsPerCheckpoint +
                moved + 1;
        } else {
            cache.checkpoints.push_back(s - ls);
        }
    }
}

std::int64_t WrapLayout::rowCount(std::int64_t line)
{
    const std::int64_t ls = store_.lineStart(line);
    const std::int64_t ce = store_.lineContentEnd(line);
    if (isArithmetic(ls, ce))
        return std::max<std::int64_t>(1, (ce - ls + columns_ - 1) / columns_);
    if (isShort(ls, ce)) {
        std::int64_t moved = 0;
        advanceRows(ls, ce, INT64_MAX, moved);
        return moved + 1;
    }
    LineCache& cache = cacheFor(line);
    extend(cache, ls, ce, INT64_MAX, INT64_MAX);
    return cache.rows;
}

std::int64_t WrapLayout::estimatedRows(std::int64_t line) const
{
    // Never walks a line: one row per columns_ units is assumed wherever the units may not be
    // plain.
    if (store_.hasSource() && line + 1 < store_.lineCount()) {
        // A computed text is not read for a scroll range: the line's span tells its rows
        // unless the length of its break (none, one or two units) could change them.
        const std::int64_t span = store_.lineEnd(line) - store_.lineStart(line);
        const std::int64_t most = std::max<std::int64_t>(1, (span + columns_ - 1) / columns_);
        // The span counts a break of 0 to 2 units; with 100 columns a span of 152 gives 2 rows
        // either way, so the source is not read, while a span of 201 gives 3 or 2 and needs the
        // content end.
        const std::int64_t least = std::max<std::int64_t>(1, (span - 2 + columns_ - 1) / columns_);
        if (most == least)
            return most;
    }
    const std::int64_t len = store_.lineContentEnd(line) - store_.lineStart(line);
    return std::max<std::int64_t>(1, (len + columns_ - 1) / columns_);
}

// A row past the line's last yields the last row, and p.row reports the row actually reached.
RowPos WrapLayout::rowAt(std::int64_t line, std::int64_t row)
{
    const std::int64_t ls = store_.lineStart(line);
    const std::int64_t ce = store_.lineContentEnd(line);
    RowPos p;
    p.line = line;
    std::int64_t s = ls;
    std::int64_t moved = 0;
    if (isArithmetic(ls, ce)) {
        const std::int64_t rows = std::max<std::int64_t>(1, (ce - ls + columns_ - 1) / columns_);
        moved = std::clamp<std::int64_t>(row, 0, rows - 1);
        s = ls + moved * columns_;
    } else if (isShort(ls, ce)) {
        s = advanceRows(ls, ce, row, moved);
    } else {
        LineCache& cache = cacheFor(line);
        extend(cache, ls, ce, row / rowsPerCheckpoint, -1);
        // A line with fewer rows than asked has fewer checkpoints; the last one present is used
        // and advanceRows stops at the line's end.
        const std::int64_t j = std::min<std::int64_t>(
            row / rowsPerCheckpoint, static_cast<std::int64_t>(cache.checkpoints.size()) - 1);
        s = advanceRows(ls + cache.checkpoints[static_cast<std::size_t>(j)], ce,
                        row - j * rowsPerCheckpoint, moved);
        moved += j * rowsPerCheckpoint;
    }
    p.row = moved;
    p.start = s;
    p.end = breakAfter(s, ce);
    p.last = p.end >= ce;
    return p;
}

// A row's end offset belongs to the next row unless the row is the line's last, and an offset
// inside the line break falls on the last row.
RowPos WrapLayout::rowOf(std::int64_t offset)
{
    offset = std::clamp<std::int64_t>(offset, 0, store_.size());
    const std::int64_t line = store_.lineOf(offset);
    const std::int64_t ls = store_.lineStart(line);
    const std::int64_t ce = store_.lineContentEnd(line);
    if (isArithmetic(ls, ce)) {
        const std::int64_t rows = std::max<std::int64_t>(1, (ce - ls + columns_ - 1) / columns_);
        return rowAt(line, std::min((std::min(offset, ce) - ls) / columns_, rows - 1));
    }
    std::int64_t s = ls;
    std::int64_t row = 0;
    if (!isShort(ls, ce)) {
        LineCache& cache = cacheFor(line);
        extend(cache, ls, ce, -1, offset);
        const auto& cps = cache.checkpoints;
        // Checkpoint 0 is 0 and offset is at least ls, so j is never below 0.
        auto it = std::upper_bound(cps.begin(), cps.end(), offset - ls);
        const auto j = static_cast<std::int64_t>(it - cps.begin()) - 1;
        s = ls + cps[static_cast<std::size_t>(j)];
        row = j * rowsPerCheckpoint;
    }
    for (;;) {
        if (fixed_) {
            const std::int64_t q = store_.nextSpecial(s, ce);
            if (q - s > columns_ && offset - s >= columns_) {
                const std::int64_t jumps =
                    std::min((q - s - 1) / columns_, (offset - s) / columns_);
                if (jumps > 0) {
                    s += jumps * columns_;
                    row += jumps;
                    continue;
                }
            }
        }
        const std::int64_t r = breakAfter(s, ce);
        if (r >= ce || r > offset) {
            RowPos p;
            p.line = line;
            p.row = row;
            p.start = s;
            p.end = r;
            p.last = r >= ce;
            return p;
        }
        s = r;
        ++row;
    }
}

// Returns false only on the text's last row; otherwise pos becomes the next row, within the line
// or the first of the next line.
bool WrapLayout::nextRow(RowPos& pos)
{
    if (!pos.last) {
        const std::int64_t ce = store_.lineContentEnd(pos.line);
        pos.row += 1;
        pos.start = pos.end;
        pos.end = breakAfter(pos.start, ce);
        pos.last = pos.end >= ce;
        return true;
    }
    if (pos.line + 1 >= store_.lineCount())
        return false;
    pos = rowAt(pos.line + 1, 0);
    return true;
}

// Rows are recomputed from the line start or a checkpoint, and the previous line's last row needs
// its row count.
bool WrapLayout::prevRow(RowPos& pos)
{
    if (pos.row > 0) {
        pos = rowAt(pos.line, pos.row - 1);
        return true;
    }
    if (pos.line == 0)
        return false;
    pos = rowAt(pos.line - 1, rowCount(pos.line - 1) - 1);
    return true;
}

double WrapLayout::xOf(const RowPos& row, std::int64_t offset)
{
    // The offset is held inside the row; a row that is not a plain run is summed unit by unit,
    // since a tab's width depends on the x before it.
    offset = std::clamp(offset, row.start, std::max(row.start, row.end));
    if (isPlainRun(row.start, offset))
        return static_cast<double>(offset - row.start) * charWidth_;
    double x = 0;
    for (std::int64_t i = row.start; i < offset; ++i)
        x += unitWidth(i, x);
    return x;
}

std::int64_t WrapLayout::hitTest(const RowPos& row, double x)
{
    // The end of a row that is not its line's last is the next row's start: the caret there is
    // drawn on the next row, so the last place on this row is one unit earlier.
    const std::int64_t lastAllowed = row.last ? row.end : std::max(row.start, row.end - 1);
    std::int64_t result = lastAllowed;
    // On a plain run the caret goes to the nearest column boundary; otherwise to the first unit
    // whose middle lies right of x, or lastAllowed when none does.
    if (isPlainRun(row.start, row.end)) {
        const double k = std::clamp(std::floor(x / charWidth_ + 0.5), 0.0,
                                    static_cast<double>(lastAllowed - row.start));
        result = row.start + static_cast<std::int64_t>(k);
    } else {
        double cx = 0;
        for (std::int64_t i = row.start; i < row.end; ++i) {
            const double w = unitWidth(i, cx);
            if (x < cx + w / 2) {
                result = std::min(i, lastAllowed);
                break;
            }
            cx += w;
        }
    }
    // The caret never lands between the units of a surrogate pair.
    if (result > row.start && result < store_.size() && isLowSurrogate(store_.at(result)) &&
        isHighSurrogate(store_.at(result - 1)))
        --result;
    return result;
}

void WrapLayout::edited(std::int64_t pos, std::int64_t firstLine, std::int64_t oldLastLine,
                        std::int64_t newLastLine)
{
    // delta is the change in line count; caches of lines strictly between firstLine and
    // oldLastLine are dropped.
    const std::int64_t delta = newLastLine - oldLastLine;
    std::vector<LineCache> kept;
    for (LineCache& c : caches_) {
        if (c.line < firstLine) {
            kept.push_back(std::move(c));
        } else if (c.line == firstLine) {
            // A checkpoint stays valid while the rows that decided it looked only at units in
            // front of the edit; that holds for all but the last one in front of it.
            const std::int64_t rel = pos - store_.lineStart(firstLine);
            auto it = std::lower_bound(c.checkpoints.begin(), c.checkpoints.end(), rel);
            const auto t = static_cast<std::size_t>(it - c.checkpoints.begin());
            // Example: checkpoints 0, 500, 1000 and 1500 with the edit at 1200 leave 0 and 500;
            // checkpoint 0 always stays.
            c.checkpoints.resize(std::max<std::size_t>(1, t > 0 ? t - 1 : 0));
            c.complete = false;
            kept.push_back(std::move(c));
        } else if (c.line > oldLastLine) {
            c.line += delta;
            kept.push_back(std::move(c));
        }
    }
    caches_ = std::move(kept);
}

} // namespace helixor
