// ORFs of small sequences worked by hand, and of a random sequence against EMBOSS getorf 6.6
// (-find 3 -minsize 75, which leaves the stop codon out of its coordinates and its length).

#include "analysis/orfs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

namespace {

using namespace helixor;

using Span = std::tuple<std::size_t, std::size_t, int>; // start, end, frame

std::vector<Span> spans(std::string_view dna, const OrfSettings& settings, bool forwardOnly = false)
{
    std::vector<Span> out;
    for (const Orf& o : findOrfs(dna, settings))
        if (!forwardOnly || o.frame > 0)
            out.emplace_back(o.start, o.end, o.frame);
    return out;
}

OrfSettings shortOrfs(StartCodonMode mode, bool nested = false)
{
    OrfSettings s;
    s.minLengthNucleotides = 9;
    s.starts = mode;
    s.nested = nested;
    return s;
}

TEST(Orfs, EachStartModeBeginsWhereItsCodonsAre)
{
    // TAG CCC TTG AAA ATG CCC TAA GG: a stop, a codon that starts nothing, TTG (a start of the
    // standard code), ATG, and the stop that ends them all.
    const std::string dna = "TAGCCCTTGAAAATGCCCTAAGG";
    struct Case {
        StartCodonMode mode;
        bool nested;
        std::vector<Span> expected;
    };
    const std::vector<Case> cases = {
        {StartCodonMode::Atg, false, {{12, 21, 1}}},
        {StartCodonMode::Atg, true, {{12, 21, 1}}},
        {StartCodonMode::Alternative, false, {{6, 21, 1}}},
        {StartCodonMode::Alternative, true, {{6, 21, 1}, {12, 21, 1}}},
        {StartCodonMode::Any, false, {{3, 21, 1}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(spans(dna, shortOrfs(c.mode, c.nested), true), c.expected)
            << static_cast<int>(c.mode) << " nested " << c.nested;
}

TEST(Orfs, NestedStartsOnlyWhenAskedFor)
{
    const std::string dna = "ATGATGAAATAA";
    EXPECT_EQ(spans(dna, shortOrfs(StartCodonMode::Atg), true), (std::vector<Span>{{0, 12, 1}}));
    EXPECT_EQ(spans(dna, shortOrfs(StartCodonMode::Atg, true), true),
              (std::vector<Span>{{0, 12, 1}, {3, 12, 1}}));
}

TEST(Orfs, AlternativeStartsFollowTheGeneticCode)
{
    // GTG starts in the bacterial code (11), not in the standard one.
    const std::string dna = "TAGGTGAAAATGCCCTAA";
    OrfSettings s = shortOrfs(StartCodonMode::Alternative);
    EXPECT_EQ(spans(dna, s, true), (std::vector<Span>{{9, 18, 1}}));
    s.table = codonTable(11);
    EXPECT_EQ(spans(dna, s, true), (std::vector<Span>{{3, 18, 1}}));
    EXPECT_EQ(orfProtein(dna, findOrfs(dna, s).front(), *s.table), "MKMP");
    // The vertebrate mitochondrial code reads TAA as a stop and TGA as tryptophan.
    s.table = codonTable(2);
    s.starts = StartCodonMode::Atg;
    EXPECT_EQ(spans("ATGTGATGGTAA", s, true), (std::vector<Span>{{0, 12, 1}}));
}

TEST(Orfs, MinusStrandOrfHasItsStopAtTheBedStart)
{
    // The reverse complement CATGAAATAGCC holds ATG AAA TAG from its second base.
    const std::string dna = "GGCTATTTCATG";
    const std::vector<Orf> orfs = findOrfs(dna, shortOrfs(StartCodonMode::Atg));
    ASSERT_EQ(orfs.size(), 1u);
    EXPECT_EQ(orfs[0].start, 2u);
    EXPECT_EQ(orfs[0].end, 11u);
    EXPECT_EQ(orfs[0].frame, -2);
    EXPECT_EQ(orfs[0].codons(), 3u);
    EXPECT_EQ(orfBases(dna, orfs[0]), "ATGAAATAG");
    EXPECT_EQ(orfProtein(dna, orfs[0], *codonTable(1)), "MK");
}

TEST(Orfs, PartialOrfRunsToTheEndOnlyWhenAskedFor)
{
    const std::string dna = "CCATGAAACCC";
    OrfSettings s = shortOrfs(StartCodonMode::Atg);
    EXPECT_TRUE(findOrfs(dna, s).empty());
    s.partial = true;
    const std::vector<Orf> orfs = findOrfs(dna, s);
    ASSERT_EQ(orfs.size(), 1u);
    EXPECT_EQ(std::tuple(orfs[0].start, orfs[0].end, orfs[0].frame, orfs[0].hasStop),
              std::tuple(std::size_t{2}, std::size_t{11}, 3, false));
    EXPECT_EQ(orfProtein(dna, orfs[0], *codonTable(1)), "MKP");
}

TEST(Orfs, CircularOrfRunsAcrossTheOrigin)
{
    // ATG at 10, CC at the end and C at the start make CCC, then TAA.
    const std::string dna = "CTAAGGGGGGATGCC";
    OrfSettings s = shortOrfs(StartCodonMode::Atg);
    EXPECT_TRUE(findOrfs(dna, s).empty());
    s.circular = true;
    const std::vector<Orf> orfs = findOrfs(dna, s);
    ASSERT_EQ(orfs.size(), 1u);
    EXPECT_EQ(std::tuple(orfs[0].start, orfs[0].end, orfs[0].frame),
              std::tuple(std::size_t{10}, std::size_t{19}, 2));
    EXPECT_EQ(orfBases(dna, orfs[0]), "ATGCCCTAA");
    EXPECT_EQ(orfProtein(dna, orfs[0], *codonTable(1)), "MP");
}

TEST(Orfs, CircleOfNoMultipleOfThreeReadsOnAcrossTurns)
{
    // 16 bases: reading on from ATG at 0 passes the origin in another frame each turn.
    const std::string dna = "ATGCCCCCCCCCCCTA";
    OrfSettings s = shortOrfs(StartCodonMode::Atg);
    s.circular = true;
    const std::vector<Orf> orfs = findOrfs(dna, s);
    ASSERT_FALSE(orfs.empty());
    // ... CCC CTA ATG: the first turn ends in CTA A|TG, no stop; the stop TAA lies at 14-16(0).
    EXPECT_EQ(orfs.front().start, 0u);
    EXPECT_EQ(orfBases(dna, orfs.front()).substr(orfs.front().lengthNucleotides() - 3), "TAA");
}

TEST(Orfs, LettersOtherThanBasesNeitherStartNorStop)
{
    EXPECT_EQ(spans("ATGNNNTAGATG", shortOrfs(StartCodonMode::Atg), true),
              (std::vector<Span>{{0, 9, 1}}));
    EXPECT_TRUE(findOrfs("AT", OrfSettings{}).empty());
    EXPECT_EQ(spans("atgaaauaa", shortOrfs(StartCodonMode::Atg), true),
              (std::vector<Span>{{0, 9, 1}}));
}

TEST(Orfs, AgreeWithGetorfOnARandomSequence)
{
    const std::string dna =
        "GCTAAAGACAATTACATAACATACACGTCAGCACGAAACTTGTTGGCCCAGTGTGAATCGCTTAAGGGTTAAGTAAGTGTGATGCATACG"
        "CCTTTACTTGCTGTGTCCACCCCATCGGACTGGCATTTTTATTACACTCAGAAACAGAACTCGGGTAATTTTGACAGGTCACGCAGAGGC"
        "GCGCCCTCCTGAAGTGCGTGGACACTCGCTATGAATCTCTGATTTACCCACTCTGCCAAACTCCAGCGCGGTCAGTTCCATCACCCTAAG"
        "TAACCGAATAATGCGTTCGCTCTATTGACTACGACGCGCTCATTCCCTTGTCGGAGAGTTATGGAACAAGGACGCTGTCTGAGACTAGAA"
        "GACAGATAGTGCACACGACCGGCGTCGGAGAAACTCTATTTGCCGCCTGACAAGTCAATGCGATCCGTAGGGGCAGCGCAGTATGCCAAG"
        "ACTATAGGCACTGTCGCATCACAAACGATTAACTGATAAATGAGCCCTTTATGACACGGGCATATGACTGGTTTACGATAGTATGTCCAA"
        "CGGCGAGCTTTACATTTGCTGTGAGAGGTACAGGGATTAGTGAGAAGCCGTGCGTATCAATTCGTACCTTGGGGGTCGTTACCACTCTGT"
        "TCCCACGAGCGGCATTTCTGGATGGCCAGCTTTTGACATTTAATTTCACCCATAAACCAGCGTAAAGCTGCAAGTGGCTCCATGAACTTA"
        "GCTGCTAGTGTCAGACTCGCCTCGGATCCTTACTACACTAACTTGAACGCCTAGTGGTCAAAGAGTACTGGTAATCGTCGGTATCTATAT"
        "AAGCAGGGGAGGGGAAACATTTGTTCTCAGCCGGTGACTCCTAATGCTAAGACATTTCCCTTCAGGGGGGGCTCCCCCGCGATGCCATA"
        "A";
    OrfSettings s;
    s.minLengthNucleotides = 78; // getorf's 75 without the stop
    // getorf: [82 - 189], [501 - 692], reverse [713 - 600] and [261 - 172], stops left out.
    std::vector<std::pair<std::size_t, std::size_t>> got;
    for (const Orf& o : findOrfs(dna, s))
        got.emplace_back(o.start, o.end);
    const std::vector<std::pair<std::size_t, std::size_t>> expected = {
        {81, 192}, {168, 261}, {500, 695}, {596, 713}};
    EXPECT_EQ(got, expected);
}

} // namespace
