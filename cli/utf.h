#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace helixor::cli {

// Decodes strict UTF-8 (no overlong forms, no encoded surrogates, nothing above U+10FFFF) into
// UTF-16 at `out`, which must have room for `n` units. Returns the number of units written, or,
// when the input is not valid UTF-8, stores the index of the first bad byte in `badIndex` and
// returns std::string::npos.
std::size_t decodeUtf8(const unsigned char* in, std::size_t n, char16_t* out,
                       std::size_t& badIndex);

// The same into a string; false for invalid UTF-8.
bool decodeUtf8(std::string_view in, std::u16string& out);

// Number of trailing bytes of `in` that begin a multi-byte sequence not yet complete (0 to 3);
// a reader keeps them for the next block so that no sequence is split.
std::size_t incompleteTail(const unsigned char* in, std::size_t n);

// Encodes UTF-16 as UTF-8 into `out`, which must have room for 3 bytes per unit. A lone
// surrogate becomes U+FFFD. Returns the number of bytes written.
std::size_t encodeUtf8(const char16_t* in, std::size_t n, char* out);

// The same for a whole text.
std::string toUtf8(std::u16string_view text);

} // namespace helixor::cli
