// GenBank, EMBL and SnapGene files: the fixtures of tests/cli/data read with their features,
// written back column for column, and broken files refused by line. Expected values were
// checked once against Biopython's readers of the same files.

#include "seqio/annotatedreader.h"
#include "seqio/annotatedwriter.h"
#include "seqio/feature.h"
#include "seqio/sequencefile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace helixor::seqio;

// HELIXOR_TEST_DATA is the fixture directory, supplied when the test is built.
const fs::path data = HELIXOR_TEST_DATA;

std::string readRaw(const fs::path& path)
{
    // Read in binary so the bytes, line breaks included, compare exactly with what the writers
    // produce.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<FileRecord> parse(const std::string& text, FileFormat format = FileFormat::GenBank)
{
    // Every record is read as "test.gbk", so each error message in these tests names that file,
    // EMBL ones included.
    return readAnnotatedRecords(text, format, "test.gbk");
}

// Returns the message of the first SequenceFileError, or "(accepted)" when the text parses; any
// other exception passes through.
std::string errorOf(const std::string& text, FileFormat format = FileFormat::GenBank)
{
    try {
        parse(text, format);
    } catch (const SequenceFileError& e) {
        return e.what();
    }
    return "(accepted)";
}

// Replaces the first occurrence only; if from is absent the test fails with from printed and the
// text comes back unchanged.
std::string replaced(std::string text, const std::string& from, const std::string& to)
{
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

// Needs a record with an annotation; at() throws on an index past the last feature.
const Feature& featureAt(const FileRecord& r, std::size_t i)
{
    return r.annotation->features.at(i);
}

// Pairs each qualifier's name with its form in file order, duplicates kept, so forms can be
// compared as a whole list.
std::vector<std::pair<std::string, Qualifier::Form>> qualifierForms(const Feature& f)
{
    std::vector<std::pair<std::string, Qualifier::Form>> out;
    for (const Qualifier& q : f.qualifiers)
        out.emplace_back(q.name, q.form);
    return out;
}

TEST(GenBank, TheFixtureReadsWithItsIdentifierDescriptionSequenceAndFeatures)
{
    const SequenceFileContents contents = readSequenceFile(data / "hx174.gbk");
    EXPECT_EQ(contents.format, FileFormat::GenBank);
    ASSERT_EQ(contents.records.size(), 1u);
    const FileRecord& r = contents.records[0];
    EXPECT_TRUE(r.hasHeader);
    EXPECT_EQ(r.id, "HX_000174.1");
    // The description is the DEFINITION joined onto one line without its final period, while the
    // header entry below keeps the line break and the period.
    EXPECT_EQ(r.description, "Escherichia phage HX174 synthetic test fragment, complete sequence "
                             "of its replication region");
    ASSERT_EQ(r.sequence.size(), 420u);
    EXPECT_EQ(r.sequence.substr(0, 12), "CTGGCCACACGG");
    EXPECT_EQ(r.sequence.substr(408), "CATCAACGTCTC");
    EXPECT_EQ(r.lineLength, 60u);
    ASSERT_NE(r.annotation, nullptr);
    const Annotation& a = *r.annotation;
    EXPECT_EQ(a.name, "HX_000174");
    EXPECT_EQ(a.molecule, "ss-DNA");
    EXPECT_EQ(a.topology, Topology::Circular);
    EXPECT_EQ(a.division, "PHG");
    EXPECT_EQ(a.date, "06-JUL-2018");
    ASSERT_GE(a.header.size(), 4u);
    EXPECT_EQ(a.header[0].key, "DEFINITION");
    EXPECT_EQ(a.header[0].value, "Escherichia phage HX174 synthetic test fragment, complete "
                                 "sequence\nof its replication region.");
    // Sub-keys keep their two leading blanks, so the header stays in the form it was read.
    EXPECT_EQ(a.header[6].key, "  ORGANISM");
    EXPECT_EQ(a.header[6].value, "Escherichia phage HX174\nViruses; Monodnaviria; Sangervirae; "
                                 "Phixviricota;\nMalgrandaviricetes; Petitvirales; Microviridae; "
                                 "Bullavirinae;\nSinsheimervirus.");

    const struct {
        const char* key;
        const char* location;
    } features[] = {
        {"source", "1..420"},
        {"gene", "join(301..420,1..90)"},
        {"CDS", "join(301..420,1..90)"},
        {"CDS", "complement(join(100..150,170..229))"},
        {"misc_feature", "<230..>260"},
        {"misc_feature", "265^266"},
        {"variation", "270.280"},
        {"misc_feature", "order(282..285,290..295)"},
        {"misc_feature", "296"},
        {"gene", "join(231..240,J00194.1:100..202)"},
    };
    ASSERT_EQ(a.features.size(), std::size(features));
    for (std::size_t i = 0; i < a.features.size(); ++i) {
        EXPECT_EQ(a.features[i].key, features[i].key) << i;
        // formatLocation turns each parsed location back into exactly the text of the file.
        EXPECT_EQ(formatLocation(a.features[i].location), features[i].location) << i;
    }
    // The origin-crossing join, in 0-based coordinates.
    const std::vector<LocationPart> across = partsOf(featureAt(r, 2).location);
    ASSERT_EQ(across.size(), 2u);
    // 301..420, 1-based and inclusive, becomes start 300 and end 420; likewise 1..90 becomes 0 and
    // 90.
    EXPECT_EQ(across[0].span.start, 300u);
    EXPECT_EQ(across[0].span.end, 420u);
    EXPECT_EQ(across[1].span.start, 0u);
    EXPECT_EQ(across[1].span.end, 90u);
    const std::vector<LocationPart> minus = partsOf(featureAt(r, 3).location);
    ASSERT_EQ(minus.size(), 2u);
    // The first part returned is 170..229 (start 169), the second in the text, and it is marked
    // Reverse.
    EXPECT_EQ(minus[0].span.start, 169u);
    EXPECT_EQ(minus[0].strand, Strand::Reverse);
    // The part on another entry keeps that entry's accession as remote.
    EXPECT_EQ(partsOf(featureAt(r, 9).location)[1].span.remote, "J00194.1");

    // Values unquoted, wrapped lines joined as the format says, forms kept.
    const Feature& cds = featureAt(r, 2);
    EXPECT_EQ(*cds.qualifier("product"),
              "replication initiation protein, a protein whose name runs over two lines");
    EXPECT_EQ(*cds.qualifier("translation"),
              "MENRFFSYPPTSDAGLNATPYKSIKNRVSKCLHFVSHQRLLATRKVPESVGPSEQWRRSEVCDKHNAAT");
    EXPECT_EQ(*cds.qualifier("codon_start"), "1");
    // An absent qualifier gives nullptr, unlike a Bare one, which gives an empty value.
    EXPECT_EQ(cds.qualifier("pseudo"), nullptr);
    using F = Qualifier::Form;
    const std::vector<std::pair<std::string, F>> forms{
        {"gene", F::Quoted},           {"locus_tag", F::Quoted}, {"codon_start", F::Unquoted},
        {"transl_table", F::Unquoted}, {"product", F::Quoted},   {"protein_id", F::Quoted},
        {"translation", F::Quoted}};
    // codon_start and transl_table are unquoted, the rest quoted, all in file order.
    EXPECT_EQ(qualifierForms(cds), forms);
    EXPECT_EQ(*featureAt(r, 4).qualifier("note"),
              "partial at both ends; the \"quoted\" words keep their quotes");
    EXPECT_EQ(qualifierForms(featureAt(r, 8)),
              (std::vector<std::pair<std::string, F>>{{"pseudo", F::Bare}}));
    // Feature 8 is the single base 296; its /pseudo has no value, so it reads as an empty string.
    EXPECT_EQ(*featureAt(r, 8).qualifier("pseudo"), "");
}

TEST(GenBank, WrittenBackColumnForColumn)
{
    const std::string original = readRaw(data / "hx174.gbk");
    const std::vector<FileRecord> records = parse(original);
    std::string written;
    appendGenBank(records[0], written);
    // Byte for byte equal to the fixture, so the writer reproduces every column and line break it
    // read.
    EXPECT_EQ(written, original);
    // And with CR LF line breaks, read back the same.
    std::string crlf;
    // The third argument sets the line break; the reader accepts CR LF and gives the same record.
    appendGenBank(records[0], crlf, "\r\n");
    const std::vector<FileRecord> again = parse(crlf);
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0].id, records[0].id);
    EXPECT_EQ(again[0].sequence, records[0].sequence);
    // The whole Annotation compares equal, header and features included, not only id and sequence.
    EXPECT_EQ(*again[0].annotation, *records[0].annotation);
}

