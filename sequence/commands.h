#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace helixor {

class TextEditor;

using BodyFunction = std::u16string (*)(std::u16string_view);
// A body function that maps each unit to one unit by itself (a complement, a case mapping),
// done in place on n units: any stretch of the text can be mapped apart.
using InPlaceFunction = void (*)(char16_t*, std::size_t);

// Whole-text frame: reads the editor text, splits off the header, and when the body is not
// empty sets the text to F(body), with the header in front when `keepHeader`.
void runWholeTextCommand(TextEditor& editor, BodyFunction f, bool keepHeader);
// The same for a unit-by-unit map, done where the editor holds the text (TextEditor::mapText):
// a chromosome-sized text then costs no text-sized buffer, where it cost three.
void runWholeTextCommand(TextEditor& editor, InPlaceFunction f, bool keepHeader);

// Whole-text frame of the T/U exchange, in two settings of the text: first the body with
// `upperFrom` exchanged for `upperTo` (header left off), then that text read back with the
// lower-case pair exchanged and the header put in front.
void runTwoStageReplace(TextEditor& editor, char16_t upperFrom, char16_t upperTo);

// Selection-aware frame: works on the selection when there is one, else on the whole text;
// the header of the source is always put back.
void runSelectionCommand(TextEditor& editor, BodyFunction f);
void runSelectionCommand(TextEditor& editor, InPlaceFunction f);

// The length of the editor text's header line (see splitHeaderView), read from the start of
// the text only.
std::size_t headerLength(const TextEditor& editor);
// The editor text's body, the text after its header line: what the translation window is
// handed. Read without a copy of the whole text.
std::u16string editorBody(const TextEditor& editor);

// The commands of the main window, by name.
void dnaCleanUp(TextEditor& editor);
void proteinCleanUp(TextEditor& editor);
void complementCommand(TextEditor& editor);
void reverseCommand(TextEditor& editor);
void replaceUWithTCommand(TextEditor& editor);
void replaceTWithUCommand(TextEditor& editor);
void upperCaseCommand(TextEditor& editor);
void lowerCaseCommand(TextEditor& editor);
void invertCaseCommand(TextEditor& editor);

} // namespace helixor
