#pragma once

// The sequence functions on ASCII bytes that the tool runs on each record's sequence. Each
// gives byte for byte what the editor's UTF-16 function gives on the same text.

#include "sequence/primer.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace helixor::cli {

enum class UnitFunction { Complement, TToU, UToT, Upper, Lower, InvertCase };

// Applies f to n ASCII bytes from in to out (in == out is allowed).
void applyUnits(UnitFunction f, const char* in, std::size_t n, char* out);
// The same on UTF-8 text that may hold non-ASCII characters, through the UTF-16 functions.
std::string applyText(UnitFunction f, std::string_view utf8);

bool keptByCleanDna(char c);
bool keptByCleanProtein(char c);
// Keeps the bytes the clean-up keeps, in place; returns the new length.
std::size_t cleanInPlace(bool dna, char* p, std::size_t n);
// The clean-up of UTF-8 text that may hold non-ASCII characters.
std::string cleanText(bool dna, std::string_view utf8);

// Reverses UTF-8 text character by character, as the editor reverses its text.
std::string reverseUtf8(std::string_view utf8);

PrimerStats primerStatsOf(std::string_view utf8);

// Reverse complement of cleaned DNA (ASCII letters only), in place.
void reverseComplementInPlace(char* p, std::size_t n);

} // namespace helixor::cli
