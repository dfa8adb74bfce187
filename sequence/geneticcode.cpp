#include "sequence/geneticcode.h"

#include <algorithm>

namespace helixor {
namespace {

// clang-format off
constexpr std::array<TCodonEntry, 64> standardCode{{
    {u'I', "ATT"}, {u'I', "ATC"}, {u'I', "ATA"}, {u'M', "ATG"},
    {u'T', "ACT"}, {u'T', "ACC"}, {u'T', "ACA"}, {u'T', "ACG"},
    {u'N', "AAT"}, {u'N', "AAC"}, {u'K', "AAA"}, {u'K', "AAG"},
    {u'S', "AGT"}, {u'S', "AGC"}, {u'R', "AGA"}, {u'R', "AGG"},
    {u'V', "GTT"}, {u'V', "GTC"}, {u'V', "GTA"}, {u'V', "GTG"},
    {u'A', "GCT"}, {u'A', "GCC"}, {u'A', "GCA"}, {u'A', "GCG"},
    {u'D', "GAT"}, {u'D', "GAC"}, {u'E', "GAA"}, {u'E', "GAG"},
    {u'G', "GGT"}, {u'G', "GGC"}, {u'G', "GGA"}, {u'G', "GGG"},
    {u'F', "TTT"}, {u'F', "TTC"}, {u'L', "TTA"}, {u'L', "TTG"},
    {u'S', "TCG"}, {u'S', "TCA"}, {u'S', "TCC"}, {u'S', "TCT"},
    {u'Y', "TAT"}, {u'Y', "TAC"}, {u'-', "TAA"}, {u'-', "TAG"},
    {u'C', "TGT"}, {u'C', "TGC"}, {u'-', "TGA"}, {u'W', "TGG"},
    {u'L', "CTT"}, {u'L', "CTC"}, {u'L', "CTA"}, {u'L', "CTG"},
    {u'P', "CCT"}, {u'P', "CCC"}, {u'P', "CCA"}, {u'P', "CCG"},
    {u'H', "CAT"}, {u'H', "CAC"}, {u'Q', "CAA"}, {u'Q', "CAG"},
    {u'R', "CGT"}, {u'R', "CGC"}, {u'R', "CGA"}, {u'R', "CGG"},
}};
// clang-format on

// Base code of a unit: A 0, C 1, G 2, T or U 3 (either case), anything else 4.
constexpr std::array<unsigned char, 128> baseCode = [] {
    std::array<unsigned char, 128> t{};
    t.fill(4);
    t['A'] = t['a'] = 0;
    t['C'] = t['c'] = 1;
    t['G'] = t['g'] = 2;
    t['T'] = t['t'] = t['U'] = t['u'] = 3;
    return t;
}();

// The amino acid of each codon by its base codes; the codons of the table are all different,
// so a direct index gives what a search in stored order gives.
constexpr std::array<char16_t, 64> aminoByIndex = [] {
    std::array<char16_t, 64> t{};
    for (const TCodonEntry& e : standardCode) {
        const int index = baseCode[static_cast<unsigned char>(e.Codon[0])] * 16 +
                          baseCode[static_cast<unsigned char>(e.Codon[1])] * 4 +
                          baseCode[static_cast<unsigned char>(e.Codon[2])];
        t[static_cast<std::size_t>(index)] = e.AminoAcid;
    }
    return t;
}();

inline unsigned codeOf(char16_t u)
{
    return u < 128 ? baseCode[u] : 4u;
}

inline char16_t translateCodon(const char16_t* c)
{
    const unsigned a = codeOf(c[0]);
    const unsigned b = codeOf(c[1]);
    const unsigned d = codeOf(c[2]);
    if ((a | b | d) > 3)
        return u'?';
    return aminoByIndex[a * 16 + b * 4 + d];
}

} // namespace

const std::array<TCodonEntry, 64> GeneticCode = standardCode;

std::u16string TranslateFrame(std::u16string_view text, int frame, bool aligned)
{
    const auto f = static_cast<std::size_t>(std::clamp(frame, 1, 3));
    const std::size_t n = text.size();
    // Codons start at 1-based positions f, f+3, ... and each needs all three of its bases.
    const std::size_t count = n >= f + 2 ? (n - f - 2) / 3 + 1 : 0;
    const char16_t* in = text.data() + (f - 1);
    if (!aligned) {
        std::u16string out(count, u'\0');
        for (std::size_t k = 0; k < count; ++k)
            out[k] = translateCodon(in + 3 * k);
        return out;
    }
    std::u16string out((f - 1) + 3 * count, u' ');
    char16_t* o = out.data() + (f - 1) + 2;
    for (std::size_t k = 0; k < count; ++k)
        o[3 * k] = translateCodon(in + 3 * k);
    return out;
}

} // namespace helixor
