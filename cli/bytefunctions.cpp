#include "cli/bytefunctions.h"

#include "cli/utf.h"
#include "sequence/casemap.h"
#include "sequence/filters.h"
#include "sequence/geneticcode.h"
#include "sequence/transforms.h"

#include <algorithm>
#include <cstring>

namespace helixor::cli {
namespace {

using U16Function = std::u16string (*)(std::u16string_view);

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
    return Complement;
}

// Each function maps an ASCII unit to one ASCII unit: one table per function, built from the
// UTF-16 function itself so the two cannot differ.
struct UnitTables {
    unsigned char map[6][256]; // bytes above 127 stay as they are
    bool dna[128];
    bool protein[128];
    UnitTables()
    {
        std::u16string all(128, u'\0');
        for (int c = 0; c < 128; ++c)
            all[static_cast<std::size_t>(c)] = static_cast<char16_t>(c);
        for (int f = 0; f < 6; ++f) {
            const std::u16string mapped = u16Function(static_cast<UnitFunction>(f))(all);
            for (int c = 0; c < 256; ++c)
                map[f][c] = static_cast<unsigned char>(
                    c < 128 ? mapped[static_cast<std::size_t>(c)] : static_cast<char16_t>(c));
        }
        for (int c = 0; c < 128; ++c) {
            const std::u16string one(1, static_cast<char16_t>(c));
            dna[c] = !CleanDNA(one).empty();
            protein[c] = !CleanProtein(one).empty();
        }
    }
};

const UnitTables& tables()
{
    static const UnitTables t;
    return t;
}

std::u16string widen(std::string_view utf8)
{
    std::u16string out;
    decodeUtf8(utf8, out); // the reader has checked the text
    return out;
}

int baseIndex(char c)
{
    switch (c | 0x20) {
    case 't':
    case 'u':
        return 0;
    case 'c':
        return 1;
    case 'a':
        return 2;
    case 'g':
        return 3;
    default:
        return -1;
    }
}

// The bases an IUPAC code stands for, as a set of bits T=1, C=2, A=4, G=8; 0 for no code.
unsigned iupacSet(char c)
{
    switch (c | 0x20) {
    case 't':
    case 'u':
        return 1;
    case 'c':
        return 2;
    case 'a':
        return 4;
    case 'g':
        return 8;
    case 'r':
        return 4 | 8;
    case 'y':
        return 1 | 2;
    case 's':
        return 2 | 8;
    case 'w':
        return 1 | 4;
    case 'k':
        return 1 | 8;
    case 'm':
        return 2 | 4;
    case 'b':
        return 1 | 2 | 8;
    case 'd':
        return 1 | 4 | 8;
    case 'h':
        return 1 | 2 | 4;
    case 'v':
        return 2 | 4 | 8;
    case 'n':
        return 15;
    default:
        return 0;
    }
}

CodeTable standardTable()
{
    CodeTable t;
    std::u16string all;
    const char bases[] = "TCAG";
    for (int i = 0; i < 64; ++i) {
        all += static_cast<char16_t>(bases[i / 16]);
        all += static_cast<char16_t>(bases[i / 4 % 4]);
        all += static_cast<char16_t>(bases[i % 4]);
    }
    const std::u16string aa = TranslateFrame(all, 1, false);
    for (std::size_t i = 0; i < 64; ++i)
        t.aminoAcids[i] = static_cast<char>(aa[i]);
    return t;
}

} // namespace

void applyUnits(UnitFunction f, const char* in, std::size_t n, char* out)
{
    const unsigned char* map = tables().map[static_cast<int>(f)];
    for (std::size_t i = 0; i < n; ++i)
        out[i] = static_cast<char>(map[static_cast<unsigned char>(in[i])]);
}

std::string applyText(UnitFunction f, std::string_view utf8)
{
    return toUtf8(u16Function(f)(widen(utf8)));
}

bool keptByCleanDna(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return u < 128 && tables().dna[u];
}

bool keptByCleanProtein(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return u < 128 && tables().protein[u];
}

std::size_t cleanInPlace(bool dna, char* p, std::size_t n)
{
    const bool* keep = dna ? tables().dna : tables().protein;
    std::size_t k = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const auto u = static_cast<unsigned char>(p[i]);
        p[k] = p[i];
        k += (u < 128 && keep[u]) ? 1 : 0;
    }
    return k;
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

const CodeTable* geneticCode(int ncbiId)
{
    static const CodeTable standard = standardTable();
    return ncbiId == 1 ? &standard : nullptr;
}

std::string translateOffset(std::string_view dna, std::size_t offset, const CodeTable& table,
                            char stopSymbol, bool resolveAmbiguous)
{
    std::string out;
    if (dna.size() < offset + 3)
        return out;
    out.reserve((dna.size() - offset) / 3);
    for (std::size_t i = offset; i + 3 <= dna.size(); i += 3) {
        const int a = baseIndex(dna[i]);
        const int b = baseIndex(dna[i + 1]);
        const int c = baseIndex(dna[i + 2]);
        char aa = '?';
        if (a >= 0 && b >= 0 && c >= 0) {
            aa = table.aminoAcids[static_cast<std::size_t>(16 * a + 4 * b + c)];
        } else if (resolveAmbiguous) {
            const unsigned s1 = iupacSet(dna[i]);
            const unsigned s2 = iupacSet(dna[i + 1]);
            const unsigned s3 = iupacSet(dna[i + 2]);
            char shared = 0;
            bool one = s1 != 0 && s2 != 0 && s3 != 0;
            for (int x = 0; one && x < 4; ++x)
                for (int y = 0; one && y < 4; ++y)
                    for (int z = 0; one && z < 4; ++z) {
                        if (!((s1 >> x) & 1) || !((s2 >> y) & 1) || !((s3 >> z) & 1))
                            continue;
                        const char here = table.aminoAcids[static_cast<std::size_t>(16 * x + 4 * y + z)];
                        if (shared == 0)
                            shared = here;
                        else if (shared != here)
                            one = false;
                    }
            if (one && shared != 0)
                aa = shared;
        }
        out += aa == '-' ? stopSymbol : aa;
    }
    return out;
}

void reverseComplementInPlace(char* p, std::size_t n)
{
    std::reverse(p, p + n);
    applyUnits(UnitFunction::Complement, p, n, p);
}

Matcher::Matcher(std::string_view pattern, bool degenerate) : accepts_(pattern.size())
{
    for (std::size_t k = 0; k < pattern.size(); ++k) {
        const char p = pattern[k];
        const unsigned set = degenerate ? iupacSet(p) : 0;
        for (int c = 0; c < 256; ++c) {
            const char t = static_cast<char>(c);
            bool ok = static_cast<unsigned char>(p) < 128 && c < 128
                          ? tables().map[static_cast<int>(UnitFunction::Lower)][c] ==
                                tables().map[static_cast<int>(UnitFunction::Lower)]
                                            [static_cast<unsigned char>(p)]
                          : c == static_cast<unsigned char>(p);
            if (set != 0)
                ok = (iupacSet(t) != 0 && (iupacSet(t) & ~set) == 0 && std::strchr("tucagTUCAG", c) != nullptr && c != 0) || ok;
            accepts_[k][static_cast<std::size_t>(c)] = ok;
        }
    }
}

std::string reverseComplementOfPattern(std::string_view pattern)
{
    std::string out(pattern.rbegin(), pattern.rend());
    applyUnits(UnitFunction::Complement, out.data(), out.size(), out.data());
    return out;
}

} // namespace helixor::cli
