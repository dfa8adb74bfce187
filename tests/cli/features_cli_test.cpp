// The tool on annotated records, run as a process: features listed in each format, features
// following the sequence commands into GenBank and EMBL output, and convert. Proteins and
// feature sequences were worked out once with Biopython 1.80 (SeqFeature.extract, translate).

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::string cliPath = HELIXOR_CLI_PATH;
const std::string dataDir = HELIXOR_CLI_DATA;

std::string data(const std::string& name)
{
    return dataDir + "/" + name;
}

std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string quote(const std::string& arg)
{
    std::string q = "'";
    for (const char c : arg) {
        if (c == '\'')
            q += "'\\''";
        else
            q += c;
    }
    return q + "'";
}

struct Result {
    int status = -1;
    std::string out;
    std::string err;
};

fs::path scratch(const std::string& name)
{
    const fs::path dir =
        fs::temp_directory_path() / ("helixor_features_cli_test_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    return dir / name;
}

Result run(const std::vector<std::string>& args, const std::string& input = "/dev/null")
{
    static int counter = 0;
    const std::string n = std::to_string(counter++);
    std::string command = quote(cliPath);
    for (const std::string& a : args) {
        command += ' ';
        command += quote(a);
    }
    const fs::path out = scratch("out" + n);
    const fs::path err = scratch("err" + n);
    const fs::path status = scratch("status" + n);
    const std::string shell = command + " < " + quote(input) + " > " + quote(out.string()) +
                              " 2> " + quote(err.string()) + "; echo $? > " +
                              quote(status.string());
    Result r;
    if (std::system(shell.c_str()) == -1)
        return r;
    r.out = readFile(out);
    r.err = readFile(err);
    r.status = std::stoi(readFile(status));
    return r;
}

fs::path writeScratch(const std::string& name, const std::string& bytes)
{
    const fs::path p = scratch(name);
    std::ofstream(p, std::ios::binary) << bytes;
    return p;
}

// The lines of a GenBank entry from FEATURES up to ORIGIN.
std::string featureTable(const std::string& entry)
{
    const std::size_t from = entry.find("FEATURES");
    const std::size_t to = entry.find("ORIGIN");
    return from == std::string::npos || to == std::string::npos ? std::string()
                                                                : entry.substr(from, to - from);
}

// annot_cds.gbk: a linear record of 120 bases with a gene and a CDS on
// complement(join(10..30,50..76)) (the CDS with /codon_start=2), and a CDS 80..118 that starts
// with GTG under table 11.
const std::string cds = data("annot_cds.gbk");
// annot_edit.gbk: a circular record of 60 bases with letters that are not bases at 13..16 and
// 33..35, a joined forward CDS, a joined minus-strand feature, one across the origin and one
// on the letters that are not bases only.
const std::string edit = data("annot_edit.gbk");

TEST(Features, BedIsOneLinePerFeatureWithItsBlocksAndTwoAcrossTheOrigin)
{
    Result r = run({"features", cds});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "HXCDS01.1\t0\t120\tsource\t0\t+\t0\t120\t0\t1\t120,\t0,\n"
                     "HXCDS01.1\t9\t76\tabcB\t0\t-\t9\t76\t0\t2\t21,27,\t0,40,\n"
                     "HXCDS01.1\t9\t76\tabcB\t0\t-\t9\t76\t0\t2\t21,27,\t0,40,\n"
                     "HXCDS01.1\t79\t118\tHX_0002\t0\t+\t79\t118\t0\t1\t39,\t0,\n");
    r = run({"features", "--type", "rep_origin,misc_feature", edit});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "HXEDIT02.1\t35\t50\trev site\t0\t-\t35\t50\t0\t2\t6,6,\t0,9,\n"
                     "HXEDIT02.1\t54\t60\trep_origin\t0\t+\t54\t60\t0\t1\t6,\t0,\n"
                     "HXEDIT02.1\t0\t3\trep_origin\t0\t+\t0\t3\t0\t1\t3,\t0,\n"
                     "HXEDIT02.1\t32\t35\tmisc_feature\t0\t+\t32\t35\t0\t1\t3,\t0,\n");
}

TEST(Features, Gff3IsALinePerPartWithASharedIdPhaseAndEscapedAttributes)
{
    const Result r = run({"features", "--format", "gff3", "--type", "CDS", cds});
    ASSERT_EQ(r.status, 0) << r.err;
    // The minus-strand CDS reads 50..76 first: one base before its first codon there, and
    // 27 - 1 = 26 bases of it leave a codon to finish with one base of 10..30.
    const std::string attributes =
        "ID=HXCDS01.1_3;Name=abcB;gene=abcB;codon_start=2;transl_table=1;"
        "product=ABC transporter%3B subunit%3DB%2C 50%25 %26 more (putative)\n";
    EXPECT_EQ(r.out, "##gff-version 3\n"
                     "##sequence-region HXCDS01.1 1 120\n"
                     "HXCDS01.1\thelixor\tCDS\t50\t76\t.\t-\t1\t" +
                         attributes + "HXCDS01.1\thelixor\tCDS\t10\t30\t.\t-\t1\t" + attributes +
                         "HXCDS01.1\thelixor\tCDS\t80\t118\t.\t+\t0\tID=HXCDS01.1_4;Name=HX_0002;"
                         "locus_tag=HX_0002;codon_start=1;transl_table=11;"
                         "product=GTG start protein\n");
}

