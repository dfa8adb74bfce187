#include "sequence/commands.h"

#include "sequence/casemap.h"
#include "sequence/editor.h"
#include "sequence/filters.h"
#include "sequence/header.h"
#include "sequence/transforms.h"

#include <algorithm>
#include <optional>

namespace helixor {
namespace {

std::u16string joined(std::u16string_view header, std::u16string&& body)
{
    if (header.empty())
        return std::move(body);
    std::u16string out;
    out.reserve(header.size() + body.size());
    out.append(header);
    out.append(body);
    return out;
}

} // namespace

void runWholeTextCommand(TextEditor& editor, BodyFunction f, bool keepHeader)
{
    const std::u16string text = editor.text();
    const HeaderSplit split = splitHeaderView(text);
    if (split.body.empty())
        return;
    std::u16string result = f(split.body);
    editor.setText(keepHeader ? joined(split.header, std::move(result)) : result);
}

// The header ends at the first LF, and a text that does not start with '>' has none: the start
// of the text is read, longer each time, until it holds the LF or is the whole text.
std::size_t headerLength(const TextEditor& editor)
{
    const auto total = static_cast<std::size_t>(std::max<std::ptrdiff_t>(0, editor.textLength()));
    for (std::size_t look = 4096;; look *= 2) {
        const std::u16string start = editor.textStart(look);
        const HeaderSplit split = splitHeaderView(start);
        if (!split.header.empty() || start.empty() || start[0] != u'>' || start.size() >= total)
            return split.header.size();
    }
}

std::u16string editorBody(const TextEditor& editor)
{
    return editor.textFrom(headerLength(editor));
}

namespace {

// Where the body of the editor's text starts, or nothing when the body is empty.
std::optional<std::size_t> bodyStart(const TextEditor& editor)
{
    const std::size_t header = headerLength(editor);
    if (header == static_cast<std::size_t>(std::max<std::ptrdiff_t>(0, editor.textLength())))
        return std::nullopt;
    return header;
}

} // namespace

void runWholeTextCommand(TextEditor& editor, InPlaceFunction f, bool keepHeader)
{
    const std::optional<std::size_t> start = bodyStart(editor);
    if (!start)
        return; // an empty body
    const std::size_t header = *start;
    if (keepHeader || header == 0) {
        // Where the editor holds the text: no copy of a chromosome-sized text is made.
        editor.mapText(header, f);
        return;
    }
    std::u16string body = editor.text().substr(header);
    f(body.data(), body.size());
    editor.setText(body);
}

void runTwoStageReplace(TextEditor& editor, char16_t upperFrom, char16_t upperTo)
{
    const std::u16string text = editor.text();
    const HeaderSplit split = splitHeaderView(text);
    if (split.body.empty())
        return;
    editor.setText(replaceUnit(split.body, upperFrom, upperTo));
    std::u16string second = replaceUnit(editor.text(), lowerUnit(upperFrom), lowerUnit(upperTo));
    editor.setText(joined(split.header, std::move(second)));
}

void runSelectionCommand(TextEditor& editor, BodyFunction f)
{
    std::u16string source = editor.selText();
    if (source.empty())
        source = editor.text();
    const HeaderSplit split = splitHeaderView(source);
    if (split.body.empty())
        return;
    std::u16string result = joined(split.header, f(split.body));
    if (editor.selLength() > 0 && !editor.selText().empty())
        editor.replaceSelection(result);
    else
        editor.setText(result);
}

void runSelectionCommand(TextEditor& editor, InPlaceFunction f)
{
    std::u16string source = editor.selText();
    if (source.empty()) {
        // The whole text, mapped where the editor holds it.
        runWholeTextCommand(editor, f, true);
        return;
    }
    const std::size_t header = splitHeaderView(source).header.size();
    if (header == source.size())
        return; // an empty body
    f(source.data() + header, source.size() - header);
    if (editor.selLength() > 0)
        editor.replaceSelection(source);
    else
        editor.setText(source);
}

namespace {

// The clean-ups: the body with only the units kept, the header left off, done where the
// editor holds the text.
void cleanUp(TextEditor& editor, std::size_t (*clean)(char16_t*, std::size_t))
{
    if (const std::optional<std::size_t> start = bodyStart(editor))
        editor.filterText(*start, clean);
}

} // namespace

void dnaCleanUp(TextEditor& editor)
{
    cleanUp(editor, cleanDnaInPlace);
}

void proteinCleanUp(TextEditor& editor)
{
    cleanUp(editor, cleanProteinInPlace);
}

void complementCommand(TextEditor& editor)
{
    runWholeTextCommand(editor, complementInPlace, true);
}

void reverseCommand(TextEditor& editor)
{
    if (const std::optional<std::size_t> start = bodyStart(editor))
        editor.reverseText(*start);
}

void replaceUWithTCommand(TextEditor& editor)
{
    runTwoStageReplace(editor, u'U', u'T');
}

void replaceTWithUCommand(TextEditor& editor)
{
    runTwoStageReplace(editor, u'T', u'U');
}

void upperCaseCommand(TextEditor& editor)
{
    runSelectionCommand(editor, upperCaseInPlace);
}

void lowerCaseCommand(TextEditor& editor)
{
    runSelectionCommand(editor, lowerCaseInPlace);
}

void invertCaseCommand(TextEditor& editor)
{
    runSelectionCommand(editor, invertCaseInPlace);
}

} // namespace helixor
