#include "controls/sequenceeditor.h"

#include "controls/textstore.h"
#include "controls/wraplayout.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QBasicTimer>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleHints>
#include <QWheelEvent>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

constexpr int leftMargin = 2;
constexpr int rightMargin = 2;
constexpr int topMargin = 1;

bool isHigh(char16_t c)
{
    return c >= 0xD800 && c < 0xDC00;
}
bool isLow(char16_t c)
{
    return c >= 0xDC00 && c < 0xE000;
}

// Word classes for Ctrl+Left/Right, Ctrl+Backspace/Delete and double-click.
enum class CharClass { Blank, Break, Word, Other };

CharClass classOf(char16_t c)
{
    if (c == u' ' || c == u'\t')
        return CharClass::Blank;
    if (c == u'\r' || c == u'\n')
        return CharClass::Break;
    if (c < 0x80)
        return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') ||
                       c == u'_'
                   ? CharClass::Word
                   : CharClass::Other;
    return QChar(c).isLetterOrNumber() || QChar::isSurrogate(c) ? CharClass::Word
                                                                : CharClass::Other;
}

QString toQString(std::u16string_view s)
{
    return QString(reinterpret_cast<const QChar*>(s.data()), static_cast<qsizetype>(s.size()));
}

std::u16string_view toView(const QString& s)
{
    return std::u16string_view(reinterpret_cast<const char16_t*>(s.utf16()),
                               static_cast<std::size_t>(s.size()));
}

} // namespace

struct SequenceEditor::Impl {
    explicit Impl(SequenceEditor* owner) : q(owner), layout(store) {}

    // The one undoable edit: `removed` was at `pos` and `insertedLength` units replaced it.
    struct UndoStep {
        bool valid = false;
        std::int64_t pos = 0;
        std::u16string removed;
        std::int64_t insertedLength = 0;
    };

    SequenceEditor* q;
    TextStore store;
    WrapLayout layout;

    std::int64_t anchor = 0; // fixed end of the selection
    std::int64_t caret = 0;  // moving end
    double goalX = -1;       // kept through Up/Down/Page moves
    bool readOnly = false;
    bool enterInserts = true;
    ShortcutMode mode = ShortcutMode::MenuOwnsShortcuts;
    UndoStep undo;
    bool typingRun = false;

    RowPos top; // first visible row
    std::int64_t estimatedRows = 1;
    bool syncingScrollBar = false;

    double charWidth = 8;
    int lineHeight = 16;
    int ascent = 12;

    bool caretOn = true;
    QBasicTimer blinkTimer;
    QBasicTimer dragTimer;
    bool dragging = false;
    QPoint dragPoint;

    // ---- geometry -------------------------------------------------------------------------

    int textWidth() const { return std::max(1, q->viewport()->width() - leftMargin - rightMargin); }
    std::int64_t visibleRows() const
    {
        return std::max(1, (q->viewport()->height() - topMargin) / std::max(1, lineHeight));
    }

    void measureFont()
    {
        QFont f = q->font();
        const QFontMetricsF fm(f);
        const QString probe(64, QLatin1Char('0'));
        charWidth = fm.horizontalAdvance(probe) / 64.0;
        bool fixed = charWidth > 0;
        for (QChar c : {QLatin1Char('i'), QLatin1Char('W'), QLatin1Char('.'), QLatin1Char(' '),
                        QLatin1Char('m')}) {
            const QString run(64, c);
            if (std::abs(fm.horizontalAdvance(run) / 64.0 - charWidth) > 0.01)
                fixed = false;
        }
        const QFontMetrics im(f);
        lineHeight = std::max(1, im.height());
        ascent = im.ascent();
        relayout(fixed);
    }

    void relayout(bool fixed)
    {
        const QFont f = q->font();
        layout.setMetrics(textWidth(), charWidth, fixed, [f](char32_t c) {
            const QFontMetricsF fm(f);
            return fm.horizontalAdvance(QString::fromUcs4(&c, 1));
        });
        recountRows();
        top = layout.rowOf(top.start);
        clampTop();
        syncScrollBar();
    }

    void recountRows()
    {
        std::int64_t rows = 0;
        const std::int64_t lines = store.lineCount();
        for (std::int64_t l = 0; l < lines; ++l)
            rows += layout.estimatedRows(l);
        estimatedRows = rows;
    }

    std::int64_t estimateLines(std::int64_t from, std::int64_t to) const
    {
        std::int64_t rows = 0;
        for (std::int64_t l = from; l <= to; ++l)
            rows += layout.estimatedRows(l);
        return rows;
    }

    // The top row of the last page: the final row stepped back a page. Only a jump to the
    // end needs it, as it may lay out the whole last line.
    RowPos lastPageTop()
    {
        const std::int64_t lastLine = store.lineCount() - 1;
        RowPos r = layout.rowAt(lastLine, layout.rowCount(lastLine) - 1);
        for (std::int64_t k = 1; k < visibleRows(); ++k)
            if (!layout.prevRow(r))
                break;
        return r;
    }

    // How many rows follow the top row, counted up to `limit`.
    std::int64_t rowsBelowTop(std::int64_t limit)
    {
        RowPos r = top;
        std::int64_t k = 0;
        while (k < limit && layout.nextRow(r))
            ++k;
        return k;
    }

    // The view never scrolls past the end: the last page is full when the text fills one.
    // This steps over one page of rows, not the text.
    void clampTop()
    {
        const std::int64_t page = visibleRows() - 1;
        const std::int64_t below = rowsBelowTop(page);
        for (std::int64_t k = below; k < page; ++k)
            if (!layout.prevRow(top))
                break;
    }

