// Feature locations: every form of the location grammar parsed into 0-based coordinates and
// written back as it was read.

#include "seqio/location.h"

#include <gtest/gtest.h>

namespace {

using helixor::seqio::formatLocation;
using helixor::seqio::localExtent;
using helixor::seqio::Location;
using helixor::seqio::LocationError;
using helixor::seqio::LocationPart;
using helixor::seqio::LocationSpan;
using helixor::seqio::parseLocation;
using helixor::seqio::partsOf;
using helixor::seqio::Strand;

using Kind = LocationSpan::Kind;

// Each Leaf is one expected part, in 0-based half-open coordinates: "467" gives start 466 and end
// 467. The defaults let cases leave out the trailing fields.
struct Leaf {
    Kind kind;
    std::size_t start;
    std::size_t end;
    Strand strand;
    bool partialStart = false;
    bool partialEnd = false;
    const char* remote = "";
};

struct Case {
    const char* text;
    std::vector<Leaf> parts; // in reading order
};

// A Between part such as "5386^1" across the origin keeps start 5385 and end 1, with end below
// start.
TEST(Location, EachFormParsesToItsPartsAndWritesBackAsRead)
{
    const auto F = Strand::Forward;
    const auto R = Strand::Reverse;
    const Case cases[] = {
        {"467", {{Kind::Base, 466, 467, F}}},
        {"340..565", {{Kind::Range, 339, 565, F}}},
        {"<345..500", {{Kind::Range, 344, 500, F, true}}},
        {"1..>888", {{Kind::Range, 0, 888, F, false, true}}},
        {"<1..>888", {{Kind::Range, 0, 888, F, true, true}}},
        {"<5", {{Kind::Base, 4, 5, F, true}}},
        {">5", {{Kind::Base, 4, 5, F, false, true}}},
        {"102.110", {{Kind::Within, 101, 110, F}}},
        {"123^124", {{Kind::Between, 122, 124, F}}},
        {"5386^1", {{Kind::Between, 5385, 1, F}}},
        {"complement(34..126)", {{Kind::Range, 33, 126, R}}},
        {"join(12..78,134..202)", {{Kind::Range, 11, 78, F}, {Kind::Range, 133, 202, F}}},
        {"order(1..5,9)", {{Kind::Range, 0, 5, F}, {Kind::Base, 8, 9, F}}},
        // A complement reads what it holds backwards; the other form says the same bases.
        {"complement(join(1..5,8..10))", {{Kind::Range, 7, 10, R}, {Kind::Range, 0, 5, R}}},
        {"join(complement(8..10),complement(1..5))",
         {{Kind::Range, 7, 10, R}, {Kind::Range, 0, 5, R}}},
        // Across the origin of a circular record.
        {"join(5000..5386,1..100)", {{Kind::Range, 4999, 5386, F}, {Kind::Range, 0, 100, F}}},
        {"complement(join(5380..5386,1..3))",
         {{Kind::Range, 0, 3, R}, {Kind::Range, 5379, 5386, R}}},
        // Strands mixed within one join, partial ends inside it.
        {"join(<1..5,complement(10..>20))",
         {{Kind::Range, 0, 5, F, true}, {Kind::Range, 9, 20, R, false, true}}},
        // Parts on other entries are kept.
        {"J00194.1:100..202", {{Kind::Range, 99, 202, F, false, false, "J00194.1"}}},
        {"join(1..100,J00194.1:100..202)",
         {{Kind::Range, 0, 100, F}, {Kind::Range, 99, 202, F, false, false, "J00194.1"}}},
        {"complement(AB012345:5)", {{Kind::Base, 4, 5, R, false, false, "AB012345"}}},
        // Nested as deeply as the grammar lets it.
        {"order(join(1..2,complement(join(4..5,7^8))),complement(complement(10)))",
         {{Kind::Range, 0, 2, F},
          {Kind::Between, 6, 8, R},
          {Kind::Range, 3, 5, R},
          {Kind::Base, 9, 10, F}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Each text must format back to exactly itself. So the parsed tree keeps its spelling, and
        // the two minus-strand spellings stay unequal, as the check after the loop confirms.
        const Location l = parseLocation(c.text);
        EXPECT_EQ(formatLocation(l), c.text);
        // Parts come flattened in reading order. Under a complement they run backwards on the
        // Reverse strand: complement(join(1..5,8..10)) gives 7..10 first, then 0..5.
        const std::vector<LocationPart> parts = partsOf(l);
        ASSERT_EQ(parts.size(), c.parts.size());
        for (std::size_t i = 0; i < parts.size(); ++i) {
            const Leaf& want = c.parts[i];
            EXPECT_EQ(parts[i].span.kind, want.kind) << i;
            EXPECT_EQ(parts[i].span.start, want.start) << i;
            EXPECT_EQ(parts[i].span.end, want.end) << i;
            EXPECT_EQ(parts[i].strand, want.strand) << i;
            EXPECT_EQ(parts[i].span.partialStart, want.partialStart) << i;
            EXPECT_EQ(parts[i].span.partialEnd, want.partialEnd) << i;
            EXPECT_EQ(parts[i].span.remote, want.remote) << i;
        }
    }
    // The two spellings of a minus-strand join stay two trees.
    EXPECT_NE(parseLocation("complement(join(1..5,8..10))"),
              parseLocation("join(complement(8..10),complement(1..5))"));
}

TEST(Location, BuiltLocationsWriteAsTheGrammarSpellsThem)
{
    // A one-base range is written as a single position, so range(0,1) gives "1" and range(9,10)
    // gives "10", never "10..10".
    EXPECT_EQ(formatLocation(Location::range(0, 1)), "1");
    EXPECT_EQ(formatLocation(Location::complement(
                  Location::join({Location::range(4999, 5386), Location::range(0, 100)}))),
              "complement(join(5000..5386,1..100))");
    EXPECT_EQ(formatLocation(Location::order({Location::range(2, 4), Location::range(9, 10)})),
              "order(3..4,10)");
}

TEST(Location, ExtentCountsOnlyThisRecordsParts)
{
    // Remote parts add nothing, so only 1..100 counts here and a purely remote location gives 0.
    // The cases show that the extent reaches the furthest local base: "5386^1" gives 5386 even
    // though its end field is 1.
    EXPECT_EQ(localExtent(parseLocation("join(1..100,J00194.1:100..202)")), 100u);
    EXPECT_EQ(localExtent(parseLocation("5386^1")), 5386u);
    EXPECT_EQ(localExtent(parseLocation("complement(join(5380..5386,1..3))")), 5386u);
    EXPECT_EQ(localExtent(parseLocation("J00194.1:100..202")), 0u);
}

TEST(Location, TextOutsideTheGrammarIsRefusedSayingWhere)
{
    // Characters count from 1. In "10..5", character 5 is the final '5'. In "join(1..5," the text
    // has 10 characters, so character 11 is the end of the text.
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"", "the location is empty"},
        {"0..5", "position 0 (positions count from 1) at character 1"},
        {"10..5", "a range that ends before it starts at character 5"},
        {"5.5", "a range that ends before it starts at character 3"},
        {"4^9", "a site between bases that are not neighbours at character 3"},
        {"<4^5", "a partial mark on a site at character 3"},
        {">1..5", "'>' before the first position of a range at character 5"},
        {"join(1..5,", "a position expected at character 11"},
        {"join(1..5", "')' expected at character 10"},
        {"complement(1..5,7)", "')' expected at character 16"},
        {"1..5)", "unexpected text at character 5"},
        {"1..5 ", "unexpected text at character 5"},
        {"join()", "a position expected at character 6"},
        {"bond(1,5)", "a position expected at character 1"},
        {"1..99999999999999", "a position too large at character 4"},
        {":5", "a position expected at character 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            (void)parseLocation(c.text);
            ADD_FAILURE() << "accepted";
        } catch (const LocationError& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
    // A nesting 200 complements deep must be refused with LocationError like any other bad text.
    std::string deep;
    for (int i = 0; i < 200; ++i)
        deep += "complement(";
    deep += "1";
    deep += std::string(200, ')');
    EXPECT_THROW((void)parseLocation(deep), LocationError);
}

} // namespace