TEST(Embl, TheFixtureReadsAndIsWrittenBackColumnForColumn)
{
    const std::string original = readRaw(data / "hx13776.embl");
    const SequenceFileContents contents = readSequenceFile(data / "hx13776.embl");
    EXPECT_EQ(contents.format, FileFormat::Embl);
    ASSERT_EQ(contents.records.size(), 1u);
    const FileRecord& r = contents.records[0];
    EXPECT_EQ(r.id, "HX13776.2");
    EXPECT_EQ(r.description, "Synthetic phage HX13776 test fragment with one gene and a partial "
                             "repeat, laid out as an EMBL entry");
    ASSERT_EQ(r.sequence.size(), 180u);
    EXPECT_EQ(r.sequence.substr(0, 10), "TATTTGCACA");
    const Annotation& a = *r.annotation;
    EXPECT_EQ(a.molecule, "genomic DNA");
    EXPECT_EQ(a.topology, Topology::Linear);
    EXPECT_EQ(a.dataClass, "STD");
    EXPECT_EQ(a.division, "PHG");
    ASSERT_EQ(a.features.size(), 3u);
    const Feature& cds = a.features[1];
    EXPECT_EQ(formatLocation(cds.location), "10..174");
    EXPECT_EQ(*cds.qualifier("product"),
              "a scaffolding protein whose product name is long enough to need two lines");
    EXPECT_EQ(*cds.qualifier("translation"),
              "MGPIVVIKRITGSGDRMLLTIILQAAKLRSVKPESKEDVSELSQIRGKSMPLSI");
    // Partial at both ends and on the minus strand, in one location.
    EXPECT_EQ(formatLocation(a.features[2].location), "complement(<1..>8)");
    EXPECT_EQ(*a.features[2].qualifier("note"), "a repeat that runs past both ends of the entry, "
                                                "noted here in a sentence long enough to wrap");

    std::string written;
    appendEmbl(r, written);
    // The EMBL writer reproduces this fixture byte for byte as well.
    EXPECT_EQ(written, original);
}

