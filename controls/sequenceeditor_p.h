#pragma once

// The parts of SequenceEditor that its .cpp files share: the model, layout, viewport, painter
// and accessibility it is built from, and the state of caret, keys and mouse.

#include "controls/sequenceeditor.h"

#include "controls/editoraccessible.h"
#include "controls/editordecorations.h"
#include "controls/editorkeymap.h"
#include "controls/editorpainter.h"
#include "controls/editorviewport.h"
#include "textmodel/editmodel.h"
#include "textmodel/wraplayout.h"

#include <QBasicTimer>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QKeySequence>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QScrollBar>
#include <QString>
#include <QStyleHints>

#include <algorithm>
#include <cmath>
#include <string_view>

namespace sequenceeditor_detail {

inline QString toQString(std::u16string_view s)
{
    return QString(reinterpret_cast<const QChar*>(s.data()), static_cast<qsizetype>(s.size()));
}

inline std::u16string_view toView(const QString& s)
{
    return std::u16string_view(reinterpret_cast<const char16_t*>(s.utf16()),
                               static_cast<std::size_t>(s.size()));
}

} // namespace sequenceeditor_detail

struct SequenceEditor::Impl {
    explicit Impl(SequenceEditor* owner)
        : q(owner), layout(model.store()), view(model.store(), layout),
          painter(model.store(), layout, metrics), access(owner)
    {
        model.setBeforeEdit([this](std::int64_t pos, std::int64_t removed) {
            if (!replacingAll)
                view.beforeEdit(pos, removed);
            access.beforeEdit(model.store(), pos, removed);
        });
    }

    SequenceEditor* q;
    helixor::EditModel model;
    helixor::WrapLayout layout;
    EditorMetrics metrics;
    EditorViewport view;
    EditorPainter painter;
    EditorAccessibility access;
    EditorDecorations decorations;

    double goalX = -1; // kept through Up/Down/Page moves
    bool readOnly = false;
    bool enterInserts = true;
    bool replacingAll = false; // within setText: the viewport starts afresh
    ShortcutMode mode = ShortcutMode::MenuOwnsShortcuts;
    QList<QKeySequence> reserved;
    bool syncingScrollBar = false;

    bool caretOn = true;
    QBasicTimer blinkTimer;
    QBasicTimer dragTimer;
    QBasicTimer gapTimer;
    bool storeHeld = false; // read on another thread: not even the gap moves
    bool dragging = false;
    QPoint dragPoint;

    // ---- geometry -------------------------------------------------------------------------

    int textWidth() const
    {
        return std::max(1, q->viewport()->width() - editorLeftMargin - editorRightMargin);
    }
    std::int64_t visibleRows() const
    {
        return std::max(1, (q->viewport()->height() - editorTopMargin) /
                               std::max(1, metrics.lineHeight));
    }
    // Rows that are at least partly in view.
    std::int64_t rowsInView() const
    {
        const int h = q->viewport()->height() - editorTopMargin;
        const int lh = std::max(1, metrics.lineHeight);
        return h <= 0 ? 1 : (h + lh - 1) / lh;
    }
    // The viewport, its page height brought up to date with the widget's.
    EditorViewport& rows()
    {
        view.setPageRows(visibleRows());
        return view;
    }

    void measureFont()
    {
        const QFont f = q->font();
        const QFontMetricsF fm(f);
        const QString probe(64, QLatin1Char('0'));
        metrics.charWidth = fm.horizontalAdvance(probe) / 64.0;
        bool fixed = metrics.charWidth > 0;
        for (QChar c : {QLatin1Char('i'), QLatin1Char('W'), QLatin1Char('.'), QLatin1Char(' '),
                        QLatin1Char('m')}) {
            const QString run(64, c);
            if (std::abs(fm.horizontalAdvance(run) / 64.0 - metrics.charWidth) > 0.01)
                fixed = false;
        }
        const QFontMetrics im(f);
        metrics.lineHeight = std::max(1, im.height());
        metrics.ascent = im.ascent();
        relayout(fixed);
    }

    void relayout(bool fixed)
    {
        const QFont f = q->font();
        layout.setMetrics(textWidth(), metrics.charWidth, fixed, [f](char32_t c) {
            const QFontMetricsF fm(f);
            return fm.horizontalAdvance(QString::fromUcs4(&c, 1));
        });
        rows().relayout();
        syncScrollBar();
    }

    void syncScrollBar()
    {
        const EditorViewport::ScrollBar state = rows().scrollBar();
        QScrollBar* bar = q->verticalScrollBar();
        syncingScrollBar = true;
        bar->setRange(0, state.maximum);
        bar->setPageStep(state.pageStep);
        bar->setSingleStep(1);
        bar->setValue(state.value);
        syncingScrollBar = false;
    }

    void scrollRows(std::int64_t n)
    {
        rows().scrollRows(n);
        syncScrollBar();
        q->viewport()->update();
    }

    void ensureVisible(std::int64_t offset)
    {
        rows().ensureVisible(offset);
        syncScrollBar();
    }

