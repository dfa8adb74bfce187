#pragma once

#include <cstddef>

namespace helixor {

// A read-only text that is computed on demand instead of being held whole, such as a laid-out
// view of a long sequence: the display asks for the units it paints and for the line structure
// it scrolls through, and only a copy of the whole text makes the whole text.
//
// Offsets and lengths count UTF-16 code units from 0. Lines are what an editor counts as lines:
// a line ends after CR LF, a lone CR or a lone LF; the text's last line may be empty.
class TextSource {
public:
    virtual ~TextSource() = default;

    // The number of code units of the whole text.
    virtual std::ptrdiff_t length() const = 0;
    // Writes the units [start, start + count) to `out`; the range lies within [0, length()].
    virtual void read(std::ptrdiff_t start, std::ptrdiff_t count, char16_t* out) const = 0;
    // The number of lines: one more than the number of line breaks.
    virtual std::ptrdiff_t lineCount() const = 0;
    // The offset of the first unit of `line` (0-based, below lineCount()).
    virtual std::ptrdiff_t lineStart(std::ptrdiff_t line) const = 0;
    // The line that holds `offset` (0 <= offset <= length()); an offset just after a line break
    // belongs to the next line.
    virtual std::ptrdiff_t lineAt(std::ptrdiff_t offset) const = 0;
};

} // namespace helixor
