#pragma once

#include <cstddef>
#include <string_view>

namespace helixor::seqio {

// True when every byte is below 0x80.
bool isAsciiBytes(std::string_view bytes);
// The index of the first byte at or above 0x80, or bytes.size() when there is none.
std::size_t firstNonAscii(std::string_view bytes);

// The UTF-16 code units the UTF-8 text takes (the editor's positions count these).
std::size_t utf16Length(std::string_view utf8);

// The index of the first byte that does not belong to well-formed UTF-8 (no overlong forms,
// no surrogates, nothing above U+10FFFF), or bytes.size() when all of it is. A sequence cut
// short by the end counts as bad at its first byte.
std::size_t firstInvalidUtf8(std::string_view bytes);

} // namespace helixor::seqio