    // The row at viewport y (rows above or below the view are reached by stepping).
    helixor::RowPos rowAtY(int y)
    {
        return rows().rowFromTop(static_cast<std::int64_t>(std::floor(
            static_cast<double>(y - editorTopMargin) / static_cast<double>(metrics.lineHeight))));
    }

    std::int64_t offsetAtPoint(QPoint p)
    {
        return layout.hitTest(rowAtY(p.y()), p.x() - editorLeftMargin);
    }

    // The rectangle of the place before `offset` in viewport coordinates (a unit wide, or a
    // caret wide), or an empty one when that row is not in view.
    QRect placeRectangle(std::int64_t offset, bool unitWide)
    {
        offset = std::clamp<std::int64_t>(offset, 0, model.size());
        const std::int64_t k = rows().rowIndexOf(offset, rowsInView());
        if (k < 0)
            return {};
        const helixor::RowPos c = layout.rowOf(offset);
        const int y = editorTopMargin + static_cast<int>(k) * metrics.lineHeight;
        const double x = layout.xOf(c, offset);
        int w = 1;
        if (unitWide && offset < c.end)
            w = std::max(1, static_cast<int>(std::ceil(layout.unitWidth(offset, x))));
        return QRect(editorLeftMargin + static_cast<int>(std::floor(x)), y, w, metrics.lineHeight);
    }

    QRect caretRectangle() { return placeRectangle(model.caret(), false); }

    // ---- selection ------------------------------------------------------------------------

    void setSelection(std::int64_t anchor, std::int64_t caret, bool scroll = true)
    {
        const bool changed = model.setSelection(anchor, caret);
        restartBlink();
        if (changed)
            settleGapLater();
        if (scroll)
            ensureVisible(model.caret());
        q->viewport()->update();
        if (changed) {
            access.caretMoved(model.anchor(), model.caret());
            emit q->selectionChanged();
        }
    }

    void moveCaret(std::int64_t to, bool extend) { setSelection(extend ? model.anchor() : to, to); }

    void selectWordAt(std::int64_t p)
    {
        if (model.size() == 0)
            return;
        const auto [s, e] = model.wordAt(p);
        setSelection(s, e);
    }

    // ---- editing --------------------------------------------------------------------------

    // Brings the view up to date after the model changed the text. `always`: the owner hears
    // of the edit even when it changed nothing (a program's replacement of the selection).
    // Brings the view up to date after the whole text was replaced.
    void replacedAll(const helixor::EditResult& r)
    {
        if (!r.changed())
            return;
        gapTimer.stop();
        goalX = -1;
        decorations.clear();
        rows().reset();
        syncScrollBar();
        restartBlink();
        q->viewport()->update();
        access.afterEdit(model.store(), r, true);
        emit q->contentsChanged(r.position, r.removed, r.inserted);
        emit q->textChanged();
        emit q->selectionChanged();
    }

    void edited(const helixor::EditResult& r, bool always = false)
    {
        if (!r.changed() && !always)
            return;
        rows().afterEdit(r);
        decorations.edited(r.position, r.removed, r.inserted);
        goalX = -1;
        restartBlink();
        ensureVisible(model.caret());
        q->viewport()->update();
        access.afterEdit(model.store(), r, false);
        access.caretMoved(model.anchor(), model.caret());
        if (r.changed())
            emit q->contentsChanged(r.position, r.removed, r.inserted);
        emit q->textChanged();
        emit q->selectionChanged();
    }

    // Read-only, or showing a computed text, which nothing edits.
    bool locked() const { return readOnly || model.hasSource(); }

    void typeText(std::u16string_view text)
    {
        if (!locked())
            edited(model.type(text));
    }

    void deleteRange(std::int64_t from, std::int64_t to)
    {
        if (!locked())
            edited(model.remove(from, to));
    }

    // ---- caret blink ----------------------------------------------------------------------

    // An edit first brings the text store's gap to it, which moves every unit in between: on a
    // chromosome, the first key typed after the caret jumped across it would move hundreds of
    // megabytes. So once the caret moved by the user or a caller has stood still for a moment
    // far from the gap, the gap is moved there while the user has not typed yet. Not after a
    // whole text was set: its caret is at the start, and the whole-text commands want the gap
    // at the end.
    static constexpr std::int64_t gapMoveWorthFrom = std::int64_t{1} << 20; // units
    static constexpr int gapSettleMs = 150;

    void settleGapLater()
    {
        if (!locked() && !storeHeld && model.store().gapDistance(model.caret()) >= gapMoveWorthFrom)
            gapTimer.start(gapSettleMs, q);
        else
            gapTimer.stop();
    }

    void restartBlink()
    {
        caretOn = true;
        const int flash = QGuiApplication::styleHints()->cursorFlashTime();
        if (q->hasFocus() && flash > 0)
            blinkTimer.start(flash / 2, q);
        else
            blinkTimer.stop();
    }

    // ---- keys (sequenceeditorkeys.cpp) ------------------------------------------------

    // Up, Down and the page keys keep the caret's x; the page keys scroll the view as well.
    void moveVertically(std::int64_t n, bool scrollToo, bool extend);
    // Carries out a bound key; false when the key is left to the parent.
    bool run(const EditorKeyBinding& key);
};
