/*
 * Implements the text control's interface and its Qt event handlers by handing the work to the
 * private Impl. Impl's EditModel holds the text, the selection and the undo history, and each edit
 * returns an EditResult. Impl::edited, or Impl::replacedAll for whole-text replacements, turns
 * that result into viewport, decoration and accessibility updates and into the contentsChanged,
 * textChanged and selectionChanged signals. Whole-text calls raise replacingAll while the model
 * works, so the before-edit hook skips the viewport's incremental update. Mouse and wheel events,
 * plus the blink, gap and drag timers that all arrive in timerEvent, move the caret and the view.
 */
#include "controls/sequenceeditor.h"

#include "controls/editorfont.h"
#include "controls/sequenceeditor_p.h"

#include <QAction>
#include <QApplication>
#include <QBasicTimer>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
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
#include <cmath>

using helixor::EditResult;
using helixor::RowPos;
using sequenceeditor_detail::toQString;
using sequenceeditor_detail::toView;

// ---- construction -------------------------------------------------------------------------

SequenceEditor::SequenceEditor(QWidget* parent)
    : QAbstractScrollArea(parent), d(std::make_unique<Impl>(this))
{
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Long lines wrap at the right edge, so there is never a horizontal scroll bar.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(false);
    // Qt does not clear the viewport before painting; paintEvent hands the base colour to the
    // painter.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setAcceptDrops(true);

    setFont(sequenceFont());
    // Sets the character width, line height and fixed-pitch flag, then lays the text out against
    // them before the first paint.
    d->measureFont();
}

SequenceEditor::~SequenceEditor() = default;

// ---- helixor::TextEditor --------------------------------------------------------------------

std::u16string SequenceEditor::text() const
{
    return d->model.text();
}

void SequenceEditor::setText(std::u16string_view text)
{
    // With replacingAll raised, the model's before-edit hook leaves the viewport alone, and
    // replacedAll resets the rows afterwards, but only if the text changed. mapText, filterText,
    // reverseText, setTextSource and setTextStore use the same bracket.
    d->replacingAll = true;
    const EditResult r = d->model.setText(text);
    d->replacingAll = false;
    d->replacedAll(r);
}

std::u16string SequenceEditor::textStart(std::size_t length) const
{
    const helixor::TextStore& store = d->model.store();
    // The length is clamped to INT64_MAX before narrowing and then to the text size, so a length
    // of SIZE_MAX returns the whole text.
    return store.substr(
        0, std::min<std::int64_t>(
               store.size(), static_cast<std::int64_t>(std::min<std::size_t>(length, INT64_MAX))));
}

std::u16string SequenceEditor::textFrom(std::size_t start) const
{
    const helixor::TextStore& store = d->model.store();
    // A start past the end clamps to the size and returns an empty string.
    const std::int64_t from = static_cast<std::int64_t>(
        std::min<std::size_t>(start, static_cast<std::size_t>(store.size())));
    return store.substr(from, store.size() - from);
}

void SequenceEditor::mapText(std::size_t from, void (*f)(char16_t*, std::size_t))
{
    d->replacingAll = true;
    const EditResult r =
        d->model.mapText(static_cast<std::int64_t>(std::min<std::size_t>(from, INT64_MAX)), f);
    d->replacingAll = false;
    d->replacedAll(r);
}

void SequenceEditor::filterText(std::size_t from, std::size_t (*f)(char16_t*, std::size_t))
{
    d->replacingAll = true;
    const EditResult r =
        d->model.filterText(static_cast<std::int64_t>(std::min<std::size_t>(from, INT64_MAX)), f);
    d->replacingAll = false;
    d->replacedAll(r);
}

void SequenceEditor::reverseText(std::size_t from)
{
    d->replacingAll = true;
    const EditResult r =
        d->model.reverseText(static_cast<std::int64_t>(std::min<std::size_t>(from, INT64_MAX)));
    d->replacingAll = false;
    d->replacedAll(r);
}

void SequenceEditor::setTextSource(std::shared_ptr<const helixor::TextSource> source)
{
    d->replacingAll = true;
    const EditResult r = d->model.setSource(std::move(source));
    d->replacingAll = false;
    d->replacedAll(r);
}

