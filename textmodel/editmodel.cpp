/*
 * Keeps an edit control's text in a TextStore together with an anchor, a caret and one undo step,
 * and reports each change as an EditResult. Local edits go from type, paste, remove and insertAt
 * through undoable, which records the undo step, into apply, which changes the store. Whole-text
 * changes go through replaceWhole instead. Both paths call the beforeEdit_ hook before the store
 * changes. Caret and word steps read the store unit by unit, and wordClassOf sorts those units
 * into classes.
 */
#include "textmodel/editmodel.h"

#include "sequence/transforms.h"
#include "sequence/utf16.h"

#include <unicode/uchar.h>

#include <algorithm>

namespace helixor {

namespace {

// Sorts one UTF-16 unit by its ICU general category: every kind of letter and number counts, while
// marks, punctuation and symbols do not.
bool isLetterOrNumber(char16_t c)
{
    switch (u_charType(c)) {
    case U_UPPERCASE_LETTER:
    case U_LOWERCASE_LETTER:
    case U_TITLECASE_LETTER:
    case U_MODIFIER_LETTER:
    case U_OTHER_LETTER:
    case U_DECIMAL_DIGIT_NUMBER:
    case U_LETTER_NUMBER:
    case U_OTHER_NUMBER:
        return true;
    default:
        return false;
    }
}

} // namespace

WordClass wordClassOf(char16_t c)
{
    if (c == u' ' || c == u'\t')
        return WordClass::Blank;
    if (c == u'\r' || c == u'\n')
        return WordClass::Break;
    // ASCII is sorted without ICU: digits, Latin letters and '_' are Word, and every other unit
    // below 0x80, such as '.' or '-', is Other.
    if (c < 0x80)
        return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') ||
                       c == u'_'
                   ? WordClass::Word
                   : WordClass::Other;
    // Either half of a surrogate pair counts as part of a word, so a step never splits one.
    return isHighSurrogate(c) || isLowSurrogate(c) || isLetterOrNumber(c) ? WordClass::Word
                                                                          : WordClass::Other;
}

EditModel::EditModel(std::int64_t scanLimit) : store_(scanLimit) {}

// With a text of 5 units, setSelection(-3, 9) gives anchor 0 and caret 5. Clearing typingRun_
// makes the next typed text start its own undo step, even when it lands where the last typing
// stopped.
bool EditModel::setSelection(std::int64_t anchor, std::int64_t caret)
{
    const std::int64_t n = store_.size();
    anchor = std::clamp<std::int64_t>(anchor, 0, n);
    caret = std::clamp<std::int64_t>(caret, 0, n);
    const bool changed = anchor != anchor_ || caret != caret_;
    anchor_ = anchor;
    caret_ = caret;
    typingRun_ = false;
    return changed;
}

std::int64_t EditModel::stepLeft(std::int64_t p) const
{
    if (p <= 0)
        return 0;
    --p;
    // The p > 0 guard keeps at(p - 1) inside the text. From p = 2 in "\r\n", p drops to 1, which
    // sits between CR and LF, so it drops once more to 0.
    if (p > 0 && store_.at(p) == u'\n' && store_.at(p - 1) == u'\r')
        --p;
    else if (p > 0 && isLowSurrogate(store_.at(p)) && isHighSurrogate(store_.at(p - 1)))
        --p;
    return p;
}

std::int64_t EditModel::stepRight(std::int64_t p) const
{
    const std::int64_t n = store_.size();
    if (p >= n)
        return n;
    ++p;
    // The p < n guard keeps at(p) inside the text, and at(p - 1) is always the unit just passed.
    if (p < n && store_.at(p) == u'\n' && store_.at(p - 1) == u'\r')
        ++p;
    else if (p < n && isLowSurrogate(store_.at(p)) && isHighSurrogate(store_.at(p - 1)))
        ++p;
    return p;
}

std::int64_t EditModel::wordRight(std::int64_t p) const
{
    const std::int64_t n = store_.size();
    if (p >= n)
        return n;
    // A break is passed as one step, so a CR LF goes as a pair. A run of Word or Other units is
    // passed to its end, and the blanks after it are skipped too. In "ab  cd", starting from 0
    // stops at 4.
    const WordClass c = wordClassOf(store_.at(p));
    if (c == WordClass::Break) {
        p = stepRight(p);
    } else if (c != WordClass::Blank) {
        while (p < n && wordClassOf(store_.at(p)) == c)
            ++p;
    }
    while (p < n && wordClassOf(store_.at(p)) == WordClass::Blank)
        ++p;
    return p;
}

std::int64_t EditModel::wordLeft(std::int64_t p) const
{
    // Blanks before p are passed first, so from 4 in "ab  cd" the step lands at 0, the start of
    // "ab".
    while (p > 0 && wordClassOf(store_.at(p - 1)) == WordClass::Blank)
        --p;
    if (p <= 0)
        return 0;
    const WordClass c = wordClassOf(store_.at(p - 1));
    if (c == WordClass::Break)
        return stepLeft(p);
    while (p > 0 && wordClassOf(store_.at(p - 1)) == c)
        --p;
    return p;
}

std::pair<std::int64_t, std::int64_t> EditModel::wordAt(std::int64_t p) const
{
    const std::int64_t n = store_.size();
    p = std::clamp<std::int64_t>(p, 0, n);
    if (n == 0)
        return {0, 0};
    // At p == n the last unit is looked at. If the unit at p is a break, the unit before it is
    // used instead, so a click at a line's end picks the word that ends there. For "ab\n" with p =
    // 2 this gives {0, 2}.
    std::int64_t at = std::min(p, n - 1);
    WordClass c = wordClassOf(store_.at(at));
    if (c == WordClass::Break && at > 0) {
        at = at - 1;
        c = wordClassOf(store_.at(at));
    }
    // Reached only when the unit before is also a break, or when the break is at offset 0.
    if (c == WordClass::Break)
        return {p, p};
    std::int64_t s = at;
    std::int64_t e = at + 1;
    while (s > 0 && wordClassOf(store_.at(s - 1)) == c)
        --s;
    while (e < n && wordClassOf(store_.at(e)) == c)
        ++e;
    if (c != WordClass::Blank)
        while (e < n && wordClassOf(store_.at(e)) == WordClass::Blank)
            ++e;
    return {s, e};
}

EditResult EditModel::apply(std::int64_t pos, std::int64_t length, std::u16string_view text)
{
    // A computed text is read-only: the edit is dropped before the hook runs, and the caret stays
    // where it is.
    if (store_.hasSource())
        return {};
    if (beforeEdit_)
        beforeEdit_(pos, length);
    store_.replace(pos, length, text);
    const auto n = static_cast<std::int64_t>(text.size());
    anchor_ = caret_ = pos + n;
    return {pos, length, n};
}

EditResult EditModel::undoable(std::int64_t pos, std::int64_t length, std::u16string_view text,
                               bool typing)
{
    if (store_.hasSource())
        return {};
    // Typing "a" at 5 records pos 5 with insertedLength 1. Typing "b" next at 6 with nothing
    // selected raises it to 2, so one undo takes back both. Replacing a selection (length != 0)
    // starts a new step.
    if (typing && typingRun_ && undo_.valid && length == 0 &&
        pos == undo_.pos + undo_.insertedLength) {
        undo_.insertedLength += static_cast<std::int64_t>(text.size());
    } else {
        undo_.valid = true;
        undo_.pos = pos;
        // The removed text is taken before apply overwrites it.
        undo_.removed = store_.substr(pos, length);
        undo_.insertedLength = static_cast<std::int64_t>(text.size());
    }
    const EditResult r = apply(pos, length, text);
    // Set after the edit, so only a typed edit lets the next one merge. Paste, remove and insertAt
    // each end the run.
    typingRun_ = typing;
    return r;
}

EditResult EditModel::setText(std::u16string_view text)
{
    if (store_.equals(text)) {
        // The same text held instead of computed: nothing the user sees changes.
        if (store_.hasSource())
            store_.assign(text);
        return {};
    }
    return replaceWhole([&] { store_.assign(text); });
}

EditResult EditModel::setStore(TextStore&& store)
{
    return replaceWhole([&] { store_ = std::move(store); });
}

EditResult EditModel::mapText(std::int64_t from, void (*f)(char16_t*, std::size_t))
{
    // Checking first keeps the caret and the undo step when the map would leave the text as it is.
    if (!store_.mapWouldChange(from, f))
        return {}; // the same text: nothing the user sees changes
    return replaceWhole([&] { store_.mapInPlace(from, f); });
}

EditResult EditModel::filterText(std::int64_t from, TextStore::Filter f)
{
    if (!store_.filterWouldChange(from, f))
        return {}; // the same text: nothing the user sees changes
    return replaceWhole([&] { store_.filterInPlace(from, f); });
}

EditResult EditModel::reverseText(std::int64_t from)
{
    const std::int64_t n = store_.size();
    from = std::clamp<std::int64_t>(from, 0, n);
    if (n - from < 2)
        return {}; // one unit or none reads the same both ways
    // Reversed, the stretch starts with its old last unit, which the line-break and surrogate
    // fix-ups leave where it lands when it is neither: a different first unit then surely
    // changes the text. Otherwise (a palindrome, or such units at the ends) the reversed copy
    // tells, as setText does.
    const auto plain = [](char16_t u) {
        return u != u'\r' && u != u'\n' && (u < 0xd800 || u > 0xdfff);
    };
    const char16_t first = store_.at(from);
    const char16_t last = store_.at(n - 1);
    if (first == last || !plain(first) || !plain(last)) {
        std::u16string text = store_.substr(0, n);
        helixor::reverseInPlace(text.data() + from, static_cast<std::size_t>(n - from));
        return setText(text);
    }
    return replaceWhole([&] { store_.reverseFrom(from); });
}

EditResult EditModel::setSource(std::shared_ptr<const TextSource> source)
{
    const std::int64_t old = store_.size();
    // A negative length from the source counts as an empty text.
    const std::int64_t fresh = source ? std::max<std::ptrdiff_t>(0, source->length()) : 0;
    // An empty text that becomes another empty one changes nothing visible, so the hook is not
    // called, and the caret and undo are kept.
    if (old == 0 && fresh == 0 && !store_.hasSource()) {
        store_.assignSource(std::move(source));
        return {};
    }
    if (beforeEdit_)
        beforeEdit_(0, old);
    store_.assignSource(std::move(source));
    // The old undo step refers to text that is gone.
    undo_ = {};
    typingRun_ = false;
    anchor_ = caret_ = 0;
    return {0, old, fresh};
}

EditResult EditModel::type(std::u16string_view text)
{
    if (text.empty())
        return {};
    return undoable(selStart(), selEnd() - selStart(), text, true);
}

EditResult EditModel::paste(std::u16string_view text)
{
    if (text.empty())
        return {};
    return undoable(selStart(), selEnd() - selStart(), text, false);
}

EditResult EditModel::replaceSelection(std::u16string_view text)
{
    // apply records no undo step, so the old step would refer to offsets that this edit may have
    // shifted.
    undo_ = {};
    typingRun_ = false;
    return apply(selStart(), selEnd() - selStart(), text);
}

EditResult EditModel::remove(std::int64_t from, std::int64_t to)
{
    from = std::clamp<std::int64_t>(from, 0, store_.size());
    to = std::clamp<std::int64_t>(to, 0, store_.size());
    // A reversed range such as remove(7, 3) is not swapped; it removes nothing.
    if (from >= to)
        return {};
    return undoable(from, to - from, std::u16string_view(), false);
}

EditResult EditModel::insertAt(std::int64_t pos, std::u16string_view text)
{
    if (text.empty())
        return {};
    pos = std::clamp<std::int64_t>(pos, 0, store_.size());
    return undoable(pos, 0, text, false);
}

EditResult EditModel::undo()
{
    if (!undo_.valid)
        return {};
    // Say "abc" at 4 was replaced by "xy", recorded as pos 4, removed "abc", insertedLength 2.
    // Undo writes "abc" back over [4, 6) and records pos 4, removed "xy", insertedLength 3, so the
    // next undo restores "xy".
    UndoStep step = std::move(undo_);
    std::u16string current = store_.substr(step.pos, step.insertedLength);
    const EditResult r = apply(step.pos, step.insertedLength, step.removed);
    undo_.valid = true;
    undo_.pos = step.pos;
    undo_.insertedLength = static_cast<std::int64_t>(step.removed.size());
    undo_.removed = std::move(current);
    typingRun_ = false;
    // apply left both ends at the end of the restored text, so the anchor is moved back to select
    // all of it, here [4, 7).
    anchor_ = step.pos;
    caret_ = step.pos + undo_.insertedLength;
    return r;
}

} // namespace helixor
