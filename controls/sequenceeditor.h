#pragma once

#include "controls/editordecorations.h"
#include "sequence/editor.h"
#include "sequence/textsource.h"

#include <QAbstractScrollArea>
#include <QKeySequence>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace helixor {
class TextStore;
}

// A plain multi-line text control built for very long sequence text: it keeps the exact UTF-16
// code units it is given (CR LF, lone CR and LF, NUL and lone surrogates included), lays out
// only what is on screen, and wraps long lines at the right edge.
class SequenceEditor : public QAbstractScrollArea, public helixor::TextEditor {
    Q_OBJECT

public:
    // Who handles the usual text-box key combinations (Ctrl+Z/X/C/V/A ...).
    enum class ShortcutMode {
        // The owning window's menu holds them: the editor leaves them alone, and declines the
        // window's shortcuts (setReservedShortcuts) so that they reach its actions.
        MenuOwnsShortcuts,
        // No menu: the editor handles Ctrl+C, Ctrl+X, Ctrl+V, Ctrl+A and Ctrl+Z itself.
        Standalone,
    };

    explicit SequenceEditor(QWidget* parent = nullptr);
    ~SequenceEditor() override;

    // helixor::TextEditor
    std::u16string text() const override;
    void setText(std::u16string_view text) override;
    std::u16string textStart(std::size_t length) const override;
    std::u16string textFrom(std::size_t start) const override;
    void mapText(std::size_t from, void (*f)(char16_t*, std::size_t)) override;
    void filterText(std::size_t from, std::size_t (*f)(char16_t*, std::size_t)) override;
    void reverseText(std::size_t from) override;
    std::ptrdiff_t textLength() const override;
    std::ptrdiff_t selStart() const override;
    void setSelStart(std::ptrdiff_t start) override;
    std::ptrdiff_t selLength() const override;
    void setSelLength(std::ptrdiff_t length) override;
    std::u16string selText() const override;
    void replaceSelection(std::u16string_view text) override;
    void copyToClipboard() override;
    void pasteFromClipboard() override;
    void undo() override;
    bool canUndo() const override;
    void takeFocus() override;
    bool isReadOnly() const override;
    void setReadOnly(bool readOnly) override;

    // Shows a computed text without holding it: only what is on screen, or what a caller asks
    // for, is read. The text cannot be edited until the next setText. Signals as setText does.
    void setTextSource(std::shared_ptr<const helixor::TextSource> source);
    bool hasTextSource() const;
    // Takes a text store made elsewhere (a file read a piece at a time) as the whole text,
    // without a copy. Signals as setText does.
    void setTextStore(helixor::TextStore&& store);
    // The text as the editor holds it, for reading it out a piece at a time.
    const helixor::TextStore& textStore() const;
    // The whole text where the editor holds it, in one piece (the store's gap moved aside
    // when an edit left it inside); nothing for a computed text. Valid until the next change.
    std::optional<std::u16string_view> wholeText();
    // While another thread reads textStore() (a save), the editor leaves the store exactly as
    // it is, its gap included; the caller keeps input away meanwhile.
    void setStoreHeld(bool held);

    // Convenience for Qt callers.
    QString plainText() const;
    void setPlainText(const QString& text);
    bool hasSelection() const { return selLength() > 0; }
    // Moves the selection to the clipboard (an undoable edit); nothing when read-only.
    void cut();
    void selectAll();

    void setShortcutMode(ShortcutMode mode);
    ShortcutMode shortcutMode() const;
    // Key combinations the owning window holds: the editor declines them in ShortcutOverride
    // and ignores them, so they reach the window's actions even where they would type.
    void setReservedShortcuts(const QList<QKeySequence>& shortcuts);
    QList<QKeySequence> reservedShortcuts() const;
    // The shortcuts of the actions that `owner` holds, for setReservedShortcuts.
    static QList<QKeySequence> shortcutsOf(const QObject* owner);
    // When false, Enter is ignored so that it reaches the dialog's default button.
    void setEnterInsertsLineBreak(bool on);
    bool enterInsertsLineBreak() const;

    // Light bands under stretches of the text (features on the sequence), in editor offsets.
    // Only the rows on screen look them up. An edit moves them with the text (see
    // EditorDecorations::edited) before contentsChanged is emitted, so an owner with exact
    // ranges may set them again from its handler; setText or setTextSource with a different
    // text drops them.
    void setDecorations(std::vector<EditorDecoration> decorations);
    void clearDecorations();
    const EditorDecorations& decorations() const;

signals:
    // After every change of the text, before textChanged: from `position` on, `removed` units
    // went and `inserted` came (setText: 0, the old length, the new length).
    void contentsChanged(std::ptrdiff_t position, std::ptrdiff_t removed, std::ptrdiff_t inserted);
    void textChanged();
    void selectionChanged();

    // (The rest of the class, the events and the private parts, is the editor's own.)

public:
    // Deletes the selection (an undoable edit); nothing when read-only.
    void deleteSelection();
    // Where the caret is drawn, in viewport coordinates.
    QRect caretRect() const;
    // The offset of the first unit of the topmost visible row.
    std::ptrdiff_t firstVisibleOffset() const;
    // The start offsets of the visible rows, top to bottom.
    std::vector<std::ptrdiff_t> visibleRowStarts() const;
    // The text offset under a point of the viewport.
    std::ptrdiff_t offsetAt(QPoint viewportPoint) const;
    // The cell of the unit at `offset` in viewport coordinates; empty when it is not in view.
    QRect unitRect(std::ptrdiff_t offset) const;
    // Part of the text, clamped to it, without touching the selection.
    QString textRange(std::ptrdiff_t start, std::ptrdiff_t length) const;
    // Scrolls so that the unit at `offset` is in view.
    void scrollToOffset(std::ptrdiff_t offset);

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void inputMethodEvent(QInputMethodEvent* e) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dropEvent(QDropEvent* e) override;
    void timerEvent(QTimerEvent* e) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
    friend struct Impl;
};