    void syncScrollBar()
    {
        QScrollBar* bar = q->verticalScrollBar();
        const std::int64_t page = visibleRows();
        const bool atEnd = rowsBelowTop(page) < page;
        int maxV = 0;
        int value = 0;
        if (top.start > 0 || !atEnd) {
            maxV = static_cast<int>(std::min<std::int64_t>(
                std::max<std::int64_t>(estimatedRows - page, 2), INT_MAX / 2));
            if (atEnd)
                value = maxV;
            else if (top.start > 0)
                value = std::clamp(
                    static_cast<int>(std::llround(static_cast<double>(top.start) /
                                                  static_cast<double>(store.size()) * maxV)),
                    1, maxV - 1);
        }
        syncingScrollBar = true;
        bar->setRange(0, maxV);
        bar->setPageStep(static_cast<int>(std::min<std::int64_t>(page, INT_MAX)));
        bar->setSingleStep(1);
        bar->setValue(value);
        syncingScrollBar = false;
    }

    void topFromScrollBar()
    {
        QScrollBar* bar = q->verticalScrollBar();
        const int v = bar->value();
        const int maxV = bar->maximum();
        if (v <= 0 || maxV <= 0) {
            top = layout.rowAt(0, 0);
        } else if (v >= maxV) {
            top = lastPageTop();
        } else {
            const auto offset = static_cast<std::int64_t>(static_cast<double>(v) / maxV *
                                                          static_cast<double>(store.size()));
            top = layout.rowOf(offset);
            clampTop();
        }
        q->viewport()->update();
    }

    void scrollRows(std::int64_t n)
    {
        if (n > 0) {
            const std::int64_t room = rowsBelowTop(n + visibleRows()) - (visibleRows() - 1);
            for (std::int64_t k = 0; k < std::min(n, room); ++k)
                if (!layout.nextRow(top))
                    break;
        } else {
            for (std::int64_t k = 0; k < -n; ++k)
                if (!layout.prevRow(top))
                    break;
        }
        clampTop();
        syncScrollBar();
        q->viewport()->update();
    }

    void ensureCaretVisible()
    {
        const RowPos c = layout.rowOf(caret);
        if (c.start < top.start) {
            top = c;
        } else {
            RowPos r = top;
            bool seen = false;
            for (std::int64_t k = 0; k < visibleRows(); ++k) {
                if (r.start == c.start) {
                    seen = true;
                    break;
                }
                if (!layout.nextRow(r))
                    break;
            }
            if (!seen) {
                top = c;
                for (std::int64_t k = 1; k < visibleRows(); ++k)
                    if (!layout.prevRow(top))
                        break;
            }
        }
        clampTop();
        syncScrollBar();
    }

    // The row at viewport y (rows above or below the view are reached by stepping).
    RowPos rowAtY(int y)
    {
        RowPos r = top;
        std::int64_t k = static_cast<std::int64_t>(
            std::floor(static_cast<double>(y - topMargin) / static_cast<double>(lineHeight)));
        while (k > 0 && layout.nextRow(r))
            --k;
        while (k < 0 && layout.prevRow(r))
            ++k;
        return r;
    }

    std::int64_t offsetAtPoint(QPoint p)
    {
        const RowPos r = rowAtY(p.y());
        return layout.hitTest(r, p.x() - leftMargin);
    }

    // ---- selection ------------------------------------------------------------------------

    std::int64_t selStart() const { return std::min(anchor, caret); }
    std::int64_t selEnd() const { return std::max(anchor, caret); }

    void setSelection(std::int64_t newAnchor, std::int64_t newCaret, bool scroll = true)
    {
        const std::int64_t n = store.size();
        newAnchor = std::clamp<std::int64_t>(newAnchor, 0, n);
        newCaret = std::clamp<std::int64_t>(newCaret, 0, n);
        const bool changed = newAnchor != anchor || newCaret != caret;
        anchor = newAnchor;
        caret = newCaret;
        typingRun = false;
        restartBlink();
        if (scroll)
            ensureCaretVisible();
        q->viewport()->update();
        if (changed) {
            notifyCaret();
            emit q->selectionChanged();
        }
    }

    void moveCaret(std::int64_t to, bool extend) { setSelection(extend ? anchor : to, to); }

    // One unit, or a CR LF or surrogate pair as a whole.
    std::int64_t stepLeft(std::int64_t p) const
    {
        if (p <= 0)
            return 0;
        --p;
        if (p > 0 && store.at(p) == u'\n' && store.at(p - 1) == u'\r')
            --p;
        else if (p > 0 && isLow(store.at(p)) && isHigh(store.at(p - 1)))
            --p;
        return p;
    }
    std::int64_t stepRight(std::int64_t p) const
    {
        const std::int64_t n = store.size();
        if (p >= n)
            return n;
        ++p;
        if (p < n && store.at(p) == u'\n' && store.at(p - 1) == u'\r')
            ++p;
        else if (p < n && isLow(store.at(p)) && isHigh(store.at(p - 1)))
            ++p;
        return p;
    }

    std::int64_t wordRight(std::int64_t p) const
    {
        const std::int64_t n = store.size();
        if (p >= n)
            return n;
        const CharClass c = classOf(store.at(p));
        if (c == CharClass::Break) {
            p = stepRight(p);
        } else if (c != CharClass::Blank) {
            while (p < n && classOf(store.at(p)) == c)
                ++p;
        }
        while (p < n && classOf(store.at(p)) == CharClass::Blank)
            ++p;
        return p;
    }
    std::int64_t wordLeft(std::int64_t p) const
    {
        while (p > 0 && classOf(store.at(p - 1)) == CharClass::Blank)
            --p;
        if (p <= 0)
            return 0;
        const CharClass c = classOf(store.at(p - 1));
        if (c == CharClass::Break)
            return stepLeft(p);
        while (p > 0 && classOf(store.at(p - 1)) == c)
            --p;
        return p;
    }

