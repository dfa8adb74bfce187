// The analysis commands run as a process: `orfs` and `primer --format tsv` give what the
// analysis functions give, in the columns the manual page names.

#include "analysis/orfs.h"
#include "analysis/secondarystructure.h"
#include "analysis/thermodynamics.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace helixor;

// One run's exit status, or -1 when the process did not exit normally, with the full text it wrote
// to standard output and standard error.
struct ToolRun {
    int status = -1;
    std::string out;
    std::string err;
};

std::string slurp(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs the tool on `input` written to a file of its own; args may name it as "IN".
ToolRun cli(std::vector<std::string> args, const std::string& input)
{
    // The count grows with each call and, with the process id, gives every run a directory of its
    // own. Runs in this process and in parallel test processes never share input or output files.
    static int counter = 0;
    const fs::path dir =
        fs::temp_directory_path() /
        ("helixor_analysis_cli_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
    fs::create_directories(dir);
    {
        std::ofstream(dir / "in.fa", std::ios::binary) << input;
    }
    std::string command = HELIXOR_CLI_PATH;
    // args is taken by value, so putting the input file's path in place of "IN" changes only this
    // copy. Each argument goes to the shell inside single quotes.
    for (std::string& a : args) {
        if (a == "IN")
            a = (dir / "in.fa").string();
        command += " '" + a + "'";
    }
    // Both streams go to files in the run directory, which are read back after the shell returns.
    command += " > '" + (dir / "out").string() + "' 2> '" + (dir / "err").string() + "'";
    ToolRun r;
    const int rc = std::system(command.c_str());
    // A tool ended by a signal gives -1, which matches no expected status.
    r.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    r.out = slurp(dir / "out");
    r.err = slurp(dir / "err");
    // The directory is removed only after both outputs have been read.
    fs::remove_all(dir);
    return r;
}

// getline drops each newline and a final newline adds no empty entry, so the count equals the
// number of rows written.
std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);)
        out.push_back(l);
    return out;
}

TEST(OrfsCommand, BedRowsNumberTheOrfsAlongEachRecord)
{
    // r1: a plus-strand ORF at 3 and, CTATTTCAT at 14-23, ATG AAA TAG on the reverse complement.
    const std::string fasta = ">r1 two orfs\nCCCATGCCCTAAGGCTATTTCATGG\n>r2\nAAAAAA\n";
    const ToolRun r = cli({"orfs", "--min-length", "9", "IN"}, fasta);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "r1\t3\t12\tr1_ORF1\t0\t+\t1\t3\n"
                     "r1\t14\t23\tr1_ORF2\t0\t-\t-3\t3\n");
}

TEST(OrfsCommand, FastaAndProteinWriteTheOrfsOwnStrand)
{
    const std::string fasta = ">r1\nCCCATGCCCTAAGGCTATTTCATGG\n";
    const ToolRun bases = cli({"orfs", "--min-length", "9", "--format", "fasta", "IN"}, fasta);
    // Each ORF is written 5' to 3' on its own strand, so the minus-strand one reads ATGAAATAG. The
    // protein leaves out the stop: ATG CCC gives MP.
    EXPECT_EQ(bases.out, ">r1_ORF1 r1:3-12(+) frame 1\nATGCCCTAA\n"
                         ">r1_ORF2 r1:14-23(-) frame -3\nATGAAATAG\n");
    const ToolRun protein = cli({"orfs", "--min-length", "9", "--format", "protein", "IN"}, fasta);
    EXPECT_EQ(protein.out, ">r1_ORF1 r1:3-12(+) frame 1\nMP\n>r1_ORF2 r1:14-23(-) frame -3\nMK\n");
}

TEST(OrfsCommand, OptionsReachTheSearch)
{
    const std::string circle = ">c\nCTAAGGGGGGATGCC\n";
    // Read as linear, the ATG at 10 meets no stop before the 15th base, so nothing is written.
    EXPECT_EQ(cli({"orfs", "--min-length", "9", "IN"}, circle).out, "");
    // Read as circular, the ORF wraps through the record's opening CTA and ends at 19 = 10 + 9,
    // past the record's length of 15. Its frame is 10 mod 3 + 1 = 2.
    EXPECT_EQ(cli({"orfs", "--min-length", "9", "--circular", "IN"}, circle).out,
              "c\t10\t19\tc_ORF1\t0\t+\t2\t3\n");
    const std::string open = ">o\nCCATGAAACCC\n";
    // With --partial, ATGAAACCC stays although it runs to the record's end at 11 without a stop.
    // Its frame is 2 mod 3 + 1 = 3.
    EXPECT_EQ(cli({"orfs", "--min-length", "9", "--partial", "IN"}, open).out,
              "o\t2\t11\to_ORF1\t0\t+\t3\t3\n");
    // GTG at 3 comes before the ATG at 9. Both start options below begin the ORF at 3 and run to
    // TAA at 15, so 15 bases or 5 codons.
    const std::string gtg = ">g\nTAGGTGAAAATGCCCTAA\n";
    EXPECT_EQ(
        cli({"orfs", "--min-length", "9", "--start", "alternative", "--table", "11", "IN"}, gtg)
            .out,
        "g\t3\t18\tg_ORF1\t0\t+\t1\t5\n");
    EXPECT_EQ(cli({"orfs", "--min-length", "9", "--start", "any", "IN"}, gtg).out,
              "g\t3\t18\tg_ORF1\t0\t+\t1\t5\n");
}

