// Worked values checked once against Biopython 1.80's Bio.Restriction (REBASE 205), whose
// search() gives the 1-based first base after each top-strand cut. Where we differ it is
// said at the case: a cut whose bottom-strand half lies past the end of a linear sequence
// is not made here (nothing comes apart), while Biopython only looks at the top strand.

#include "analysis/digest.h"
#include "analysis/enzymes.h"
#include "analysis/restrictionsearch.h"
#include "analysis/restrictiontext.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace helixor::analysis {
namespace {

const Enzyme& enzyme(const char* name)
{
    const Enzyme* e = findEnzyme(rebaseEnzymes(), name);
    EXPECT_NE(e, nullptr) << name;
    return *e;
}

RestrictionSearch searchFor(std::initializer_list<const char*> names)
{
    std::vector<const Enzyme*> list;
    for (const char* n : names)
        list.push_back(&enzyme(n));
    return RestrictionSearch(std::move(list));
}

struct Found {
    std::string enzyme;
    std::uint64_t siteStart;
    std::uint64_t siteEnd;
    char strand;
    std::uint64_t top;
    std::uint64_t bottom;
    friend bool operator==(const Found&, const Found&) = default;
};

void PrintTo(const Found& f, std::ostream* os)
{
    *os << f.enzyme << " site " << f.siteStart << "-" << f.siteEnd << " " << f.strand << " cut "
        << f.top << "/" << f.bottom;
}

std::vector<Found> found(const RestrictionSearch& search, const std::string& seq,
                         Topology topology = Topology::Linear)
{
    const RestrictionResult r = search.run(siteLetters(seq), topology);
    std::vector<Found> out;
    for (const Cut& c : r.cuts) {
        const CutPlace p = search.place(c, r.length, topology);
        out.push_back(Found{search.enzymes()[c.enzyme]->name, p.siteStart, p.siteEnd,
                            c.reverse ? '-' : '+', p.top, p.bottom});
    }
    return out;
}

TEST(EnzymeTable, BuiltInTableHoldsRebase205)
{
    const std::vector<Enzyme>& all = rebaseEnzymes();
    EXPECT_EQ(all.size(), 1064u);
    EXPECT_EQ(std::count_if(all.begin(), all.end(), [](const Enzyme& e) { return e.sold(); }), 623);
    EXPECT_NE(rebaseCitation().find("release 205"), std::string::npos);
    EXPECT_NE(rebaseCitation().find("Nucleic Acids Res."), std::string::npos);
    EXPECT_EQ(findEnzyme(all, "ecori"), findEnzyme(all, "EcoRI"));
    EXPECT_EQ(findEnzyme(all, "EcoRJ"), nullptr);
    const Enzyme& bae = enzyme("BaeI");
    EXPECT_EQ(bae.site, "ACNNNNGTAYC");
    EXPECT_EQ(bae.cuts, (std::vector<CutPair>{{-10, -15}, {23, 18}}));
}

TEST(EnzymeTable, MarkedSitesAreWrittenAsRebaseWritesThem)
{
    const std::pair<const char*, const char*> cases[] = {
        {"EcoRI", "G^AATTC"},   {"BsaI", "GGTCTC(1/5)"},  {"BaeI", "(10/15)ACNNNNGTAYC(12/7)"},
        {"BsiHKAI", "GWGCW^C"}, {"BglI", "GCCNNNN^NGGC"}, {"TspRI", "CASTG(2/-7)"},
        {"SmaI", "CCC^GGG"},    {"Aba13301I", "GCAAAC"},
    };
    for (const auto& [name, marked] : cases)
        EXPECT_EQ(markedSite(enzyme(name)), marked) << name;
}

TEST(EnzymeTable, BadLinesAreNamed)
{
    const std::pair<const char*, const char*> cases[] = {
        {"EcoRI\tGAATTC\t1\t5\t\n", "line 1: expected 7"},
        {"# c\nFoo\tGAXTC\t1\t5\t\t\tN\n", "line 2: the site of Foo holds 'X'"},
        {"Foo\tGATC\tone\t5\t\t\tN\n", "line 1: the cut of Foo"},
        {"Foo\tGATC\t\t\t1\t3\tN\n", "second cut but no first"},
    };
    for (const auto& [text, message] : cases) {
        try {
            parseEnzymeTable(text);
            ADD_FAILURE() << text;
        } catch (const EnzymeTableError& e) {
            EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
        }
    }
    const std::vector<Enzyme> ok = parseEnzymeTable("# comment\r\nFoo\tgatc\t0\t4\t\t\t\r\n");
    ASSERT_EQ(ok.size(), 1u);
    EXPECT_EQ(ok[0].site, "GATC");
    EXPECT_FALSE(ok[0].sold());
}

TEST(RestrictionSearch, PalindromicSiteIsFoundOnceWithItsCutsOnBothStrands)
{
    // Biopython: EcoRI.search -> [4]
    EXPECT_EQ(found(searchFor({"EcoRI"}), "AAGAATTCTT"),
              (std::vector<Found>{{"EcoRI", 2, 8, '+', 3, 7}}));
}

TEST(RestrictionSearch, NonPalindromicSiteIsFoundOnEitherStrand)
{
    const RestrictionSearch bsa = searchFor({"BsaI"});
    // Biopython: [10] and [4]
    EXPECT_EQ(found(bsa, "TTGGTCTCAAAAAAAA"), (std::vector<Found>{{"BsaI", 2, 8, '+', 9, 13}}));
    EXPECT_EQ(found(bsa, "AAAAAAAAGAGACCTT"), (std::vector<Found>{{"BsaI", 8, 14, '-', 3, 7}}));
}

TEST(RestrictionSearch, AmbiguousSiteMatchesEachBaseOfItsCodesAndNoNInTheSequence)
{
    // GTGCAC and GAGCTC are BsiHKAI sites (W is A or T), GCGCGC is not, and GAGCNC is not
    // either: the N of the sequence could be anything. Biopython: [6, 14]
    EXPECT_EQ(found(searchFor({"BsiHKAI"}), "GTGCACAAGAGCTCAAGCGCGCAAGAGCNCAAGTGCAT"),
              (std::vector<Found>{{"BsiHKAI", 0, 6, '+', 5, 1}, {"BsiHKAI", 8, 14, '+', 13, 9}}));
    EXPECT_EQ(found(searchFor({"BsiHKAI"}), "gtgcac"),
              (std::vector<Found>{{"BsiHKAI", 0, 6, '+', 5, 1}}));
}

TEST(RestrictionSearch, CutOutsideTheSiteIsMadeOnlyWhenBothStrandsAreCutInsideALinearSequence)
{
    const RestrictionSearch bsa = searchFor({"BsaI"});
    // The top-strand cut falls at the very end (after base 11 of 11): nothing is cut
    // (Biopython: []).
    EXPECT_TRUE(found(bsa, "AAAAGGTCTCA").empty());
    // The top strand is cut after base 11 of 13 but the bottom strand would be cut past the
    // end, after base 15: no cut here (Biopython reports [12], from the top strand alone).
    EXPECT_TRUE(found(bsa, "AAAAGGTCTCAAA").empty());
    EXPECT_TRUE(found(bsa, "AAAAGGTCTCAAAAA").empty());
    // One base more and the bottom-strand cut lies inside: Biopython [12].
    EXPECT_EQ(found(bsa, "AAAAGGTCTCAAAAAA"), (std::vector<Found>{{"BsaI", 4, 10, '+', 11, 15}}));
    // On the bottom strand, a cut before the start is not made either.
    EXPECT_TRUE(found(bsa, "GAGACCAAA").empty());
}

TEST(RestrictionSearch, CutMadeBySitesOnBothStrandsIsOneCut)
{
    // GGTCTC at 4 and GAGACC at 16 both cut after base 11 on the top strand and after 15 on
    // the bottom one (Biopython lists position 12 twice).
    EXPECT_EQ(found(searchFor({"BsaI"}), "AAAAGGTCTCAAAAAAGAGACCAAAA"),
              (std::vector<Found>{{"BsaI", 4, 10, '+', 11, 15}}));
}

TEST(RestrictionSearch, PalindromeThatCutsOnOneSideIsReadFromBothStrands)
{
    // SgeI, CNNG(9/13): CATG reads CNNG on both strands, and each reading cuts on its own side
    // (EMBOSS restrict reports both; Biopython only the first, [34]).
    EXPECT_EQ(found(searchFor({"SgeI"}), std::string(20, 'T') + "CATG" + std::string(20, 'T')),
              (std::vector<Found>{{"SgeI", 20, 24, '-', 7, 11}, {"SgeI", 20, 24, '+', 33, 37}}));
}

TEST(RestrictionSearch, EnzymeThatCutsTwiceGivesBothCuts)
{
    // BaeI (10/15)ACNNNNGTAYC(12/7); Biopython: [11, 44]
    const std::string seq = std::string(20, 'T') + "ACGGCCGTACC" + std::string(20, 'T');
    EXPECT_EQ(found(searchFor({"BaeI"}), seq),
              (std::vector<Found>{{"BaeI", 20, 31, '+', 10, 5}, {"BaeI", 20, 31, '+', 43, 38}}));
    // Near the start only the second cut is made.
    EXPECT_EQ(found(searchFor({"BaeI"}), "TTACGGCCGTACC" + std::string(20, 'T')),
              (std::vector<Found>{{"BaeI", 2, 13, '+', 25, 20}}));
}

TEST(RestrictionSearch, CircularSequenceHasItsSitesAndCutsAcrossTheOriginOnce)
{
    // EcoRI's site GA|ATTC over the origin: Biopython (linear=False) [12].
    EXPECT_EQ(found(searchFor({"EcoRI"}), "ATTCAAAAAAGA", Topology::Circular),
              (std::vector<Found>{{"EcoRI", 10, 16, '+', 11, 3}}));
    EXPECT_TRUE(found(searchFor({"EcoRI"}), "ATTCAAAAAAGA").empty());
    const RestrictionSearch bsa = searchFor({"BsaI"});
    // A site over the origin (Biopython [5]) and a site before it whose cut falls on the
    // origin (Biopython [1]).
    EXPECT_EQ(found(bsa, "CTCAAAAAAAAAAAGGT", Topology::Circular),
              (std::vector<Found>{{"BsaI", 14, 20, '+', 4, 8}}));
    EXPECT_EQ(found(bsa, "AAAAAAAAAGGTCTCA", Topology::Circular),
              (std::vector<Found>{{"BsaI", 9, 15, '+', 0, 4}}));
    // A whole circle of one site's repeats: each site once, no site counted twice at the seam.
    EXPECT_EQ(found(searchFor({"EcoRI"}), "GAATTCGAATTC", Topology::Circular).size(), 2u);
    // A site longer than the circle is not found in it going round twice.
    EXPECT_TRUE(found(searchFor({"BsaI"}), "GGTCT", Topology::Circular).empty());
}

TEST(RestrictionSearch, CountsEveryCutButKeepsOnlyThoseOfEnzymesUnderTheLimit)
{
    const RestrictionSearch search = searchFor({"EcoRI", "BamHI"});
    const std::string seq = "AAGAATTCAAGGATCCAAGAATTCAA";
    const RestrictionResult r = search.run(siteLetters(seq), Topology::Linear, 1);
    EXPECT_EQ(r.counts, (std::vector<std::uint64_t>{2, 1}));
    ASSERT_EQ(r.cuts.size(), 1u);
    EXPECT_EQ(r.cuts[0].enzyme, 1u);
}

// Every sold enzyme on random sequences with some N, against a plain site-by-site check.
TEST(RestrictionSearch, OnePassFindsWhatASiteBySiteCheckFinds)
{
    std::vector<const Enzyme*> sold;
    for (const Enzyme& e : rebaseEnzymes())
        if (e.sold())
            sold.push_back(&e);
    const RestrictionSearch search(sold);
    std::mt19937 random(22);
    for (const Topology topology : {Topology::Linear, Topology::Circular}) {
        for (const std::size_t length : {1u, 7u, 300u, 5000u}) {
            std::string seq;
            for (std::size_t i = 0; i < length; ++i)
                seq += "ACGTACGTACGTACGTN"[random() % 17];
            const std::vector<std::uint8_t> letters = siteLetters(seq);
            const RestrictionResult r = search.run(letters, topology);
            std::vector<std::uint64_t> expected(sold.size(), 0);
            // A cut that two sites make is one cut.
            std::set<std::tuple<std::size_t, std::int64_t, std::int64_t>> cuts;
            const std::uint64_t n = length;
            for (std::size_t e = 0; e < sold.size(); ++e) {
                const std::string& site = sold[e]->site;
                const std::string rc = reverseComplementSite(site);
                const auto matches = [&](const std::string& s, std::uint64_t at) {
                    if (s.size() > n || (topology == Topology::Linear && at + s.size() > n))
                        return false;
                    // The codes that stand for A, C, G and T.
                    static const std::string forBase[4] = {"ARWMDHVN", "CYSMBHVN", "GRSKBDVN",
                                                           "TYWKBDHN"};
                    for (std::size_t i = 0; i < s.size(); ++i) {
                        const std::uint8_t l = letters[(at + i) % n];
                        const int b = l == 1 ? 0 : l == 2 ? 1 : l == 4 ? 2 : l == 8 ? 3 : -1;
                        if (b < 0 || forBase[b].find(s[i]) == std::string::npos)
                            return false;
                    }
                    return true;
                };
                for (std::uint64_t at = 0; at < n; ++at) {
                    // Both readings of a palindrome; the set keeps a cut they share once.
                    for (int strand = 0; strand < 2; ++strand) {
                        if (!matches(strand == 0 ? site : rc, at))
                            continue;
                        for (const CutPair& c : sold[e]->cuts) {
                            const auto sz = static_cast<std::int64_t>(site.size());
                            const std::int64_t top = static_cast<std::int64_t>(at) +
                                                     (strand == 0 ? c.top : sz - c.bottom);
                            const std::int64_t bottom = static_cast<std::int64_t>(at) +
                                                        (strand == 0 ? c.bottom : sz - c.top);
                            const auto sn = static_cast<std::int64_t>(n);
                            if (topology == Topology::Circular)
                                cuts.emplace(e, ((top % sn) + sn) % sn, ((bottom % sn) + sn) % sn);
                            else if (top > 0 && top < sn && bottom > 0 && bottom < sn)
                                cuts.emplace(e, top, bottom);
                        }
                    }
                }
            }
            for (const auto& cut : cuts)
                ++expected[std::get<0>(cut)];
            EXPECT_EQ(r.counts, expected) << length;
            EXPECT_TRUE(std::is_sorted(r.cuts.begin(), r.cuts.end(),
                                       [](const Cut& a, const Cut& b) { return a.top < b.top; }));
        }
    }
}

// An enzyme leaves the search once it has cut more often than the limit; on a sequence long
// enough for that to happen often, the enzymes kept and their cuts are those of the full run.
TEST(RestrictionSearch, LimitedRunKeepsWhatTheFullRunHasUnderTheLimit)
{
    std::vector<const Enzyme*> all;
    for (const Enzyme& e : rebaseEnzymes())
        all.push_back(&e);
    const RestrictionSearch search(all);
    std::mt19937 random(7);
    std::string seq;
    for (std::size_t i = 0; i < 400000; ++i)
        seq += "ACGT"[random() % 4];
    for (const Topology topology : {Topology::Linear, Topology::Circular}) {
        const RestrictionResult full = search.run(siteLetters(seq), topology);
        for (const std::uint64_t limit : {0u, 2u, 40u}) {
            const RestrictionResult limited = search.run(siteLetters(seq), topology, limit);
            std::vector<Cut> expected;
            for (const Cut& c : full.cuts)
                if (full.counts[c.enzyme] <= limit)
                    expected.push_back(c);
            ASSERT_EQ(limited.cuts.size(), expected.size()) << limit;
            for (std::size_t i = 0; i < expected.size(); ++i) {
                EXPECT_EQ(limited.cuts[i].top, expected[i].top);
                EXPECT_EQ(limited.cuts[i].enzyme, expected[i].enzyme);
            }
            for (std::size_t e = 0; e < all.size(); ++e)
                EXPECT_EQ(limited.counts[e], std::min(full.counts[e], limit + 1)) << all[e]->name;
        }
    }
}

const std::string digestSequence = "AAAAAGAATTCAAAAAAAAAAGGATCCAAAAAAAAAAAAAAAAAAAAGAATTCAAAAAAA";

TEST(Digest, LinearAndCircularSequencesWithTwoEnzymes)
{
    // Biopython: EcoRI.search -> [7, 49], BamHI.search -> [23]; EcoRI.catalyse alone gives
    // pieces of 6, 42 and 12.
    const RestrictionSearch search = searchFor({"BamHI", "EcoRI"});
    const std::vector<std::uint8_t> letters = siteLetters(digestSequence);
    std::string linear;
    appendDigestTsv(linear, "p", search, digest(search.run(letters, Topology::Linear)), 60);
    EXPECT_EQ(linear, "p\t1\t6\t6\t-\tEcoRI\n"
                      "p\t7\t22\t16\tEcoRI\tBamHI\n"
                      "p\t23\t48\t26\tBamHI\tEcoRI\n"
                      "p\t49\t60\t12\tEcoRI\t-\n");
    std::string circular;
    appendDigestTsv(circular, "p", search, digest(search.run(letters, Topology::Circular)), 60);
    EXPECT_EQ(circular, "p\t7\t22\t16\tEcoRI\tBamHI\n"
                        "p\t23\t48\t26\tBamHI\tEcoRI\n"
                        "p\t49\t6\t18\tEcoRI\tEcoRI\n");
}

TEST(Digest, UncutOrOnceCutSequences)
{
    const RestrictionSearch search = searchFor({"BamHI"});
    const std::vector<Fragment> none =
        digest(search.run(siteLetters("AAAAAAAA"), Topology::Circular));
    ASSERT_EQ(none.size(), 1u);
    EXPECT_EQ(none[0].length, 8u);
    EXPECT_TRUE(none[0].leftEnzymes.empty());
    const std::vector<Fragment> once =
        digest(search.run(siteLetters("ATCCAAAAGG"), Topology::Circular));
    ASSERT_EQ(once.size(), 1u);
    EXPECT_EQ(fragmentFirst(once[0]), 10u);
    EXPECT_EQ(fragmentLast(once[0], 10), 9u);
    EXPECT_EQ(once[0].length, 10u);
    EXPECT_TRUE(digest(search.run(siteLetters(""), Topology::Linear)).empty());
}

TEST(RestrictionText, TsvAndBedLines)
{
    const RestrictionSearch search = searchFor({"BaeI", "BamHI", "BsaI", "EcoRI", "NotI"});
    const std::string seq = "AAAAAGAATTCAAAAGAGACCAAAAAAGGATCCAAAAAAAAAAAAAAAAAAGAATTCAAAAAAA";
    const RestrictionResult r = search.run(siteLetters(seq), Topology::Linear);
    std::string tsv;
    appendRestrictTsv(tsv, "s1", search, r, passingEnzymes(search, r, EnzymeFilter{}));
    EXPECT_EQ(tsv, "s1\tBamHI\tG^GATCC\t1\t29\n"
                   "s1\tBsaI\tGGTCTC(1/5)\t1\t11\n"
                   "s1\tEcoRI\tG^AATTC\t2\t7,53\n");
    std::string bed;
    appendRestrictBed(bed, "s1", search, r,
                      passingEnzymes(search, r, EnzymeFilter{0, SIZE_MAX, 1, 1}));
    EXPECT_EQ(bed, "s1\t15\t21\tBsaI\t0\t-\t10\t14\n"
                   "s1\t27\t33\tBamHI\t0\t+\t28\t32\n");
    std::string all;
    appendRestrictTsv(all, "s1", search, r,
                      passingEnzymes(search, r, EnzymeFilter{8, SIZE_MAX, 0}));
    EXPECT_EQ(all, "s1\tBaeI\t(10/15)ACNNNNGTAYC(12/7)\t0\t\n"
                   "s1\tNotI\tGC^GGCCGC\t0\t\n");
}

TEST(RestrictionText, LettersCountCharactersAndSkipLineBreaks)
{
    EXPECT_EQ(std::string("aé-GAATTC").size(), 10u);
    EXPECT_EQ(siteLetters(std::string("aé-GAATTC")).size(), 9u);
    const std::u16string text = u"GA\r\nAT\r\nTC";
    EXPECT_EQ(siteLetters(text), siteLetters(std::string("GAATTC")));
    EXPECT_EQ(textOffsetOfLetter(text, 2), 4u);
    EXPECT_EQ(textOffsetOfLetter(text, 6), text.size());
}

} // namespace
} // namespace helixor::analysis