TEST(Annotated, EachFormatWrittenAsTheOtherKeepsSequenceAndFeatures)
{
    const FileRecord gb = parse(readRaw(data / "hx174.gbk"))[0];
    const FileRecord embl = parse(readRaw(data / "hx13776.embl"), FileFormat::Embl)[0];
    // Each record is written in both formats and read back; only id, description, sequence,
    // topology and features are compared, so other header fields may differ across formats.
    for (const FileRecord* r : {&gb, &embl}) {
        std::string asEmbl;
        appendEmbl(*r, asEmbl);
        std::string asGenBank;
        appendGenBank(*r, asGenBank);
        for (const auto& [text, format] :
             {std::pair{asEmbl, FileFormat::Embl}, std::pair{asGenBank, FileFormat::GenBank}}) {
            const std::vector<FileRecord> back = parse(text, format);
            ASSERT_EQ(back.size(), 1u) << text;
            EXPECT_EQ(back[0].id, r->id);
            EXPECT_EQ(back[0].description, r->description);
            EXPECT_EQ(back[0].sequence, r->sequence);
            EXPECT_EQ(back[0].annotation->topology, r->annotation->topology);
            EXPECT_EQ(back[0].annotation->features, r->annotation->features);
        }
    }
}

TEST(GenBank, AFastaRecordBecomesAMinimalEntry)
{
    FileRecord r;
    r.hasHeader = true;
    r.id = "seq1.2";
    r.description = "a plain record";
    r.sequence = "ACGTNacgtn";
    std::string text;
    // The record has no annotation, so the writer fills the minimal entry itself.
    appendGenBank(r, text);
    // The LOCUS name drops the version, VERSION keeps it, linear, UNK and the date are defaults,
    // the definition gains a period and the bases are written in lower case.
    EXPECT_EQ(text, "LOCUS       seq1                      10 bp    DNA     linear   UNK "
                    "01-JAN-1980\n"
                    "DEFINITION  a plain record.\n"
                    "ACCESSION   seq1\n"
                    "VERSION     seq1.2\n"
                    "KEYWORDS    .\n"
                    "SOURCE      .\n"
                    "  ORGANISM  .\n"
                    "FEATURES             Location/Qualifiers\n"
                    "ORIGIN      \n"
                    "        1 acgtnacgtn\n"
                    "//\n");
    const FileRecord back = parse(text)[0];
    EXPECT_EQ(back.id, "seq1.2");
    EXPECT_EQ(back.description, "a plain record");
    // The bases are read back in upper case whatever case was written.
    EXPECT_EQ(back.sequence, "ACGTNACGTN");

    r.sequence = "ACG T";
    // A blank among the bases makes the writer throw.
    EXPECT_THROW(appendGenBank(r, text), SequenceFileError);
}