TEST(OrfsCommand, DefaultsFindWhatTheLibraryFinds)
{
    std::string dna;
    // A fixed seed gives the same 3000 bases on every run. Bits 16 and 17 of each step pick the
    // letter.
    unsigned x = 12345;
    for (int k = 0; k < 3000; ++k) {
        x = x * 1103515245u + 12345u;
        dna += "ACGT"[(x >> 16) & 3];
    }
    const ToolRun r = cli({"orfs", "IN"}, ">g\n" + dna + "\n");
    ASSERT_EQ(r.status, 0);
    // The expected BED rows are built from the library's own result, numbering ORFs from 1 in the
    // order findOrfs returns them.
    std::string expected;
    std::size_t n = 0;
    for (const Orf& o : findOrfs(dna, OrfSettings{}))
        expected += "g\t" + std::to_string(o.start) + "\t" + std::to_string(o.end) + "\tg_ORF" +
                    std::to_string(++n) + "\t0\t" + (o.minusStrand() ? "-" : "+") + "\t" +
                    std::to_string(o.frame) + "\t" + std::to_string(o.codons()) + "\n";
    EXPECT_EQ(r.out, expected);
    // Without this check, a run where both sides are empty would pass.
    EXPECT_GT(n, 0u);
}

TEST(OrfsCommand, BadOptionsAreRefusedInOurWords)
{
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"orfs", "--table", "7", "IN"},
          {"orfs", "--min-length", "many", "IN"},
          {"orfs", "--circular", "--linear", "IN"},
          {"orfs", "--start", "gtg", "IN"}}) {
        const ToolRun r = cli(args, ">a\nATG\n");
        EXPECT_EQ(r.status, 2) << args[1];
        // rfind at position 0 checks for a prefix: the message must begin with the tool's own
        // name.
        EXPECT_EQ(r.err.rfind("helixor-cli: ", 0), 0u) << r.err;
        EXPECT_EQ(r.out, "");
    }
}

TEST(PrimerTable, OneLinePerRecordWithTheLibrarysFigures)
{
    // p3's N bases leave the four thermodynamic columns NA, but length, GC and the Wallace Tm are
    // still given. Wallace adds 2 per A or T and 4 per G or C: ACGNNT gives 2*2 + 2*4 = 12, and p2
    // with 3 A/T and 8 G/C gives 6 + 32 = 38.
    const std::string fasta = ">p1 first\nCGATCGATCGAATTCGATCG\n>p2\ngtcccacctgg\n>p3\nACGNNT\n";
    const ToolRun r = cli({"primer", "--format", "tsv", "IN"}, fasta);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> got = lines(r.out);
    // A header line plus one row for each of the three records.
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0], "id\tlength\tgc_percent\ttm_wallace\ttm_nn\tdg37\thairpin_dg\tself_dimer_dg");
    // oligotm 56.805503; ntthal hairpin -5.13, dimer -17.37 (see the analysis tests).
    EXPECT_EQ(got[1], "p1\t20\t50.0\t60.0\t56.81\t-21.00\t-5.13\t-17.37");
    EXPECT_EQ(got[2], "p2\t11\t72.7\t38.0\t39.00\t-11.74\t0.00\t-3.26");
    EXPECT_EQ(got[3], "p3\t6\t33.3\t12.0\tNA\tNA\tNA\tNA");
}

TEST(PrimerTable, ARecordLongerThanAPrimerGetsItsTmButNoStructures)
{
    // A gene-sized record once took minutes and gigabytes in the hairpin search.
    std::string gene;
    // 500 bases cycling through a 16-letter pattern. The second record is the first 60 of them.
    for (int i = 0; i < 500; ++i)
        gene += "ACGTTGCAGGCATCCA"[i % 16];
    const ToolRun r = cli({"primer", "--format", "tsv", "IN"},
                          ">gene\n" + gene + "\n>p\n" + gene.substr(0, 60) + "\n");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> got = lines(r.out);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_TRUE(got[1].starts_with("gene\t500\t")) << got[1];
    EXPECT_TRUE(got[1].ends_with("\tNA\tNA")) << got[1];
    // The row ends in two NAs but holds no run of three, so the dg37 column just before them holds
    // a figure.
    EXPECT_EQ(got[1].find("\tNA\tNA\tNA"), std::string::npos) << got[1]; // Tm and dG given
    EXPECT_EQ(got[2].find("NA"), std::string::npos) << got[2];           // 60 bases: all
}

