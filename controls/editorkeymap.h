#pragma once

#include <QKeySequence>
#include <QList>
#include <QString>

class QKeyEvent;

// What a key does in SequenceEditor.
enum class EditorKey {
    CharLeft,
    CharRight,
    WordLeft,
    WordRight,
    RowUp,
    RowDown,
    PageUp,
    PageDown,
    RowStart,
    RowEnd,
    TextStart,
    TextEnd,
    DeleteBack,
    DeleteWordBack,
    DeleteForward,
    DeleteWordForward,
    LineBreak,
    Copy,
    Cut,
    Paste,
    SelectAll,
    Undo,
    Swallow, // taken, and nothing happens
    PassOn,  // left to the parent: focus moves, dialog keys
};

struct EditorKeyBinding {
    EditorKey action;
    bool extend; // Shift held: the move extends the selection
};

// The key map. Caret moves, deletions and Enter look at Ctrl and Shift only; the clipboard
// keys of a standalone editor (Ctrl+C, X, V, A, Z) want Ctrl alone.
namespace editorkeys {

// The binding of a key press, or nullptr when the key has none (it may still type text).
const EditorKeyBinding* find(const QKeyEvent* e, bool clipboardKeys);
// Keys the editor claims ahead of any shortcut, whatever the modifiers.
bool isEditingKey(int key);
// Text a key press types, or empty.
QString typedText(const QKeyEvent* e);
// The press is one of `sequences` (single-chord sequences).
bool matchesAny(const QKeyEvent* e, const QList<QKeySequence>& sequences);

} // namespace editorkeys