TEST(Annotated, HardValuesAndLongLocationsComeBackUnchanged)
{
    // Lines cut where the reader puts back what the cut took: a long word, a quote at the cut,
    // blanks that must not be lost, a location of many parts.
    FileRecord r;
    r.hasHeader = true;
    r.id = "X1.1";
    // 2000 bases hold all 40 parts: the last, i = 39, spans 1560 to 1580.
    r.sequence = std::string(2000, 'A');
    auto a = std::make_shared<Annotation>();
    Feature f;
    f.key = "CDS";
    std::vector<Location> parts;
    for (std::size_t i = 0; i < 40; ++i)
        parts.push_back(Location::range(i * 40, i * 40 + 20));
    f.location = Location::complement(Location::join(std::move(parts)));
    const std::string longWord(150, 'W');
    f.qualifiers = {
        {"note", "a " + longWord + " b", Qualifier::Form::Quoted},
        {"note", std::string(48, 'x') + "\" \"" + std::string(40, 'y'), Qualifier::Form::Quoted},
        {"note", "two  blanks   here and a trailing one ", Qualifier::Form::Quoted},
        {"translation", std::string(200, 'M'), Qualifier::Form::Quoted},
        {"inference", std::string(100, 'z') + "/" + std::string(100, 'z'),
         Qualifier::Form::Unquoted},
        {"pseudo", "", Qualifier::Form::Bare},
        {"rpt_unit_seq",
         [] {
             std::string e;
             for (int i = 0; i < 80; ++i)
                 e += "\xC3\xA9"; // a character of two bytes is never cut
             return e;
         }(),
         Qualifier::Form::Unquoted},
    };
    a->features.push_back(f);
    r.annotation = a;
    for (const bool embl : {false, true}) {
        std::string text;
        if (embl)
            appendEmbl(r, text);
        else
            appendGenBank(r, text);
        const std::vector<FileRecord> back =
            parse(text, embl ? FileFormat::Embl : FileFormat::GenBank);
        ASSERT_EQ(back.size(), 1u);
        // The features must come back equal, forms included, after each writer's line cutting.
        EXPECT_EQ(back[0].annotation->features, a->features) << text;
        // Only a word longer than a line runs past the line's end.
        std::istringstream lines(text);
        for (std::string l; std::getline(lines, l);) {
            // Lines holding the long word or the run of z's are left out of the width check.
            if (l.find(longWord) == std::string::npos && l.find("zzzz") == std::string::npos) {
                EXPECT_LE(l.size(), embl ? 80u : 79u) << l;
            }
        }
    }
}

