// The edit model against a plain std::u16string model: random sequences of typing, pasting,
// replacing the selection, removing, dropping, setting the text, selecting, caret steps and
// undo. After every operation the text, the caret and anchor, what the edit reported and
// whether undo is possible must agree, and the store's lines must be those of the text.

#include "fuzz/fuzzinput.h"
#include "textmodel/editmodel.h"

#include <algorithm>
#include <vector>

namespace {

using namespace helixor;
using helixor::fuzz::Input;
using helixor::fuzz::isHigh;
using helixor::fuzz::isLow;

// The plain model: the text, both ends of the selection and the one undo step.
struct Reference {
    std::u16string text;
    std::int64_t anchor = 0;
    std::int64_t caret = 0;
    bool undoValid = false;
    // undoPos, undoRemoved and undoInserted describe the one undo step: undoInserted units at
    // undoPos replaced undoRemoved.
    std::int64_t undoPos = 0;
    std::u16string undoRemoved;
    std::int64_t undoInserted = 0;
    // Set after typing, so that the next typed text can extend the same undo step.
    bool typing = false;

    std::int64_t size() const { return static_cast<std::int64_t>(text.size()); }
    std::int64_t selStart() const { return std::min(anchor, caret); }
    std::int64_t selEnd() const { return std::max(anchor, caret); }
    char16_t at(std::int64_t i) const { return text[static_cast<std::size_t>(i)]; }

    // The caret may stand at i unless i splits a CR LF or a surrogate pair.
    bool isPlace(std::int64_t i) const
    {
        // Both ends of the text are always places.
        if (i <= 0 || i >= size())
            return true;
        // In "A\r\nB", position 2 is not a place.
        return !((at(i - 1) == u'\r' && at(i) == u'\n') || (isHigh(at(i - 1)) && isLow(at(i))));
    }
    std::int64_t stepRight(std::int64_t p) const
    {
        if (p >= size())
            return size();
        // The loop moves at least one unit and then past any split point, so a step right from 1
        // in "A\r\nB" lands on 3.
        do
            ++p;
        while (!isPlace(p));
        return p;
    }
    std::int64_t stepLeft(std::int64_t p) const
    {
        if (p <= 0)
            return 0;
        do
            --p;
        while (!isPlace(p));
        return p;
    }
    WordClass cls(std::int64_t i) const { return wordClassOf(at(i)); }
    // A word step passes a run of one class (a break as one step) and the blanks after it.
    std::int64_t wordRight(std::int64_t p) const
    {
        if (p >= size())
            return size();
        // A break such as CR LF is passed as one caret step; any other non-blank class is passed
        // as a run. In "ab  cd", a step from 0 passes "ab" to 2 and the blanks to 4.
        if (cls(p) == WordClass::Break)
            p = stepRight(p);
        else if (cls(p) != WordClass::Blank)
            for (const WordClass c = cls(p); p < size() && cls(p) == c;)
                ++p;
        while (p < size() && cls(p) == WordClass::Blank)
            ++p;
        return p;
    }
    std::int64_t wordLeft(std::int64_t p) const
    {
        // Blanks to the left are passed first and then one run, so in "ab  cd" a step from 4 goes
        // back to 0.
        while (p > 0 && cls(p - 1) == WordClass::Blank)
            --p;
        if (p == 0)
            return 0;
        if (cls(p - 1) == WordClass::Break)
            return stepLeft(p);
        for (const WordClass c = cls(p - 1); p > 0 && cls(p - 1) == c;)
            --p;
        return p;
    }

