// TranslateFrame against a slow reference: the standard code written out here once more, looked
// up codon by codon with an ASCII case-insensitive comparison, in every frame, compact and
// aligned. translateFrame of each genetic code against a lookup of its own table, with its
// ambiguity codes expanded base by base; with table 1 it equals TranslateFrame.

#include "fuzz/fuzzinput.h"
#include "sequence/geneticcodes.h"
#include "sequence/sequence.h"

namespace {

using namespace helixor;
using helixor::fuzz::Input;

// NCBI table 1 in its usual order: first base T C A G, then second, then third.
constexpr char bases[] = "TCAG";
constexpr char aminoAcids[] = "FFLLSSSSYY--CC-WLLLLPPPPHHQQRRRRIIIMTTTTNNKKSSRRVVVVAAAADDEEGGGG";

char asciiUpper(char16_t u)
{
    if (u >= u'a' && u <= u'z')
        return static_cast<char>(u - 32);
    return u < 128 ? static_cast<char>(u) : '\0';
}

char16_t lookUp(char16_t a, char16_t b, char16_t c)
{
    const char16_t codon[3] = {a, b, c};
    for (int i = 0; i < 64; ++i) {
        const char want[3] = {bases[i / 16], bases[(i / 4) % 4], bases[i % 4]};
        bool same = true;
        for (int k = 0; k < 3; ++k)
            same = same && asciiUpper(codon[k]) == want[k];
        if (same)
            return static_cast<char16_t>(aminoAcids[i]);
    }
    return u'?';
}

std::u16string reference(std::u16string_view input, int frame, bool aligned)
{
    const std::u16string text = replaceAll(replaceAll(input, u"U", u"T"), u"u", u"t");
    std::u16string out;
    if (aligned && frame > 1)
        out.append(static_cast<std::size_t>(frame - 1), u' ');
    // 1-based positions: a codon starts at i < length and needs three units.
    for (std::size_t i = static_cast<std::size_t>(frame); i < text.size(); i += 3) {
        if (text.size() - (i - 1) < 3)
            continue;
        if (aligned)
            out += u"  ";
        out.push_back(lookUp(text[i - 1], text[i], text[i + 1]));
    }
    return out;
}

bool tableChecked = false;

// The bases a letter stands for, in the table's order T C A G; empty for any other unit.
std::string_view expansion(char16_t u)
{
    switch (asciiUpper(u)) {
    case 'T':
    case 'U':
        return "T";
    case 'C':
        return "C";
    case 'A':
        return "A";
    case 'G':
        return "G";
    case 'R':
        return "AG";
    case 'Y':
        return "CT";
    case 'S':
        return "CG";
    case 'W':
        return "AT";
    case 'K':
        return "GT";
    case 'M':
        return "AC";
    case 'B':
        return "CGT";
    case 'D':
        return "AGT";
    case 'H':
        return "ACT";
    case 'V':
        return "ACG";
    case 'N':
        return "ACGT";
    default:
        return "";
    }
}

char referenceCodon(const CodonTable& table, const char16_t* codon, char stop, bool resolve)
{
    const std::string_view order = "TCAG";
    char shared = 0;
    std::size_t readings = 0;
    for (char a : expansion(codon[0]))
        for (char b : expansion(codon[1]))
            for (char c : expansion(codon[2])) {
                const char aa =
                    table.aminoAcids[16 * order.find(a) + 4 * order.find(b) + order.find(c)];
                if (readings++ > 0 && aa != shared)
                    return '?';
                shared = aa;
            }
    if (readings == 0 || (readings > 1 && !resolve))
        return '?';
    return shared == '*' ? stop : shared;
}

void checkCodes(std::u16string_view input, std::uint8_t mode)
{
    std::string bytes;
    for (char16_t u : input)
        bytes.push_back(static_cast<char>(u & 0x7F));
    const std::u16string units(bytes.begin(), bytes.end());
    const auto tables = codonTables();
    const CodonTable& table = tables[mode % tables.size()];
    const char stop = (mode & 0x80) != 0 ? '*' : '-';
    const bool resolve = (mode & 0x40) != 0;
    for (int offset = 0; offset < 3; ++offset) {
        const std::string got = translateFrame(bytes, offset, table, stop, resolve);
        std::string expected;
        for (std::size_t i = static_cast<std::size_t>(offset); i + 3 <= units.size(); i += 3)
            expected.push_back(referenceCodon(table, units.data() + i, stop, resolve));
        HX_CHECK(got == expected);
        const std::u16string standard = TranslateFrame(units, offset + 1, false);
        HX_CHECK(translateFrame(bytes, offset, *codonTable(1)) ==
                 std::string(standard.begin(), standard.end()));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!tableChecked) {
        // The published table holds the same 64 codons with the same amino acids.
        for (const TCodonEntry& e : GeneticCode)
            HX_CHECK(lookUp(static_cast<char16_t>(e.Codon[0]), static_cast<char16_t>(e.Codon[1]),
                            static_cast<char16_t>(e.Codon[2])) == e.AminoAcid);
        tableChecked = true;
    }
    Input in(data, size);
    const std::uint8_t mode = in.byte();
    const std::u16string text = in.rest(mode);
    for (int frame = 1; frame <= 3; ++frame) {
        for (bool aligned : {false, true}) {
            const std::u16string got = TranslateFrame(text, frame, aligned);
            HX_CHECK(got == reference(text, frame, aligned));
            if (aligned)
                HX_CHECK(got.size() <=
                         std::max<std::size_t>(text.size(), static_cast<std::size_t>(frame - 1)));
        }
    }
    // A frame out of range never fails.
    HX_CHECK(TranslateFrame(text, 0, false).size() <= text.size());
    HX_CHECK(TranslateFrame(text, 7, true).size() <= text.size() + 2);
    checkCodes(text, mode);
    return 0;
}