void SequenceEditor::setTextStore(helixor::TextStore&& store)
{
    d->replacingAll = true;
    const EditResult r = d->model.setStore(std::move(store));
    d->replacingAll = false;
    d->replacedAll(r);
}

const helixor::TextStore& SequenceEditor::textStore() const
{
    return d->model.store();
}

void SequenceEditor::setStoreHeld(bool held)
{
    d->storeHeld = held;
    // A pending gap move is cancelled while the store is held; on release it is scheduled again if
    // the caret is still far from the gap.
    if (held)
        d->gapTimer.stop();
    else
        d->settleGapLater();
}

std::optional<std::u16string_view> SequenceEditor::wholeText()
{
    // The gap is moved out of the text first so the store can offer it as a single view.
    d->model.makeContiguous();
    return d->model.store().wholeView();
}

bool SequenceEditor::hasTextSource() const
{
    return d->model.hasSource();
}

std::ptrdiff_t SequenceEditor::textLength() const
{
    return d->model.size();
}

std::ptrdiff_t SequenceEditor::selStart() const
{
    return d->model.selStart();
}

void SequenceEditor::setSelStart(std::ptrdiff_t start)
{
    // Collapses the selection to start without scrolling to it.
    d->setSelection(start, start, false);
}

std::ptrdiff_t SequenceEditor::selLength() const
{
    return d->model.selEnd() - d->model.selStart();
}

void SequenceEditor::setSelLength(std::ptrdiff_t length)
{
    const std::int64_t s = d->model.selStart();
    // A negative length counts as zero; the start stays the anchor and the view scrolls to the new
    // end.
    d->setSelection(s, s + std::max<std::ptrdiff_t>(0, length), true);
}

std::u16string SequenceEditor::selText() const
{
    return d->model.selText();
}

void SequenceEditor::replaceSelection(std::u16string_view text)
{
    // Only a computed text blocks this; the read-only flag is not consulted. always = true makes
    // the owner hear of the call even when the text does not change.
    if (d->model.hasSource())
        return;
    d->edited(d->model.replaceSelection(text), true);
}

void SequenceEditor::copyToClipboard()
{
    // Without a selection the clipboard keeps what it holds.
    if (!d->model.hasSelection())
        return;
    QGuiApplication::clipboard()->setText(toQString(selText()));
}

void SequenceEditor::pasteFromClipboard()
{
    if (d->locked())
        return;
    const QString t = QGuiApplication::clipboard()->text();
    // If the model reports no change, for example for an empty clipboard, edited emits nothing.
    d->edited(d->model.paste(toView(t)));
}

void SequenceEditor::undo()
{
    d->edited(d->model.undo());
}

bool SequenceEditor::canUndo() const
{
    return d->model.canUndo();
}

void SequenceEditor::takeFocus()
{
    // Activates an inactive window first, so the focus lands on the editor in the active window.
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
    if (d->locked() || !d->model.hasSelection())
        return;
    copyToClipboard();
    // Copies first, then removes the selection as one edit through deleteRange, which checks
    // locked() again.
    d->deleteRange(d->model.selStart(), d->model.selEnd());
}

void SequenceEditor::deleteSelection()
{
    // An empty selection passes an empty range; edited drops any result that reports no change.
    d->deleteRange(d->model.selStart(), d->model.selEnd());
}

void SequenceEditor::selectAll()
{
    d->setSelection(0, d->model.size());
}

void SequenceEditor::setShortcutMode(ShortcutMode mode)
{
    d->mode = mode;
}

SequenceEditor::ShortcutMode SequenceEditor::shortcutMode() const
{
    return d->mode;
}

void SequenceEditor::setReservedShortcuts(const QList<QKeySequence>& shortcuts)
{
    d->reserved = shortcuts;
}

QList<QKeySequence> SequenceEditor::reservedShortcuts() const
{
    return d->reserved;
}

