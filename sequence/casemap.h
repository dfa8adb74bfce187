#pragma once

#include <string>
#include <string_view>

namespace helixor {

// Simple Unicode case mapping of one UTF-16 unit: one unit in, one unit out. A surrogate, or a
// unit whose mapping lies outside the BMP, is returned unchanged.
char16_t lowerUnit(char16_t u);
char16_t upperUnit(char16_t u);

// Whole-text case mapping, unit by unit; the result has the input's length.
std::u16string lowerCase(std::u16string_view text);
std::u16string upperCase(std::u16string_view text);

// Upper-case units become lower case, all others take their upper-case mapping.
std::u16string invertCase(std::u16string_view text);

} // namespace helixor
