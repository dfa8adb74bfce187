#pragma once

#include <cstddef>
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

// The same three over n units in place.
void lowerCaseInPlace(char16_t* text, std::size_t n);
void upperCaseInPlace(char16_t* text, std::size_t n);
void invertCaseInPlace(char16_t* text, std::size_t n);

} // namespace helixor