QList<QKeySequence> SequenceEditor::shortcutsOf(const QObject* owner)
{
    QList<QKeySequence> out;
    // findChildren searches the whole subtree; empty sequences and duplicates are skipped.
    const QList<QAction*> actions = owner->findChildren<QAction*>();
    for (const QAction* a : actions)
        for (const QKeySequence& s : a->shortcuts())
            if (!s.isEmpty() && !out.contains(s))
                out.append(s);
    return out;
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
    return d->view.top().start;
}

std::vector<std::ptrdiff_t> SequenceEditor::visibleRowStarts() const
{
    const std::vector<std::int64_t> starts = d->rows().visibleRowStarts();
    return std::vector<std::ptrdiff_t>(starts.begin(), starts.end());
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
    // Out-of-range offsets are clamped first, so -5 scrolls to the start.
    d->ensureVisible(std::clamp<std::int64_t>(offset, 0, d->model.size()));
    viewport()->update();
}

QString SequenceEditor::textRange(std::ptrdiff_t start, std::ptrdiff_t length) const
{
    const std::int64_t n = d->model.size();
    const std::int64_t a = std::clamp<std::int64_t>(start, 0, n);
    // Example: a text of 10 units, start 8, length 5 gives units 8 to 10; a negative length gives
    // an empty string.
    const std::int64_t b = std::clamp<std::int64_t>(a + std::max<std::ptrdiff_t>(0, length), a, n);
    return storeText(d->model.store(), a, b);
}

// ---- mouse --------------------------------------------------------------------------------

void SequenceEditor::mousePressEvent(QMouseEvent* e)
{
    // A right click only takes focus and leaves the caret alone; the menu comes from
    // contextMenuEvent.
    if (e->button() == Qt::RightButton) {
        setFocus(Qt::MouseFocusReason);
        return;
    }
    if (e->button() != Qt::LeftButton)
        return;
    setFocus(Qt::MouseFocusReason);
    const std::int64_t p = d->offsetAtPoint(e->position().toPoint());
    // Forgets the remembered column, so the next Up or Down move starts from the clicked x.
    d->goalX = -1;
    // Shift keeps the current anchor and extends the selection to the click.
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
    // Above or below the viewport a 50 ms timer scrolls and extends the selection; it is started
    // only if it is not already running, so its period is not restarted. Inside the viewport the
    // caret follows the pointer directly.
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
    // Qt reports 120 per wheel notch; one notch away from the user with 3 lines per notch scrolls
    // up 3 rows. The division truncates toward zero, so a delta of 30 scrolls 0 rows.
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
        // Flips the caret phase and repaints only the caret cell, one pixel wider on each side; an
        // invalid rectangle means the caret is off screen and nothing is repainted.
        d->caretOn = !d->caretOn;
        const QRect r = d->caretRectangle();
        if (r.isValid())
            viewport()->update(r.adjusted(-1, 0, 1, 0));
        return;
    }
    if (e->timerId() == d->gapTimer.timerId()) {
        // Stopping the timer makes it fire once. The gap moves to the caret only if editing is
        // still possible and no other thread holds the store.
        d->gapTimer.stop();
        if (!d->locked() && !d->storeHeld)
            d->model.prepareEditAt(d->model.caret());
        return;
    }
    if (e->timerId() == d->dragTimer.timerId()) {
        // Each tick scrolls one row toward the pointer, then clamps y into the viewport so the hit
        // test lands on the edge row.
        if (d->dragPoint.y() < 0)
            d->scrollRows(-1);
        else if (d->dragPoint.y() >= viewport()->height())
            d->scrollRows(1);
        const QPoint p(d->dragPoint.x(), std::clamp(d->dragPoint.y(), 0, viewport()->height() - 1));
        // Unlike Impl::setSelection, this does not scroll to the caret, and it signals on every
        // tick whether or not the selection moved.
        d->model.setSelection(d->model.anchor(), d->offsetAtPoint(p));
        d->restartBlink();
        d->settleGapLater();
        viewport()->update();
        d->access.caretMoved(d->model.anchor(), d->model.caret());
        emit selectionChanged();
        return;
    }
    // Timers other than the editor's three go to the base class.
    QAbstractScrollArea::timerEvent(e);
}