    void selectWordAt(std::int64_t p)
    {
        const std::int64_t n = store.size();
        if (n == 0)
            return;
        std::int64_t at = std::min(p, n - 1);
        CharClass c = classOf(store.at(at));
        if (c == CharClass::Break && at > 0) {
            at = at - 1;
            c = classOf(store.at(at));
        }
        if (c == CharClass::Break) {
            setSelection(p, p);
            return;
        }
        std::int64_t s = at;
        std::int64_t e = at + 1;
        while (s > 0 && classOf(store.at(s - 1)) == c)
            --s;
        while (e < n && classOf(store.at(e)) == c)
            ++e;
        if (c != CharClass::Blank)
            while (e < n && classOf(store.at(e)) == CharClass::Blank)
                ++e;
        setSelection(s, e);
    }

    // ---- editing --------------------------------------------------------------------------

    // Replaces [pos, pos + length) by `text`, keeping layout, row count and scroll place in
    // step, and leaves the caret after the inserted text.
    void replaceRange(std::int64_t pos, std::int64_t length, std::u16string_view text)
    {
        const std::int64_t firstLine = store.lineOf(std::max<std::int64_t>(0, pos - 1));
        const std::int64_t oldLastLine = store.lineOf(pos + length);
        const std::int64_t oldRows = estimateLines(firstLine, oldLastLine);
        const std::int64_t topOffset = top.start;
        const auto n = static_cast<std::int64_t>(text.size());
        std::u16string removedForReader;
        if (QAccessible::isActive())
            removedForReader = store.substr(pos, length);

        store.replace(pos, length, text);

        const std::int64_t newLastLine = store.lineOf(pos + n);
        layout.edited(pos, firstLine, oldLastLine, newLastLine);
        estimatedRows += estimateLines(firstLine, newLastLine) - oldRows;

        std::int64_t newTop = topOffset;
        if (topOffset > pos)
            newTop = std::max(pos, topOffset + n - length);
        top = layout.rowOf(std::min(newTop, store.size()));

        anchor = caret = pos + n;
        goalX = -1;
        restartBlink();
        ensureCaretVisible();
        q->viewport()->update();
        notifyAccessibility(pos, removedForReader, n);
        notifyCaret();
        emit q->contentsChanged(pos, length, n);
        emit q->textChanged();
        emit q->selectionChanged();
    }

    // A user edit that Undo can take back.
    void undoableReplace(std::int64_t pos, std::int64_t length, std::u16string_view text,
                         bool typing)
    {
        if (typing && typingRun && undo.valid && length == 0 &&
            pos == undo.pos + undo.insertedLength) {
            undo.insertedLength += static_cast<std::int64_t>(text.size());
        } else {
            undo.valid = true;
            undo.pos = pos;
            undo.removed = store.substr(pos, length);
            undo.insertedLength = static_cast<std::int64_t>(text.size());
        }
        replaceRange(pos, length, text);
        typingRun = typing;
    }

    void typeText(std::u16string_view text)
    {
        if (readOnly || text.empty())
            return;
        undoableReplace(selStart(), selEnd() - selStart(), text, true);
    }

    void deleteRange(std::int64_t from, std::int64_t to)
    {
        if (readOnly || from >= to)
            return;
        undoableReplace(from, to - from, std::u16string_view(), false);
    }

    void doUndo()
    {
        if (!undo.valid)
            return;
        const UndoStep step = undo;
        std::u16string current = store.substr(step.pos, step.insertedLength);
        replaceRange(step.pos, step.insertedLength, step.removed);
        undo.valid = true;
        undo.pos = step.pos;
        undo.removed = std::move(current);
        undo.insertedLength = static_cast<std::int64_t>(step.removed.size());
        typingRun = false;
        setSelection(step.pos, step.pos + undo.insertedLength);
    }

    // ---- caret blink ----------------------------------------------------------------------

    void restartBlink()
    {
        caretOn = true;
        const int flash = QGuiApplication::styleHints()->cursorFlashTime();
        if (q->hasFocus() && flash > 0)
            blinkTimer.start(flash / 2, q);
        else
            blinkTimer.stop();
    }

    // ---- painting -------------------------------------------------------------------------

    QString runText(std::int64_t from, std::int64_t to) const
    {
        QString s(static_cast<qsizetype>(to - from), Qt::Uninitialized);
        store.copyOut(from, to - from, reinterpret_cast<char16_t*>(s.data()));
        return s;
    }