TEST(PrimerTable, ConditionsAndSaltCorrectionReachTheFigures)
{
    const std::string fasta = ">p\nCGATCGATCGAATTCGATCG\n";
    // oligotm -mv 50 -dv 0 -n 0: 51.354252; -sc 2: 50.309784.
    const ToolRun sl = cli({"primer", "--format", "tsv", "--mg", "0", "--dntp", "0", "IN"}, fasta);
    EXPECT_NE(sl.out.find("\t51.35\t"), std::string::npos) << sl.out;
    const ToolRun ow = cli(
        {"primer", "--format", "tsv", "--mg", "0", "--dntp", "0", "--salt", "owczarzy2004", "IN"},
        fasta);
    EXPECT_NE(ow.out.find("\t50.31\t"), std::string::npos) << ow.out;
    // A negative sodium value exits with 2 and names the option in the message.
    const ToolRun bad = cli({"primer", "--format", "tsv", "--na", "-5", "IN"}, fasta);
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find("--na"), std::string::npos);
}

TEST(PrimerTable, PairGivesTheHeterodimerOfEachTwoRecords)
{
    const std::string fasta = ">t7\nTAATACGACTCACTATAGGG\n>t3\nATTAACCCTCACTAAAGGGA\n";
    const ToolRun r = cli({"primer", "--format", "tsv", "--pair", "IN"}, fasta);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> got = lines(r.out);
    ASSERT_EQ(got.size(), 2u);
    // ntthal -s1 TAATACGACTCACTATAGGG -s2 ATTAACCCTCACTAAAGGGA: dG -4210 cal, t -21.40.
    EXPECT_EQ(got[1].substr(0, got[1].find('\t', 14)), "t7\tt3\t-4.21\t-21.40");
    // A single record cannot be paired, so the command fails with 1.
    const ToolRun odd = cli({"primer", "--format", "tsv", "--pair", "IN"}, ">a\nACGT\n");
    EXPECT_EQ(odd.status, 1);
    EXPECT_NE(odd.err.find("two by two"), std::string::npos);
}

TEST(PrimerTable, TheDefaultOutputStaysTheReport)
{
    const ToolRun r = cli({"primer", "IN"}, ">p\nACGT\n");
    // Without --format the report is written. ACGT's Wallace Tm is 2*2 + 4*2 = 12.
    EXPECT_EQ(r.out.rfind(">p\nTm = 12", 0), 0u) << r.out;
}

} // namespace

// The analysis commands take -o as the sequence commands do: "-" is standard output (it once
// made a file named "-"), and an input that is the output is refused with the file unchanged
// (`orfs -o in.fa in.fa` once put the ORF list in place of the sequence).
TEST(AnalysisOutput, DashIsStandardOutputAndTheInputIsNeverTheOutput)
{
    // The record holds ORFs and an EcoRI site, GAATTC, so every command below writes something.
    const std::string fasta = ">r1\nCCCATGCCCTAAGGCTATTTCATGGAATTCGG\n";
    const std::vector<std::vector<std::string>> commands{
        {"orfs", "--min-length", "9"},
        {"restrict", "--enzymes", "EcoRI"},
        {"digest", "--enzymes", "EcoRI"},
        {"primer", "--format", "tsv"},
    };
    // This directory holds only this test's files. cli still makes a directory of its own for each
    // run.
    const fs::path dir =
        fs::temp_directory_path() / ("helixor_analysis_output_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    for (const std::vector<std::string>& command : commands) {
        SCOPED_TRACE(command.front());
        std::vector<std::string> toFile = command;
        toFile.insert(toFile.end(), {"-o", (dir / "out.txt").string(), "IN"});
        const ToolRun written = cli(toFile, fasta);
        ASSERT_EQ(written.status, 0) << written.err;
        std::vector<std::string> dash = command;
        dash.insert(dash.end(), {"-o", "-", "IN"});
        const ToolRun shown = cli(dash, fasta);
        EXPECT_EQ(shown.status, 0) << shown.err;
        EXPECT_FALSE(shown.out.empty());
        // Writing to "-" must give exactly the bytes that -o writes to a file.
        EXPECT_EQ(shown.out, slurp(dir / "out.txt"));

        // in.fa is rewritten for each command, so the check below compares it with the untouched
        // input.
        std::ofstream(dir / "in.fa", std::ios::binary) << fasta;
        std::string line = std::string(HELIXOR_CLI_PATH);
        for (const std::string& a : command)
            line += " '" + a + "'";
        // After the cd the same relative name is both input and output, so the tool must find the
        // clash from the names as given.
        line += " -o in.fa in.fa 2> err.txt";
        const int rc = std::system(("cd '" + dir.string() + "' && " + line).c_str());
        EXPECT_EQ(WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, 1);
        EXPECT_NE(slurp(dir / "err.txt").find("in.fa: is also the output"), std::string::npos)
            << slurp(dir / "err.txt");
        EXPECT_EQ(slurp(dir / "in.fa"), fasta);
    }
    // No command may have made a file named "-" in the working directory.
    EXPECT_FALSE(fs::exists(fs::current_path() / "-"));
    fs::remove_all(dir);
}