TEST(Features, FastaAndProteinEqualBiopythonsExtractAndTranslate)
{
    Result r = run({"features", "--format", "fasta", "--type", "CDS", cds});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, ">HXCDS01.1_3 abcB complement(join(10..30,50..76))\n"
                     "GTAACTCTTGGAGTTGCAGTAGGACGATGTGGTAATACCCGGAAACGT\n"
                     ">HXCDS01.1_4 HX_0002 80..118\n"
                     "GTGGGCGATCCCCTTCAAAAACCATACAGAGTCTCATAA\n");
    // From the second base of the minus strand; the GTG start under table 11 read as M and the
    // stop at the end dropped.
    r = run({"features", "--format", "protein", cds});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, ">HXCDS01.1_3 abcB complement(join(10..30,50..76))\n"
                     "*LLELQ*DDVVIPGN\n"
                     ">HXCDS01.1_4 HX_0002 80..118\n"
                     "MGDPLQKPYRVS\n");
    // Across the origin, in location order.
    r = run({"features", "--format", "fasta", "--type", "rep_origin", edit});
    EXPECT_EQ(r.out, ">HXEDIT02.1_3 rep_origin join(55..60,1..3)\nTCCGACAGA\n");
}

TEST(Features, ACdsThatCannotBeTranslatedIsNamedAndNothingIsWritten)
{
    std::string text = readFile(cds);
    const std::string from = "/codon_start=2";
    text.replace(text.find(from), from.size(), "/codon_start=4");
    const fs::path bad = writeScratch("bad_codon_start.gbk", text);
    const Result r = run({"features", "--format", "protein", cds, bad.string()});
    EXPECT_EQ(r.status, 1);
    // The good input before it is written whole, nothing of the bad one.
    EXPECT_EQ(r.out, run({"features", "--format", "protein", cds}).out);
    EXPECT_NE(r.err.find(bad.string() + ": record 2 (HXCDS01.1): feature 3 (CDS): /codon_start "
                                        "is \"4\"; it takes 1, 2 or 3"),
              std::string::npos)
        << r.err;
    // The other formats do not translate.
    EXPECT_EQ(run({"features", bad.string()}).status, 0);
}

TEST(Features, AFeatureWithPartsOnAnotherEntryIsLeftOutOfLettersAndProteinsWithANote)
{
    // Feature 10 of the fixture is joined to bases of J00194.1, which the file does not hold;
    // as a CDS it has no protein here either.
    std::string text = readFile(data("hx174.gbk"));
    const std::string from = "     gene            join(231..240,J00194.1";
    ASSERT_NE(text.find(from), std::string::npos);
    text.replace(text.find(from), from.size(), "     CDS             join(231..240,J00194.1");
    const fs::path remote = writeScratch("remote_cds.gbk", text);
    for (const char* format : {"fasta", "protein"}) {
        const Result r = run({"features", "--format", format, remote.string()});
        EXPECT_EQ(r.status, 0) << format;
        EXPECT_EQ(r.out.find("_10 "), std::string::npos) << format;
        EXPECT_NE(r.out.find("_3 "), std::string::npos) << format;
        EXPECT_EQ(r.err, "helixor-cli: " + remote.string() +
                             ": record 1 (HX_000174.1): feature 10 has parts on another entry, "
                             "whose bases this file does not hold: it is left out\n")
            << format;
    }
    // Its span on this record is still listed.
    EXPECT_NE(run({"features", remote.string()}).out.find("\tC\t"), std::string::npos);
}

TEST(Features, BadUsageIsStatusTwo)
{
    EXPECT_EQ(run({"features", "--type", "CDS,,gene", cds}).status, 2);
    EXPECT_EQ(run({"features", "--format", "gtf", cds}).status, 2);
    EXPECT_EQ(run({"translate", "-O", "genbank", cds}).status, 2);
    EXPECT_EQ(run({"revcomp", "-O", "genpept", cds}).status, 2);
}

