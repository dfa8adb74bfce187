// Locations carried through edits, mirrors and clean-ups, written as the location texts a
// file holds (1-based) so that each case reads as the feature table would show it.

#include "annotation/commandtraits.h"
#include "annotation/featuremap.h"
#include "seqio/location.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using helixor::KeptStretch;
using helixor::annotation::afterEdit;
using helixor::annotation::Edit;
using helixor::annotation::filtered;
using helixor::annotation::flipped;
using helixor::seqio::Feature;
using helixor::seqio::formatLocation;
using helixor::seqio::Location;
using helixor::seqio::parseLocation;
using helixor::seqio::partsOf;
using helixor::seqio::Topology;

constexpr Topology linear = Topology::Linear;
constexpr Topology circular = Topology::Circular;
constexpr const char* dropped = "(dropped)";

std::string text(const std::optional<Location>& l)
{
    return l ? formatLocation(*l) : std::string(dropped);
}

struct EditCase {
    const char* before;
    Edit edit; // position, removed, inserted
    Topology topology;
    const char* after;
};

TEST(AfterEdit, ShiftsWhatLiesAfterAndStretchesOrShrinksWhatItTouches)
{
    // On a sequence of 100 bases; 11..20 is [10,20).
    const EditCase cases[] = {
        // Insertions at each edge of a range: before its start it moves, at its end it stays,
        // inside it stretches.
        {"11..20", {5, 0, 5}, linear, "16..25"},
        {"11..20", {10, 0, 5}, linear, "16..25"},
        {"11..20", {15, 0, 5}, linear, "11..25"},
        {"11..20", {19, 0, 5}, linear, "11..25"},
        {"11..20", {20, 0, 5}, linear, "11..20"},
        {"11..20", {30, 0, 5}, linear, "11..20"},
        {"15", {14, 0, 5}, linear, "20"},
        {"15", {15, 0, 5}, linear, "15"},
        // Deletions inside, over one edge, over the whole.
        {"11..20", {12, 3, 0}, linear, "11..17"},
        {"11..20", {5, 7, 0}, linear, "6..13"},
        {"11..20", {15, 10, 0}, linear, "11..15"},
        {"11..20", {0, 5, 0}, linear, "6..15"},
        {"11..20", {10, 10, 0}, linear, dropped},
        {"11..20", {5, 20, 0}, linear, dropped},
        {"11..20", {20, 5, 0}, linear, "11..20"},
        // A replacement is the deletion, then the insertion at its position.
        {"11..20", {12, 3, 5}, linear, "11..22"},
        {"11..20", {10, 10, 4}, linear, dropped},
        {"11..20", {15, 5, 2}, linear, "11..15"},
        {"11..20", {8, 4, 1}, linear, "10..17"},
        // Partial marks stay with their ends; a range narrowed to one base stays a range.
        {"<11..>20", {15, 0, 5}, linear, "<11..>25"},
        {"11..20", {11, 9, 0}, linear, "11..11"},
        // A base somewhere within a range becomes that base when one is left.
        {"11.20", {11, 9, 0}, linear, "11"},
        // Parts of a join go each their way; a join left with one part is that part.
        {"join(11..20,31..40)", {15, 0, 5}, linear, "join(11..25,36..45)"},
        {"join(11..20,31..40)", {20, 5, 0}, linear, "join(11..20,26..35)"},
        {"join(11..20,31..40)", {10, 10, 0}, linear, "21..30"},
        {"complement(join(11..20,31..40))", {30, 10, 0}, linear, "complement(11..20)"},
        {"order(11..20,31..40)", {0, 0, 1}, linear, "order(12..21,32..41)"},
        // A site keeps the base on its left; it goes with a deletion across it, and at an end
        // of a linear record it can no longer be written.
        {"20^21", {20, 0, 5}, linear, "20^21"},
        {"20^21", {19, 0, 5}, linear, "25^26"},
        {"20^21", {19, 1, 0}, linear, "19^20"},
        {"20^21", {20, 1, 0}, linear, "20^21"},
        {"20^21", {18, 3, 0}, linear, dropped},
        {"1^2", {0, 1, 0}, linear, dropped},
        {"99^100", {99, 1, 0}, linear, dropped},
        {"99^100", {99, 1, 0}, circular, "99^1"},
        {"100^1", {50, 0, 5}, circular, "105^1"},
        // Parts on another entry never move; a feature left with only those is dropped.
        {"join(J00194.1:100..202,11..20)", {0, 0, 5}, linear, "join(J00194.1:100..202,16..25)"},
        {"join(J00194.1:100..202,11..20)", {10, 10, 0}, linear, dropped},
        {"J00194.1:100..202", {0, 50, 0}, linear, "J00194.1:100..202"},
        // Across the origin of a circular record, the ends of the sequence lie inside the
        // feature; on a linear record they are its ends.
        {"join(91..100,1..10)", {100, 0, 5}, circular, "join(91..105,1..10)"},
        {"join(91..100,1..10)", {0, 0, 5}, circular, "join(96..105,1..15)"},
        {"join(91..100,1..10)", {100, 0, 5}, linear, "join(91..100,1..10)"},
        {"join(91..100,1..10)", {0, 0, 5}, linear, "join(96..105,6..15)"},
        {"complement(join(91..100,1..10))",
         {100, 0, 5},
         circular,
         "complement(join(91..105,1..10))"},
        {"join(complement(1..10),complement(91..100))",
         {0, 0, 5},
         circular,
         "join(complement(1..15),complement(96..105))"},
        {"join(91..100,1..10)", {95, 5, 3}, circular, "join(91..98,1..10)"},
        {"join(91..100,1..10)", {90, 10, 0}, circular, "1..10"},
        // Only neighbours in reading order cross the origin.
        {"join(1..10,91..100)", {100, 0, 5}, circular, "join(1..10,91..100)"},
    };
    for (const EditCase& c : cases) {
        const Edit& e = c.edit;
        EXPECT_EQ(text(afterEdit(parseLocation(c.before), e, 100, c.topology)), c.after)
            << c.before << " at " << e.position << ", -" << e.removed << " +" << e.inserted
            << (c.topology == circular ? " circular" : "");
    }
}

