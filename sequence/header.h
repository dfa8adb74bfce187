#pragma once

#include <string>
#include <string_view>

namespace helixor {

// A FASTA header line and the sequence body after it, as views into one text.
struct HeaderSplit {
    std::u16string_view header; // up to and including the first LF; empty when there is none
    std::u16string_view body;
};

// Splits off a header line: only a text whose first unit is '>' and that holds an LF has one,
// and it runs up to and including that first LF (a lone CR does not end it).
HeaderSplit splitHeaderView(std::u16string_view text);

// The same split with owned strings: returns the body, stores the header in `header`.
std::u16string SplitHeader(std::u16string_view text, std::u16string& header);

} // namespace helixor