    // Draws [from, to) of `row` starting at x; returns the x after it.
    double drawRun(QPainter& p, const RowPos& row, std::int64_t from, std::int64_t to, double x,
                   int y, const QColor& fg, const QColor* bg)
    {
        if (from >= to)
            return x;
        const double x0 = x;
        double x1;
        const bool plain = layout.isPlainRun(from, to);
        if (plain)
            x1 = x0 + static_cast<double>(to - from) * charWidth;
        else {
            x1 = x0;
            for (std::int64_t i = from; i < to; ++i)
                x1 += layout.unitWidth(i, x1);
        }
        if (bg)
            p.fillRect(QRectF(leftMargin + x0, y, x1 - x0, lineHeight), *bg);
        p.setPen(fg);
        const int baseline = y + ascent;
        if (plain) {
            p.drawText(QPointF(leftMargin + x0, baseline), runText(from, to));
            return x1;
        }
        // Plain stretches go out as one run each; the other units one by one at their place.
        std::int64_t runStart = from;
        double runX = x0;
        x = x0;
        auto flush = [&](std::int64_t end) {
            if (end > runStart)
                p.drawText(QPointF(leftMargin + runX, baseline), runText(runStart, end));
        };
        for (std::int64_t i = from; i < to; ++i) {
            const char16_t c = store.at(i);
            const double w = layout.unitWidth(i, x);
            if (c >= 0x21 && c < 0x7f) {
                x += w;
                continue;
            }
            flush(i);
            if (c == u' ' || c == u'\t') {
                // nothing to draw
            } else if (isHigh(c) && i + 1 < to && isLow(store.at(i + 1))) {
                p.drawText(QPointF(leftMargin + x, baseline), runText(i, i + 2));
            } else if (isLow(c) && i > row.start && isHigh(store.at(i - 1))) {
                // drawn with its high half
            } else if (c < 0x20 || (c >= 0x7f && c < 0xa0) || QChar::isSurrogate(c)) {
                p.drawText(QPointF(leftMargin + x, baseline), QString(QChar(0xFFFD)));
            } else {
                p.drawText(QPointF(leftMargin + x, baseline), QString(QChar(c)));
            }
            x += w;
            runStart = i + 1;
            runX = x;
        }
        flush(to);
        return x1;
    }

    void paint(QPainter& p, const QRect& clip)
    {
        const QPalette& pal = q->palette();
        p.fillRect(clip, pal.color(QPalette::Base));
        p.setFont(q->font());
        const QColor fg = pal.color(QPalette::Text);
        const QColor selFg = pal.color(QPalette::HighlightedText);
        const QColor selBg = pal.color(QPalette::Highlight);
        const bool showSel = q->hasFocus() && anchor != caret;
        const std::int64_t ss = selStart();
        const std::int64_t se = selEnd();
        const int height = q->viewport()->height();

        RowPos r = top;
        int y = topMargin;
        for (;;) {
            if (y + lineHeight > clip.top()) {
                if (showSel && se > r.start && ss < r.end) {
                    const std::int64_t a = std::max(ss, r.start);
                    const std::int64_t b = std::min(se, r.end);
                    double x = drawRun(p, r, r.start, a, 0, y, fg, nullptr);
                    x = drawRun(p, r, a, b, x, y, selFg, &selBg);
                    drawRun(p, r, b, r.end, x, y, fg, nullptr);
                } else {
                    drawRun(p, r, r.start, r.end, 0, y, fg, nullptr);
                }
            }
            y += lineHeight;
            if (y >= height || y >= clip.bottom() + 1 || !layout.nextRow(r))
                break;
        }
        if (q->hasFocus() && caretOn) {
            const QRect cr = caretRectangle();
            if (cr.isValid())
                p.fillRect(cr, fg);
        }
    }

    // The rectangle of the place before `offset` (width `w`) in viewport coordinates, or an
    // empty one when that row is not in view.
    QRect placeRectangle(std::int64_t offset, bool unitWide)
    {
        offset = std::clamp<std::int64_t>(offset, 0, store.size());
        const RowPos c = layout.rowOf(offset);
        if (c.start < top.start)
            return {};
        RowPos r = top;
        int y = topMargin;
        const int height = q->viewport()->height();
        while (r.start != c.start) {
            y += lineHeight;
            if (y >= height || !layout.nextRow(r))
                return {};
        }
        const double x = layout.xOf(c, offset);
        int w = 1;
        if (unitWide && offset < c.end)
            w = std::max(1, static_cast<int>(std::ceil(layout.unitWidth(offset, x))));
        return QRect(leftMargin + static_cast<int>(std::floor(x)), y, w, lineHeight);
    }

    QRect caretRectangle() { return placeRectangle(caret, false); }

    void notifyAccessibility(std::int64_t pos, const std::u16string& removed,
                             std::int64_t insertedLength)
    {
        if (!QAccessible::isActive())
            return;
        if (!removed.empty()) {
            QAccessibleTextRemoveEvent ev(q, static_cast<int>(pos), toQString(removed));
            QAccessible::updateAccessibility(&ev);
        }
        if (insertedLength > 0) {
            QAccessibleTextInsertEvent ev(q, static_cast<int>(pos),
                                          runText(pos, pos + insertedLength));
            QAccessible::updateAccessibility(&ev);
        }
    }

    void notifyCaret()
    {
        if (!QAccessible::isActive())
            return;
        if (anchor != caret) {
            QAccessibleTextSelectionEvent sel(q, static_cast<int>(selStart()),
                                              static_cast<int>(selEnd()));
            sel.setCursorPosition(static_cast<int>(caret));
            QAccessible::updateAccessibility(&sel);
        } else {
            QAccessibleTextCursorEvent ev(q, static_cast<int>(caret));
            QAccessible::updateAccessibility(&ev);
        }
    }
};

// ---- accessibility ------------------------------------------------------------------------

namespace {

int clampInt(std::int64_t v)
{
    return static_cast<int>(std::clamp<std::int64_t>(v, 0, INT_MAX));
}

// What a screen reader sees: an editable multi-line text with its caret and selection.
class SequenceEditorAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit SequenceEditorAccessible(QWidget* w) : QAccessibleWidget(w, QAccessible::EditableText)
    {
    }

