/*
 * Runs the sequence functions on ASCII bytes or on UTF-8 text. The byte forms call the library's
 * byte overloads, which write into a caller's buffer. The text forms widen UTF-8 to UTF-16, call
 * the UTF-16 overloads and convert the result back with toUtf8. u16Function maps each UnitFunction
 * to its UTF-16 overload.
 */
#include "cli/bytefunctions.h"

#include "cli/utf.h"
#include "sequence/bytes.h"
#include "sequence/casemap.h"
#include "sequence/filters.h"
#include "sequence/transforms.h"

namespace helixor::cli {
namespace {

using U16Function = std::u16string (*)(std::u16string_view);

// Returning each overloaded name as a U16Function selects its u16string_view overload.
U16Function u16Function(UnitFunction f)
{
    switch (f) {
    case UnitFunction::Complement:
        return Complement;
    case UnitFunction::TToU:
        return replaceTWithU;
    case UnitFunction::UToT:
        return replaceUWithT;
    case UnitFunction::Upper:
        return upperCase;
    case UnitFunction::Lower:
        return lowerCase;
    case UnitFunction::InvertCase:
        return invertCase;
    }
    // Reached only when f holds a value that no case names.
    return Complement;
}

std::u16string widen(std::string_view utf8)
{
    std::u16string out;
    decodeUtf8(utf8, out); // the reader has checked the text
    return out;
}

} // namespace

void applyUnits(UnitFunction f, const char* in, std::size_t n, char* out)
{
    const std::string_view text(in, n);
    switch (f) {
    case UnitFunction::Complement:
        Complement(text, out);
        return;
    case UnitFunction::TToU:
        replaceTWithU(text, out);
        return;
    case UnitFunction::UToT:
        replaceUWithT(text, out);
        return;
    case UnitFunction::Upper:
        upperCase(text, out);
        return;
    case UnitFunction::Lower:
        lowerCase(text, out);
        return;
    case UnitFunction::InvertCase:
        invertCase(text, out);
        return;
    }
}

std::string applyText(UnitFunction f, std::string_view utf8)
{
    return toUtf8(u16Function(f)(widen(utf8)));
}

bool keptByCleanDna(char c)
{
    // A byte of 0x80 or above is part of a multi-byte UTF-8 character, so it is refused before it
    // is widened to a char16_t.
    return static_cast<unsigned char>(c) < 0x80 &&
           helixor::keptByCleanDNA(static_cast<char16_t>(c));
}

bool keptByCleanProtein(char c)
{
    return static_cast<unsigned char>(c) < 0x80 &&
           helixor::keptByCleanProtein(static_cast<char16_t>(c));
}

std::size_t cleanInPlace(bool dna, char* p, std::size_t n)
{
    const std::string_view text(p, n);
    // Input and output share p, so the caller must cut its buffer to the returned length.
    return dna ? CleanDNA(text, p) : CleanProtein(text, p);
}

std::string cleanText(bool dna, std::string_view utf8)
{
    const std::u16string w = widen(utf8);
    return toUtf8(dna ? CleanDNA(w) : CleanProtein(w));
}

std::string reverseUtf8(std::string_view utf8)
{
    return toUtf8(reverseText(widen(utf8)));
}

PrimerStats primerStatsOf(std::string_view utf8)
{
    return primerStats(widen(utf8));
}

void reverseComplementInPlace(char* p, std::size_t n)
{
    // The same buffer serves as input and output.
    reverseComplement(std::string_view(p, n), p);
}

} // namespace helixor::cli
