#include "controls/editorpainter.h"

#include "sequence/utf16.h"

#include <QPainter>

#include <algorithm>

using helixor::RowPos;

QString storeText(const helixor::TextStore& store, std::int64_t from, std::int64_t to)
{
    QString s(static_cast<qsizetype>(to - from), Qt::Uninitialized);
    store.copyOut(from, to - from, reinterpret_cast<char16_t*>(s.data()));
    return s;
}

EditorPainter::EditorPainter(const helixor::TextStore& store, helixor::WrapLayout& layout,
                             const EditorMetrics& metrics)
    : store_(store), layout_(layout), metrics_(metrics)
{
}

// Draws [from, to) of `row` starting at x; returns the x after it.
double EditorPainter::drawRun(QPainter& p, const RowPos& row, std::int64_t from, std::int64_t to,
                              double x, int y, const QColor& fg, const QColor* bg)
{
    if (from >= to)
        return x;
    const double x0 = x;
    double x1;
    const bool plain = layout_.isPlainRun(from, to);
    if (plain)
        x1 = x0 + static_cast<double>(to - from) * metrics_.charWidth;
    else {
        x1 = x0;
        for (std::int64_t i = from; i < to; ++i)
            x1 += layout_.unitWidth(i, x1);
    }
    if (bg)
        p.fillRect(QRectF(editorLeftMargin + x0, y, x1 - x0, metrics_.lineHeight), *bg);
    p.setPen(fg);
    const int baseline = y + metrics_.ascent;
    if (plain) {
        p.drawText(QPointF(editorLeftMargin + x0, baseline), storeText(store_, from, to));
        return x1;
    }
    // Plain stretches go out as one run each; the other units one by one at their place.
    std::int64_t runStart = from;
    double runX = x0;
    x = x0;
    auto flush = [&](std::int64_t end) {
        if (end > runStart)
            p.drawText(QPointF(editorLeftMargin + runX, baseline),
                       storeText(store_, runStart, end));
    };
    for (std::int64_t i = from; i < to; ++i) {
        const char16_t c = store_.at(i);
        const double w = layout_.unitWidth(i, x);
        if (c >= 0x21 && c < 0x7f) {
            x += w;
            continue;
        }
        flush(i);
        if (c == u' ' || c == u'\t') {
            // nothing to draw
        } else if (helixor::isHighSurrogate(c) && i + 1 < to &&
                   helixor::isLowSurrogate(store_.at(i + 1))) {
            p.drawText(QPointF(editorLeftMargin + x, baseline), storeText(store_, i, i + 2));
        } else if (helixor::isLowSurrogate(c) && i > row.start &&
                   helixor::isHighSurrogate(store_.at(i - 1))) {
            // drawn with its high half
        } else if (c < 0x20 || (c >= 0x7f && c < 0xa0) || helixor::isHighSurrogate(c) ||
                   helixor::isLowSurrogate(c)) {
            p.drawText(QPointF(editorLeftMargin + x, baseline), QString(QChar(0xFFFD)));
        } else {
            p.drawText(QPointF(editorLeftMargin + x, baseline), QString(QChar(c)));
        }
        x += w;
        runStart = i + 1;
        runX = x;
    }
    flush(to);
    return x1;
}

// The decorations that meet the row as bands of the row's height under their units. Each
// stretch of the row is filled once, in the colour of the last band over it (an inner feature
// over the one around it), so that nested and overlapping features cost no more pixels than
// one: a sweep over the bands' edges with a heap of the bands open there, O(k log k) for the k
// bands of the row.
void EditorPainter::drawBands(QPainter& p, const RowPos& row, int y,
                              const EditorDecorations& decorations)
{
    bands_.clear();
    decorations.forEachIn(row.start, row.end, [&](const EditorDecoration& d) {
        bands_.push_back({std::max(d.start, row.start), std::min(d.end, row.end), &d.color});
    });
    if (bands_.empty())
        return;
    edges_.clear();
    for (const Band& b : bands_) {
        edges_.push_back(b.start);
        edges_.push_back(b.end);
    }
    std::sort(edges_.begin(), edges_.end());
    edges_.erase(std::unique(edges_.begin(), edges_.end()), edges_.end());

    const auto fill = [&](std::int64_t from, std::int64_t to, const QColor& color) {
        const double x0 = layout_.xOf(row, from);
        const double x1 = layout_.xOf(row, to);
        if (x1 > x0)
            p.fillRect(QRectF(editorLeftMargin + x0, y, x1 - x0, metrics_.lineHeight), color);
    };
    // The bands come sorted by start; `open` holds the indices of those begun, the latest on
    // top, and drops the ended ones when they reach the top.
    open_.clear();
    std::size_t next = 0;
    std::int64_t runStart = 0;
    const QColor* runColor = nullptr;
    for (std::size_t i = 0; i + 1 < edges_.size(); ++i) {
        const std::int64_t a = edges_[i];
        while (next < bands_.size() && bands_[next].start <= a) {
            open_.push_back(next++);
            std::push_heap(open_.begin(), open_.end());
        }
        while (!open_.empty() && bands_[open_.front()].end <= a) {
            std::pop_heap(open_.begin(), open_.end());
            open_.pop_back();
        }
        const QColor* top = open_.empty() ? nullptr : bands_[open_.front()].color;
        const bool same = top == runColor || (top && runColor && *top == *runColor);
        if (!same) {
            if (runColor)
                fill(runStart, a, *runColor);
            runStart = a;
            runColor = top;
        }
    }
    if (runColor)
        fill(runStart, edges_.back(), *runColor);
}

void EditorPainter::paint(QPainter& p, const QRect& clip, const Frame& frame)
{
    p.fillRect(clip, frame.base);
    const std::int64_t ss = frame.selStart;
    const std::int64_t se = frame.selEnd;
    const bool showSel = frame.showSelection && ss != se;
    const int lineHeight = metrics_.lineHeight;
    const bool bands = frame.decorations && !frame.decorations->empty();

    RowPos r = frame.top;
    int y = editorTopMargin;
    for (;;) {
        if (y + lineHeight > clip.top()) {
            if (bands)
                drawBands(p, r, y, *frame.decorations);
            if (showSel && se > r.start && ss < r.end) {
                const std::int64_t a = std::max(ss, r.start);
                const std::int64_t b = std::min(se, r.end);
                double x = drawRun(p, r, r.start, a, 0, y, frame.text, nullptr);
                x = drawRun(p, r, a, b, x, y, frame.highlightedText, &frame.highlight);
                drawRun(p, r, b, r.end, x, y, frame.text, nullptr);
            } else {
                drawRun(p, r, r.start, r.end, 0, y, frame.text, nullptr);
            }
        }
        y += lineHeight;
        if (y >= frame.height || y >= clip.bottom() + 1 || !layout_.nextRow(r))
            break;
    }
    if (frame.caret.isValid())
        p.fillRect(frame.caret, frame.text);
}
