#include "controls/sequenceeditor.h"

#include "controls/editoraccessible.h"
#include "controls/editorfont.h"
#include "controls/editorkeymap.h"
#include "controls/editorpainter.h"
#include "controls/editorviewport.h"
#include "textmodel/editmodel.h"
#include "textmodel/wraplayout.h"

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

namespace {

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
    RowPos rowAtY(int y)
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
        const RowPos c = layout.rowOf(offset);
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
    void edited(const EditResult& r, bool always = false)
    {
        if (!r.changed() && !always)
            return;
        rows().afterEdit(r);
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

    void typeText(std::u16string_view text)
    {
        if (!readOnly)
            edited(model.type(text));
    }

    void deleteRange(std::int64_t from, std::int64_t to)
    {
        if (!readOnly)
            edited(model.remove(from, to));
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

    // ---- keys -----------------------------------------------------------------------------

    // Up, Down and the page keys keep the caret's x; the page keys scroll the view as well.
    void moveVertically(std::int64_t n, bool scrollToo, bool extend)
    {
        const std::int64_t caret = model.caret();
        RowPos r = layout.rowOf(caret);
        if (goalX < 0)
            goalX = layout.xOf(r, caret);
        const double goal = goalX;
        std::int64_t moved = 0;
        if (n > 0) {
            while (moved < n && layout.nextRow(r))
                ++moved;
        } else {
            while (moved < -n && layout.prevRow(r))
                ++moved;
        }
        std::int64_t target = layout.hitTest(r, goal);
        if (moved == 0)
            target = n > 0 ? (scrollToo ? model.size() : caret) : (scrollToo ? 0 : caret);
        if (scrollToo)
            scrollRows(n > 0 ? moved : -moved);
        moveCaret(target, extend);
        goalX = goal;
    }

    // Carries out a bound key; false when the key is left to the parent.
    bool run(const EditorKeyBinding& key)
    {
        const std::int64_t caret = model.caret();
        const bool extend = key.extend;
        const bool vertical = key.action == EditorKey::RowUp || key.action == EditorKey::RowDown ||
                              key.action == EditorKey::PageUp || key.action == EditorKey::PageDown;
        if (!vertical)
            goalX = -1;
        const std::int64_t page = std::max<std::int64_t>(1, visibleRows());
        switch (key.action) {
        case EditorKey::CharLeft:
            // Without Shift a selection collapses to its start.
            moveCaret(!extend && model.hasSelection() ? model.selStart() : model.stepLeft(caret),
                      extend);
            break;
        case EditorKey::CharRight:
            moveCaret(!extend && model.hasSelection() ? model.selEnd() : model.stepRight(caret),
                      extend);
            break;
        case EditorKey::WordLeft:
            moveCaret(model.wordLeft(caret), extend);
            break;
        case EditorKey::WordRight:
            moveCaret(model.wordRight(caret), extend);
            break;
        case EditorKey::RowUp:
            moveVertically(-1, false, extend);
            break;
        case EditorKey::RowDown:
            moveVertically(1, false, extend);
            break;
        case EditorKey::PageUp:
            moveVertically(-page, true, extend);
            break;
        case EditorKey::PageDown:
            moveVertically(page, true, extend);
            break;
        case EditorKey::RowStart:
            moveCaret(layout.rowOf(caret).start, extend);
            break;
        case EditorKey::RowEnd:
            moveCaret(layout.hitTest(layout.rowOf(caret), 1e300), extend);
            break;
        case EditorKey::TextStart:
            moveCaret(0, extend);
            break;
        case EditorKey::TextEnd:
            moveCaret(model.size(), extend);
            break;
        case EditorKey::DeleteBack:
        case EditorKey::DeleteWordBack:
        case EditorKey::DeleteForward:
        case EditorKey::DeleteWordForward:
            if (model.hasSelection())
                deleteRange(model.selStart(), model.selEnd());
            else if (key.action == EditorKey::DeleteBack)
                deleteRange(model.stepLeft(caret), caret);
            else if (key.action == EditorKey::DeleteWordBack)
                deleteRange(model.wordLeft(caret), caret);
            else if (key.action == EditorKey::DeleteForward)
                deleteRange(caret, model.stepRight(caret));
            else
                deleteRange(caret, model.wordRight(caret));
            break;
        case EditorKey::LineBreak:
            if (!enterInserts)
                return false;
            typeText(u"\r\n");
            break;
        case EditorKey::Copy:
            q->copyToClipboard();
            break;
        case EditorKey::Cut:
            q->cut();
            break;
        case EditorKey::Paste:
            q->pasteFromClipboard();
            break;
        case EditorKey::SelectAll:
            q->selectAll();
            break;
        case EditorKey::Undo:
            if (!readOnly)
                q->undo();
            break;
        case EditorKey::Swallow:
            break;
        case EditorKey::PassOn:
            return false;
        }
        return true;
    }
};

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
    viewport()->setAcceptDrops(true);

    setFont(sequenceFont());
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
    d->replacingAll = true;
    const EditResult r = d->model.setText(text);
    d->replacingAll = false;
    if (!r.changed())
        return;
    d->goalX = -1;
    d->rows().reset();
    d->syncScrollBar();
    d->restartBlink();
    viewport()->update();
    d->access.afterEdit(d->model.store(), r, true);
    emit contentsChanged(r.position, r.removed, r.inserted);
    emit textChanged();
    emit selectionChanged();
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
    d->setSelection(start, start, false);
}

std::ptrdiff_t SequenceEditor::selLength() const
{
    return d->model.selEnd() - d->model.selStart();
}

void SequenceEditor::setSelLength(std::ptrdiff_t length)
{
    const std::int64_t s = d->model.selStart();
    d->setSelection(s, s + std::max<std::ptrdiff_t>(0, length), true);
}

std::u16string SequenceEditor::selText() const
{
    return d->model.selText();
}

void SequenceEditor::replaceSelection(std::u16string_view text)
{
    d->edited(d->model.replaceSelection(text), true);
}

void SequenceEditor::copyToClipboard()
{
    if (!d->model.hasSelection())
        return;
    QGuiApplication::clipboard()->setText(toQString(selText()));
}

void SequenceEditor::pasteFromClipboard()
{
    if (d->readOnly)
        return;
    const QString t = QGuiApplication::clipboard()->text();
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
    if (d->readOnly || !d->model.hasSelection())
        return;
    copyToClipboard();
    d->deleteRange(d->model.selStart(), d->model.selEnd());
}

void SequenceEditor::deleteSelection()
{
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
    d->ensureVisible(std::clamp<std::int64_t>(offset, 0, d->model.size()));
    viewport()->update();
}

QString SequenceEditor::textRange(std::ptrdiff_t start, std::ptrdiff_t length) const
{
    const std::int64_t n = d->model.size();
    const std::int64_t a = std::clamp<std::int64_t>(start, 0, n);
    const std::int64_t b = std::clamp<std::int64_t>(a + std::max<std::ptrdiff_t>(0, length), a, n);
    return storeText(d->model.store(), a, b);
}

// ---- keys ---------------------------------------------------------------------------------

bool SequenceEditor::event(QEvent* e)
{
    if (e->type() == QEvent::ShortcutOverride) {
        auto* ke = static_cast<QKeyEvent*>(e);
        const Qt::KeyboardModifiers m = ke->modifiers();
        const bool standalone = d->mode == ShortcutMode::Standalone;
        // The owner's shortcuts, and Alt without Ctrl (the menu bar's access keys), belong to
        // the window.
        const bool owners = (!standalone && editorkeys::matchesAny(ke, d->reserved)) ||
                            ((m & Qt::AltModifier) && !(m & Qt::ControlModifier));
        const EditorKeyBinding* b = owners ? nullptr : editorkeys::find(ke, standalone);
        const bool clipboard =
            b && (b->action == EditorKey::Copy || b->action == EditorKey::Cut ||
                  b->action == EditorKey::Paste || b->action == EditorKey::SelectAll ||
                  b->action == EditorKey::Undo);
        if (!owners && (clipboard || editorkeys::isEditingKey(ke->key()) ||
                        !editorkeys::typedText(ke).isEmpty()))
            ke->accept();
        else
            ke->ignore();
        return true;
    }
    return QAbstractScrollArea::event(e);
}

void SequenceEditor::keyPressEvent(QKeyEvent* e)
{
    const bool standalone = d->mode == ShortcutMode::Standalone;
    if (!standalone && editorkeys::matchesAny(e, d->reserved)) {
        e->ignore();
        return;
    }
    if (const EditorKeyBinding* b = editorkeys::find(e, standalone)) {
        if (d->run(*b))
            e->accept();
        else
            e->ignore();
        return;
    }
    const QString t = editorkeys::typedText(e);
    if (t.isEmpty()) {
        e->ignore();
        return;
    }
    d->typeText(toView(t));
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
        const RowPos r = d->layout.rowOf(d->model.caret());
        return storeText(d->model.store(), r.start, r.end);
    }
    case Qt::ImCursorPosition:
        return static_cast<int>(d->model.caret() - d->layout.rowOf(d->model.caret()).start);
    case Qt::ImAnchorPosition: {
        const RowPos r = d->layout.rowOf(d->model.caret());
        return static_cast<int>(std::clamp(d->model.anchor(), r.start, r.end) - r.start);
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
        d->model.setSelection(d->model.anchor(), d->offsetAtPoint(p));
        d->restartBlink();
        viewport()->update();
        d->access.caretMoved(d->model.anchor(), d->model.caret());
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
    const bool sel = d->model.hasSelection();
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
        ->setEnabled(d->model.size() > 0 && selLength() < textLength());
    menu.exec(e->globalPos());
}

void SequenceEditor::paintEvent(QPaintEvent* e)
{
    const QPalette& pal = palette();
    EditorPainter::Frame frame;
    frame.top = d->view.top();
    frame.height = viewport()->height();
    frame.selStart = d->model.selStart();
    frame.selEnd = d->model.selEnd();
    frame.showSelection = hasFocus();
    if (hasFocus() && d->caretOn)
        frame.caret = d->caretRectangle();
    frame.base = pal.color(QPalette::Base);
    frame.text = pal.color(QPalette::Text);
    frame.highlight = pal.color(QPalette::Highlight);
    frame.highlightedText = pal.color(QPalette::HighlightedText);
    QPainter p(viewport());
    p.setFont(font());
    d->painter.paint(p, e->rect(), frame);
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
    return mime && mime->hasText() && !mime->hasUrls();
}

} // namespace

void SequenceEditor::dragEnterEvent(QDragEnterEvent* e)
{
    if (!d->readOnly && takesDrop(e->mimeData()))
        e->acceptProposedAction();
    else
        e->ignore();
}

void SequenceEditor::dragMoveEvent(QDragMoveEvent* e)
{
    if (!d->readOnly && takesDrop(e->mimeData()))
        e->acceptProposedAction();
    else
        e->ignore();
}

void SequenceEditor::dropEvent(QDropEvent* e)
{
    if (d->readOnly || !takesDrop(e->mimeData())) {
        e->ignore();
        return;
    }
    const QString t = e->mimeData()->text();
    const std::int64_t at = d->offsetAtPoint(e->position().toPoint());
    d->edited(d->model.insertAt(at, toView(t)));
    e->acceptProposedAction();
}
