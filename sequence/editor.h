#pragma once

#include "sequence/transforms.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

namespace helixor {

// The operations the sequence commands need from an edit control. Offsets and lengths count
// UTF-16 code units from 0; a CR LF counts as two.
//
// Rules every implementation keeps:
// - setText() with the text the editor already holds does nothing: caret, selection and undo
//   history stay as they are. A different text replaces the content, clears the undo history
//   and puts the caret at 0.
// - replaceSelection() always takes place, also when the text is the same, and cannot be undone.
// - setSelLength() leaves the caret at the end of the selection and scrolls it into view.
class TextEditor {
public:
    virtual ~TextEditor() = default;

    virtual std::u16string text() const = 0;
    virtual void setText(std::u16string_view text) = 0;
    virtual std::ptrdiff_t textLength() const = 0;
    // The first `length` units of the text (fewer when it is shorter).
    virtual std::u16string textStart(std::size_t length) const
    {
        std::u16string t = text();
        t.resize(std::min(t.size(), length));
        return t;
    }
    // The units of the text from `start` to its end.
    virtual std::u16string textFrom(std::size_t start) const
    {
        std::u16string t = text();
        return t.substr(std::min(start, t.size()));
    }
    // setText(the text from `from` on, with only the units f keeps: f moves the units it keeps
    // of a stretch to its front and returns their number, each unit judged by itself).
    virtual void filterText(std::size_t from, std::size_t (*f)(char16_t*, std::size_t))
    {
        std::u16string t = textFrom(from);
        t.resize(f(t.data(), t.size()));
        setText(t);
    }
    // setText(text() with its units from `from` on mapped as f maps a stretch in place, one
    // unit for one, each by itself). An editor that holds its text can do it where the text
    // lies, without the copies.
    virtual void mapText(std::size_t from, void (*f)(char16_t*, std::size_t))
    {
        std::u16string t = text();
        from = std::min(from, t.size());
        f(t.data() + from, t.size() - from);
        setText(t);
    }

    // setText(text() with its units from `from` on reversed as reverseInPlace reverses them).
    virtual void reverseText(std::size_t from)
    {
        std::u16string t = text();
        from = std::min(from, t.size());
        reverseInPlace(t.data() + from, t.size() - from);
        setText(t);
    }

    virtual std::ptrdiff_t selStart() const = 0;
    // Collapses the selection to a caret at `start` (clamped to the text).
    virtual void setSelStart(std::ptrdiff_t start) = 0;
    virtual std::ptrdiff_t selLength() const = 0;
    // Extends the selection from the current start by `length` units (clamped to the text).
    virtual void setSelLength(std::ptrdiff_t length) = 0;
    virtual std::u16string selText() const = 0;
    virtual void replaceSelection(std::u16string_view text) = 0;

    virtual void copyToClipboard() = 0;
    virtual void pasteFromClipboard() = 0;

    virtual void undo() = 0;
    virtual bool canUndo() const = 0;

    // Gives the control the input focus (named apart from QWidget::setFocus on purpose).
    virtual void takeFocus() = 0;
    virtual bool isReadOnly() const = 0;
    virtual void setReadOnly(bool readOnly) = 0;
};

} // namespace helixor