TEST(AfterEdit, DropsAFeatureThatLosesEveryBaseAndKeepsTheOthersWhole)
{
    std::vector<Feature> features = {
        {"gene", parseLocation("11..20"), {{"gene", "abc"}}},
        {"CDS", parseLocation("31..40"), {{"codon_start", "1"}, {"product", "x y"}}},
    };
    const std::vector<Feature> after = afterEdit(features, {5, 20, 0}, 100, linear);
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0].key, "CDS");
    EXPECT_EQ(formatLocation(after[0].location), "11..20");
    EXPECT_EQ(after[0].qualifiers, features[1].qualifiers);
}

struct FlipCase {
    const char* before;
    const char* reversed;  // flipped
    const char* revcomped; // flipped and strands swapped
};

TEST(Flipped, MirrorsEachPartAndSwapsStrandsOnlyForTheReverseComplement)
{
    // On a sequence of 100 bases: 11..20 becomes 81..90.
    const FlipCase cases[] = {
        {"11..20", "81..90", "complement(81..90)"},
        {"complement(11..20)", "complement(81..90)", "81..90"},
        {"15", "86", "complement(86)"},
        {"<11..20", "81..>90", "complement(81..>90)"},
        {"<15", ">86", "complement(>86)"},
        {"11.20", "81.90", "complement(81.90)"},
        {"20^21", "80^81", "complement(80^81)"},
        {"100^1", "100^1", "complement(100^1)"},
        {"join(11..20,31..40)", "join(61..70,81..90)", "complement(join(61..70,81..90))"},
        {"complement(join(11..20,31..40))", "complement(join(61..70,81..90))",
         "join(61..70,81..90)"},
        {"join(complement(31..40),complement(11..20))",
         "join(complement(81..90),complement(61..70))", "join(61..70,81..90)"},
        {"order(11..20,31..40)", "order(61..70,81..90)", "complement(order(61..70,81..90))"},
        {"join(91..100,1..10)", "join(91..100,1..10)", "complement(join(91..100,1..10))"},
        {"join(J00194.1:100..202,11..20)", "join(81..90,J00194.1:100..202)",
         "complement(join(81..90,J00194.1:100..202))"},
    };
    for (const FlipCase& c : cases) {
        const Location l = parseLocation(c.before);
        EXPECT_EQ(formatLocation(flipped(l, 100, false)), c.reversed) << c.before;
        EXPECT_EQ(formatLocation(flipped(l, 100, true)), c.revcomped) << c.before;
        // Twice is the same bases, strands and reading order again.
        EXPECT_EQ(partsOf(flipped(flipped(l, 100, false), 100, false)), partsOf(l)) << c.before;
        EXPECT_EQ(partsOf(flipped(flipped(l, 100, true), 100, true)), partsOf(l)) << c.before;
    }
}