    void select(std::int64_t a, std::int64_t c)
    {
        // Both ends are clamped into the text; clearing typing makes the next typed text start a
        // new undo step.
        anchor = std::clamp<std::int64_t>(a, 0, size());
        caret = std::clamp<std::int64_t>(c, 0, size());
        typing = false;
    }
    EditResult replace(std::int64_t pos, std::int64_t length, std::u16string_view s)
    {
        text.replace(static_cast<std::size_t>(pos), static_cast<std::size_t>(length), s);
        // After any replacement the selection collapses to just after the inserted text.
        anchor = caret = pos + static_cast<std::int64_t>(s.size());
        return {pos, length, static_cast<std::ptrdiff_t>(s.size())};
    }
    EditResult undoable(std::int64_t pos, std::int64_t length, std::u16string_view s, bool isTyping)
    {
        // Typing extends the step only when the last edit was typing, nothing is selected and the
        // text lands right after the step's inserted text. Typing "a" at 5 and then "b" at 6 gives
        // undoPos 5 and undoInserted 2, and one undo removes "ab".
        if (isTyping && typing && undoValid && length == 0 && pos == undoPos + undoInserted) {
            undoInserted += static_cast<std::int64_t>(s.size());
        } else {
            undoValid = true;
            undoPos = pos;
            undoRemoved =
                text.substr(static_cast<std::size_t>(pos), static_cast<std::size_t>(length));
            undoInserted = static_cast<std::int64_t>(s.size());
        }
        const EditResult r = replace(pos, length, s);
        typing = isTyping;
        return r;
    }
    EditResult undo()
    {
        // Without a step nothing changes and the result is empty.
        if (!undoValid)
            return {};
        const std::u16string back = undoRemoved;
        // The step swaps sides and now holds what undo takes out, so a second undo restores the
        // edit.
        undoRemoved =
            text.substr(static_cast<std::size_t>(undoPos), static_cast<std::size_t>(undoInserted));
        const EditResult r = replace(undoPos, undoInserted, back);
        undoInserted = static_cast<std::int64_t>(back.size());
        // These override the collapse done in replace, so the restored text ends up selected.
        anchor = undoPos;
        caret = undoPos + undoInserted;
        typing = false;
        return r;
    }
};

void checkLines(const TextStore& store, const std::u16string& text)
{
    // A line starts after each LF and after a CR not followed by LF: "a\r\nb\rc" gives starts 0, 3
    // and 5.
    std::vector<std::int64_t> starts{0};
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] == u'\n' ||
            (text[i] == u'\r' && (i + 1 >= text.size() || text[i + 1] != u'\n')))
            starts.push_back(static_cast<std::int64_t>(i + 1));
    HX_CHECK(store.lineCount() == static_cast<std::int64_t>(starts.size()));
    for (std::size_t l = 0; l < starts.size(); ++l)
        HX_CHECK(store.lineStart(static_cast<std::int64_t>(l)) == starts[l]);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Input in(data, size);
    const std::uint8_t mode = in.byte();
    // A small scan limit puts long-line indexing to work on short texts.
    EditModel model(1 + in.byte() % 64);
    Reference ref;

    int ops = 0;
    // The loop stops when the input runs out or after 400 operations.
    while (!in.empty() && ops++ < 400) {
        const std::uint8_t op = in.byte();
        const std::int64_t n = ref.size();
        const auto place = [&] {
            return static_cast<std::int64_t>(in.upTo(static_cast<std::size_t>(n + 2)));
        };
        EditResult got;
        EditResult want;
        switch (op % 12) {
        case 0:
        case 1: { // typing, often at the caret so that runs form
            const std::u16string s = in.shortText(4, mode);
            got = model.type(s);
            // Empty text expects no edit and leaves the undo step as it was.
            want = s.empty() ? EditResult{}
                             : ref.undoable(ref.selStart(), ref.selEnd() - ref.selStart(), s, true);
            break;
        }
        case 2: {
            const std::u16string s = in.shortText(16, mode);
            got = model.paste(s);
            want = s.empty()
                       ? EditResult{}
                       : ref.undoable(ref.selStart(), ref.selEnd() - ref.selStart(), s, false);
            break;
        }
        case 3: {
            const std::u16string s = in.shortText(16, mode);
            got = model.replaceSelection(s);
            // replaceSelection is not undoable and drops the undo step.
            ref.undoValid = false;
            ref.typing = false;
            want = ref.replace(ref.selStart(), ref.selEnd() - ref.selStart(), s);
            break;
        }
        case 4: {
            // Both ends are clamped to n; when a is not below b nothing is removed and an empty
            // result is expected.
            const std::int64_t a = std::min(place(), n);
            const std::int64_t b = std::min(place(), n);
            got = model.remove(a, b);
            want = a < b ? ref.undoable(a, b - a, u"", false) : EditResult{};
            break;
        }
        case 5: {
            const std::int64_t at = place();
            const std::u16string s = in.shortText(8, mode);
            got = model.insertAt(at, s);
            // The reference clamps the position to n, so the model must insert a position past the
            // end at the end.
            want = s.empty() ? EditResult{} : ref.undoable(std::min(at, n), 0, s, false);
            break;
        }
        case 6: {
            const std::u16string s = in.shortText(200, mode);
            got = model.setText(s);
            // Setting the same text expects an empty result and no change to the caret or the undo
            // step.
            if (s != ref.text) {
                want = {0, static_cast<std::ptrdiff_t>(n), static_cast<std::ptrdiff_t>(s.size())};
                ref.text = s;
                ref.anchor = ref.caret = 0;
                ref.undoValid = false;
                ref.typing = false;
            }
            break;
        }
        case 7: {
            const std::int64_t a = place();
            const std::int64_t c = place();
            model.setSelection(a, c);
            // Positions may lie past the end; both models must clamp them the same way.
            ref.select(a, c);
            break;
        }
        case 8:
        case 9:
        case 10: { // caret steps, with or without Shift
            const std::uint8_t how = in.byte();
            const std::int64_t p = ref.caret;
            std::int64_t to = 0;
            switch (how % 4) {
            case 0:
                to = ref.stepLeft(p);
                HX_CHECK(model.stepLeft(p) == to);
                break;
            case 1:
                to = ref.stepRight(p);
                HX_CHECK(model.stepRight(p) == to);
                break;
            case 2:
                to = ref.wordLeft(p);
                HX_CHECK(model.wordLeft(p) == to);
                break;
            default:
                to = ref.wordRight(p);
                HX_CHECK(model.wordRight(p) == to);
                break;
            }
            // A step from a place ends on a place.
            HX_CHECK(!ref.isPlace(p) || ref.isPlace(to));
            const bool extend = how & 4;
            model.moveCaret(to, extend);
            // With Shift the anchor stays and the selection grows; without it both ends move to
            // the target.
            ref.select(extend ? ref.anchor : to, to);
            break;
        }
        default:
            // Only op % 12 == 11 lands here.
            got = model.undo();
            want = ref.undo();
            break;
        }
        // Operations that edit nothing leave both results default, so they must compare equal.
        HX_CHECK(got == want);
        HX_CHECK(model.text() == ref.text);
        HX_CHECK(model.anchor() == ref.anchor);
        HX_CHECK(model.caret() == ref.caret);
        HX_CHECK(model.canUndo() == ref.undoValid);
    }
    // The line index is checked once, against the final text.
    checkLines(model.store(), ref.text);
    return 0;
}
