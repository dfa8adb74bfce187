#pragma once

#include "controls/sequenceeditor.h"

// The main window's sequence editor. It tells whether the change it reports comes from its
// Undo (the Edit menu's or its own context menu's), so that the document gives back the
// features with the text instead of moving them through the change.
class DocumentEditor : public SequenceEditor {
public:
    using SequenceEditor::SequenceEditor;

    void undo() override
    {
        struct Flag {
            bool& on;
            explicit Flag(bool& f) : on(f) { on = true; }
            ~Flag() { on = false; }
        } flag(undoing_);
        SequenceEditor::undo();
    }
    // True while the changes of an undo are being reported.
    bool undoing() const { return undoing_; }

private:
    bool undoing_ = false;
};