    void* interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return editor()->plainText();
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.multiLine = true;
        s.editable = !editor()->isReadOnly();
        s.readOnly = editor()->isReadOnly();
        s.selectableText = true;
        return s;
    }

    void selection(int selectionIndex, int* startOffset, int* endOffset) const override
    {
        *startOffset = *endOffset = 0;
        if (selectionIndex != 0 || !editor()->hasSelection())
            return;
        *startOffset = clampInt(editor()->selStart());
        *endOffset = clampInt(editor()->selStart() + editor()->selLength());
    }
    int selectionCount() const override { return editor()->hasSelection() ? 1 : 0; }
    void addSelection(int startOffset, int endOffset) override
    {
        setSelection(0, startOffset, endOffset);
    }
    void removeSelection(int selectionIndex) override
    {
        if (selectionIndex == 0)
            editor()->setSelStart(editor()->selStart());
    }
    void setSelection(int, int startOffset, int endOffset) override
    {
        const int a = std::min(startOffset, endOffset);
        editor()->setSelStart(a);
        editor()->setSelLength(std::abs(endOffset - startOffset));
    }
    int cursorPosition() const override
    {
        // The caret stands at the end of a selection made by the program.
        return clampInt(editor()->selStart() + editor()->selLength());
    }
    void setCursorPosition(int position) override { editor()->setSelStart(position); }
    QString text(int startOffset, int endOffset) const override
    {
        const std::int64_t n = editor()->textLength();
        const std::int64_t a = std::clamp<std::int64_t>(startOffset, 0, n);
        const std::int64_t b = std::clamp<std::int64_t>(endOffset, a, n);
        // Through the selection would move the caret; read the stretch directly instead.
        return editor()->textRange(a, b - a);
    }
    int characterCount() const override { return clampInt(editor()->textLength()); }
    QRect characterRect(int offset) const override
    {
        const QRect r = editor()->unitRect(offset);
        if (r.isEmpty())
            return {};
        return QRect(editor()->viewport()->mapToGlobal(r.topLeft()), r.size());
    }
    int offsetAtPoint(const QPoint& point) const override
    {
        return clampInt(editor()->offsetAt(editor()->viewport()->mapFromGlobal(point)));
    }
    void scrollToSubstring(int startIndex, int) override { editor()->scrollToOffset(startIndex); }
    QString attributes(int offset, int* startOffset, int* endOffset) const override
    {
        *startOffset = *endOffset = offset;
        return {};
    }

private:
    SequenceEditor* editor() const { return static_cast<SequenceEditor*>(widget()); }
};

QAccessibleInterface* accessibleFactory(const QString& className, QObject* object)
{
    if (className == QLatin1String("SequenceEditor") && object && object->isWidgetType())
        return new SequenceEditorAccessible(static_cast<QWidget*>(object));
    return nullptr;
}

} // namespace

// ---- construction -------------------------------------------------------------------------

SequenceEditor::SequenceEditor(QWidget* parent)
    : QAbstractScrollArea(parent), d(std::make_unique<Impl>(this))
{
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(false);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);

    QFont f(QStringLiteral("Courier New"));
    f.setPixelSize(13);
    f.setStyleHint(QFont::TypeWriter);
    f.setKerning(false);
    setFont(f);
    d->measureFont();

    static const bool factoryInstalled = [] {
        QAccessible::installFactory(accessibleFactory);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
}

SequenceEditor::~SequenceEditor() = default;

// ---- helixor::TextEditor --------------------------------------------------------------------

std::u16string SequenceEditor::text() const
{
    return d->store.substr(0, d->store.size());
}

void SequenceEditor::setText(std::u16string_view text)
{
    if (d->store.equals(text))
        return;
    QString oldForReader;
    if (QAccessible::isActive())
        oldForReader = plainText();
    const std::int64_t oldLength = d->store.size();
    d->store.assign(text);
    d->layout.clear();
    d->undo = {};
    d->typingRun = false;
    d->anchor = d->caret = 0;
    d->goalX = -1;
    d->recountRows();
    d->top = d->layout.rowAt(0, 0);
    d->syncScrollBar();
    d->restartBlink();
    viewport()->update();
    if (QAccessible::isActive()) {
        QAccessibleTextUpdateEvent ev(this, 0, oldForReader, plainText());
        QAccessible::updateAccessibility(&ev);
    }
    emit contentsChanged(0, oldLength, d->store.size());
    emit textChanged();
    emit selectionChanged();
}

std::ptrdiff_t SequenceEditor::textLength() const
{
    return d->store.size();
}

std::ptrdiff_t SequenceEditor::selStart() const
{
    return d->selStart();
}

void SequenceEditor::setSelStart(std::ptrdiff_t start)
{
    d->setSelection(start, start, false);
}

std::ptrdiff_t SequenceEditor::selLength() const
{
    return d->selEnd() - d->selStart();
}

void SequenceEditor::setSelLength(std::ptrdiff_t length)
{
    const std::int64_t s = d->selStart();
    d->setSelection(s, s + std::max<std::ptrdiff_t>(0, length), true);
}

std::u16string SequenceEditor::selText() const
{
    return d->store.substr(d->selStart(), d->selEnd() - d->selStart());
}

void SequenceEditor::replaceSelection(std::u16string_view text)
{
    const std::int64_t s = d->selStart();
    const std::int64_t e = d->selEnd();
    d->undo = {};
    d->typingRun = false;
    d->replaceRange(s, e - s, text);
}

void SequenceEditor::copyToClipboard()
{
    if (d->anchor == d->caret)
        return;
    QGuiApplication::clipboard()->setText(toQString(selText()));
}

void SequenceEditor::pasteFromClipboard()
{
    if (d->readOnly)
        return;
    const QString t = QGuiApplication::clipboard()->text();
    if (t.isEmpty())
        return;
    d->undoableReplace(d->selStart(), d->selEnd() - d->selStart(), toView(t), false);
}

