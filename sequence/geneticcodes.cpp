#include "sequence/geneticcodes.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <mutex>

namespace helixor {
namespace {

// A table's 64 letters in NCBI's order (first base TTTT... CCCC... AAAA... GGGG..., second and
// third bases likewise, T C A G).
consteval std::array<char, 64> letters(std::string_view aminoAcids)
{
    if (aminoAcids.size() != 64)
        throw "a genetic code has 64 codons";
    std::array<char, 64> a{};
    std::copy(aminoAcids.begin(), aminoAcids.end(), a.begin());
    return a;
}

// clang-format off
constexpr std::array<CodonTable, 27> tables{{
    {1, "Standard",
     letters("FFLLSSSSYY**CC*WLLLLPPPPHHQQRRRRIIIMTTTTNNKKSSRRVVVVAAAADDEEGGGG")},
    {2, "Vertebrate Mitochondrial",
     letters("FFLLSSSSYY**CCWWLLLLPPPPHHQQRRRRIIMMTTTTNNKKSS**VVVVAAAADDEEGGGG")},
    {3, "Yeast Mitochondrial",
     letters("FFLLSSSSYY**CCWWTTTTPPPPHHQQRRRRIIMMTTTTNNKKSSRRVVVVAAAADDEEGGGG")},
    {4, "Mold Mitochondrial; Protozoan Mitochondrial; Coelenterate Mitochondrial; Mycoplasma; "
        "Spiroplasma",
     letters("FFLLSSSSYY**CCWWLLLLPPPPHHQQRRRRIIIMTTTTNNKKSSRRVVVVAAAADDEEGGGG")},
    {5, "Invertebrate Mitochondrial",
     letters("FFLLSSSSYY**CCWWLLLLPPPPHHQQRRRRIIMMTTTTNNKKSSSSVVVVAAAADDEEGGGG")},
    {6, "Ciliate Nuclear; Dasycladacean Nuclear; Hexamita Nuclear",
     letters("FFLLSSSSYYQQCC*WLLLLPPPPHHQQRRRRIIIMTTTTNNKKSSRRVVVVAAAADDEEGGGG")},
    {9, "Echinoderm Mitochondrial; Flatworm Mitochondrial",
     letters("FFLLSSSSYY**CCWWLLLLPPPPHHQQRRRRIIIMTTTTNNNKSSSSVVVVAAAADDEEGGGG")},
    {10, "Euplotid Nuclear",
     letters("FFLLSSSSYY**CCCWLLLLPPPPHHQQRRRRIIIMTTTTNNKKSSRRVVVVAAAADDEEGGGG")},
    {11, "Bacterial, Archaeal and Plant Plastid",
     letters("FFLLSSSSYY**CC*WLLLLPPPPHHQQRRRRIIIMTTTTNNKKSSRRVVVVAAAADDEEGGGG")},
    {12, "Alternative Yeast Nuclear",
     letters("FFLLSSSSYY**CC*WLLLSPPPPHHQQRRRRIIIMTTTTNNKKSSRRVVVVAAAADDEEGGGG")},
    {13, "Ascidian Mitochondrial",
     letters("FFLLSSSSYY**CCWWLLLLPPPPHHQQRRRRIIMMTTTTNNKKSSGGVVVVAAAADDEEGGGG")},
    {14, "Alternative Flatworm Mitochondrial",
     letters("FFLLSSSSYYY*CCWWLLLLPPPPHHQQRRRRIIIMTTTTNNNKSSSSVVVVAAAADDEEGGGG")},
    {15, "Blepharisma Macronuclear",
     letters("FFLLSSSSYY*QCC*WLLLLPPPPHHQQRRRRIIIMTTTTNNKKSSRRVVVVAAAADDEEGGGG")},
    {16, "Chlorophycean Mitochondrial",
     letters("FFLLSSSSYY*LCC*WLLLLPPPPHHQQRRRRIIIMTTTTNNKKSSRRVVVVAAAADDEEGGGG")},
    {21, "Trematode Mitochondrial",
     letters("FFLLSSSSYY**CCWWLLLLPPPPHHQQRRRRIIMMTTTTNNNKSSSSVVVVAAAADDEEGGGG")},
    {22, "Scenedesmus obliquus Mitochondrial",
     letters("FFLLSS*SYY*LCC*WLLLLPPPPHHQQRRRRIIIMTTTTNNKKSSRRVVVVAAAADDEEGGGG")},
    {23, "Thraustochytrium Mitochondrial",
     letters("FF*LSSSSYY**CC*WLLLLPPPPHHQQRRRRIIIMTTTTNNKKSSRRVVVVAAAADDEEGGGG")},
    {24, "Rhabdopleuridae Mitochondrial",
     letters("FFLLSSSSYY**CCWWLLLLPPPPHHQQRRRRIIIMTTTTNNKKSSSKVVVVAAAADDEEGGGG")},
    {25, "Candidate Division SR1 and Gracilibacteria",
     letters("FFLLSSSSYY**CCGWLLLLPPPPHHQQRRRRIIIMTTTTNNKKSSRRVVVVAAAADDEEGGGG")},
    {26, "Pachysolen tannophilus Nuclear",
     letters("FFLLSSSSYY**CC*WLLLAPPPPHHQQRRRRIIIMTTTTNNKKSSRRVVVVAAAADDEEGGGG")},
    {27, "Karyorelict Nuclear",
     letters("FFLLSSSSYYQQCCWWLLLLPPPPHHQQRRRRIIIMTTTTNNKKSSRRVVVVAAAADDEEGGGG")},
    {28, "Condylostoma Nuclear",
     letters("FFLLSSSSYYQQCCWWLLLLPPPPHHQQRRRRIIIMTTTTNNKKSSRRVVVVAAAADDEEGGGG")},
    {29, "Mesodinium Nuclear",
     letters("FFLLSSSSYYYYCC*WLLLLPPPPHHQQRRRRIIIMTTTTNNKKSSRRVVVVAAAADDEEGGGG")},
    {30, "Peritrich Nuclear",
     letters("FFLLSSSSYYEECC*WLLLLPPPPHHQQRRRRIIIMTTTTNNKKSSRRVVVVAAAADDEEGGGG")},
    {31, "Blastocrithidia Nuclear",
     letters("FFLLSSSSYYEECCWWLLLLPPPPHHQQRRRRIIIMTTTTNNKKSSRRVVVVAAAADDEEGGGG")},
    {32, "Balanophoraceae Plastid",
     letters("FFLLSSSSYY*WCC*WLLLLPPPPHHQQRRRRIIIMTTTTNNKKSSRRVVVVAAAADDEEGGGG")},
    {33, "Cephalodiscidae Mitochondrial",
     letters("FFLLSSSSYYY*CCWWLLLLPPPPHHQQRRRRIIIMTTTTNNKKSSSKVVVVAAAADDEEGGGG")},
}};
// clang-format on

// NCBI's 'Starts' line of each table, in the order of `tables`.
struct StartLine {
    int id;
    std::string_view starts;
};
constexpr std::array<StartLine, 27> startLines{{
    {1, "---M---------------M---------------M----------------------------"},
    {2, "--------------------------------MMMM---------------M------------"},
    {3, "----------------------------------MM---------------M------------"},
    {4, "--MM---------------M------------MMMM---------------M------------"},
    {5, "---M----------------------------MMMM---------------M------------"},
    {6, "-----------------------------------M----------------------------"},
    {9, "-----------------------------------M---------------M------------"},
    {10, "-----------------------------------M----------------------------"},
    {11, "---M---------------M------------MMMM---------------M------------"},
    {12, "-------------------M---------------M----------------------------"},
    {13, "---M------------------------------MM---------------M------------"},
    {14, "-----------------------------------M----------------------------"},
    {15, "-----------------------------------M----------------------------"},
    {16, "-----------------------------------M----------------------------"},
    {21, "-----------------------------------M---------------M------------"},
    {22, "-----------------------------------M----------------------------"},
    {23, "--------------------------------M--M---------------M------------"},
    {24, "---M---------------M---------------M---------------M------------"},
    {25, "---M-------------------------------M---------------M------------"},
    {26, "-------------------M---------------M----------------------------"},
    {27, "-----------------------------------M----------------------------"},
    {28, "-----------------------------------M----------------------------"},
    {29, "-----------------------------------M----------------------------"},
    {30, "-----------------------------------M----------------------------"},
    {31, "-----------------------------------M----------------------------"},
    {32, "---M---------------M------------MMMM---------------M------------"},
    {33, "---M---------------M---------------M---------------M------------"},
}};
static_assert([] {
    for (std::size_t k = 0; k < tables.size(); ++k)
        if (startLines[k].id != tables[k].id || startLines[k].starts.size() != 64)
            return false;
    return true;
}());

// Letter codes: the four bases T/U 0, C 1, A 2, G 3 (either case), the eleven IUPAC ambiguity
// codes 4 to 14, anything else 15.
constexpr unsigned otherCode = 15;
constexpr std::string_view ambiguityLetters = "RYSWKMBDHVN";

constexpr std::array<unsigned char, 256> letterCode = [] {
    std::array<unsigned char, 256> t{};
    t.fill(otherCode);
    const auto both = [&](char c, unsigned code) {
        t[static_cast<unsigned char>(c)] = static_cast<unsigned char>(code);
        t[static_cast<unsigned char>(c + 32)] = static_cast<unsigned char>(code);
    };
    both('T', 0);
    both('U', 0);
    both('C', 1);
    both('A', 2);
    both('G', 3);
    for (std::size_t k = 0; k < ambiguityLetters.size(); ++k)
        both(ambiguityLetters[k], 4 + static_cast<unsigned>(k));
    return t;
}();

// The bases each code stands for, one bit per base in the order T C A G.
// clang-format off
constexpr std::array<unsigned, 16> basesOf = {
    0b0001, 0b0010, 0b0100, 0b1000, // T C A G
    0b1100, // R: A G
    0b0011, // Y: C T
    0b1010, // S: C G
    0b0101, // W: A T
    0b1001, // K: G T
    0b0110, // M: A C
    0b1011, // B: C G T
    0b1101, // D: A G T
    0b0111, // H: A C T
    0b1110, // V: A C G
    0b1111, // N
    0,      // not a base
};
// clang-format on

constexpr std::size_t lookupSize = 16 * 16 * 16;

// The letter codes already in place for each base of a codon, so that a codon's index is two
// ORs of three loads.
template <unsigned Shift>
constexpr std::array<std::uint16_t, 256> shiftedCodes = [] {
    std::array<std::uint16_t, 256> t{};
    for (std::size_t u = 0; u < 256; ++u)
        t[u] = static_cast<std::uint16_t>(letterCode[u] << Shift);
    return t;
}();

// A table's letter for every triple of letter codes, with '*' for a stop and '?' for a codon
// it gives no single answer to.
struct Lookups {
    std::array<char, lookupSize> plain;    // only the four bases translate
    std::array<char, lookupSize> resolved; // ambiguity codes too, where all readings agree
};

void build(const CodonTable& table, Lookups& out)
{
    for (unsigned a = 0; a < 16; ++a)
        for (unsigned b = 0; b < 16; ++b)
            for (unsigned c = 0; c < 16; ++c) {
                const std::size_t at = a << 8 | b << 4 | c;
                out.plain[at] =
                    a < 4 && b < 4 && c < 4 ? table.aminoAcids[16 * a + 4 * b + c] : '?';
                char shared = 0;
                bool agree = basesOf[a] != 0 && basesOf[b] != 0 && basesOf[c] != 0;
                for (unsigned x = 0; x < 4 && agree; ++x)
                    for (unsigned y = 0; y < 4 && agree; ++y)
                        for (unsigned z = 0; z < 4 && agree; ++z) {
                            if (((basesOf[a] >> x) & (basesOf[b] >> y) & (basesOf[c] >> z) & 1) ==
                                0)
                                continue;
                            const char aa = table.aminoAcids[16 * x + 4 * y + z];
                            agree = shared == 0 || shared == aa;
                            shared = aa;
                        }
                out.resolved[at] = agree ? shared : '?';
            }
}

// The lookups of the NCBI tables are built the first time a table is used, once per process
// whatever the number of threads.
const Lookups& lookupsOf(std::size_t index)
{
    static std::array<std::once_flag, tables.size()> once;
    static std::array<Lookups, tables.size()> built;
    std::call_once(once[index], [index] { build(tables[index], built[index]); });
    return built[index];
}

} // namespace

const CodonTable* codonTable(int ncbiId)
{
    for (const CodonTable& t : tables)
        if (t.id == ncbiId)
            return &t;
    return nullptr;
}

std::span<const CodonTable> codonTables()
{
    return tables;
}

std::string_view startCodons(const CodonTable& table)
{
    for (std::size_t k = 0; k < tables.size(); ++k)
        if (&tables[k] == &table || tables[k].id == table.id)
            return startLines[k].starts;
    return "-----------------------------------M----------------------------";
}

std::string translateFrame(std::string_view cleanedDna, int offset, const CodonTable& table,
                           char stopSymbol, bool resolveAmbiguous)
{
    const auto from = static_cast<std::size_t>(std::clamp(offset, 0, 2));
    const std::size_t n = cleanedDna.size();
    const std::size_t count = n >= from + 3 ? (n - from) / 3 : 0;
    if (count == 0)
        return {};

    // A table of our own list is looked up; any other is built for this call.
    std::unique_ptr<Lookups> own;
    const Lookups* lookups = nullptr;
    const CodonTable* known = codonTable(table.id);
    if (known == &table) {
        lookups = &lookupsOf(static_cast<std::size_t>(known - tables.data()));
    } else {
        own = std::make_unique<Lookups>();
        build(table, *own);
        lookups = own.get();
    }
    const char* lut = resolveAmbiguous ? lookups->resolved.data() : lookups->plain.data();

    std::string out(count, '\0');
    const auto* in = reinterpret_cast<const unsigned char*>(cleanedDna.data()) + from;
    char* o = out.data();
    for (std::size_t k = 0; k < count; ++k, in += 3) {
        const std::size_t at = shiftedCodes<8>[in[0]] | shiftedCodes<4>[in[1]] | letterCode[in[2]];
        const char aa = lut[at];
        o[k] = aa == '*' ? stopSymbol : aa;
    }
    return out;
}

} // namespace helixor