TEST(GenBank, SeveralEntriesAreSeveralRecords)
{
    const std::string one = readRaw(data / "hx174.gbk");
    const std::string two = "LOCUS       SHORT                      4 bp    DNA     linear   SYN "
                            "01-JAN-2020\n"
                            "DEFINITION  .\n"
                            "ORIGIN\n"
                            "        1 acgt\n"
                            "//\n";
    // The fixture, a blank line, a short entry, then the fixture again: three records, the blank
    // line between entries tolerated.
    const std::vector<FileRecord> records = parse(one + "\n" + two + one);
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].id, "HX_000174.1");
    EXPECT_EQ(records[1].id, "SHORT");
    // A DEFINITION of only "." gives an empty description.
    EXPECT_EQ(records[1].description, "");
    EXPECT_EQ(records[1].sequence, "ACGT");
    // An entry with no FEATURES section still has an annotation, with no features.
    EXPECT_TRUE(records[1].annotation->features.empty());
    EXPECT_EQ(records[2].sequence, records[0].sequence);
}

TEST(GenBank, ALocusLineOfANameAloneTakesTheLengthOfItsOrigin)
{
    // As some programs write a minimal entry: no length, molecule or date on the LOCUS line.
    const std::vector<FileRecord> records = parse("LOCUS       GENBANK\n"
                                                  "ACCESSION   G10002\n"
                                                  "DEFINITION  GENBANK FORMAT DNA SEQUENCE\n"
                                                  "BASE COUNT       2 a     1 c     1 g     1 t\n"
                                                  "ORIGIN\n"
                                                  "        1 acgta\n"
                                                  "//\n");
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].id, "GENBANK"); // no VERSION line: the locus name
    EXPECT_EQ(records[0].description, "GENBANK FORMAT DNA SEQUENCE");
    // Five bases after ORIGIN give the length; the BASE COUNT line is accepted and passed over.
    EXPECT_EQ(records[0].sequence, "ACGTA");
    EXPECT_EQ(records[0].annotation->name, "GENBANK");
}

