/*
 * Keeps the top visual row of an editor in step with a wrapped layout and maps that row to and
 * from a scroll bar. Rows are reached only by stepping with nextRow and prevRow or by rowOf an
 * offset, so each operation walks about a page of rows rather than the text. The scroll range
 * comes from estimatedRows_, the sum of the layout's per-line estimates. That sum is corrected by
 * beforeEdit and afterEdit, which must be called as a pair around each store edit. The bar's value
 * is the top's offset as a fraction of the text size.
 */
#include "controls/editorviewport.h"

#include <algorithm>
#include <climits>
#include <cmath>

using helixor::RowPos;

EditorViewport::EditorViewport(const helixor::TextStore& store, helixor::WrapLayout& layout)
    : store_(store), layout_(layout)
{
}

void EditorViewport::reset()
{
    layout_.clear();
    recountRows();
    top_ = layout_.rowAt(0, 0);
}

void EditorViewport::relayout()
{
    recountRows();
    // The top is found again from its first unit, because under a new width that unit may fall
    // inside a different row.
    top_ = layout_.rowOf(top_.start);
    clampTop();
}

void EditorViewport::recountRows()
{
    estimatedRows_ = estimateLines(0, store_.lineCount() - 1);
}

std::int64_t EditorViewport::estimateLines(std::int64_t from, std::int64_t to) const
{
    std::int64_t rows = 0;
    for (std::int64_t l = from; l <= to; ++l)
        rows += layout_.estimatedRows(l);
    return rows;
}

void EditorViewport::beforeEdit(std::int64_t pos, std::int64_t removed)
{
    // Starting from the unit before pos also takes in the line that ends just before pos.
    editFirstLine_ = store_.lineOf(std::max<std::int64_t>(0, pos - 1));
    const std::int64_t oldLastLine = store_.lineOf(pos + removed);
    // The old line span and its row estimate have to be taken before the store changes, since
    // lineOf then answers for the new text.
    editOldLines_ = oldLastLine - editFirstLine_ + 1;
    editOldRows_ = estimateLines(editFirstLine_, oldLastLine);
    editTopOffset_ = top_.start;
}

void EditorViewport::afterEdit(const helixor::EditResult& edit)
{
    const std::int64_t pos = edit.position;
    const std::int64_t newLastLine = store_.lineOf(pos + edit.inserted);
    layout_.edited(pos, editFirstLine_, editFirstLine_ + editOldLines_ - 1, newLastLine);
    // Only the difference is applied: if the old lines were estimated at 7 rows and the new ones
    // at 9, the total grows by 2.
    estimatedRows_ += estimateLines(editFirstLine_, newLastLine) - editOldRows_;

    // The top row keeps its text when the edit was above it, and comes to the edit when the
    // edit took its text away.
    std::int64_t newTop = editTopOffset_;
    // Top at 100, edit at 40 removing 10 and inserting 3: top moves to 93. Top at 100, edit at 90
    // removing 20: max(90, 80) puts it at the edit.
    if (editTopOffset_ > pos)
        newTop = std::max(pos, editTopOffset_ + edit.inserted - edit.removed);
    top_ = layout_.rowOf(std::min(newTop, store_.size()));
}

// The top row of the last page: the final row stepped back a page. Only a jump to the end
// needs it, as it may lay out the whole last line.
RowPos EditorViewport::lastPageTop()
{
    const std::int64_t lastLine = store_.lineCount() - 1;
    RowPos r = layout_.rowAt(lastLine, layout_.rowCount(lastLine) - 1);
    // Counting starts at 1 because the last row is itself one row of the page.
    for (std::int64_t k = 1; k < pageRows_; ++k)
        if (!layout_.prevRow(r))
            break;
    return r;
}

// How many rows follow the top row, counted up to `limit`.
std::int64_t EditorViewport::rowsBelowTop(std::int64_t limit)
{
    RowPos r = top_;
    std::int64_t k = 0;
    while (k < limit && layout_.nextRow(r))
        ++k;
    return k;
}

