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

} // namespace helixor