TEST(Annotated, BrokenEntriesAreRefusedNamingFileLineAndEntry)
{
    const std::string gb = readRaw(data / "hx174.gbk");
    const std::string embl = readRaw(data / "hx13776.embl");
    const std::string second = "LOCUS       TWO 4 bp DNA\nORIGIN\n        1 acgt\n//\n";
    // Each message names the file and line, then the entry by its 1-based number and, once known,
    // its LOCUS or ID name; features are numbered from 1 too.
    const struct {
        std::string text;
        FileFormat format;
        const char* message;
    } cases[] = {
        {replaced(gb, "265^266", "265^^266"), FileFormat::GenBank,
         "test.gbk:48: Entry 1 (HX_000174): the location \"265^^266\" of feature 6 "
         "(misc_feature) does not parse: a position expected at character 5."},
        {replaced(gb, "     misc_feature    296", "     misc_feature    296..421"),
         FileFormat::GenBank,
         "test.gbk:53: Entry 1 (HX_000174): the location of feature 9 (misc_feature) reaches "
         "base 421, past the end of the 420-base sequence."},
        {replaced(gb, "       61 gtgtgcgaca", "       61 gtgtgcgac"), FileFormat::GenBank,
         "test.gbk:58: Entry 1 (HX_000174): the sequence has 419 bases, but the LOCUS line "
         "gives 420."},
        {gb.substr(0, gb.find("      241 ")), FileFormat::GenBank,
         "test.gbk:62: Entry 1 (HX_000174): the entry ends without its closing \"//\" line "
         "(the file is cut short)."},
        {gb + second.substr(0, 30), FileFormat::GenBank,
         "test.gbk:68: Entry 2 (TWO): the entry ends without its closing \"//\" line (the "
         "file is cut short)."},
        {replaced(gb, "their quotes\"", "their quotes"), FileFormat::GenBank,
         "test.gbk:46: Entry 1 (HX_000174): the value of /note has no closing quote."},
        {replaced(gb, "     source          1..420", "     source"), FileFormat::GenBank,
         "test.gbk:21: Entry 1 (HX_000174): feature 1 (source) has no location."},
        {replaced(gb, "/replace=\"a\"", "/replace=\"a\" b"), FileFormat::GenBank,
         "test.gbk:51: Entry 1 (HX_000174): text follows the closing quote of /replace."},
        {replaced(gb, "ORIGIN      \n", "ORIGIN      \nCONTIG      x\n"), FileFormat::GenBank,
         "test.gbk:59: Entry 1 (HX_000174): a line that is not sequence comes inside the "
         "sequence."},
        {replaced(gb, "       61 gtgtgcgaca", "       61 gtgtgcg<ca"), FileFormat::GenBank,
         "test.gbk:60: Entry 1 (HX_000174): the sequence holds the character '<'."},
        {replaced(gb, "420 bp", "4x0 bp"), FileFormat::GenBank,
         "test.gbk:1: Entry 1 (HX_000174): the LOCUS line gives no length in bases (\"4x0\")."},
        {gb + "trailing words\n", FileFormat::GenBank,
         "test.gbk:67: Entry 2: a LOCUS line was expected to start the entry."},
        {replaced(embl, "10..174", "10..181"), FileFormat::Embl,
         "test.gbk:27: Entry 1 (HX13776): the location of feature 2 (CDS) reaches base 181, "
         "past the end of the 180-base sequence."},
        {replaced(embl, "180 BP.", "181 BP."), FileFormat::Embl,
         "test.gbk:39: Entry 1 (HX13776): the sequence has 180 bases, but the ID line gives "
         "181."},
        {embl.substr(0, embl.find("//")), FileFormat::Embl,
         "test.gbk:42: Entry 1 (HX13776): the entry ends without its closing \"//\" line (the "
         "file is cut short)."},
    };
    for (const auto& c : cases) {
        // Each failure is tagged with the message expected, so a failing case can be told apart.
        SCOPED_TRACE(c.message);
        EXPECT_EQ(errorOf(c.text, c.format), c.message);
    }
}

TEST(Annotated, FirstBytesTellTheFormat)
{
    EXPECT_EQ(annotatedFormatOf("LOCUS       X"), FileFormat::GenBank);
    // A byte order mark, a CR LF blank line and a tab after LOCUS still mean GenBank.
    EXPECT_EQ(annotatedFormatOf("\xEF\xBB\xBF\r\nLOCUS\tX"), FileFormat::GenBank);
    EXPECT_EQ(annotatedFormatOf("ID   X; SV 1"), FileFormat::Embl);
    // The length is given because the bytes include zero bytes, which would end a plain C string
    // early.
    EXPECT_EQ(annotatedFormatOf(std::string("\x09\0\0\0\x0eSnapGene\0\1", 15)),
              FileFormat::SnapGene);
    // LOCUS must stand as a word of its own; "LOCUSTS" is not a GenBank start.
    EXPECT_EQ(annotatedFormatOf("LOCUSTS"), FileFormat::Plain);
    // "ID" and a single blank is not taken as EMBL.
    EXPECT_EQ(annotatedFormatOf("ID ACGT"), FileFormat::Plain);
    EXPECT_EQ(annotatedFormatOf(">LOCUS x"), FileFormat::Plain);
    EXPECT_EQ(annotatedFormatOf("ACGT"), FileFormat::Plain);
}