TEST(Flipped, KeepsTheReadingOrderOfTheFeaturesLettersOnTheReverseComplement)
{
    // The letters a location reads, from the sequence it lies on.
    const auto letters = [](const Location& l, const std::string& seq) {
        std::string out;
        for (const auto& p : partsOf(l)) {
            std::string part = seq.substr(p.span.start, p.span.end - p.span.start);
            if (p.strand == helixor::seqio::Strand::Reverse) {
                std::string rc(part.rbegin(), part.rend());
                for (char& ch : rc)
                    ch = ch == 'A' ? 'T' : ch == 'T' ? 'A' : ch == 'C' ? 'G' : 'C';
                part = rc;
            }
            out += part;
        }
        return out;
    };
    const std::string seq = "AACCGTTAGCATGCAAGTCCGATTAG";
    std::string rc(seq.rbegin(), seq.rend());
    for (char& ch : rc)
        ch = ch == 'A' ? 'T' : ch == 'T' ? 'A' : ch == 'C' ? 'G' : 'C';
    for (const char* t : {"join(2..5,9..14,20..22)", "complement(join(2..5,9..14))",
                          "join(complement(20..22),complement(2..5))",
                          "join(3..6,complement(10..12))", "order(1..3,complement(24..26))"}) {
        const Location l = parseLocation(t);
        EXPECT_EQ(letters(flipped(l, seq.size(), true), rc), letters(l, seq)) << t;
    }
}

struct FilterCase {
    const char* before;
    Topology topology;
    const char* after;
};

TEST(Filtered, MapsEachLocationThroughThePositionsKept)
{
    // Of 100 positions, [0,10), [20,30) and [40,100) are kept: 80 in all.
    const std::vector<KeptStretch> kept = {{0, 10}, {20, 30}, {40, 100}};
    const FilterCase cases[] = {
        {"5..15", linear, "5..10"},
        {"15..25", linear, "11..15"},
        {"11..20", linear, dropped},
        {"15", linear, dropped},
        {"25", linear, "15"},
        {"<5..>45", linear, "<5..>25"},
        {"join(1..5,21..25)", linear, "join(1..5,11..15)"},
        {"complement(join(11..20,21..30))", linear, "complement(11..20)"},
        {"join(11..20,31..40)", linear, dropped},
        {"20^21", linear, "10^11"},
        {"order(1..5,12.18)", linear, "1..5"},
        {"join(91..100,1..10)", circular, "join(71..80,1..10)"},
        {"100^1", circular, "80^1"},
        {"join(J00194.1:5..9,1..3)", linear, "join(J00194.1:5..9,1..3)"},
    };
    for (const FilterCase& c : cases)
        EXPECT_EQ(text(filtered(parseLocation(c.before), kept, c.topology)), c.after) << c.before;
    EXPECT_EQ(text(filtered(parseLocation("1..100"), std::vector<KeptStretch>{}, linear)), dropped);
}

TEST(CommandTraits, EachCommandMovesFeaturesAsItsRowSays)
{
    using helixor::annotation::featuresAfter;
    using helixor::annotation::SequenceCommand;
    // Ten bases with two blanks in them, then five: features over both sides of the blanks.
    const std::string seq = "ACGTA  CGTTACGG";
    const std::vector<Feature> features = {
        {"CDS", parseLocation("join(2..4,10..12)"), {}},
        {"misc_feature", parseLocation("6..7"), {}},
    };
    struct Case {
        SequenceCommand command;
        std::vector<const char*> after;
    };
    const Case cases[] = {
        {SequenceCommand::Upper, {"join(2..4,10..12)", "6..7"}},
        {SequenceCommand::Convert, {"join(2..4,10..12)", "6..7"}},
        {SequenceCommand::CleanDna, {"join(2..4,8..10)"}},
        {SequenceCommand::Reverse, {"join(4..6,12..14)", "9..10"}},
        {SequenceCommand::ReverseComplement,
         {"complement(join(4..6,12..14))", "complement(9..10)"}},
        {SequenceCommand::CleanReverseComplement, {"complement(join(4..6,10..12))"}},
    };
    for (const Case& c : cases) {
        const std::vector<Feature> after = featuresAfter(c.command, features, seq, linear);
        std::vector<std::string> texts;
        for (const Feature& f : after)
            texts.push_back(formatLocation(f.location));
        EXPECT_EQ(texts, std::vector<std::string>(c.after.begin(), c.after.end()))
            << helixor::annotation::traitsOf(c.command).name;
        // The same answer from the text as the desktop program holds it.
        const std::u16string wide(seq.begin(), seq.end());
        EXPECT_EQ(featuresAfter(c.command, features, wide, linear), after);
    }
}

} // namespace
