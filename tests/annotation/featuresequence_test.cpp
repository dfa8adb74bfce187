// What a feature reads: its letters across parts and strands, and a CDS's protein by the
// rules of the databases' /translation qualifiers.

#include "annotation/featuresequence.h"
#include "seqio/location.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using helixor::annotation::featureName;
using helixor::annotation::featureSequence;
using helixor::annotation::translateCds;
using helixor::annotation::TranslationError;
using helixor::seqio::Feature;
using helixor::seqio::parseLocation;
using helixor::seqio::Qualifier;

TEST(FeatureSequence, JoinsThePartsInReadingOrderWithTheMinusStrandReverseComplemented)
{
    // Read 1-based, the letters are A1 A2 C3 C4 G5 G6 T7 T8 A9 C10 G11 T12 N13 R14 Y15 A16, so
    // complement(13..15) reverses NRY to YRN and complements it to RYN, and 15..20 runs past the
    // end and is cut to YA.
    const std::string seq = "AACCGGTTACGTNRYA";
    const struct {
        const char* location;
        const char* letters;
    } cases[] = {
        {"1..4", "AACC"},
        {"complement(1..4)", "GGTT"},
        {"join(1..2,7..8)", "AATT"},
        {"complement(join(1..2,7..8))", "AATT"},
        {"join(complement(7..8),complement(1..2))", "AATT"},
        {"join(complement(1..4),5..6)", "GGTTGG"},
        {"complement(13..15)", "RYN"}, // IUPAC codes complemented with the strand
        {"order(1..2,J00194.1:5..9,4^5,16)", "AAA"},
        {"15..20", "YA"},
    };
    // Each failure prints the location text, so a broken case names itself.
    for (const auto& c : cases)
        EXPECT_EQ(featureSequence(parseLocation(c.location), seq), c.letters) << c.location;
}

TEST(FeatureName, IsTheFirstOfLabelGeneLocusTagAndProductElseTheKey)
{
    // The gene wins over a product listed before it, so the order of the qualifiers does not
    // decide; a label added later still wins, and with no qualifiers the key is the name.
    Feature f{"CDS", parseLocation("1..3"), {{"product", "kinase"}, {"gene", "abc"}}};
    EXPECT_EQ(featureName(f), "abc");
    f.qualifiers.push_back({"label", "my label"});
    EXPECT_EQ(featureName(f), "my label");
    f.qualifiers.clear();
    EXPECT_EQ(featureName(f), "CDS");
}

// One CDS translation: the sequence the location reads from, its location text, its qualifiers,
// and the protein expected.
struct CdsCase {
    const char* seq;
    const char* location;
    std::vector<Qualifier> qualifiers;
    const char* protein;
};

TEST(TranslateCds, ReadsAsTheDatabasesTranslationDoes)
{
    // Every qualifier here is built unquoted, as a number or a bracketed expression is written in
    // a feature table.
    const auto q = [](const char* name, const char* value) {
        return Qualifier{name, value, Qualifier::Form::Unquoted};
    };
    // Worked cases: a partial start '<' keeps GTG as V even under table 11; codon_start 2 skips
    // the first base; complement(1..9) of CTATTTCAC reads GTGAAATAG; ATGAAATA drops its trailing
    // two bases; a TERM exception at 7..9 makes AAA the final stop, which then goes.
    const CdsCase cases[] = {
        {"ATGAAATAG", "1..9", {}, "MK"},
        // Alternative starts are M where the table has them and the CDS begins there.
        {"GTGAAATAA", "1..9", {q("transl_table", "11")}, "MK"},
        {"GTGAAATAA", "1..9", {}, "VK"},
        {"TTGAAATAA", "1..9", {}, "MK"},
        {"TTGAAATAA", "1..9", {q("transl_table", "2")}, "LK"},
        {"GTGAAATAA", "<1..9", {q("transl_table", "11")}, "VK"},
        {"CGTGAAATAA", "1..10", {q("codon_start", "2"), q("transl_table", "11")}, "VK"},
        {"CTATTTCAC", "complement(1..9)", {q("transl_table", "11")}, "MK"},
        {"CTATTTCAC", "complement(1..>9)", {q("transl_table", "11")}, "VK"},
        {"CCCTTTCACG", "complement(1..10)", {q("codon_start", "2")}, "VKG"},
        // Only the stop at the end goes; codons of IUPAC codes give what all readings share.
        {"ATGTAATAA", "1..9", {}, "M*"},
        {"ATGCTNTAG", "1..9", {}, "ML"},
        {"ATGNNNAARTAG", "1..12", {}, "MXK"},
        {"ATGAAATA", "1..8", {}, "MK"},
        // /transl_except, on either strand, and a stop completed by it at the end.
        {"ATGTGAAAATAA", "1..12", {q("transl_except", "(pos:4..6,aa:Sec)")}, "MUK"},
        {"TTATTTTCACAT",
         "complement(1..12)",
         {q("transl_except", "(pos:complement(7..9),aa:Sec)")},
         "MUK"},
        {"ATGAAAAAA", "1..9", {q("transl_except", "(pos:7..9,aa:TERM)")}, "MK"},
    };
    for (const CdsCase& c : cases) {
        // Every case is keyed CDS, since translateCds is given the whole feature and its
        // qualifiers.
        const Feature f{"CDS", parseLocation(c.location), c.qualifiers};
        EXPECT_EQ(translateCds(f, c.seq), c.protein) << c.seq << " " << c.location;
    }
}

TEST(TranslateCds, RefusesQualifiersItCannotRead)
{
    // Each qualifier has an unreadable value: a codon_start of zero or of words, a table number
    // that is refused or empty, an unknown amino acid, or a transl_except without its brackets or
    // with a bad position.
    for (const Qualifier& bad : std::vector<Qualifier>{{"codon_start", "0"},
                                                       {"codon_start", "one"},
                                                       {"transl_table", "7"},
                                                       {"transl_table", ""},
                                                       {"transl_except", "(pos:4..6,aa:Foo)"},
                                                       {"transl_except", "pos:4..6,aa:Sec"},
                                                       {"transl_except", "(pos:4..x,aa:Sec)"}}) {
        // Alone, each bad qualifier spoils a CDS that would otherwise read MK, so the throw can
        // come only from that qualifier.
        const Feature f{"CDS", parseLocation("1..9"), {bad}};
        EXPECT_THROW(translateCds(f, "ATGAAATAG"), TranslationError) << bad.name << bad.value;
    }
}

} // namespace