// The view never scrolls past the end: the last page is full when the text fills one. This
// steps over one page of rows, not the text.
void EditorViewport::clampTop()
{
    // A full page needs pageRows - 1 rows below the top; with a page of 10 and 6 rows below, the
    // top steps back 3 rows.
    const std::int64_t page = pageRows_ - 1;
    const std::int64_t below = rowsBelowTop(page);
    for (std::int64_t k = below; k < page; ++k)
        if (!layout_.prevRow(top_))
            break;
}

EditorViewport::ScrollBar EditorViewport::scrollBar()
{
    const std::int64_t page = pageRows_;
    // Fewer than a page of rows after the top means the last row is on screen.
    const bool atEnd = rowsBelowTop(page) < page;
    ScrollBar bar;
    // When the whole text fits on one page, the maximum stays 0.
    if (top_.start > 0 || !atEnd) {
        // At least 2 leaves room for the middle values 1 to maximum - 1.
        bar.maximum = static_cast<int>(
            std::min<std::int64_t>(std::max<std::int64_t>(estimatedRows_ - page, 2), INT_MAX / 2));
        if (atEnd)
            bar.value = bar.maximum;
        else if (top_.start > 0)
            bar.value = std::clamp(
                static_cast<int>(std::llround(static_cast<double>(top_.start) /
                                              static_cast<double>(store_.size()) * bar.maximum)),
                1, bar.maximum - 1);
    }
    bar.pageStep = static_cast<int>(std::min<std::int64_t>(page, INT_MAX));
    return bar;
}

void EditorViewport::scrollTo(int value, int maximum)
{
    if (value <= 0 || maximum <= 0) {
        top_ = layout_.rowAt(0, 0);
    } else if (value >= maximum) {
        top_ = lastPageTop();
    } else {
        // For example, value 50 of maximum 100 on a text of 1,000,000 units gives offset 500,000.
        const auto offset = static_cast<std::int64_t>(static_cast<double>(value) / maximum *
                                                      static_cast<double>(store_.size()));
        top_ = layout_.rowOf(offset);
        clampTop();
    }
}

void EditorViewport::scrollRows(std::int64_t n)
{
    if (n > 0) {
        // Rows the top may advance while the last page stays full: with 20 rows below and a page
        // of 10, that is 11.
        const std::int64_t room = rowsBelowTop(n + pageRows_) - (pageRows_ - 1);
        for (std::int64_t k = 0; k < std::min(n, room); ++k)
            if (!layout_.nextRow(top_))
                break;
    } else {
        for (std::int64_t k = 0; k < -n; ++k)
            if (!layout_.prevRow(top_))
                break;
    }
    clampTop();
}

void EditorViewport::ensureVisible(std::int64_t offset)
{
    const RowPos c = layout_.rowOf(offset);
    if (c.start < top_.start) {
        top_ = c;
    } else {
        RowPos r = top_;
        bool seen = false;
        for (std::int64_t k = 0; k < pageRows_; ++k) {
            if (r.start == c.start) {
                seen = true;
                break;
            }
            if (!layout_.nextRow(r))
                break;
        }
        if (!seen) {
            top_ = c;
            // Steps back so that the row of offset becomes the last row on the page.
            for (std::int64_t k = 1; k < pageRows_; ++k)
                if (!layout_.prevRow(top_))
                    break;
        }
    }
    clampTop();
}

RowPos EditorViewport::rowFromTop(std::int64_t k)
{
    RowPos r = top_;
    while (k > 0 && layout_.nextRow(r))
        --k;
    while (k < 0 && layout_.prevRow(r))
        ++k;
    return r;
}

std::int64_t EditorViewport::rowIndexOf(std::int64_t offset, std::int64_t rows)
{
    const RowPos c = layout_.rowOf(offset);
    if (c.start < top_.start)
        return -1;
    RowPos r = top_;
    for (std::int64_t k = 0; k < rows; ++k) {
        if (r.start == c.start)
            return k;
        if (!layout_.nextRow(r))
            return -1;
    }
    return -1;
}

std::vector<std::int64_t> EditorViewport::visibleRowStarts()
{
    std::vector<std::int64_t> out;
    RowPos r = top_;
    for (std::int64_t k = 0; k < pageRows_; ++k) {
        out.push_back(r.start);
        if (!layout_.nextRow(r))
            break;
    }
    return out;
}
