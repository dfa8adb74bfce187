#pragma once

#include "textmodel/textstore.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace helixor {

// What an edit did: from `position` on, `removed` units went and `inserted` units came.
// An edit that changed nothing reports zero for both.
struct EditResult {
    std::ptrdiff_t position = 0;
    std::ptrdiff_t removed = 0;
    std::ptrdiff_t inserted = 0;

    bool changed() const { return removed != 0 || inserted != 0; }
    friend bool operator==(const EditResult&, const EditResult&) = default;
};

// Word classes for word steps and for the word under a double click.
enum class WordClass { Blank, Break, Word, Other };
WordClass wordClassOf(char16_t c);

// The text of an edit control with its caret and anchor, the character and word steps, and
// one level of undo. It knows nothing of a screen: every edit returns what it did, and the view
// follows from that.
//
// Steps never leave the caret between the CR and LF of a pair nor between the halves of a
// surrogate pair. Undo holds the last edit as (position, removed text, inserted length); an
// undo applies its inverse and becomes the last edit, so a second undo redoes. Typing that
// continues where the last typing stopped extends that edit.
class EditModel {
public:
    explicit EditModel(std::int64_t scanLimit = TextStore::defaultScanLimit);

    const TextStore& store() const { return store_; }
    // Where the store keeps its gap, which no reader of the text sees (TextStore::prepareEditAt
    // and makeContiguous).
    void prepareEditAt(std::int64_t pos) { store_.prepareEditAt(pos); }
    void makeContiguous() { store_.makeContiguous(); }
    std::int64_t size() const { return store_.size(); }
    std::u16string text() const { return store_.substr(0, store_.size()); }

    std::int64_t caret() const { return caret_; }
    std::int64_t anchor() const { return anchor_; }
    std::int64_t selStart() const { return std::min(anchor_, caret_); }
    std::int64_t selEnd() const { return std::max(anchor_, caret_); }
    bool hasSelection() const { return anchor_ != caret_; }
    std::u16string selText() const { return store_.substr(selStart(), selEnd() - selStart()); }

    // Both ends clamped to the text; ends a typing run. True when either end moved.
    bool setSelection(std::int64_t anchor, std::int64_t caret);
    // Moves the caret; with `extend` the anchor stays, so the selection grows or shrinks.
    bool moveCaret(std::int64_t to, bool extend) { return setSelection(extend ? anchor_ : to, to); }

    // One unit, or a CR LF or surrogate pair as a whole.
    std::int64_t stepLeft(std::int64_t p) const;
    std::int64_t stepRight(std::int64_t p) const;
    std::int64_t wordLeft(std::int64_t p) const;
    std::int64_t wordRight(std::int64_t p) const;
    // The stretch a double click at `p` selects: the word (or run of blanks or other units)
    // with the blanks after a word; (p, p) on a line break.
    std::pair<std::int64_t, std::int64_t> wordAt(std::int64_t p) const;

    // Replaces the whole text; the caret goes to the start and undo is forgotten. The same
    // text again changes nothing, not even the caret.
    EditResult setText(std::u16string_view text);
    // Shows a computed text in place of the held one, as setText does. Such a text cannot be
    // edited: every edit changes nothing until the next setText.
    EditResult setSource(std::shared_ptr<const TextSource> source);
    // Takes a store made elsewhere (a file read a piece at a time) as the whole text, as
    // setText does, without a copy of the text.
    EditResult setStore(TextStore&& store);
    // setText of the text with its units from `from` on mapped as f does, one unit for one
    // (see TextStore::mapInPlace), without a copy of the text.
    EditResult mapText(std::int64_t from, void (*f)(char16_t*, std::size_t));
    // setText of the units from `from` on that f keeps (see TextStore::filterInPlace).
    EditResult filterText(std::int64_t from, TextStore::Filter f);
    // setText of the text with its units from `from` on reversed (see TextStore::reverseFrom),
    // without a copy of the text where it surely changes.
    EditResult reverseText(std::int64_t from);
    bool hasSource() const { return store_.hasSource(); }
    // Typing: replaces the selection, one undo step with the typing just before it.
    EditResult type(std::u16string_view text);
    // Replaces the selection as one undoable step (paste).
    EditResult paste(std::u16string_view text);
    // Replaces the selection for a program; undo is forgotten.
    EditResult replaceSelection(std::u16string_view text);
    // Removes [from, to) as one undoable step.
    EditResult remove(std::int64_t from, std::int64_t to);
    // Inserts at `pos` as one undoable step, the selection left alone until then (a drop).
    EditResult insertAt(std::int64_t pos, std::u16string_view text);
    // Takes the last edit back (or redoes it) and selects what it put in.
    EditResult undo();
    bool canUndo() const { return undo_.valid; }

    // Called just before the store changes, with the stretch about to be replaced; a view
    // reads there what it needs of the old text (row estimates, the removed text).
    void setBeforeEdit(std::function<void(std::int64_t pos, std::int64_t removed)> hook)
    {
        beforeEdit_ = std::move(hook);
    }

private:
    // A change of the whole text made by `change`: the hook sees the old text first, then the
    // caret goes to the start and undo is forgotten, as setText has it.
    template <typename Change> EditResult replaceWhole(Change&& change)
    {
        const std::int64_t old = store_.size();
        if (beforeEdit_)
            beforeEdit_(0, old);
        change();
        undo_ = {};
        typingRun_ = false;
        anchor_ = caret_ = 0;
        return {0, old, static_cast<std::ptrdiff_t>(store_.size())};
    }
    struct UndoStep {
        bool valid = false;
        std::int64_t pos = 0;
        std::u16string removed;
        std::int64_t insertedLength = 0;
    };

    // Replaces [pos, pos + length) and leaves the caret after the inserted text.
    EditResult apply(std::int64_t pos, std::int64_t length, std::u16string_view text);
    EditResult undoable(std::int64_t pos, std::int64_t length, std::u16string_view text,
                        bool typing);

    TextStore store_;
    std::int64_t anchor_ = 0;
    std::int64_t caret_ = 0;
    UndoStep undo_;
    bool typingRun_ = false;
    std::function<void(std::int64_t, std::int64_t)> beforeEdit_;
};

} // namespace helixor