void SequenceEditor::undo()
{
    d->doUndo();
}

bool SequenceEditor::canUndo() const
{
    return d->undo.valid;
}

void SequenceEditor::takeFocus()
{
    if (QWidget* w = window(); w && !w->isActiveWindow())
        w->activateWindow();
    setFocus(Qt::OtherFocusReason);
}

bool SequenceEditor::isReadOnly() const
{
    return d->readOnly;
}

void SequenceEditor::setReadOnly(bool readOnly)
{
    d->readOnly = readOnly;
}

// ---- convenience --------------------------------------------------------------------------

QString SequenceEditor::plainText() const
{
    return toQString(text());
}

void SequenceEditor::setPlainText(const QString& text)
{
    setText(toView(text));
}

void SequenceEditor::cut()
{
    if (d->readOnly || d->anchor == d->caret)
        return;
    copyToClipboard();
    d->deleteRange(d->selStart(), d->selEnd());
}

void SequenceEditor::deleteSelection()
{
    d->deleteRange(d->selStart(), d->selEnd());
}

void SequenceEditor::selectAll()
{
    d->setSelection(0, d->store.size());
}

void SequenceEditor::setShortcutMode(ShortcutMode mode)
{
    d->mode = mode;
}

SequenceEditor::ShortcutMode SequenceEditor::shortcutMode() const
{
    return d->mode;
}

void SequenceEditor::setEnterInsertsLineBreak(bool on)
{
    d->enterInserts = on;
}

bool SequenceEditor::enterInsertsLineBreak() const
{
    return d->enterInserts;
}

QRect SequenceEditor::caretRect() const
{
    return d->caretRectangle();
}

std::ptrdiff_t SequenceEditor::firstVisibleOffset() const
{
    return d->top.start;
}

std::vector<std::ptrdiff_t> SequenceEditor::visibleRowStarts() const
{
    std::vector<std::ptrdiff_t> out;
    RowPos r = d->top;
    for (std::int64_t k = 0; k < d->visibleRows(); ++k) {
        out.push_back(r.start);
        if (!d->layout.nextRow(r))
            break;
    }
    return out;
}

std::ptrdiff_t SequenceEditor::offsetAt(QPoint viewportPoint) const
{
    return d->offsetAtPoint(viewportPoint);
}

QRect SequenceEditor::unitRect(std::ptrdiff_t offset) const
{
    return d->placeRectangle(offset, true);
}

void SequenceEditor::scrollToOffset(std::ptrdiff_t offset)
{
    const std::int64_t keep = d->caret;
    d->caret = std::clamp<std::int64_t>(offset, 0, d->store.size());
    d->ensureCaretVisible();
    d->caret = keep;
    viewport()->update();
}

QString SequenceEditor::textRange(std::ptrdiff_t start, std::ptrdiff_t length) const
{
    const std::int64_t n = d->store.size();
    const std::int64_t a = std::clamp<std::int64_t>(start, 0, n);
    const std::int64_t b = std::clamp<std::int64_t>(a + std::max<std::ptrdiff_t>(0, length), a, n);
    return d->runText(a, b);
}

// ---- keys ---------------------------------------------------------------------------------

namespace {

bool hasCtrl(Qt::KeyboardModifiers m)
{
    return m & Qt::ControlModifier;
}

// The key combinations the main window's menu holds.
bool isMenuKey(const QKeyEvent* e)
{
    const Qt::KeyboardModifiers m = e->modifiers() & (Qt::ControlModifier | Qt::AltModifier |
                                                      Qt::ShiftModifier | Qt::MetaModifier);
    const int k = e->key();
    if (m == Qt::ControlModifier)
        return k == Qt::Key_Z || k == Qt::Key_X || k == Qt::Key_C || k == Qt::Key_V ||
               k == Qt::Key_A || k == Qt::Key_I || k == Qt::Key_U || k == Qt::Key_L ||
               k == Qt::Key_N || k == Qt::Key_F;
    if (m == (Qt::ControlModifier | Qt::AltModifier))
        return k == Qt::Key_U || k == Qt::Key_T;
    return false;
}

bool isStandaloneKey(const QKeyEvent* e)
{
    const Qt::KeyboardModifiers m = e->modifiers() & (Qt::ControlModifier | Qt::AltModifier |
                                                      Qt::ShiftModifier | Qt::MetaModifier);
    const int k = e->key();
    return m == Qt::ControlModifier &&
           (k == Qt::Key_C || k == Qt::Key_X || k == Qt::Key_V || k == Qt::Key_A || k == Qt::Key_Z);
}

bool isEditingKey(int k)
{
    switch (k) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        return true;
    default:
        return false;
    }
}

// Text a key press types, or empty.
QString typedText(const QKeyEvent* e)
{
    const Qt::KeyboardModifiers m = e->modifiers();
    // Ctrl alone never types, nor Alt alone (Alt+letter is a menu's access key); Ctrl+Alt is
    // AltGr on some platforms and may.
    if (hasCtrl(m) != bool(m & Qt::AltModifier))
        return {};
    if (m & Qt::MetaModifier)
        return {};
    const QString t = e->text();
    if (t.isEmpty())
        return {};
    for (QChar c : t)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return {};
    return t;
}

} // namespace

