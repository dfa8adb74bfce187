#pragma once

#include "textmodel/editmodel.h"
#include "textmodel/textstore.h"
#include "textmodel/wraplayout.h"

#include <cstdint>
#include <vector>

// The part of the text on screen: the top visual row, the page height in rows, and the
// estimate of all rows that the scroll bar stands for. The scroll position is a row, never a
// pixel count over the whole text; the scroll range is the sum of each line's length divided by
// the columns, kept up to date edit by edit, and the ends of the text are reached exactly.
class EditorViewport {
public:
    // The scroll bar as it should read.
    struct ScrollBar {
        int maximum = 0;
        int value = 0;
        int pageStep = 1;
    };

    EditorViewport(const helixor::TextStore& store, helixor::WrapLayout& layout);

    const helixor::RowPos& top() const { return top_; }
    std::int64_t pageRows() const { return pageRows_; }
    void setPageRows(std::int64_t rows) { pageRows_ = rows > 1 ? rows : 1; }

    // After the text was replaced whole: back to the first row.
    void reset();
    // After the layout's width or font changed: the same first unit stays on top.
    void relayout();

    // Around an edit of the store: before it with the stretch about to go, after it with what
    // the edit did. The top row keeps its text where it can.
    void beforeEdit(std::int64_t pos, std::int64_t removed);
    void afterEdit(const helixor::EditResult& edit);

    // Scrolls by rows (negative: up), never past either end.
    void scrollRows(std::int64_t n);
    // Scrolls the least that shows the row of `offset`.
    void ensureVisible(std::int64_t offset);

    ScrollBar scrollBar();
    // The scroll bar was moved to `value` of `maximum`.
    void scrollTo(int value, int maximum);

    // The row `k` rows below the top (above it for negative k), as far as the text reaches.
    helixor::RowPos rowFromTop(std::int64_t k);
    // Where the row of `offset` stands counted from the top; -1 when it is not among the
    // first `rows` rows.
    std::int64_t rowIndexOf(std::int64_t offset, std::int64_t rows);
    std::vector<std::int64_t> visibleRowStarts();

private:
    void recountRows();
    std::int64_t estimateLines(std::int64_t from, std::int64_t to) const;
    helixor::RowPos lastPageTop();
    std::int64_t rowsBelowTop(std::int64_t limit);
    void clampTop();

    const helixor::TextStore& store_;
    helixor::WrapLayout& layout_;
    helixor::RowPos top_;
    std::int64_t pageRows_ = 1;
    std::int64_t estimatedRows_ = 1;

    // Noted by beforeEdit for afterEdit.
    std::int64_t editFirstLine_ = 0;
    std::int64_t editOldRows_ = 0;
    std::int64_t editOldLines_ = 0;
    std::int64_t editTopOffset_ = 0;
};
