// The keyboard side of SequenceEditor: the key map carried out, the shortcut hand-over to the
// owning window, and input methods.

#include "controls/sequenceeditor.h"

#include "controls/editorkeymap.h"
#include "controls/sequenceeditor_p.h"

#include <QInputMethodEvent>
#include <QKeyEvent>

using helixor::RowPos;
using sequenceeditor_detail::toView;

// Up, Down and the page keys keep the caret's x; the page keys scroll the view as well.
void SequenceEditor::Impl::moveVertically(std::int64_t n, bool scrollToo, bool extend)
{
    // The x to keep is measured once, on the first of a run of vertical moves; run sets goalX to
    // -1 for any other key, so the next Up or Down measures afresh.
    const std::int64_t caret = model.caret();
    RowPos r = layout.rowOf(caret);
    if (goalX < 0)
        goalX = layout.xOf(r, caret);
    const double goal = goalX;
    std::int64_t moved = 0;
    if (n > 0) {
        // nextRow and prevRow step r and report false at the last or first row, so moved counts
        // the rows actually crossed and may fall short of n.
        while (moved < n && layout.nextRow(r))
            ++moved;
    } else {
        while (moved < -n && layout.prevRow(r))
            ++moved;
    }
    std::int64_t target = layout.hitTest(r, goal);
    // No row to go to: PageDown on the last row goes to the end of the text and PageUp on the
    // first row to offset 0, while Down and Up leave the caret where it is.
    if (moved == 0)
        target = n > 0 ? (scrollToo ? model.size() : caret) : (scrollToo ? 0 : caret);
    // The view scrolls by the rows crossed, not by n, so near either end of the text the caret and
    // the view move together.
    if (scrollToo)
        scrollRows(n > 0 ? moved : -moved);
    moveCaret(target, extend);
    // Set after moveCaret so the next vertical move aims at the same x even where this row was too
    // short to reach it: Down from x 300 onto a row 120 wide, then Down again, lands near x 300 if
    // that row is wide enough.
    goalX = goal;
}

// Carries out a bound key; false when the key is left to the parent.
bool SequenceEditor::Impl::run(const EditorKeyBinding& key)
{
    const std::int64_t caret = model.caret();
    const bool extend = key.extend;
    const bool vertical = key.action == EditorKey::RowUp || key.action == EditorKey::RowDown ||
                          key.action == EditorKey::PageUp || key.action == EditorKey::PageDown;
    // Any other key ends a run of vertical moves, so the next Up or Down measures x from where the
    // caret is then.
    if (!vertical)
        goalX = -1;
    // At least one row, so the page keys still move when the view shows no whole row.
    const std::int64_t page = std::max<std::int64_t>(1, visibleRows());
    switch (key.action) {
    case EditorKey::CharLeft:
        // Without Shift a selection collapses to its start.
        moveCaret(!extend && model.hasSelection() ? model.selStart() : model.stepLeft(caret),
                  extend);
        break;
    case EditorKey::CharRight:
        // Without Shift a selection collapses to its end.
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
        // An x far beyond any row's width makes hitTest return the last position it offers on the
        // row.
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
        // With a selection, every delete key removes the selection alone; otherwise each removes
        // one step or one word on its own side of the caret.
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
        // With enterInserts off, Enter goes to the parent; with it on, Enter inserts CR LF.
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
        // A locked editor ignores Undo but still takes the key, so it does not reach the parent.
        if (!locked())
            q->undo();
        break;
    // Swallow takes the key with no effect; PassOn hands it to the parent.
    case EditorKey::Swallow:
        break;
    case EditorKey::PassOn:
        return false;
    }
    return true;
}

// ---- keys ---------------------------------------------------------------------------------

bool SequenceEditor::event(QEvent* e)
{
    // Accepting a ShortcutOverride makes Qt deliver the key to this widget as a key press instead
    // of firing a matching shortcut; ignoring it lets the window's shortcut fire.
    if (e->type() == QEvent::ShortcutOverride) {
        auto* ke = static_cast<QKeyEvent*>(e);
        const Qt::KeyboardModifiers m = ke->modifiers();
        const bool standalone = d->mode == ShortcutMode::Standalone;
        // The owner's shortcuts, and Alt without Ctrl (the menu bar's access keys), belong to
        // the window.
        const bool owners = (!standalone && editorkeys::matchesAny(ke, d->reserved)) ||
                            ((m & Qt::AltModifier) && !(m & Qt::ControlModifier));
        // The binding is looked up only for keys not left to the window, so b stays null for
        // those.
        const EditorKeyBinding* b = owners ? nullptr : editorkeys::find(ke, standalone);
        const bool clipboard =
            b && (b->action == EditorKey::Copy || b->action == EditorKey::Cut ||
                  b->action == EditorKey::Paste || b->action == EditorKey::SelectAll ||
                  b->action == EditorKey::Undo);
        // The editor claims clipboard and undo keys, editing keys and keys that type text; any
        // other key, bound or not, is left to shortcuts.
        if (!owners && (clipboard || editorkeys::isEditingKey(ke->key()) ||
                        !editorkeys::typedText(ke).isEmpty()))
            ke->accept();
        else
            ke->ignore();
        // Handled here in full: the base class never sees a ShortcutOverride.
        return true;
    }
    return QAbstractScrollArea::event(e);
}

void SequenceEditor::keyPressEvent(QKeyEvent* e)
{
    const bool standalone = d->mode == ShortcutMode::Standalone;
    // Same rule as in event: outside Standalone mode the reserved keys travel on to the parent.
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
    // Unbound keys insert the text they type, converted by toView; keys that type nothing go to
    // the parent.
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
    // Only committed text is inserted, preedit text is not shown, and the event is accepted either
    // way.
    if (!e->commitString().isEmpty())
        d->typeText(toView(e->commitString()));
    e->accept();
}

QVariant SequenceEditor::inputMethodQuery(Qt::InputMethodQuery query) const
{
    switch (query) {
    case Qt::ImEnabled:
        // A locked editor turns input methods off.
        return !d->locked();
    case Qt::ImCursorRectangle:
        // Adding the viewport's position takes the caret rectangle into the widget's own
        // coordinates.
        return QRectF(d->caretRectangle().translated(viewport()->pos()));
    case Qt::ImHints:
        return int(Qt::ImhMultiLine | Qt::ImhNoPredictiveText);
    // The input method sees only the caret's row, so the positions below are counted from the
    // row's start.
    case Qt::ImSurroundingText: {
        const RowPos r = d->layout.rowOf(d->model.caret());
        return storeText(d->model.store(), r.start, r.end);
    }
    case Qt::ImCursorPosition:
        return static_cast<int>(d->model.caret() - d->layout.rowOf(d->model.caret()).start);
    case Qt::ImAnchorPosition: {
        const RowPos r = d->layout.rowOf(d->model.caret());
        // An anchor on another row is clamped to the row's edge: with the row at [100, 160), caret
        // 130 and anchor 20, the cursor is 30 and the anchor 0.
        return static_cast<int>(std::clamp(d->model.anchor(), r.start, r.end) - r.start);
    }
    case Qt::ImCurrentSelection:
        // At most 4096 units of the selection go to the input method.
        return textRange(selStart(), std::min<std::ptrdiff_t>(selLength(), 4096));
    default:
        return QAbstractScrollArea::inputMethodQuery(query);
    }
}
