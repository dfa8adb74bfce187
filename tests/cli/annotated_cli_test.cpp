// The tool run as a process on GenBank, EMBL and SnapGene fixtures: every command reads their
// records as it reads FASTA records, named "ID DESCRIPTION", and a broken entry is refused by
// line with nothing of its file written.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Both paths come from build-time definitions.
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

// Wraps arg in single quotes for the shell. An embedded quote becomes '\'' (close, escaped quote,
// reopen), so a'b becomes 'a'\''b'.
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

// There is one directory per process, and its file names repeat, so each run overwrites the
// previous run's out, err and status.
fs::path scratch(const std::string& name)
{
    const fs::path dir =
        fs::temp_directory_path() / ("helixor_annot_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    return dir / name;
}

// Runs the tool with standard input from `stdinPath`, or (when it is empty) from the end of the
// shell pipeline `before`.
Result run(const std::vector<std::string>& args, const std::string& before = "",
           const std::string& stdinPath = "/dev/null")
{
    std::string command = quote(cliPath);
    for (const std::string& a : args) {
        command += ' ';
        command += quote(a);
    }
    const std::string out = quote(scratch("out").string());
    const std::string err = quote(scratch("err").string());
    const std::string status = quote(scratch("status").string());
    // An empty path adds no redirection, so the tool reads the pipe that `before` ends with. The
    // default, /dev/null, gives an empty input.
    const std::string from = stdinPath.empty() ? std::string() : " < " + quote(stdinPath);
    // $? is read inside the braces and written to a file, so the status is the tool's own even
    // when a pipeline stands in front of it.
    const std::string shell = before + "{ " + command + from + " > " + out + " 2> " + err +
                              "; echo $? > " + status + "; }";
    Result r;
    // If the shell cannot be started, the status stays -1 and both outputs stay empty.
    if (std::system(shell.c_str()) == -1)
        return r;
    r.out = readFile(scratch("out"));
    r.err = readFile(scratch("err"));
    r.status = std::atoi(readFile(scratch("status")).c_str());
    return r;
}

// The fixture's sequence read independently: the letters between ORIGIN and "//".
std::string genBankLetters(const std::string& text)
{
    std::string out;
    const std::size_t from = text.find("\nORIGIN");
    const std::size_t to = text.find("\n//", from);
    // The scan starts at the newline that ends the ORIGIN line. Only lowercase letters are kept,
    // which drops position numbers and spaces, and each is raised to uppercase.
    for (std::size_t i = text.find('\n', from + 1); i < to; ++i) {
        const char c = text[i];
        if (c >= 'a' && c <= 'z')
            out += static_cast<char>(c - 'a' + 'A');
    }
    return out;
}

std::string reverseComplement(std::string s)
{
    std::reverse(s.begin(), s.end());
    for (char& c : s)
        c = c == 'A' ? 'T' : c == 'T' ? 'A' : c == 'C' ? 'G' : c == 'G' ? 'C' : c;
    return s;
}

std::string fasta(const std::string& header, const std::string& seq, std::size_t width = 60)
{
    std::string out = ">" + header + "\n";
    // For example, 420 bases at width 60 give seven lines, and at width 70 six.
    for (std::size_t i = 0; i < seq.size(); i += width)
        out += seq.substr(i, width) + "\n";
    return out;
}

// The expected record name is the entry's identifier, a space, then its description.
const std::string hxHeader = "HX_000174.1 Escherichia phage HX174 synthetic test fragment, "
                             "complete sequence of its replication region";

TEST(AnnotatedInput, RevcompOfAGenBankFileIsFasta)
{
    const std::string seq = genBankLetters(readFile(data("hx174.gbk")));
    ASSERT_EQ(seq.size(), 420u);
    const std::string want = fasta(hxHeader, reverseComplement(seq));
    // One thread and two threads must give the same output.
    for (const std::string threads : {"1", "2"}) {
        const Result r = run({"revcomp", "--threads", threads, data("hx174.gbk")});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, want);
    }
    // From standard input, plain and gzip-compressed, as from the file.
    EXPECT_EQ(run({"revcomp"}, "", data("hx174.gbk")).out, want);
    // The empty stdinPath lets the gzip pipe feed the tool's standard input.
    const Result gz = run({"revcomp"}, "gzip -c " + quote(data("hx174.gbk")) + " | ", "");
    EXPECT_EQ(gz.status, 0) << gz.err;
    EXPECT_EQ(gz.out, want);
    const Result width = run({"upper", "--width", "70", data("hx174.gbk")});
    // The letters are already uppercase, so upper changes only the line width.
    EXPECT_EQ(width.out, fasta(hxHeader, seq, 70));
}

