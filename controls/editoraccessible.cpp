/*
 * Connects SequenceEditor to Qt's accessibility framework. A factory, installed once by the first
 * EditorAccessibility, gives screen readers an interface that answers text, caret and selection
 * queries straight from the editor. EditorAccessibility turns edits and caret moves into Qt text
 * events. beforeEdit must run before the store changes, so it can copy the stretch about to go;
 * afterEdit then reports the removal and insertion, or only a value change when either is longer
 * than maxEventText. Events go to the sink when one is set, otherwise to Qt's bridge while it is
 * active.
 */
#include "controls/editoraccessible.h"

#include "controls/editorpainter.h"
#include "controls/sequenceeditor.h"

#include <QAccessible>
#include <QAccessibleWidget>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <utility>

namespace {

int clampInt(std::int64_t v)
{
    // Editor offsets are 64-bit, while Qt's interface uses int. A negative value becomes 0, and
    // one past INT_MAX reads as INT_MAX.
    return static_cast<int>(std::clamp<std::int64_t>(v, 0, INT_MAX));
}

class SequenceEditorAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit SequenceEditorAccessible(QWidget* w) : QAccessibleWidget(w, QAccessible::EditableText)
    {
    }

    void* interface_cast(QAccessible::InterfaceType t) override
    {
        // Only the text interface is answered here; every other kind comes from the widget base.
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
        s.editable = !locked();
        s.readOnly = locked();
        s.selectableText = true;
        return s;
    }

    void selection(int selectionIndex, int* startOffset, int* endOffset) const override
    {
        *startOffset = *endOffset = 0;
        // There is at most one selection, with index 0. Any other index, or no selection, leaves
        // the empty range 0..0 set above.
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
        // Offsets may come in either order: (9, 4) selects from 4 with length 5.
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
        // The end is clamped to no less than the start, so a reversed range such as (10, 3) reads
        // an empty stretch rather than a negative length.
        const std::int64_t b = std::clamp<std::int64_t>(endOffset, a, n);
        // Through the selection would move the caret; read the stretch directly instead.
        return editor()->textRange(a, b - a);
    }
    int characterCount() const override { return clampInt(editor()->textLength()); }
    QRect characterRect(int offset) const override
    {
        const QRect r = editor()->unitRect(offset);
        // An empty rectangle comes back as a null rect instead of being mapped to screen
        // coordinates.
        if (r.isEmpty())
            return {};
        return QRect(editor()->viewport()->mapToGlobal(r.topLeft()), r.size());
    }
    int offsetAtPoint(const QPoint& point) const override
    {
        // The point comes in screen coordinates and is mapped into the viewport before the lookup.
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
    // A computed text cannot change, whatever setReadOnly says.
    bool locked() const { return editor()->isReadOnly() || editor()->hasTextSource(); }
};

QAccessibleInterface* accessibleFactory(const QString& className, QObject* object)
{
    // The widget check makes the static_cast to QWidget sound.
    if (className == QLatin1String("SequenceEditor") && object && object->isWidgetType())
        return new SequenceEditorAccessible(static_cast<QWidget*>(object));
    return nullptr;
}

} // namespace

EditorAccessibility::EditorAccessibility(QWidget* editor, Sink sink)
    : editor_(editor), sink_(std::move(sink))
{
    // The function-local static runs the installation once per process, however many editors are
    // created.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(accessibleFactory);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
}

bool EditorAccessibility::active() const
{
    // With a sink set, events are built even when no assistive technology is listening.
    return sink_ || QAccessible::isActive();
}

void EditorAccessibility::send(QAccessibleEvent* e) const
{
    if (sink_)
        sink_(e);
    else
        QAccessible::updateAccessibility(e);
}

void EditorAccessibility::beforeEdit(const helixor::TextStore& store, std::int64_t pos,
                                     std::int64_t removed)
{
    // The removed text is copied only when events will be sent and the stretch is short enough.
    // removedKept_ records that choice for afterEdit.
    removedKept_ = active() && removed <= maxEventText;
    removed_ = removedKept_ ? storeText(store, pos, pos + removed) : QString();
}

void EditorAccessibility::afterEdit(const helixor::TextStore& store,
                                    const helixor::EditResult& edit, bool wholeText)
{
    if (!active())
        return;
    // Qt's events take int positions, so larger positions are capped at INT_MAX.
    const auto pos = static_cast<int>(std::min<std::ptrdiff_t>(edit.position, INT_MAX));
    if (!removedKept_ || edit.inserted > maxEventText) {
        // Too long to copy: the reader is told that the text changed and asks for what it needs.
        QAccessibleEvent ev(editor_, QAccessible::ValueChanged);
        send(&ev);
        return;
    }
    const QString inserted = storeText(store, edit.position, edit.position + edit.inserted);
    // A replacement of the whole text goes out as one update event from offset 0, carrying both
    // the old and the new text.
    if (wholeText) {
        QAccessibleTextUpdateEvent ev(editor_, 0, removed_, inserted);
        send(&ev);
        return;
    }
    if (!removed_.isEmpty()) {
        QAccessibleTextRemoveEvent ev(editor_, pos, removed_);
        send(&ev);
    }
    if (!inserted.isEmpty()) {
        QAccessibleTextInsertEvent ev(editor_, pos, inserted);
        send(&ev);
    }
    // The copy is dropped once its events have gone out.
    removed_.clear();
}

void EditorAccessibility::caretMoved(std::int64_t anchor, std::int64_t caret)
{
    if (!active())
        return;
    if (anchor != caret) {
        // The range is always given lowest first, and the caret is set separately, so a selection
        // made leftward reports its caret at the start.
        QAccessibleTextSelectionEvent sel(editor_, clampInt(std::min(anchor, caret)),
                                          clampInt(std::max(anchor, caret)));
        sel.setCursorPosition(clampInt(caret));
        send(&sel);
    } else {
        QAccessibleTextCursorEvent ev(editor_, clampInt(caret));
        send(&ev);
    }
}