bool SequenceEditor::event(QEvent* e)
{
    if (e->type() == QEvent::ShortcutOverride) {
        auto* ke = static_cast<QKeyEvent*>(e);
        if (d->mode == ShortcutMode::MenuOwnsShortcuts && isMenuKey(ke)) {
            ke->ignore();
            return true;
        }
        // Alt without Ctrl belongs to the window: the menu bar's access keys and Alt shortcuts.
        if ((ke->modifiers() & Qt::AltModifier) && !hasCtrl(ke->modifiers())) {
            ke->ignore();
            return true;
        }
        if ((d->mode == ShortcutMode::Standalone && isStandaloneKey(ke)) ||
            isEditingKey(ke->key()) || !typedText(ke).isEmpty()) {
            ke->accept();
            return true;
        }
        ke->ignore();
        return true;
    }
    return QAbstractScrollArea::event(e);
}

void SequenceEditor::keyPressEvent(QKeyEvent* e)
{
    const Qt::KeyboardModifiers m = e->modifiers();
    const bool shift = m & Qt::ShiftModifier;
    const bool ctrl = hasCtrl(m);
    const int k = e->key();

    if (isMenuKey(e) && d->mode == ShortcutMode::MenuOwnsShortcuts) {
        e->ignore();
        return;
    }
    if (isStandaloneKey(e)) {
        switch (k) {
        case Qt::Key_C:
            copyToClipboard();
            break;
        case Qt::Key_X:
            cut();
            break;
        case Qt::Key_V:
            pasteFromClipboard();
            break;
        case Qt::Key_A:
            selectAll();
            break;
        case Qt::Key_Z:
            if (!d->readOnly)
                undo();
            break;
        default:
            break;
        }
        e->accept();
        return;
    }
    if (isMenuKey(e)) {
        e->ignore();
        return;
    }

    const std::int64_t caret = d->caret;
    const bool keepGoal =
        k == Qt::Key_Up || k == Qt::Key_Down || k == Qt::Key_PageUp || k == Qt::Key_PageDown;
    if (!keepGoal)
        d->goalX = -1;

    auto vertical = [&](std::int64_t rows, bool scrollToo) {
        RowPos r = d->layout.rowOf(caret);
        if (d->goalX < 0)
            d->goalX = d->layout.xOf(r, caret);
        const double goal = d->goalX;
        std::int64_t moved = 0;
        if (rows > 0) {
            while (moved < rows && d->layout.nextRow(r))
                ++moved;
        } else {
            while (moved < -rows && d->layout.prevRow(r))
                ++moved;
        }
        std::int64_t target = d->layout.hitTest(r, goal);
        if (moved == 0)
            target = rows > 0 ? (scrollToo ? d->store.size() : caret) : (scrollToo ? 0 : caret);
        if (scrollToo)
            d->scrollRows(rows > 0 ? moved : -moved);
        d->moveCaret(target, shift);
        d->goalX = goal;
    };

    switch (k) {
    case Qt::Key_Left:
        if (!shift && d->anchor != d->caret && !ctrl)
            d->moveCaret(d->selStart(), false);
        else
            d->moveCaret(ctrl ? d->wordLeft(caret) : d->stepLeft(caret), shift);
        break;
    case Qt::Key_Right:
        if (!shift && d->anchor != d->caret && !ctrl)
            d->moveCaret(d->selEnd(), false);
        else
            d->moveCaret(ctrl ? d->wordRight(caret) : d->stepRight(caret), shift);
        break;
    case Qt::Key_Up:
        vertical(-1, false);
        break;
    case Qt::Key_Down:
        vertical(1, false);
        break;
    case Qt::Key_PageUp:
        vertical(-std::max<std::int64_t>(1, d->visibleRows()), true);
        break;
    case Qt::Key_PageDown:
        vertical(std::max<std::int64_t>(1, d->visibleRows()), true);
        break;
    case Qt::Key_Home:
        if (ctrl)
            d->moveCaret(0, shift);
        else
            d->moveCaret(d->layout.rowOf(caret).start, shift);
        break;
    case Qt::Key_End:
        if (ctrl) {
            d->moveCaret(d->store.size(), shift);
        } else {
            const RowPos r = d->layout.rowOf(caret);
            d->moveCaret(d->layout.hitTest(r, 1e300), shift);
        }
        break;
    case Qt::Key_Backspace:
        if (d->readOnly)
            break;
        if (d->anchor != d->caret)
            deleteSelection();
        else if (ctrl)
            d->deleteRange(d->wordLeft(caret), caret);
        else
            d->deleteRange(d->stepLeft(caret), caret);
        break;
    case Qt::Key_Delete:
        if (d->readOnly || shift)
            break;
        if (d->anchor != d->caret)
            deleteSelection();
        else if (ctrl)
            d->deleteRange(caret, d->wordRight(caret));
        else
            d->deleteRange(caret, d->stepRight(caret));
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!d->enterInserts || ctrl) {
            e->ignore();
            return;
        }
        d->typeText(u"\r\n");
        break;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Escape:
        e->ignore();
        return;
    default: {
        const QString t = typedText(e);
        if (t.isEmpty()) {
            e->ignore();
            return;
        }
        d->typeText(toView(t));
        break;
    }
    }
    e->accept();
}

void SequenceEditor::inputMethodEvent(QInputMethodEvent* e)
{
    if (!e->commitString().isEmpty())
        d->typeText(toView(e->commitString()));
    e->accept();
}

