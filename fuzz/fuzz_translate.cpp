// TranslateFrame against a slow reference: the standard code written out here once more, looked
// up codon by codon with an ASCII case-insensitive comparison, in every frame, compact and
// aligned.

#include "fuzz/fuzzinput.h"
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
    return 0;
}