// ---- focus, menu, geometry ----------------------------------------------------------------

void SequenceEditor::focusInEvent(QFocusEvent* e)
{
    // Focus shows the caret at once and restarts blinking; losing focus stops the timer, and
    // paintEvent then draws neither caret nor selection.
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
    const bool sel = d->model.hasSelection();
    const bool ro = d->locked();
    const QClipboard* cb = QGuiApplication::clipboard();
    // Paste is offered only when the clipboard holds non-empty text.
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
    // Select All is offered only when some text is not yet selected.
    menu.addAction(tr("Select &All"), this, [this] { selectAll(); })
        ->setEnabled(d->model.size() > 0 && selLength() < textLength());
    // exec blocks until the menu closes, and the chosen action's lambda runs within it.
    menu.exec(e->globalPos());
}

void SequenceEditor::setDecorations(std::vector<EditorDecoration> decorations)
{
    // Clearing decorations that are already empty skips the repaint.
    if (decorations.empty() && d->decorations.empty())
        return;
    d->decorations.set(std::move(decorations));
    viewport()->update();
}

void SequenceEditor::clearDecorations()
{
    setDecorations({});
}

const EditorDecorations& SequenceEditor::decorations() const
{
    return d->decorations;
}

void SequenceEditor::paintEvent(QPaintEvent* e)
{
    const QPalette& pal = palette();
    EditorPainter::Frame frame;
    frame.top = d->view.top();
    frame.height = viewport()->height();
    frame.selStart = d->model.selStart();
    frame.selEnd = d->model.selEnd();
    // The selection is shown only while the editor has focus, and the caret only in the visible
    // phase of the blink.
    frame.showSelection = hasFocus();
    if (hasFocus() && d->caretOn)
        frame.caret = d->caretRectangle();
    frame.base = pal.color(QPalette::Base);
    frame.text = pal.color(QPalette::Text);
    frame.highlight = pal.color(QPalette::Highlight);
    frame.highlightedText = pal.color(QPalette::HighlightedText);
    frame.decorations = &d->decorations;
    QPainter p(viewport());
    p.setFont(font());
    d->painter.paint(p, e->rect(), frame);
}

void SequenceEditor::resizeEvent(QResizeEvent* e)
{
    QAbstractScrollArea::resizeEvent(e);
    const bool fixed = d->layout.fixedPitch();
    // Keeps the measured fixed-pitch flag and lays the text out again for the new width; only a
    // font change measures again.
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
    // syncScrollBar raises this flag, because setting the bar's value calls back here; without the
    // guard, each sync would scroll the rows again.
    if (!d->syncingScrollBar) {
        d->rows().scrollTo(verticalScrollBar()->value(), verticalScrollBar()->maximum());
        viewport()->update();
    }
}

// ---- drag and drop ------------------------------------------------------------------------

namespace {

// Text dropped on the editor is typed in; files are for the window to open, so a drag that
// carries them is left to the window.
bool takesDrop(const QMimeData* mime)
{
    // Text is accepted only when the drag carries no file URLs.
    return mime && mime->hasText() && !mime->hasUrls();
}

} // namespace

void SequenceEditor::dragEnterEvent(QDragEnterEvent* e)
{
    // While locked, drags are refused, so the cursor shows that no drop is possible.
    if (!d->locked() && takesDrop(e->mimeData()))
        e->acceptProposedAction();
    else
        e->ignore();
}

void SequenceEditor::dragMoveEvent(QDragMoveEvent* e)
{
    if (!d->locked() && takesDrop(e->mimeData()))
        e->acceptProposedAction();
    else
        e->ignore();
}

void SequenceEditor::dropEvent(QDropEvent* e)
{
    if (d->locked() || !takesDrop(e->mimeData())) {
        e->ignore();
        return;
    }
    const QString t = e->mimeData()->text();
    // The text goes in at the point under the pointer, not at the selection.
    const std::int64_t at = d->offsetAtPoint(e->position().toPoint());
    d->edited(d->model.insertAt(at, toView(t)));
    e->acceptProposedAction();
}
