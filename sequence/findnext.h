#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace helixor {

// Search state a window keeps between presses of Find Next.
struct FindState {
    std::ptrdiff_t LastCursorPos = 0; // offset the next search starts from; -1 after Find...
    std::ptrdiff_t AktCursorPos = 0;  // the caret captured at the last search

    // What opening the find dialog does: the next search starts at the caret.
    void reset()
    {
        AktCursorPos = 0;
        LastCursorPos = -1;
    }
};

struct FindHit {
    bool found = false;
    std::ptrdiff_t start = 0;  // selection start of the hit
    std::ptrdiff_t length = 0; // selection length of the hit
};

// Case-insensitive find-next from the caret `selStart` with one silent wrap to the start.
// A caret still on the previous hit resumes one unit after it, so overlapping hits are found.
// An empty pattern is never found.
FindHit FindNext(FindState& state, std::u16string_view text, std::ptrdiff_t selStart,
                 std::u16string_view pattern);

// The same on a haystack and pattern already lower-cased by the caller (the amino-acid view
// masks its header words first). Offsets in the haystack are offsets in the text.
FindHit findNextLowered(FindState& state, std::u16string_view haystack, std::ptrdiff_t selStart,
                        std::u16string_view loweredPattern);

// The first half of every find-next: capture the caret in AktCursorPos; when it still stands
// where the last search started or hit, resume one unit further, otherwise start at the caret.
void captureCaret(FindState& state, std::ptrdiff_t selStart);

// The second half: look for the pattern from LastCursorPos on, then once in the whole
// haystack (LastCursorPos becomes 0 for that try). A hit moves LastCursorPos onto it and
// selects it with the pattern's length; a miss changes nothing further.
FindHit searchFromLastCursor(FindState& state, std::u16string_view haystack,
                             std::u16string_view loweredPattern);

// Offset of the first occurrence of `pattern` in `text` at or after `from`, or npos. An empty
// pattern is never found; a `from` past the end finds nothing. Linear in the text's length.
std::size_t findUnits(std::u16string_view text, std::u16string_view pattern, std::size_t from);

// The same in the lower-case mapping of `text`, for a pattern already lower-cased, counting
// only hits that start before `stop`. The text is lowered piece by piece as the search
// proceeds, so no lowered copy of the whole text is made.
std::size_t findInLowered(std::u16string_view text, std::u16string_view loweredPattern,
                          std::size_t from, std::size_t stop = std::u16string_view::npos);

} // namespace helixor