TEST(OutputFormat, FeaturesFollowTheCleanUpAndTheReverseComplement)
{
    struct Case {
        std::vector<std::string> args;
        std::string table;
        std::string sequence; // the ORIGIN lines
    };
    const Case cases[] = {
        // The letters that are not bases go: what lay after them moves up, the part over two
        // of them shrinks, the feature on them alone is dropped.
        {{"clean-dna", "-O", "genbank", edit},
         "FEATURES             Location/Qualifiers\n"
         "     CDS             join(5..12,16..26)\n"
         "                     /gene=\"fwd\"\n"
         "     misc_feature    complement(join(29..34,38..43))\n"
         "                     /label=\"rev site\"\n"
         "     rep_origin      join(48..53,1..3)\n"
         "                     /note=\"across the origin\"\n",
         "        1 agatggttaa tccggaaacc taggtactat atgccgtgtc agcagaatcc gac\n"},
        // revcomp cleans first, then mirrors and swaps strands, keeping each feature's letters.
        {{"revcomp", "-O", "genbank", edit},
         "FEATURES             Location/Qualifiers\n"
         "     CDS             complement(join(28..38,42..49))\n"
         "                     /gene=\"fwd\"\n"
         "     misc_feature    join(11..16,20..25)\n"
         "                     /label=\"rev site\"\n"
         "     rep_origin      complement(join(51..53,1..6))\n"
         "                     /note=\"across the origin\"\n",
         "        1 gtcggattct gctgacacgg catatagtac ctaggtttcc ggattaacca tct\n"},
        // reverse mirrors and keeps the strands.
        {{"reverse", "-O", "genbank", edit},
         "FEATURES             Location/Qualifiers\n"
         "     CDS             join(31..41,47..56)\n"
         "                     /gene=\"fwd\"\n"
         "     misc_feature    complement(join(11..16,20..25))\n"
         "                     /label=\"rev site\"\n"
         "     rep_origin      join(58..60,1..6)\n"
         "                     /note=\"across the origin\"\n"
         "     misc_feature    26..28\n"
         "                     /note=\"only letters that are not bases\"\n",
         "        1 cagcctaaga cgactgtgcc gtatajjjtc atggatccaa aggceexxct aattggtaga\n"},
        // A command that keeps the length keeps every feature where it was.
        {{"complement", "-O", "genbank", edit},
         featureTable(readFile(edit)),
         "        1 tctaccaatt agxxeegcct ttggatccat gajjjtatac ggcacagtcg tcttaggctg\n"},
    };
    for (const Case& c : cases) {
        const Result r = run(c.args);
        ASSERT_EQ(r.status, 0) << c.args[0] << ": " << r.err;
        EXPECT_EQ(featureTable(r.out), c.table) << c.args[0];
        EXPECT_NE(r.out.find("ORIGIN      \n" + c.sequence + "//\n"), std::string::npos)
            << c.args[0] << "\n"
            << r.out;
    }
    // Each feature reads the same letters after revcomp as after the clean-up alone.
    const fs::path cleaned =
        writeScratch("cleaned.gbk", run({"clean-dna", "-O", "genbank", edit}).out);
    const fs::path turned =
        writeScratch("turned.gbk", run({"revcomp", "-O", "embl", cleaned.string()}).out);
    const auto letters = [](const std::string& fasta) {
        std::vector<std::string> seqs;
        std::istringstream in(fasta);
        for (std::string line; std::getline(in, line);) {
            if (line.starts_with(">"))
                seqs.emplace_back();
            else
                seqs.back() += line;
        }
        return seqs;
    };
    EXPECT_EQ(letters(run({"features", "--format", "fasta", turned.string()}).out),
              letters(run({"features", "--format", "fasta", cleaned.string()}).out));
}

TEST(Convert, ChangesTheFormatAndNothingElse)
{
    const fs::path fasta = writeScratch("plain.fa", ">s1 first one\nACGTACGTAC\nGTA\n>s2\nac\n");
    // FASTA stays as it was, line length included.
    Result r = run({"convert", fasta.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, readFile(fasta));
    // A minimal GenBank entry per record, which reads back as the same records.
    r = run({"convert", "-O", "genbank", fasta.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.out.starts_with("LOCUS       s1 ")) << r.out;
    EXPECT_NE(r.out.find("\nDEFINITION  first one.\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\nORIGIN      \n        1 acgtacgtac gta\n//\nLOCUS       s2 "),
              std::string::npos)
        << r.out;
    const fs::path gbk = writeScratch("plain.gbk", r.out);
    EXPECT_EQ(run({"convert", "-w", "10", gbk.string()}).out,
              ">s1 first one\nACGTACGTAC\nGTA\n>s2\nAC\n");
    // GenBank to FASTA: accession with version, the definition without its full stop, lines
    // of 60; written again as GenBank, the entry is what convert writes of it.
    r = run({"convert", cds});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.out.starts_with(">HXCDS01.1 Test fragment with a joined minus-strand CDS and a "
                                  "GTG start\nCGAGCATTAACGTTTCCGGGTATTACCACAACGGGGCAAGCCCAAGGCG"
                                  "TCGTCCTACTG\n"))
        << r.out;
    const Result once = run({"convert", "-O", "genbank", cds});
    const fs::path again = writeScratch("again.gbk", once.out);
    EXPECT_EQ(run({"convert", "-O", "genbank", again.string()}).out, once.out);
    EXPECT_EQ(featureTable(once.out), featureTable(readFile(cds)));
}

} // namespace
