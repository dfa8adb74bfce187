#pragma once

#include "sequence/editor.h"

#include <algorithm>
#include <string>

namespace helixor::testing {

// An in-memory editor that keeps the rules of the real control: an unchanged text is not set;
// a new text clears undo and puts the caret at 0; replacing the selection cannot be undone.
class MemoryEditor : public TextEditor {
public:
    std::u16string content;
    std::ptrdiff_t start = 0;
    std::ptrdiff_t length = 0;
    bool undoable = false;
    bool readOnly = false;
    int setTextCalls = 0; // settings that changed the text
    int replaceCalls = 0;
    std::u16string clipboard;

    std::u16string text() const override { return content; }
    void setText(std::u16string_view t) override
    {
        if (t == content)
            return;
        content.assign(t);
        start = length = 0;
        undoable = false;
        ++setTextCalls;
    }
    std::ptrdiff_t textLength() const override { return std::ssize(content); }
    std::ptrdiff_t selStart() const override { return start; }
    void setSelStart(std::ptrdiff_t s) override
    {
        start = std::clamp<std::ptrdiff_t>(s, 0, textLength());
        length = 0;
    }
    std::ptrdiff_t selLength() const override { return length; }
    void setSelLength(std::ptrdiff_t l) override
    {
        length = std::clamp<std::ptrdiff_t>(l, 0, textLength() - start);
    }
    std::u16string selText() const override
    {
        return content.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(length));
    }
    void replaceSelection(std::u16string_view t) override
    {
        content.replace(static_cast<std::size_t>(start), static_cast<std::size_t>(length), t);
        start += std::ssize(t);
        length = 0;
        undoable = false;
        ++replaceCalls;
    }
    void copyToClipboard() override { clipboard = selText(); }
    void pasteFromClipboard() override { replaceSelection(clipboard); }
    void undo() override {}
    bool canUndo() const override { return undoable; }
    void takeFocus() override {}
    bool isReadOnly() const override { return readOnly; }
    void setReadOnly(bool r) override { readOnly = r; }
};

} // namespace helixor::testing
