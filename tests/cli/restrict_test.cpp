// `restrict` and `digest` run as processes: the options, the inputs they share with the other
// commands, and the messages for bad use. The cuts themselves are tested in tests/analysis.

#include "analysis/digest.h"
#include "analysis/enzymes.h"
#include "analysis/restrictionsearch.h"
#include "analysis/restrictiontext.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// status is -1 when the shell did not exit normally; out and err hold the whole captured streams.
struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

// An unopened stream inserts nothing, so a file that cannot be read comes back as an empty string.
std::string slurp(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Each test gets a scratch directory created in SetUp and deleted in TearDown. Every run
// overwrites the same out and err files, so a result must be read before the next run.
class RestrictCli : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id in the name keeps test processes running at once from sharing files.
        dir_ = fs::temp_directory_path() / ("helixor_restrict_test_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Writes the text, replacing any file of that name, and returns the path to pass as an
    // argument.
    fs::path write(const std::string& name, const std::string& text)
    {
        std::ofstream(dir_ / name, std::ios::binary) << text;
        return dir_ / name;
    }

    Outcome run(const std::vector<std::string>& args)
    {
        // Each argument is wrapped in single quotes so that one holding spaces reaches the tool as
        // a single word.
        std::string command = std::string("'") + HELIXOR_CLI_PATH + "'";
        for (const std::string& a : args) {
            command += " '";
            command += a;
            command += "'";
        }
        // Reading from /dev/null means a command that wants standard input meets end of input at
        // once instead of waiting.
        command +=
            " < /dev/null > '" + (dir_ / "out").string() + "' 2> '" + (dir_ / "err").string() + "'";
        const int rc = std::system(command.c_str());
        Outcome r;
        // A shell ended by a signal gives -1 instead of an exit status.
        r.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
        r.out = slurp(dir_ / "out");
        r.err = slurp(dir_ / "err");
        return r;
    }

    fs::path dir_;
};

// The 64 bases hold EcoRI's GAATTC at 6..11 and 52..57, BamHI's GGATCC at 28..33 and GAGACC at
// 16..21, the places where the expectations below put the EcoRI, BamHI and BsaI hits.
const std::string plasmid = "AAAAAGAATTCAAAAGAGACCAAAAAAGGATCCAAAAAAAAAAAAAAAAAAGAATTCAAAAAAA";

TEST_F(RestrictCli, WritesWhatTheAnalysisWritesForEachRecordOfEachFormat)
{
    // The same record as FASTA over two lines, as FASTQ and as plain text.
    const fs::path fasta = write("p.fa", ">p1 a plasmid\n" + plasmid.substr(0, 30) + "\n" +
                                             plasmid.substr(30) + "\n>p2\nGGATCC\n");
    const fs::path fastq =
        write("p.fq", "@p1\n" + plasmid + "\n+\n" + std::string(plasmid.size(), 'I') + "\n");
    const fs::path plain = write("p.txt", plasmid + "\n");

    using namespace helixor::analysis;
    // The expected text uses only enzymes whose sold() is true, so a plain restrict with no
    // enzymes named must choose the same set.
    std::vector<const Enzyme*> sold;
    for (const Enzyme& e : rebaseEnzymes())
        if (e.sold())
            sold.push_back(&e);
    const RestrictionSearch search(sold);
    const RestrictionResult r = search.run(siteLetters(plasmid), Topology::Linear);
    std::string bed;
    appendRestrictBed(bed, "p1", search, r, passingEnzymes(search, r, EnzymeFilter{}));
    const RestrictionResult r2 = search.run(siteLetters(std::string("GGATCC")), Topology::Linear);
    appendRestrictBed(bed, "p2", search, r2, passingEnzymes(search, r2, EnzymeFilter{}));
    // This guards against an expectation that would pass trivially. BamHI's site at bases 28..33
    // shows as 27..33 in 0-based BED, with its cuts at 28 and 32.
    ASSERT_NE(bed.find("p1\t27\t33\tBamHI\t0\t+\t28\t32\n"), std::string::npos);

    EXPECT_EQ(run({"restrict", fasta.string()}).out, bed);
    // The FASTQ holds only p1, so its output is the text before the first p2 line.
    EXPECT_EQ(run({"restrict", fastq.string()}).out, bed.substr(0, bed.find("p2\t")));
    // A record without a header is named by its number.
    std::string numbered;
    appendRestrictBed(numbered, "1", search, r, passingEnzymes(search, r, EnzymeFilter{}));
    EXPECT_EQ(run({"restrict", plain.string()}).out, numbered);
}

TEST_F(RestrictCli, OptionsChooseEnzymesTopologyAndFormat)
{
    const fs::path in = write("p.fa", ">p1\n" + plasmid + "\n");
    // Enzyme names match case-blind. The tsv columns are record, enzyme, site with its cut mark,
    // number of cuts and the 1-based cut positions, here EcoRI after bases 6 and 52.
    EXPECT_EQ(run({"restrict", "--enzymes", "ecori,BAMHI", "--format", "tsv", in.string()}).out,
              "p1\tBamHI\tG^GATCC\t1\t29\n"
              "p1\tEcoRI\tG^AATTC\t2\t7,53\n");
    // --max-cuts 1 drops EcoRI with its two cuts. BsaI lies on the minus strand, and its cut
    // columns 10..14 sit before its block 15..21.
    EXPECT_EQ(
        run({"restrict", "--enzymes", "EcoRI,BamHI,BsaI", "--max-cuts", "1", in.string()}).out,
        "p1\t15\t21\tBsaI\t0\t-\t10\t14\n"
        "p1\t27\t33\tBamHI\t0\t+\t28\t32\n");
    // --min-site 8 removes BamHI's six-base site, and --min-cuts 0 keeps NotI with no cuts,
    // leaving its position column empty.
    EXPECT_EQ(run({"restrict", "--enzymes", "NotI,BamHI", "--min-cuts", "0", "--format", "tsv",
                   "--min-site", "8", in.string()})
                  .out,
              "p1\tNotI\tGC^GGCCGC\t0\t\n");
    // EcoRI's site across the origin is only there when the record is circular.
    const fs::path origin = write("o.fa", ">o\nATTCAAAAAAGA\n");
    EXPECT_EQ(run({"restrict", "--enzymes", "EcoRI", origin.string()}).out, "");
    EXPECT_EQ(run({"restrict", "--enzymes", "EcoRI", "--circular", origin.string()}).out,
              "o\t10\t16\tEcoRI\t0\t+\t11\t3\n");
    // Cuts after 6 and 52 (EcoRI) and 28 (BamHI) give four fragments. The columns are start, end,
    // length and the enzymes at the left and right end, with - for a record end.
    EXPECT_EQ(run({"digest", "--enzymes", "EcoRI,BamHI", in.string()}).out,
              "p1\t1\t6\t6\t-\tEcoRI\n"
              "p1\t7\t28\t22\tEcoRI\tBamHI\n"
              "p1\t29\t52\t24\tBamHI\tEcoRI\n"
              "p1\t53\t64\t12\tEcoRI\t-\n");
    // On the circle a single cut after base 11 leaves one fragment of all 12 bases, running from
    // 12 round to 11 with EcoRI at both ends.
    EXPECT_EQ(
        run({"digest", "--enzymes", "EcoRI", "--circular", "--format", "fasta", origin.string()})
            .out,
        ">o:12-11 length=12 ends=EcoRI/EcoRI\nAATTCAAAAAAG\n");
}

TEST_F(RestrictCli, BadUseIsToldInWholeSentences)
{
    const fs::path in = write("p.fa", ">p1\n" + plasmid + "\n");
    const struct {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"restrict", "--enzymes", "EcoRJ", in.string()}, "no enzyme named 'EcoRJ'"},
        {{"restrict", "--enzymes", "Aba13301I", in.string()}, "but not where it cuts"},
        {{"restrict", "--max-cuts", "two", in.string()}, "--max-cuts takes a whole number"},
        {{"restrict", "--min-cuts", "3", "--max-cuts", "2", in.string()}, "below --min-cuts"},
        {{"restrict", "--circular", "--linear", in.string()}, "excludes"},
        {{"digest", in.string()}, "--enzymes is required"},
        {{"restrict", (dir_ / "missing.fa").string()}, "missing.fa"},
    };
    for (const auto& c : cases) {
        const Outcome r = run(c.args);
        EXPECT_NE(r.status, 0) << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        // Every message must be one line ending in its only newline. An empty err would pass this
        // check, because size() - 1 wraps to npos, so the find above is what rejects silence.
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
    }
}

} // namespace
