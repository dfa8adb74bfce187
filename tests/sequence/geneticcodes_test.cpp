/*
 * Tests the numbered codon tables reached through codonTable and codonTables, and the byte-string
 * translateFrame that reads them. The set of ids and each table's differences from table 1 are
 * written out by hand and compared codon by codon. Table 1 is then tied to the u16 TranslateFrame
 * over every combination of a small alphabet and over random texts. Worked cases cover zero-based
 * and out-of-range offsets, the stop symbol, and ambiguity codes, which resolve only when every
 * base they stand for gives the same amino acid.
 */
#include "sequence/geneticcode.h"
#include "sequence/geneticcodes.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <string>

namespace {

using helixor::codonTable;
using helixor::CodonTable;
using helixor::translateFrame;

std::string narrow(std::u16string_view s)
{
    return std::string(s.begin(), s.end());
}

// Table index with T, C, A, G as base order and the first base most significant, so "TGG" is 16*0
// + 4*3 + 3 = 15. Only codons made of these four letters are passed here.
std::size_t indexOf(std::string_view codon)
{
    const std::string_view order = "TCAG";
    return 16 * order.find(codon[0]) + 4 * order.find(codon[1]) + order.find(codon[2]);
}

// A missing table records a non-fatal failure that names the id.
const CodonTable& table(int id)
{
    const CodonTable* t = codonTable(id);
    EXPECT_NE(t, nullptr) << id;
    return *t;
}

TEST(GeneticCodes, ExactlyTheNcbiNumbers)
{
    std::set<int> expected = {1, 2, 3, 4, 5, 6, 9, 10, 11, 12, 13, 14, 15, 16};
    for (int id = 21; id <= 33; ++id)
        expected.insert(id);
    // The scan runs past both ends of the known ids and through their gaps, so every id outside
    // the expected set must give nullptr.
    for (int id = -1; id <= 40; ++id) {
        const CodonTable* t = codonTable(id);
        EXPECT_EQ(t != nullptr, expected.count(id) == 1) << id;
        if (t != nullptr) {
            EXPECT_EQ(t->id, id);
            EXPECT_FALSE(t->name.empty());
        }
    }
    // codonTables() may hold no entry beyond the ids that codonTable finds.
    EXPECT_EQ(helixor::codonTables().size(), expected.size());
    EXPECT_EQ(table(1).name, "Standard");
}

// Each table as its differences from the standard code, as the NCBI lists them.
TEST(GeneticCodes, EachTableDiffersFromTheStandardCodeExactlyWhereKnown)
{
    const std::map<int, std::map<std::string, char>> differences = {
        {1, {}},
        {2, {{"AGA", '*'}, {"AGG", '*'}, {"ATA", 'M'}, {"TGA", 'W'}}},
        {3, {{"ATA", 'M'}, {"CTT", 'T'}, {"CTC", 'T'}, {"CTA", 'T'}, {"CTG", 'T'}, {"TGA", 'W'}}},
        {4, {{"TGA", 'W'}}},
        {5, {{"AGA", 'S'}, {"AGG", 'S'}, {"ATA", 'M'}, {"TGA", 'W'}}},
        {6, {{"TAA", 'Q'}, {"TAG", 'Q'}}},
        {9, {{"AAA", 'N'}, {"AGA", 'S'}, {"AGG", 'S'}, {"TGA", 'W'}}},
        {10, {{"TGA", 'C'}}},
        {11, {}},
        {12, {{"CTG", 'S'}}},
        {13, {{"AGA", 'G'}, {"AGG", 'G'}, {"ATA", 'M'}, {"TGA", 'W'}}},
        {14, {{"AAA", 'N'}, {"AGA", 'S'}, {"AGG", 'S'}, {"TAA", 'Y'}, {"TGA", 'W'}}},
        {15, {{"TAG", 'Q'}}},
        {16, {{"TAG", 'L'}}},
        {21, {{"AAA", 'N'}, {"AGA", 'S'}, {"AGG", 'S'}, {"ATA", 'M'}, {"TGA", 'W'}}},
        {22, {{"TCA", '*'}, {"TAG", 'L'}}},
        {23, {{"TTA", '*'}}},
        {24, {{"AGA", 'S'}, {"AGG", 'K'}, {"TGA", 'W'}}},
        {25, {{"TGA", 'G'}}},
        {26, {{"CTG", 'A'}}},
        {27, {{"TAA", 'Q'}, {"TAG", 'Q'}, {"TGA", 'W'}}},
        {28, {{"TAA", 'Q'}, {"TAG", 'Q'}, {"TGA", 'W'}}},
        {29, {{"TAA", 'Y'}, {"TAG", 'Y'}}},
        {30, {{"TAA", 'E'}, {"TAG", 'E'}}},
        {31, {{"TAA", 'E'}, {"TAG", 'E'}, {"TGA", 'W'}}},
        {32, {{"TAG", 'W'}}},
        {33, {{"AAA", 'K'}, {"AGA", 'S'}, {"AGG", 'K'}, {"TAA", 'Y'}, {"TGA", 'W'}}},
    };
    // The map must name every table, so none escapes the per-codon comparison below.
    ASSERT_EQ(differences.size(), helixor::codonTables().size());
    const std::string_view bases = "TCAG";
    for (const auto& [id, changed] : differences) {
        const CodonTable& t = table(id);
        for (char a : bases)
            for (char b : bases)
                for (char c : bases) {
                    const std::string codon = {a, b, c};
                    const auto it = changed.find(codon);
                    const char standard = table(1).aminoAcids[indexOf(codon)];
                    // A codon absent from a table's map must keep table 1's amino acid. So table
                    // 2's "TGA" must read 'W', while every codon it does not list falls back to
                    // table 1.
                    const char expected = it != changed.end() ? it->second : standard;
                    EXPECT_EQ(t.aminoAcids[indexOf(codon)], expected)
                        << "table " << id << " codon " << codon;
                    // The worked codon translates through translateFrame too, stop as '*'.
                    EXPECT_EQ(translateFrame(codon, 0, t, '*'), std::string(1, expected))
                        << "table " << id << " codon " << codon;
                }
    }
}

// The standard code of the program, by the compact TranslateFrame.
TEST(GeneticCodes, TableOneEqualsTranslateFrameOnEveryCodon)
{
    // No terminating zero is iterated here, so all 13 letters combine into 2197 codons.
    const std::string letters = "ACGTUacgtuNR-";
    for (char a : letters)
        for (char b : letters)
            for (char c : letters) {
                const std::string codon = {a, b, c};
                const std::u16string wide(codon.begin(), codon.end());
                // translateFrame is called without a stop symbol, so its output must equal what
                // TranslateFrame writes, stops included.
                EXPECT_EQ(translateFrame(codon, 0, table(1)),
                          narrow(helixor::TranslateFrame(wide, 1, false)))
                    << codon;
            }
}

TEST(GeneticCodes, TableOneEqualsTranslateFrameOnRandomText)
{
    std::mt19937 rng(11);
    const std::string_view letters = "ACGTUacgtuNRYn-*x ";
    for (std::size_t n : {0, 1, 2, 3, 4, 5, 100, 1001, 100000}) {
        std::string text(n, ' ');
        for (char& ch : text)
            ch = letters[rng() % (rng() % 2 == 0 ? 4 : letters.size())];
        const std::u16string wide(text.begin(), text.end());
        // Offsets 0, 1 and 2 correspond to frames 1, 2 and 3.
        for (int offset = 0; offset < 3; ++offset)
            EXPECT_EQ(translateFrame(text, offset, table(1)),
                      narrow(helixor::TranslateFrame(wide, offset + 1, false)))
                << n << " bases, offset " << offset;
    }
}

TEST(GeneticCodes, FramesStopSymbolAndAmbiguityCodes)
{
    struct Case {
        std::string dna;
        int offset;
        int table;
        char stop;
        bool resolve;
        std::string protein;
    };
    // Offset 7 gives the same protein as offset 2, and -4 the same as 0. With resolve off, GCN
    // stays '?'. With resolve on, GCN turns into A because every base N stands for gives A, while
    // GCx stays '?' and NNN gives '?' because its expansions disagree.
    const Case cases[] = {
        {"ATGGCCATTGTA", 0, 1, '-', false, "MAIV"},
        {"ATGGCCATTGTA", 1, 1, '-', false, "WPL"},
        {"ATGGCCATTGTA", 2, 1, '-', false, "GHC"},
        {"ATGGCCATTGTA", 7, 1, '-', false, "GHC"}, // taken as 2
        {"ATGGCCATTGTA", -4, 1, '-', false, "MAIV"},
        {"ATGTAA", 0, 1, '*', false, "M*"},
        {"ATGTAATGA", 0, 2, 'X', false, "MXW"},
        {"augtga", 0, 2, '-', false, "MW"},
        {"AT", 0, 1, '-', false, ""},
        {"GCNGCN", 0, 1, '-', false, "??"},
        {"GCNgcnGCx", 0, 1, '-', true, "AA?"},
        {"TARTRA", 0, 1, '-', true, "--"}, // TAA/TAG and TAA/TGA are all stops
        {"TRA", 0, 2, '-', true, "?"},     // TGA is W in table 2
        {"YTGMGR", 0, 1, '-', true, "LR"},
        {"MGR", 0, 2, '-', true, "?"}, // AGR stops in table 2, CGR is R
        {"ATHATH", 0, 1, '-', true, "II"},
        {"ATH", 0, 2, '-', true, "?"}, // ATA is M in table 2
        {"NNNATG", 0, 1, '-', true, "?M"},
        {"AGA", 0, 2, '-', true, "-"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(translateFrame(c.dna, c.offset, table(c.table), c.stop, c.resolve), c.protein)
            << c.dna << " offset " << c.offset << " table " << c.table;
}

TEST(GeneticCodes, ATableOfTheCallersOwnIsUsedAsGiven)
{
    // A changed copy of table 1 shows that translateFrame reads exactly the table it is handed.
    // TGG now gives X, and TGR gives '?' because TGA is a stop while TGG is X. Table 1 itself
    // still gives W.
    CodonTable mine = table(1);
    mine.aminoAcids[indexOf("TGG")] = 'X';
    EXPECT_EQ(translateFrame("TGGTGR", 0, mine, '-', true), "X?");
    EXPECT_EQ(translateFrame("TGG", 0, table(1)), "W");
}

} // namespace
