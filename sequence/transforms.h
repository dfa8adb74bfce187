#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace helixor {

// Every occurrence of `from` replaced by `to`, scanning left to right (case-sensitive).
std::u16string replaceAll(std::u16string_view text, std::u16string_view from,
                          std::u16string_view to);
// The same for single units, which is all the sequence commands need.
std::u16string replaceUnit(std::u16string_view text, char16_t from, char16_t to);

// IUPAC complement letter by letter (U and u read as T and t first), order kept.
std::u16string Complement(std::u16string_view text);
// The same over n units in place.
void complementInPlace(char16_t* text, std::size_t n);

// The text in reverse order with CR and LF exchanged, so line breaks stay CR LF. A valid
// surrogate pair keeps its order; a lone surrogate moves as a single unit.
std::u16string reverseText(std::u16string_view text);
// The same over n units in place.
void reverseInPlace(char16_t* text, std::size_t n);

// Complement(reverseText(text)) in one pass: the reverse strand read 5' to 3'.
std::u16string reverseComplement(std::u16string_view text);

// T/U exchange: U->T and u->t, or T->U and t->u.
std::u16string replaceUWithT(std::u16string_view text);
std::u16string replaceTWithU(std::u16string_view text);

} // namespace helixor
