// SplitHeader and both command frames, on the in-memory editor of the tests: any text and any
// selection; the editor ends with exactly what the frame rules give.

#include "fuzz/fuzzinput.h"
#include "sequence/sequence.h"
#include "tests/sequence/memoryeditor.h"

namespace {

using namespace helixor;
using helixor::fuzz::Input;
using helixor::testing::MemoryEditor;

// The header rule written out plainly.
void referenceSplit(std::u16string_view text, std::u16string& header, std::u16string& body)
{
    // A text starting with '>' has its first line, with its '\n', as the header: ">id\nACGT" gives
    // header ">id\n" and body "ACGT". A '>' text with no newline keeps an empty header and the
    // whole text as body, and '\r' is not special.
    header.clear();
    body.assign(text);
    if (text.empty() || text[0] != u'>')
        return;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'\n') {
            header.assign(text.substr(0, i + 1));
            body.assign(text.substr(i + 1));
            return;
        }
    }
}

// f gives the expected body result for the command. keepHeader says whether the header stays in
// front of it; the two cleanups drop it.
struct WholeText {
    void (*command)(TextEditor&);
    BodyFunction f;
    bool keepHeader;
};

std::u16string uToT(std::u16string_view t)
{
    // Upper and lower case are replaced separately, so the case of each letter is kept.
    return replaceAll(replaceAll(t, u"U", u"T"), u"u", u"t");
}
std::u16string tToU(std::u16string_view t)
{
    return replaceAll(replaceAll(t, u"T", u"U"), u"t", u"u");
}

const WholeText wholeTextCommands[] = {
    {dnaCleanUp, CleanDNA, false},         {proteinCleanUp, CleanProtein, false},
    {complementCommand, Complement, true}, {reverseCommand, reverseText, true},
    {replaceUWithTCommand, uToT, true},    {replaceTWithUCommand, tToU, true},
};

struct SelectionAware {
    void (*command)(TextEditor&);
    BodyFunction f;
};

const SelectionAware selectionCommands[] = {
    {upperCaseCommand, upperCase},
    {lowerCaseCommand, lowerCase},
    {invertCaseCommand, invertCase},
};

void checkSplit(std::u16string_view text)
{
    std::u16string header;
    const std::u16string body = SplitHeader(text, header);
    std::u16string refHeader, refBody;
    referenceSplit(text, refHeader, refBody);
    HX_CHECK(header == refHeader);
    HX_CHECK(body == refBody);
    const HeaderSplit view = splitHeaderView(text);
    HX_CHECK(view.header == refHeader);
    HX_CHECK(view.body == refBody);
    // The view's header must point into the text itself unless it is empty.
    HX_CHECK(view.header.data() == text.data() || view.header.empty());
}

MemoryEditor editorWith(const std::u16string& text, std::size_t start, std::size_t length)
{
    MemoryEditor e;
    e.content = text;
    e.setSelStart(static_cast<std::ptrdiff_t>(start));
    e.setSelLength(static_cast<std::ptrdiff_t>(length));
    // Starting as true lets a false value later show that the command changed the text.
    e.undoable = true; // a text that changes must clear it
    return e;
}

void checkWholeText(const WholeText& c, const std::u16string& text, std::size_t start,
                    std::size_t length)
{
    MemoryEditor e = editorWith(text, start, length);
    const MemoryEditor before = e;
    c.command(e);
    std::u16string header, body;
    referenceSplit(text, header, body);
    // An empty body comes from an empty text or from a header line alone, such as ">id\n".
    if (body.empty()) {
        // Nothing to work on: the editor is not touched at all.
        HX_CHECK(e.content == text && e.setTextCalls == 0 && e.replaceCalls == 0);
        HX_CHECK(e.start == before.start && e.length == before.length && e.undoable);
        return;
    }
    const std::u16string expected = (c.keepHeader ? header : std::u16string()) + c.f(body);
    HX_CHECK(e.content == expected);
    HX_CHECK(e.replaceCalls == 0); // a selection never matters to these commands
    if (expected == text) {
        // One-stage commands leave an unchanged text alone (the two-stage ones may have set
        // the body on its own in between, and then the text changed twice).
        if (c.command != replaceUWithTCommand && c.command != replaceTWithUCommand)
            HX_CHECK(e.setTextCalls == 0 && e.start == before.start && e.undoable);
    } else {
        HX_CHECK(!e.undoable);
    }
}

void checkSelection(const SelectionAware& c, const std::u16string& text, std::size_t start,
                    std::size_t length)
{
    MemoryEditor e = editorWith(text, start, length);
    const std::u16string selected = e.selText();
    c.command(e);
    // With no selection the whole text is the source. A selection is split on its own, so a
    // selection starting with '>' keeps its first line unchanged.
    const std::u16string source = selected.empty() ? text : selected;
    std::u16string header, body;
    referenceSplit(source, header, body);
    if (body.empty()) {
        HX_CHECK(e.content == text && e.setTextCalls == 0 && e.replaceCalls == 0);
        return;
    }
    const std::u16string result = header + c.f(body);
    HX_CHECK(result.size() == source.size()); // the case mappings keep the length
    if (!selected.empty()) {
        std::u16string expected = text;
        // The result takes exactly the selected span, because the case mappings keep the length.
        expected.replace(start, selected.size(), result);
        HX_CHECK(e.content == expected);
        HX_CHECK(e.replaceCalls == 1 && e.setTextCalls == 0 && !e.undoable);
    } else {
        HX_CHECK(e.content == result);
        HX_CHECK(e.replaceCalls == 0);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Input in(data, size);
    const std::uint8_t mode = in.byte();
    const std::uint16_t startSeed = in.u16();
    const std::uint16_t lengthSeed = in.u16();
    const std::u16string text = in.rest(mode);
    const std::size_t n = text.size();
    // start lies in 0..n: with n=10 and seed 25, 25 % 11 gives 3.
    const std::size_t start = n == 0 ? 0 : startSeed % (n + 1);
    // The high bit of mode forces an empty selection. Otherwise the length lies in 0..n-start, so
    // the selection stays in the text: start 3, n 10 and seed 9 give 9 % 8 = 1.
    const std::size_t length = (mode & 0x80) != 0 ? 0 : lengthSeed % (n - start + 1);

    checkSplit(text);
    for (const WholeText& c : wholeTextCommands)
        checkWholeText(c, text, start, length);
    for (const SelectionAware& c : selectionCommands)
        checkSelection(c, text, start, length);
    return 0;
}