TEST(AnnotatedInput, EachFormatGivesItsRecordsToEveryKindOfCommand)
{
    // primer counts what the records hold; the values are the fixtures' own base counts.
    const Result primer =
        run({"primer", data("hx174.gbk"), data("hx13776.embl"), data("small.dna")});
    EXPECT_EQ(primer.status, 0) << primer.err;
    const std::string report = primer.out;
    EXPECT_NE(report.find(">" + hxHeader + "\n"), std::string::npos) << report;
    EXPECT_NE(report.find("Length = 420\n"), std::string::npos) << report;
    EXPECT_NE(report.find(">HX13776.2 Synthetic phage HX13776 test fragment with one gene and a "
                          "partial repeat, laid out as an EMBL entry\n"),
              std::string::npos)
        << report;
    // These counts sum to 180, the base count of the EMBL record.
    EXPECT_NE(report.find("A = 49, C = 36, G = 53, T = 42"), std::string::npos) << report;
    EXPECT_NE(report.find(">small A small test plasmid\n"), std::string::npos) << report;
    EXPECT_NE(report.find("Length = 120\n"), std::string::npos) << report;

    const Result lower = run({"lower", data("small.dna")});
    EXPECT_EQ(lower.out, fasta("small A small test plasmid",
                               "atgaccatgattacgccaagcttgcatgcctgcaggtcgactctagaggatccccgggtaccgagct"
                               "cgaattcactggccgtcgttttacaacgtcgtgactgggaaaaccctggcgtt"));

    // find reports hits by the record's identifier; translate names frames by it.
    const Result find = run({"find", "GAATTC", data("small.dna"), data("hx13776.embl")});
    EXPECT_EQ(find.status, 0) << find.err;
    // Only small.dna holds the site. The span 68 to 74 covers its six bases.
    EXPECT_EQ(find.out, "small\t68\t74\tGAATTC\t0\t+\n");
    const Result translate = run({"translate", data("hx13776.embl")});
    EXPECT_EQ(
        translate.out.substr(0, translate.out.find('\n')),
        ">HX13776.2_frame=1 Synthetic phage HX13776 test fragment with one gene and a partial "
        "repeat, laid out as an EMBL entry");
}

TEST(AnnotatedInput, SeveralEntriesAreSeveralRecords)
{
    const std::string one = readFile(data("hx174.gbk"));
    const fs::path two = scratch("two.gbk");
    // The same entry is written twice into one file.
    std::ofstream(two, std::ios::binary) << one << "\n" << one;
    const Result r = run({"complement", "--width", "0", two.string()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '>'), 2);
    // Equal halves show that both records came out the same.
    EXPECT_EQ(r.out.substr(0, r.out.size() / 2), r.out.substr(r.out.size() / 2));
}

TEST(AnnotatedInput, ABrokenEntryIsRefusedByLineAndNothingOfItsFileIsWritten)
{
    std::string text = readFile(data("hx174.gbk"));
    // Only the second copy is changed, to a site between bases that are not neighbours.
    text.replace(text.find("265^266"), 7, "265^267");
    // A good entry first: the whole file is refused, not only the bad entry.
    const fs::path bad = scratch("bad.gbk");
    std::ofstream(bad, std::ios::binary) << readFile(data("hx174.gbk")) << text;
    // The output of small.dna alone, to compare with below.
    const Result first = run({"revcomp", data("small.dna")});
    const Result r = run({"revcomp", data("small.dna"), bad.string(), data("hx13776.embl")});
    EXPECT_EQ(r.status, 1);
    // small.dna's record, which comes before the bad file, is still written, but nothing from
    // bad.gbk or from the EMBL file after it.
    EXPECT_EQ(r.out, first.out);
    EXPECT_EQ(r.err, "helixor-cli: " + bad.string() +
                         ":114: Entry 2 (HX_000174): the location \"265^267\" of feature 6 "
                         "(misc_feature) does not parse: a site between bases that are not "
                         "neighbours at character 5.\n");
    // Into a named output file nothing is written at all.
    const fs::path outFile = scratch("out.fa");
    const Result o = run({"revcomp", "-o", outFile.string(), data("small.dna"), bad.string()});
    EXPECT_EQ(o.status, 1);
    // With -o the file is never created, even though small.dna was read first.
    EXPECT_FALSE(fs::exists(outFile));
}

} // namespace