TEST(SnapGene, TheFixtureReadsWithTopologyFeaturesAndPrimers)
{
    // Made by tests/cli/data/make_snapgene.py from the published packet layout; Biopython
    // reads the same sequence and features from it.
    const SequenceFileContents contents = readSequenceFile(data / "small.dna");
    EXPECT_EQ(contents.format, FileFormat::SnapGene);
    ASSERT_EQ(contents.records.size(), 1u);
    const FileRecord& r = contents.records[0];
    EXPECT_EQ(r.id, "small");
    EXPECT_EQ(r.description, "A small test plasmid");
    EXPECT_EQ(r.sequence, "ATGACCATGATTACGCCAAGCTTGCATGCCTGCAGGTCGACTCTAGAGGATCCCCGGGTACCGAGCTCGAAT"
                          "TCACTGGCCGTCGTTTTACAACGTCGTGACTGGGAAAACCCTGGCGTT");
    const Annotation& a = *r.annotation;
    EXPECT_EQ(a.topology, Topology::Circular);
    const struct {
        const char* key;
        const char* location;
        const char* label;
    } want[] = {
        {"CDS", "join(1..30,41..60)", "lacZ' fragment"},
        {"misc_feature", "complement(21..57)", "MCS"},
        {"rep_origin", "join(111..120,1..10)", "ori crossing"},
        {"primer_bind", "complement(61..77)", "M13 rev"},
    };
    ASSERT_EQ(a.features.size(), std::size(want));
    for (std::size_t i = 0; i < a.features.size(); ++i) {
        EXPECT_EQ(a.features[i].key, want[i].key);
        EXPECT_EQ(formatLocation(a.features[i].location), want[i].location);
        // Each feature's label is its last qualifier.
        EXPECT_EQ(a.features[i].qualifiers.back().name, "label");
        EXPECT_EQ(a.features[i].qualifiers.back().value, want[i].label);
    }
    const Feature& cds = a.features[0];
    ASSERT_EQ(cds.qualifiers.size(), 4u);
    EXPECT_EQ(cds.qualifiers[0].name, "codon_start");
    // codon_start comes first and unquoted, as in the GenBank fixture.
    EXPECT_EQ(cds.qualifiers[0].form, Qualifier::Form::Unquoted);
    EXPECT_EQ(*cds.qualifier("note"), "a \"split\" fragment & more");
}

TEST(SnapGene, DamagedFilesAreRefused)
{
    const std::string good = readRaw(data / "small.dna");
    const auto error = [](const std::string& bytes) {
        try {
            readAnnotatedRecords(bytes, FileFormat::SnapGene, "p.dna", "p");
        } catch (const SequenceFileError& e) {
            return std::string(e.what());
        }
        return std::string("(accepted)");
    };
    // The first 100 bytes cut the file inside a packet, reported as damage at offset 19.
    EXPECT_EQ(error(good.substr(0, 100)), "p.dna: The SnapGene file is damaged at byte offset 19: "
                                          "a packet runs past the end of the file (the file is cut "
                                          "short).");
    std::string badRange = good;
    badRange.replace(badRange.find("1-30"), 4, "1-3x");
    // The offset depends on where the range lies, so only the 51-character fixed start of the
    // message is compared.
    EXPECT_EQ(error(badRange).substr(0, 51), "p.dna: The SnapGene file is damaged at byte offset ");
    EXPECT_NE(error(badRange).find("the range \"1-3x\" is not two positions"), std::string::npos);
    std::string pastEnd = good;
    // "41-60" and "4-160" have the same length, so no byte moves; 160 lies past the 120 bases, and
    // feature 1 is the CDS.
    pastEnd.replace(pastEnd.find("41-60"), 5, "4-160");
    EXPECT_NE(error(pastEnd).find("feature 1 (CDS) lies past the end of the 120-base sequence"),
              std::string::npos);
}

} // namespace
