#pragma once

// The per-unit sequence functions on byte text. Every function here takes ASCII text and gives,
// unit for unit, what its UTF-16 version gives on the same text; text holding any byte above
// 0x7F is the caller's to decode and send through the UTF-16 versions.
//
// Each comes in two forms: one returning a new string, and one writing ascii.size() bytes to
// `out`. `out` may be ascii.data() itself (the work is done in place) but must not overlap the
// input otherwise.

#include <cstddef>
#include <string>
#include <string_view>

namespace helixor {

// Whether every byte is below 0x80.
bool isAscii(std::string_view text);

// IUPAC complement letter by letter (U and u read as T and t first), order kept.
std::string Complement(std::string_view ascii);
void Complement(std::string_view ascii, char* out);

// The text in reverse order with CR and LF exchanged.
std::string reverseText(std::string_view ascii);
void reverseText(std::string_view ascii, char* out);

// The complement of the reversed text, in one pass.
std::string reverseComplement(std::string_view ascii);
void reverseComplement(std::string_view ascii, char* out);

// T/U exchange: U->T and u->t, or T->U and t->u.
std::string replaceUWithT(std::string_view ascii);
void replaceUWithT(std::string_view ascii, char* out);
std::string replaceTWithU(std::string_view ascii);
void replaceTWithU(std::string_view ascii, char* out);

// ASCII case mapping, which is what the simple Unicode mapping does on ASCII.
std::string lowerCase(std::string_view ascii);
void lowerCase(std::string_view ascii, char* out);
std::string upperCase(std::string_view ascii);
void upperCase(std::string_view ascii, char* out);
std::string invertCase(std::string_view ascii);
void invertCase(std::string_view ascii, char* out);

// The bytes the clean-up filters keep, in order; the out forms return how many they wrote
// (at most ascii.size(); `out` may be ascii.data()).
std::string CleanDNA(std::string_view ascii);
std::size_t CleanDNA(std::string_view ascii, char* out);
std::string CleanProtein(std::string_view ascii);
std::size_t CleanProtein(std::string_view ascii, char* out);

// Whether a unit is one the filters keep, for dropping what goes with dropped positions.
bool keptByCleanDNA(char16_t u);
bool keptByCleanProtein(char16_t u);

} // namespace helixor
