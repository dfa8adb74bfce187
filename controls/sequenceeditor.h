#pragma once

#include "sequence/editor.h"

#include <QAbstractScrollArea>
#include <QString>

#include <memory>

// A plain multi-line text control built for very long sequence text: it keeps the exact UTF-16
// code units it is given (CR LF, lone CR and LF, NUL and lone surrogates included), lays out
// only what is on screen, and wraps long lines at the right edge.
class SequenceEditor : public QAbstractScrollArea, public helixor::TextEditor {
    Q_OBJECT

public:
    // Who handles the usual text-box key combinations (Ctrl+Z/X/C/V/A ...).
    enum class ShortcutMode {
        // The owning window's menu holds them: the editor declines them in ShortcutOverride
        // and ignores them, so they reach the window's actions.
        MenuOwnsShortcuts,
        // No menu: the editor handles Ctrl+C, Ctrl+X, Ctrl+V, Ctrl+A and Ctrl+Z itself.
        Standalone,
    };

    explicit SequenceEditor(QWidget* parent = nullptr);
    ~SequenceEditor() override;

    // helixor::TextEditor
    std::u16string text() const override;
    void setText(std::u16string_view text) override;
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

    // Convenience for Qt callers.
    QString plainText() const;
    void setPlainText(const QString& text);
    bool hasSelection() const { return selLength() > 0; }
    // Moves the selection to the clipboard (an undoable edit); nothing when read-only.
    void cut();
    void selectAll();

    void setShortcutMode(ShortcutMode mode);
    ShortcutMode shortcutMode() const;
    // When false, Enter is ignored so that it reaches the dialog's default button.
    void setEnterInsertsLineBreak(bool on);
    bool enterInsertsLineBreak() const;

signals:
    void textChanged();
    void selectionChanged();

    // (The rest of the class, the events and the private parts, is the editor's own.)
};