QVariant SequenceEditor::inputMethodQuery(Qt::InputMethodQuery query) const
{
    switch (query) {
    case Qt::ImEnabled:
        return !d->readOnly;
    case Qt::ImCursorRectangle:
        return QRectF(d->caretRectangle().translated(viewport()->pos()));
    case Qt::ImHints:
        return int(Qt::ImhMultiLine | Qt::ImhNoPredictiveText);
    case Qt::ImSurroundingText: {
        const RowPos r = d->layout.rowOf(d->caret);
        return d->runText(r.start, r.end);
    }
    case Qt::ImCursorPosition:
        return static_cast<int>(d->caret - d->layout.rowOf(d->caret).start);
    case Qt::ImAnchorPosition: {
        const RowPos r = d->layout.rowOf(d->caret);
        return static_cast<int>(std::clamp(d->anchor, r.start, r.end) - r.start);
    }
    case Qt::ImCurrentSelection:
        return textRange(selStart(), std::min<std::ptrdiff_t>(selLength(), 4096));
    default:
        return QAbstractScrollArea::inputMethodQuery(query);
    }
}

// ---- mouse --------------------------------------------------------------------------------

void SequenceEditor::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::RightButton) {
        setFocus(Qt::MouseFocusReason);
        return;
    }
    if (e->button() != Qt::LeftButton)
        return;
    setFocus(Qt::MouseFocusReason);
    const std::int64_t p = d->offsetAtPoint(e->position().toPoint());
    d->goalX = -1;
    d->moveCaret(p, e->modifiers() & Qt::ShiftModifier);
    d->dragging = true;
    d->dragPoint = e->position().toPoint();
}

void SequenceEditor::mouseMoveEvent(QMouseEvent* e)
{
    if (!d->dragging || !(e->buttons() & Qt::LeftButton))
        return;
    d->dragPoint = e->position().toPoint();
    const int h = viewport()->height();
    if (d->dragPoint.y() < 0 || d->dragPoint.y() >= h) {
        if (!d->dragTimer.isActive())
            d->dragTimer.start(50, this);
    } else {
        d->dragTimer.stop();
        d->moveCaret(d->offsetAtPoint(d->dragPoint), true);
    }
}

void SequenceEditor::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton) {
        d->dragging = false;
        d->dragTimer.stop();
    }
}

void SequenceEditor::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return;
    d->selectWordAt(d->offsetAtPoint(e->position().toPoint()));
    d->dragging = false;
}

void SequenceEditor::wheelEvent(QWheelEvent* e)
{
    const int steps = e->angleDelta().y();
    if (steps == 0) {
        e->ignore();
        return;
    }
    const int lines = QApplication::wheelScrollLines();
    d->scrollRows(-static_cast<std::int64_t>(steps) * lines / 120);
    e->accept();
}

void SequenceEditor::timerEvent(QTimerEvent* e)
{
    if (e->timerId() == d->blinkTimer.timerId()) {
        d->caretOn = !d->caretOn;
        const QRect r = d->caretRectangle();
        if (r.isValid())
            viewport()->update(r.adjusted(-1, 0, 1, 0));
        return;
    }
    if (e->timerId() == d->dragTimer.timerId()) {
        if (d->dragPoint.y() < 0)
            d->scrollRows(-1);
        else if (d->dragPoint.y() >= viewport()->height())
            d->scrollRows(1);
        const QPoint p(d->dragPoint.x(), std::clamp(d->dragPoint.y(), 0, viewport()->height() - 1));
        const std::int64_t off = d->offsetAtPoint(p);
        d->caret = off;
        d->restartBlink();
        viewport()->update();
        d->notifyCaret();
        emit selectionChanged();
        return;
    }
    QAbstractScrollArea::timerEvent(e);
}

// ---- focus, menu, geometry ----------------------------------------------------------------

void SequenceEditor::focusInEvent(QFocusEvent* e)
{
    d->restartBlink();
    viewport()->update();
    QAbstractScrollArea::focusInEvent(e);
}

void SequenceEditor::focusOutEvent(QFocusEvent* e)
{
    d->blinkTimer.stop();
    viewport()->update();
    QAbstractScrollArea::focusOutEvent(e);
}

void SequenceEditor::contextMenuEvent(QContextMenuEvent* e)
{
    QMenu menu(this);
    const bool sel = d->anchor != d->caret;
    const bool ro = d->readOnly;
    const QClipboard* cb = QGuiApplication::clipboard();
    const bool canPaste = cb->mimeData() && cb->mimeData()->hasText() && !cb->text().isEmpty();

    QAction* aUndo = menu.addAction(tr("&Undo"), this, [this] { undo(); });
    aUndo->setEnabled(canUndo() && !ro);
    menu.addSeparator();
    menu.addAction(tr("Cu&t"), this, [this] { cut(); })->setEnabled(sel && !ro);
    menu.addAction(tr("&Copy"), this, [this] { copyToClipboard(); })->setEnabled(sel);
    menu.addAction(tr("&Paste"), this, [this] { pasteFromClipboard(); })
        ->setEnabled(canPaste && !ro);
    menu.addAction(tr("&Delete"), this, [this] { deleteSelection(); })->setEnabled(sel && !ro);
    menu.addSeparator();
    menu.addAction(tr("Select &All"), this, [this] { selectAll(); })
        ->setEnabled(d->store.size() > 0 && selLength() < textLength());
    menu.exec(e->globalPos());
}

void SequenceEditor::paintEvent(QPaintEvent* e)
{
    QPainter p(viewport());
    d->paint(p, e->rect());
}

void SequenceEditor::resizeEvent(QResizeEvent* e)
{
    QAbstractScrollArea::resizeEvent(e);
    const bool fixed = d->layout.fixedPitch();
    d->relayout(fixed);
    viewport()->update();
}

void SequenceEditor::changeEvent(QEvent* e)
{
    QAbstractScrollArea::changeEvent(e);
    if (e->type() == QEvent::FontChange)
        d->measureFont();
}

void SequenceEditor::scrollContentsBy(int, int)
{
    if (!d->syncingScrollBar)
        d->topFromScrollBar();
}
