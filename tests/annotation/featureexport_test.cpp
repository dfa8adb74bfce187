// Features as BED12 and GFF3 lines: the edges of spans, strands, blocks and the origin.

#include "annotation/featureexport.h"
#include "seqio/feature.h"
#include "seqio/location.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using helixor::annotation::appendFeatures;
using helixor::annotation::ExportSettings;
using helixor::annotation::FeatureFormat;
using helixor::seqio::Annotation;
using helixor::seqio::Feature;
using helixor::seqio::FileRecord;
using helixor::seqio::parseLocation;
using helixor::seqio::Topology;

std::string exported(const char* location, FeatureFormat format, Topology topology,
                     const char* key = "misc_feature")
{
    auto annotation = std::make_shared<Annotation>();
    annotation->topology = topology;
    annotation->features.push_back(Feature{key, parseLocation(location), {}});
    FileRecord record;
    record.id = "r";
    record.sequence = std::string(100, 'A');
    record.annotation = annotation;
    ExportSettings settings;
    settings.format = format;
    std::string out;
    appendFeatures(record, settings, out);
    if (format == FeatureFormat::Gff3)
        out.erase(0, out.find('\n') + 1); // the sequence-region line
    return out;
}

TEST(BedExport, SpansStrandsAndBlocks)
{
    const auto L = Topology::Linear;
    const auto C = Topology::Circular;
    const struct {
        const char* location;
        Topology topology;
        const char* bed;
    } cases[] = {
        {"join(1..10,complement(21..30))", L,
         "r\t0\t30\tmisc_feature\t0\t.\t0\t30\t0\t2\t10,10,\t0,20,\n"},
        // Parts out of order come out rising; overlapping parts are one block.
        {"join(21..30,1..10)", L, "r\t0\t30\tmisc_feature\t0\t+\t0\t30\t0\t2\t10,10,\t0,20,\n"},
        {"join(1..10,8..20)", L, "r\t0\t20\tmisc_feature\t0\t+\t0\t20\t0\t1\t20,\t0,\n"},
        {"5^6", L, "r\t5\t5\tmisc_feature\t0\t+\t5\t5\t0\t1\t0,\t0,\n"},
        {"J00194.1:1..10", L, ""},
        {"join(J00194.1:1..10,41..50)", L,
         "r\t40\t50\tmisc_feature\t0\t+\t40\t50\t0\t1\t10,\t0,\n"},
        // Across the origin, on either strand, a line on each side; on a linear record one.
        {"join(91..100,1..10)", C,
         "r\t90\t100\tmisc_feature\t0\t+\t90\t100\t0\t1\t10,\t0,\n"
         "r\t0\t10\tmisc_feature\t0\t+\t0\t10\t0\t1\t10,\t0,\n"},
        {"complement(join(91..100,1..10))", C,
         "r\t0\t10\tmisc_feature\t0\t-\t0\t10\t0\t1\t10,\t0,\n"
         "r\t90\t100\tmisc_feature\t0\t-\t90\t100\t0\t1\t10,\t0,\n"},
        {"join(91..100,1..10)", L, "r\t0\t100\tmisc_feature\t0\t+\t0\t100\t0\t2\t10,10,\t0,90,\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(exported(c.location, FeatureFormat::Bed, c.topology), c.bed) << c.location;
}

TEST(Gff3Export, APartPerLineWithThePhaseOfEachCdsPart)
{
    const auto L = Topology::Linear;
    // Parts of 10, 13 and 9 bases: the codons go on across the joins.
    EXPECT_EQ(exported("join(1..10,21..33,41..49)", FeatureFormat::Gff3, L, "CDS"),
              "r\thelixor\tCDS\t1\t10\t.\t+\t0\tID=r_1;Name=CDS\n"
              "r\thelixor\tCDS\t21\t33\t.\t+\t2\tID=r_1;Name=CDS\n"
              "r\thelixor\tCDS\t41\t49\t.\t+\t1\tID=r_1;Name=CDS\n");
    // A site is zero-length at the base on its left; the origin site at the last base.
    EXPECT_EQ(exported("order(5^6,complement(7..9))", FeatureFormat::Gff3, L),
              "r\thelixor\tmisc_feature\t5\t5\t.\t+\t.\tID=r_1;Name=misc_feature\n"
              "r\thelixor\tmisc_feature\t7\t9\t.\t-\t.\tID=r_1;Name=misc_feature\n");
    EXPECT_EQ(exported("100^1", FeatureFormat::Gff3, Topology::Circular),
              "r\thelixor\tmisc_feature\t100\t100\t.\t+\t.\tID=r_1;Name=misc_feature\n");
}

} // namespace
