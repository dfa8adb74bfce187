// The tool run as a process on small fixtures; its output is compared with what the library
// functions give for each record's editor text, and with a few results worked out by hand.

#include "cli/utf.h"
#include "sequence/casemap.h"
#include "sequence/filters.h"
#include "sequence/findnext.h"
#include "sequence/geneticcode.h"
#include "sequence/geneticcodes.h"
#include "sequence/header.h"
#include "sequence/primer.h"
#include "sequence/transforms.h"
#include "tests/support/sanitizer.h"
#include "translate/layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using helixor::cli::toUtf8;

const std::string cliPath = HELIXOR_CLI_PATH;
const std::string dataDir = HELIXOR_CLI_DATA;

// A file name of this test process alone: other test runs may share the folder.
fs::path tempFile(const std::string& name)
{
    return fs::temp_directory_path() / ("helixor_cli_" + std::to_string(::getpid()) + "_" + name);
}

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

void writeFile(const fs::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

std::string quote(const std::string& arg)
{
    std::string q = "'";
    for (char c : arg) {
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

// Pipe: standard output through a pipe. PipeBoth: standard input too, so that the records
// cannot be read twice and are read whole.
enum class Sink { File, Pipe, PipeBoth };

// Runs the tool with `args`, standard input from `stdinPath` (or empty), standard output into
// a file or through a pipe.
Result runCli(const std::vector<std::string>& args, const std::string& stdinPath = "/dev/null",
              Sink sink = Sink::File)
{
    static int counter = 0;
    const fs::path dir =
        fs::temp_directory_path() /
        ("helixor_cli_test_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
    fs::create_directories(dir);
    std::string command = quote(cliPath);
    for (const std::string& a : args) {
        // Appended piece by piece: GCC 12 at -O3 warns (-Wrestrict) on " " + a temporary.
        command += ' ';
        command += quote(a);
    }
    const std::string out = quote((dir / "out").string());
    const std::string err = quote((dir / "err").string());
    const std::string status = quote((dir / "status").string());
    std::string shell;
    if (sink == Sink::File)
        shell = command + " < " + quote(stdinPath) + " > " + out + " 2> " + err + "; echo $? > " +
                status;
    else if (sink == Sink::Pipe)
        shell = "{ " + command + " < " + quote(stdinPath) + " 2> " + err + "; echo $? > " + status +
                "; } | cat > " + out;
    else
        shell = "cat " + quote(stdinPath) + " | { " + command + " 2> " + err + "; echo $? > " +
                status + "; } | cat > " + out;
    Result r;
    if (std::system(shell.c_str()) == -1)
        return r;
    r.out = readFile(dir / "out");
    r.err = readFile(dir / "err");
    r.status = std::atoi(readFile(dir / "status").c_str());
    fs::remove_all(dir);
    return r;
}

// --- an independent reading of a FASTA file into the editor texts of its records ---

struct EditorText {
    bool hasHeader = false;
    std::string header; // without '>'
    std::u16string text;
};

std::u16string fromUtf8(const std::string& bytes)
{
    std::u16string out;
    EXPECT_TRUE(helixor::cli::decodeUtf8(bytes, out));
    return out;
}

std::vector<EditorText> editorTexts(std::string bytes)
{
    if (bytes.rfind("\xEF\xBB\xBF", 0) == 0)
        bytes.erase(0, 3);
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start <= bytes.size()) {
        const std::size_t lf = bytes.find('\n', start);
        if (lf == std::string::npos) {
            if (start < bytes.size())
                lines.push_back(bytes.substr(start));
            break;
        }
        lines.push_back(bytes.substr(start, lf - start));
        start = lf + 1;
    }
    std::vector<EditorText> records;
    std::vector<std::vector<std::string>> bodies;
    for (std::string& line : lines) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty() && line[0] == '>') {
            records.push_back({true, line.substr(1), {}});
            bodies.emplace_back();
            continue;
        }
        if (records.empty()) {
            records.push_back({false, "", {}});
            bodies.emplace_back();
        }
        bodies.back().push_back(line);
    }
    std::vector<EditorText> kept;
    for (std::size_t i = 0; i < records.size(); ++i) {
        std::string body;
        for (std::size_t k = 0; k < bodies[i].size(); ++k)
            body += (k > 0 ? "\r\n" : "") + bodies[i][k];
        EditorText r = records[i];
        r.text = fromUtf8((r.hasHeader ? ">" + r.header + "\r\n" : std::string()) + body);
        if (!r.hasHeader && r.text.find_first_not_of(u"\r\n") == std::u16string::npos)
            continue;
        kept.push_back(r);
    }
    return kept;
}

std::u16string bodyOf(const EditorText& r)
{
    return std::u16string(helixor::splitHeaderView(r.text).body);
}

// Editor line breaks (CR LF) as the tool writes them by default.
std::string lf(const std::string& crlfText)
{
    std::string out;
    for (std::size_t i = 0; i < crlfText.size(); ++i) {
        if (crlfText[i] == '\r' && i + 1 < crlfText.size() && crlfText[i + 1] == '\n')
            continue;
        out += crlfText[i];
    }
    return out;
}

std::string headerLine(const EditorText& r)
{
    return r.hasHeader ? ">" + r.header + "\n" : std::string();
}

// Lines of `width` characters (all of it on one line for 0).
std::string wrap(const std::u16string& seq, std::size_t width)
{
    std::string out;
    const std::size_t w = width == 0 ? seq.size() : width;
    for (std::size_t at = 0; at < seq.size(); at += w)
        out += toUtf8(seq.substr(at, w)) + "\n";
    return out;
}

std::string toCrlf(const std::string& lfText)
{
    std::string out;
    for (char c : lfText) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

using BodyFunction = std::u16string (*)(std::u16string_view);

struct KeepBreakCase {
    const char* command;
    BodyFunction f;
};

void PrintTo(const KeepBreakCase& c, std::ostream* os)
{
    *os << c.command;
}

// The record's sequence: its body lines joined without their line breaks.
std::u16string sequenceOf(const EditorText& r)
{
    std::u16string seq;
    for (const char16_t u : bodyOf(r)) {
        if (u != u'\r' && u != u'\n')
            seq += u;
    }
    return seq;
}

// Characters on the first line of the body that is not blank, when another line follows;
// else 0 (one line).
std::size_t lineLengthOf(const EditorText& r)
{
    std::u16string body = bodyOf(r);
    std::vector<std::size_t> lengths;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= body.size(); ++i) {
        if (i == body.size() || body[i] == u'\r' || body[i] == u'\n') {
            if (i > start)
                lengths.push_back(i - start);
            start = i + 1;
        }
    }
    return lengths.size() > 1 ? lengths[0] : 0;
}

// Commands that keep the length write the sequence in lines as long as the input's first.
std::string expectKeepLength(const std::string& file, BodyFunction f)
{
    std::string expected;
    for (const EditorText& r : editorTexts(readFile(file)))
        expected += headerLine(r) + wrap(f(sequenceOf(r)), lineLengthOf(r));
    return expected;
}

class KeepBreakCommand : public ::testing::TestWithParam<KeepBreakCase> {};

TEST_P(KeepBreakCommand, EqualsTheLibraryOnTheSequenceWithLfCrLfAndCrInput)
{
    const KeepBreakCase& c = GetParam();
    const std::string expected = expectKeepLength(data("multi.fa"), c.f);
    const Result lfRun = runCli({c.command, data("multi.fa")});
    ASSERT_EQ(lfRun.status, 0) << lfRun.err;
    EXPECT_EQ(lfRun.out, expected);
    EXPECT_EQ(lfRun.err, "");

    const Result crlfRun = runCli({c.command, data("multi_crlf.fa")});
    ASSERT_EQ(crlfRun.status, 0) << crlfRun.err;
    EXPECT_EQ(crlfRun.out, expected);

    const Result crlfOut = runCli({c.command, "--crlf", data("multi.fa")});
    EXPECT_EQ(crlfOut.out, toCrlf(expected));

    // Lone CR line breaks, as old Mac files have them.
    std::string crOnly = readFile(data("multi.fa"));
    for (char& ch : crOnly)
        if (ch == '\n')
            ch = '\r';
    const fs::path cr =
        fs::temp_directory_path() / ("helixor_cli_cr_" + std::to_string(::getpid()));
    writeFile(cr, crOnly);
    EXPECT_EQ(runCli({c.command, cr.string()}).out, expected);
    fs::remove(cr);
}

const KeepBreakCase keepBreakCases[] = {
    {"complement", helixor::Complement},  {"reverse", helixor::reverseText},
    {"t2u", helixor::replaceTWithU},      {"u2t", helixor::replaceUWithT},
    {"upper", helixor::upperCase},        {"lower", helixor::lowerCase},
    {"invert-case", helixor::invertCase},
};

INSTANTIATE_TEST_SUITE_P(Commands, KeepBreakCommand, ::testing::ValuesIn(keepBreakCases),
                         [](const auto& param) {
                             std::string name = param.param.command;
                             for (char& ch : name)
                                 if (ch == '-')
                                     ch = '_';
                             return name;
                         });

std::u16string revcomp(std::u16string_view body)
{
    return helixor::Complement(helixor::reverseText(helixor::CleanDNA(body)));
}

TEST(WrappingCommands, EqualTheLibraryAtEveryWidth)
{
    const struct {
        const char* command;
        BodyFunction f;
    } cases[] = {
        {"clean-dna", helixor::CleanDNA},
        {"clean-protein", helixor::CleanProtein},
        {"revcomp", revcomp},
    };
    const std::vector<EditorText> records = editorTexts(readFile(data("multi.fa")));
    for (const auto& c : cases) {
        for (const std::size_t width : {std::size_t{60}, std::size_t{7}, std::size_t{0}}) {
            std::string expected;
            for (const EditorText& r : records)
                expected += headerLine(r) + wrap(c.f(sequenceOf(r)), width);
            const Result run =
                runCli({c.command, "-w", std::to_string(width), data("multi_crlf.fa")});
            ASSERT_EQ(run.status, 0) << run.err;
            EXPECT_EQ(run.out, expected) << c.command << " -w " << width;
        }
    }
    // Sixty is the default width.
    EXPECT_EQ(runCli({"revcomp", data("multi.fa")}).out,
              runCli({"revcomp", "--width", "60", data("multi.fa")}).out);
}

TEST(Translate, EachFrameIsARecordNamedByIdentifierAndFrame)
{
    const std::vector<EditorText> records = editorTexts(readFile(data("multi.fa")));
    const struct {
        const char* frame;
        int first;
        int last;
    } frames[] = {{"1", 1, 1}, {"2", 2, 2}, {"3", 3, 3}, {"all", 1, 3}};
    for (const auto& fr : frames) {
        for (const std::size_t width : {std::size_t{60}, std::size_t{5}}) {
            std::string expected;
            for (const EditorText& r : records) {
                const std::u16string dna = helixor::CleanDNA(bodyOf(r));
                // The view's own text gives the frame names and the translations.
                const std::string view =
                    lf(toUtf8(helixor::aminoAcidViewText(dna, fr.first == fr.last ? fr.first : 0)));
                std::istringstream lines(view);
                std::string name;
                std::string protein;
                while (std::getline(lines, name) && std::getline(lines, protein)) {
                    // ">frameN" of the view becomes ">ID_frame=N DESCRIPTION".
                    const std::string frame = "frame=" + name.substr(6);
                    const std::size_t blank = r.header.find(' ');
                    const std::string named =
                        !r.hasHeader ? frame
                        : blank == std::string::npos
                            ? r.header + "_" + frame
                            : r.header.substr(0, blank) + "_" + frame + " " +
                                  r.header.substr(r.header.find_first_not_of(' ', blank));
                    expected += ">" + named + "\n" + wrap(fromUtf8(protein), width);
                }
            }
            const Result run = runCli(
                {"translate", "--frame", fr.frame, "-w", std::to_string(width), data("multi.fa")});
            ASSERT_EQ(run.status, 0) << run.err;
            EXPECT_EQ(run.out, expected) << "frame " << fr.frame << " width " << width;
        }
    }
}

TEST(Translate, LongRecordEqualsTheWholeTranslationOfEachFrame)
{
    // Ten megabases with a few letters the clean-up drops, and a length that is no multiple of
    // three: a record the tool translates in several pieces.
    std::string body;
    std::uint32_t x = 12345;
    while (body.size() < 10'000'001) {
        x = x * 1103515245u + 12345u;
        body += "ACGTacgtNRY"[(x >> 16) % 11];
        if ((x >> 8) % 1000 == 0)
            body += "x*";
        if (body.size() % 61 == 0)
            body += '\n';
    }
    const fs::path input = tempFile("long_translate.fa");
    writeFile(input, ">long\n" + body + "\n");
    std::string dna;
    for (const char c : body) {
        if (std::strchr("ACGTacgtNRY", c) != nullptr)
            dna += c;
    }
    std::u16string reverse(dna.begin(), dna.end());
    reverse = revcomp(reverse);
    const std::string reversed(reverse.begin(), reverse.end());
    const helixor::CodonTable& table = *helixor::codonTable(1);
    for (const std::size_t width : {std::size_t{7}, std::size_t{0}}) {
        std::string expected;
        for (const int frame : {1, 2, 3, -1, -2, -3}) {
            const std::string protein = helixor::translateFrame(
                frame > 0 ? dna : reversed, frame > 0 ? frame - 1 : -frame - 1, table);
            expected += ">long_frame=" + std::to_string(frame) + "\n" +
                        wrap(std::u16string(protein.begin(), protein.end()), width);
        }
        // Short records on both sides: with threads they are worked on elsewhere and must
        // still come out around the long one in input order.
        const std::string shortRecord = ">s\nATGGCC\n";
        const std::string shortText = ">s_frame=1\nMA\n>s_frame=2\nW\n>s_frame=3\nG\n"
                                      ">s_frame=-1\nGH\n>s_frame=-2\nA\n>s_frame=-3\nP\n";
        writeFile(input, shortRecord + ">long\n" + body + "\n" + shortRecord);
        for (const char* threads : {"1", "2"}) {
            const Result run = runCli({"translate", "--frame", "6", "-w", std::to_string(width),
                                       "-j", threads, input.string()});
            ASSERT_EQ(run.status, 0) << run.err;
            EXPECT_TRUE(run.out == shortText + expected + shortText)
                << "width " << width << ", threads " << threads;
        }
    }
    fs::remove(input);
}

TEST(Translate, WorkedExample)
{
    const fs::path input = tempFile("translate.fa");
    writeFile(input, ">s1\nATGGCC\nATTGTA\n");
    EXPECT_EQ(runCli({"translate", "--frame", "all", input.string()}).out,
              ">s1_frame=1\nMAIV\n>s1_frame=2\nWPL\n>s1_frame=3\nGHC\n");
    EXPECT_EQ(runCli({"translate"}, input.string()).out, ">s1_frame=1\nMAIV\n");
    // Without a header the frames are named by the frame alone.
    EXPECT_EQ(runCli({"translate", "--frame", "2", data("plain.txt")}).out, ">frame=2\nRTY\n");
    fs::remove(input);
}

TEST(View, EqualsTheLaidOutTextOfTheCleanedBody)
{
    const std::vector<EditorText> records = editorTexts(readFile(data("multi.fa")));
    const struct {
        const char* display;
        const char* frame;
        helixor::DisplayView view;
        int f;
    } cases[] = {
        {"single", "all", helixor::DisplayView::SingleStrand, 0},
        {"double", "all", helixor::DisplayView::DoubleStrand, 0},
        {"translation", "all", helixor::DisplayView::Translation, 0},
        {"translation", "1", helixor::DisplayView::Translation, 1},
        {"translation", "2", helixor::DisplayView::Translation, 2},
        {"translation", "3", helixor::DisplayView::Translation, 3},
    };
    for (const auto& c : cases) {
        std::string expected;
        for (const EditorText& r : records)
            expected += headerLine(r) + lf(toUtf8(helixor::BuildTranslationText(
                                            helixor::CleanDNA(bodyOf(r)), c.view, c.f)));
        const Result run =
            runCli({"view", "--display", c.display, "--frame", c.frame, data("multi.fa")});
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, expected) << c.display << " " << c.frame;
    }
    EXPECT_EQ(runCli({"view", data("multi.fa")}).out,
              runCli({"view", "--display", "single", data("multi.fa")}).out);
}

// A record laid out in many pieces: the text put together is still the one laid-out text, with
// six-digit labels on every line and the frame rows carried across the pieces' ends.
TEST(View, LongRecordIsTheWholeLaidOutText)
{
    const fs::path input = tempFile("view_long.fa");
    std::string fasta = ">long record\n";
    std::uint32_t state = 12345;
    for (std::size_t i = 1; i <= 100021; ++i) {
        state = state * 1664525u + 1013904223u;
        fasta += "ACGTacgtN"[(state >> 24) % 9];
        if (i % 60 == 0)
            fasta += '\n';
    }
    fasta += '\n';
    writeFile(input, fasta);
    const std::vector<EditorText> records = editorTexts(fasta);
    ASSERT_EQ(records.size(), 1u);
    for (const int f : {0, 3}) {
        const std::string expected =
            headerLine(records[0]) +
            lf(toUtf8(helixor::BuildTranslationText(helixor::CleanDNA(bodyOf(records[0])),
                                                    helixor::DisplayView::Translation, f)));
        const std::vector<std::string> args = {"view", "--display", "translation", "--frame",
                                               f == 0 ? "all" : "3"};
        std::vector<std::string> withFile = args;
        withFile.push_back(input.string());
        const Result run = runCli(withFile);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_TRUE(run.out == expected) << "frame " << f; // too long to print
        EXPECT_TRUE(runCli(args, input.string(), Sink::PipeBoth).out == expected) << "frame " << f;
    }
    fs::remove(input);
}

TEST(Primer, ReportsEachRecordWithTheChosenSeparator)
{
    const std::vector<EditorText> records = editorTexts(readFile(data("multi.fa")));
    for (const char16_t sep : {u'.', u','}) {
        std::string expected;
        for (const EditorText& r : records) {
            expected += headerLine(r);
            const helixor::PrimerStats stats = helixor::primerStats(bodyOf(r));
            if (stats.length > 0)
                expected += lf(toUtf8(helixor::primerReport(stats, sep))) + "\n";
        }
        std::vector<std::string> args{"primer", data("multi.fa")};
        if (sep == u',')
            args = {"primer", "--decimal-separator", ",", data("multi.fa")};
        const Result run = runCli(args);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, expected);
    }
    const fs::path input = tempFile("primer.fa");
    writeFile(input, ">p1\nAGCTNN\n");
    EXPECT_EQ(runCli({"primer", "--decimal-separator", ",", input.string()}).out,
              ">p1\nTm = 12 \xC2\xB0"
              "C\n\nLength = 6\nG/C = 33,333 %\n\nA = 1, C = 1, G = 1, T = 1\n");
    fs::remove(input);
    EXPECT_EQ(runCli({"primer", "--decimal-separator", "ab", data("multi.fa")}).status, 2);
}

std::string idOf(const EditorText& r, std::size_t number)
{
    return r.hasHeader ? r.header.substr(0, r.header.find_first_of(" \t")) : std::to_string(number);
}

TEST(Find, EveryHitInTheSequenceAsBed)
{
    const std::vector<EditorText> records = editorTexts(readFile(data("multi.fa")));
    for (const std::string pattern : {"cg", "CG", "a", "aa", "GTAAT", "nn", "TGCCC"}) {
        const std::u16string pat = helixor::lowerCase(fromUtf8(pattern));
        std::string expected;
        for (std::size_t i = 0; i < records.size(); ++i) {
            const std::u16string seq = helixor::lowerCase(sequenceOf(records[i]));
            for (std::size_t at = seq.find(pat); at != std::u16string::npos;
                 at = seq.find(pat, at + 1))
                expected += idOf(records[i], i + 1) + "\t" + std::to_string(at) + "\t" +
                            std::to_string(at + pat.size()) + "\t" + pattern + "\t0\t+\n";
        }
        // Offsets count bases, whatever the line breaks.
        for (const char* file : {"multi.fa", "multi_crlf.fa"}) {
            const Result run = runCli({"find", pattern, data(file)});
            ASSERT_EQ(run.status, 0) << run.err;
            EXPECT_EQ(run.out, expected) << pattern << " in " << file;
        }
    }
}

TEST(Find, AcrossLineBreaksBothStrandsDegenerateAndTsv)
{
    const fs::path input = tempFile("find.fa");
    writeFile(input, "AAAA\n>acgt two words\nAC\nGTACGT\n>r3\nGGTAcc\r\nGATCGAAC\n");
    const struct {
        std::vector<std::string> args;
        std::string out;
    } cases[] = {
        // Overlapping hits; a record without a header is named by its number; the header
        // is not searched.
        {{"find", "aa"},
         "1\t0\t2\taa\t0\t+\n1\t1\t3\taa\t0\t+\n1\t2\t4\taa\t0\t+\nr3\t11\t13\taa\t0\t+\n"},
        {{"find", "acgt"}, "acgt\t0\t4\tacgt\t0\t+\nacgt\t4\t8\tacgt\t0\t+\n"},
        // A hit across a line break.
        {{"find", "CGTA"}, "acgt\t1\t5\tCGTA\t0\t+\n"},
        // Minus-strand hits in forward coordinates: GGT is the reverse complement of ACC.
        {{"find", "--both-strands", "ACC"}, "r3\t0\t3\tACC\t0\t-\nr3\t3\t6\tACC\t0\t+\n"},
        // A palindrome is found on both strands.
        {{"find", "--both-strands", "GATC"}, "r3\t6\t10\tGATC\t0\t+\nr3\t6\t10\tGATC\t0\t-\n"},
        {{"find", "GNNC"}, ""},
        {{"find", "--degenerate", "GNNC"},
         "acgt\t2\t6\tGNNC\t0\t+\nr3\t1\t5\tGNNC\t0\t+\nr3\t6\t10\tGNNC\t0\t+\n"
         "r3\t10\t14\tGNNC\t0\t+\n"},
        {{"find", "--degenerate", "--both-strands", "RAAC"}, "r3\t10\t14\tRAAC\t0\t+\n"},
        {{"find", "--degenerate", "--both-strands", "TCGR"},
         "r3\t4\t8\tTCGR\t0\t-\nr3\t8\t12\tTCGR\t0\t+\nr3\t8\t12\tTCGR\t0\t-\n"},
        {{"find", "--format", "tsv", "--both-strands", "cc"},
         "3\tr3\t1\t2\t-\tGG\n3\tr3\t5\t6\t+\tcc\n"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c.args;
        args.push_back(input.string());
        const Result run = runCli(args);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, c.out) << ::testing::PrintToString(c.args);
    }
    fs::remove(input);
}

TEST(Input, HeaderOnlyEmptyAndPlainInputs)
{
    // A header with nothing after it, not even its line break.
    EXPECT_EQ(runCli({"complement", data("header_only.fa")}).out, ">lonely header\n");
    EXPECT_EQ(runCli({"translate", data("header_only.fa")}).out, ">lonely_frame=1 header\n");
    EXPECT_EQ(runCli({"primer", data("header_only.fa")}).out, ">lonely header\n");

    for (const char* command : {"complement", "revcomp", "translate", "view", "primer"}) {
        const Result run = runCli({command, data("empty.fa")});
        EXPECT_EQ(run.status, 0) << command;
        EXPECT_EQ(run.out, "") << command;
    }
    // Plain sequence text is one record without a header.
    EXPECT_EQ(runCli({"complement", data("plain.txt")}).out, "tgcatg\nCATGCA\n");
    EXPECT_EQ(runCli({"revcomp", data("plain.txt")}).out, "ACGTACgtacgt\n");
    // The worked example of the editor: the header stays, the body is complemented.
    const fs::path input = tempFile("example.fa");
    writeFile(input, "\xEF\xBB\xBF>seq1\nACGTTGCA");
    EXPECT_EQ(runCli({"complement", input.string()}).out, ">seq1\nTGCAACGT\n");
    fs::remove(input);
}

TEST(Input, StandardInputGzipAndSeveralFiles)
{
    const std::string expected = runCli({"complement", data("multi.fa")}).out;
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(runCli({"complement"}, data("multi.fa")).out, expected);
    EXPECT_EQ(runCli({"complement", "-"}, data("multi.fa")).out, expected);
    EXPECT_EQ(runCli({"complement", data("multi.fa.gz")}).out, expected);
    EXPECT_EQ(runCli({"complement"}, data("multi.fa.gz"), Sink::Pipe).out, expected);
    EXPECT_EQ(
        runCli({"complement", data("multi.fa"), "-", data("plain.txt")}, data("multi.fa.gz")).out,
        expected + expected + "tgcatg\nCATGCA\n");
}

TEST(Input, TruncatedGzipIsABadInput)
{
    const std::string whole = readFile(data("multi.fa.gz"));
    const fs::path cut = tempFile("cut.fa.gz");
    writeFile(cut, whole.substr(0, whole.size() / 2));
    const Result run = runCli({"upper", cut.string()});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "helixor-cli: " + cut.string() +
                           ": compressed data ends early (truncated gzip file)\n");
    fs::remove(cut);
}

TEST(Errors, InvalidUtf8LeavesTheEarlierFilesCompleteAndNothingOfTheBadOne)
{
    const std::string first = runCli({"complement", data("plain.txt")}).out;
    for (const Sink sink : {Sink::File, Sink::Pipe}) {
        const Result run =
            runCli({"complement", data("plain.txt"), data("bad_utf8.fa"), data("multi.fa")},
                   "/dev/null", sink);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, first);
        EXPECT_EQ(run.err, "helixor-cli: " + data("bad_utf8.fa") +
                               ": invalid UTF-8 in record 2 at byte offset 18\n");
    }
    // Read from a pipe it cannot be read twice, but no record is left half-written.
    const Result piped = runCli({"complement"}, data("bad_utf8.fa"), Sink::Pipe);
    EXPECT_EQ(piped.status, 1);
    EXPECT_TRUE(piped.out.empty() || piped.out == ">good\nTGCA\n") << piped.out;
}

TEST(Errors, MissingFile)
{
    const Result run = runCli({"upper", data("plain.txt"), data("no-such-file.fa")});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "ACGTAC\nGTACGT\n");
    EXPECT_EQ(run.err, "helixor-cli: " + data("no-such-file.fa") +
                           ": cannot open: No such file or directory\n");
    const Result dir = runCli({"upper", dataDir});
    EXPECT_EQ(dir.status, 1);
    EXPECT_EQ(dir.err, "helixor-cli: " + dataDir + ": cannot read: Is a directory\n");
}

TEST(Errors, BadUsageIsStatusTwoWithOneLine)
{
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"frobnicate"},
        {"complement", "--no-such-option"},
        {"translate", "--frame", "4"},
        {"view", "--display", "sideways"},
        {"revcomp", "-w", "-3"},
        {"find"},
        {"complement", "-w", "-1"},
        {"complement", "-w", "0x10"},
        {"complement", "-w", "99999999999999999999999"},
        {"find", ""},
        {"translate", "--table", "7"}, // not an NCBI table
        {"translate", "--table", "01x"},
        {"translate", "--stop-symbol", "**"},
        {"upper", "-j", "0"},
    };
    for (const auto& args : cases) {
        const Result run = runCli(args);
        EXPECT_EQ(run.status, 2) << ::testing::PrintToString(args);
        EXPECT_EQ(run.err.rfind("helixor-cli: ", 0), 0u) << run.err;
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
        EXPECT_EQ(run.out, "");
    }
    EXPECT_NE(runCli({"frobnicate"}).err.find("unknown command 'frobnicate'"), std::string::npos);
}

TEST(Help, ForTheToolAndEachCommandAndTheVersion)
{
    const Result tool = runCli({"--help"});
    EXPECT_EQ(tool.status, 0);
    for (const char* command :
         {"clean-dna", "clean-protein", "complement", "reverse", "revcomp", "t2u", "u2t", "upper",
          "lower", "invert-case", "translate", "view", "primer", "find"}) {
        EXPECT_NE(tool.out.find(command), std::string::npos) << command;
        const Result one = runCli({command, "--help"});
        EXPECT_EQ(one.status, 0) << command;
        EXPECT_NE(one.out.find("--crlf"), std::string::npos) << command;
    }
    EXPECT_NE(runCli({"translate", "--help"}).out.find("--frame"), std::string::npos);
    const Result version = runCli({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.rfind("helixor-cli ", 0), 0u);
}

// A record far larger than the reader's blocks and pieces, with two-byte characters and CR LF
// breaks falling on every kind of boundary: the results equal the library's on the whole
// body, whether the record is taken in pieces (a file) or whole (a pipe into a pipe).
TEST(Input, LargeRecordAcrossBlocksAndPieces)
{
    std::string bytes = "\xEF\xBB\xBF>big \xC3\xA9\r\n";
    // Every line begins with ACA and ends with GATT, so that a pattern over the line break
    // also runs over every boundary between pieces.
    std::string line = "ACA";
    for (int i = 0; i < 52; ++i)
        line += "ACGTNu"[i % 6];
    line += "GATT";
    for (int k = 0; bytes.size() < (std::size_t{3} << 20) + 1000; ++k) {
        const std::size_t cut = 3 + static_cast<std::size_t>(k % 52);
        bytes += line.substr(0, cut) + "\xC3\xA9" + line.substr(cut) + "\r\n";
    }
    bytes += ">next\nacgu\n";
    const fs::path input = tempFile("big.fa");
    writeFile(input, bytes);
    const std::vector<EditorText> records = editorTexts(bytes);
    ASSERT_EQ(records.size(), 2u);

    std::vector<std::pair<std::vector<std::string>, std::string>> cases;
    for (const auto& c : {KeepBreakCase{"upper", helixor::upperCase},
                          KeepBreakCase{"reverse", helixor::reverseText},
                          KeepBreakCase{"complement", helixor::Complement}})
        cases.push_back({{c.command}, expectKeepLength(input.string(), c.f)});
    std::string cleaned;
    std::string reversed;
    std::string translated;
    std::string primer;
    for (const EditorText& r : records) {
        const std::u16string dna = helixor::CleanDNA(bodyOf(r));
        cleaned += headerLine(r) + wrap(dna, 0);
        reversed += headerLine(r) + wrap(revcomp(bodyOf(r)), 60);
        for (int f = 1; f <= 3; ++f) {
            translated += '>';
            translated += idOf(r, 0) + "_frame=" + std::to_string(f) +
                          r.header.substr(std::min(r.header.find(' '), r.header.size())) + "\n" +
                          wrap(helixor::TranslateFrame(dna, f, false), 60);
        }
        primer += headerLine(r) +
                  lf(toUtf8(helixor::primerReport(helixor::primerStats(bodyOf(r)), u'.'))) + "\n";
    }
    cases.push_back({{"clean-dna", "-w", "0"}, cleaned});
    cases.push_back({{"revcomp"}, reversed});
    cases.push_back({{"translate", "--frame", "all"}, translated});
    cases.push_back({{"primer"}, primer});
    // Hits over the line breaks, and so over the ends of the reader's stretches too.
    for (const std::u16string& pattern : {std::u16string(u"ttaca"), std::u16string(u"ta")}) {
        std::string hits;
        for (std::size_t i = 0; i < records.size(); ++i) {
            const std::u16string lowered = helixor::lowerCase(sequenceOf(records[i]));
            for (std::size_t at = lowered.find(pattern); at != std::u16string::npos;
                 at = lowered.find(pattern, at + 1))
                hits += idOf(records[i], i + 1) + "\t" + std::to_string(at) + "\t" +
                        std::to_string(at + pattern.size()) + "\t" + toUtf8(pattern) + "\t0\t+\n";
        }
        ASSERT_GT(hits.size(), 40000u);
        cases.push_back({{"find", toUtf8(pattern)}, hits});
    }
    // Several threads give the same output, in the same order.
    cases.push_back(
        {{"complement", "-j", "3"}, expectKeepLength(input.string(), helixor::Complement)});

    for (const auto& [args, expected] : cases) {
        std::vector<std::string> withFile = args;
        withFile.push_back(input.string());
        const Result file = runCli(withFile);
        ASSERT_EQ(file.status, 0) << file.err;
        EXPECT_TRUE(file.out == expected) << args[0] << " (file)";
        const Result piped = runCli(args, input.string(), Sink::Pipe);
        EXPECT_TRUE(piped.out == expected) << args[0] << " (pipe)";
        const Result whole = runCli(args, input.string(), Sink::PipeBoth);
        EXPECT_TRUE(whole.out == expected) << args[0] << " (pipe in and out)";
    }
    fs::remove(input);
}

// --- sequence files: FASTQ, frames and tables, output files ---

// Runs a shell command line in a folder of its own; `$CLI` is the tool.
Result runShell(const fs::path& dir, const std::string& line)
{
    const std::string shell = "cd " + quote(dir.string()) + " && CLI=" + quote(cliPath) + " && { " +
                              line + "; } > stdout 2> stderr; echo $? > status";
    Result r;
    if (std::system(("sh -c " + quote(shell)).c_str()) == -1)
        return r;
    r.out = readFile(dir / "stdout");
    r.err = readFile(dir / "stderr");
    r.status = std::atoi(readFile(dir / "status").c_str());
    fs::remove(dir / "stdout");
    fs::remove(dir / "stderr");
    fs::remove(dir / "status");
    return r;
}

class Folder {
public:
    Folder() : path_(tempFile("dir")) { fs::create_directories(path_); }
    ~Folder() { fs::remove_all(path_); }
    const fs::path& path() const { return path_; }
    fs::path operator/(const std::string& name) const { return path_ / name; }

private:
    fs::path path_;
};

TEST(Fastq, LengthKeepingCommandsWriteFastqWithTheQualityFollowing)
{
    Folder dir;
    writeFile(dir / "r.fq", "@r1 first read\nACGTN\n+\nABCDE\n@r2\r\naaTG\r\n+r2\r\n!#%&\r\n");
    const struct {
        std::vector<std::string> args;
        std::string out;
    } cases[] = {
        {{"complement"}, "@r1 first read\nTGCAN\n+\nABCDE\n@r2\nttAC\n+\n!#%&\n"},
        {{"reverse"}, "@r1 first read\nNTGCA\n+\nEDCBA\n@r2\nGTaa\n+\n&%#!\n"},
        {{"revcomp"}, "@r1 first read\nNACGT\n+\nEDCBA\n@r2\nCAtt\n+\n&%#!\n"},
        {{"upper", "-w", "2"}, "@r1 first read\nACGTN\n+\nABCDE\n@r2\nAATG\n+\n!#%&\n"},
        // The clean-ups drop the quality of the positions they drop.
        {{"clean-protein"}, "@r1 first read\nACGTN\n+\nABCDE\n@r2\naaTG\n+\n!#%&\n"},
        // The other commands read the sequence and write what they write for FASTA.
        {{"translate"}, ">r1_frame=1 first read\nT\n>r2_frame=1\nN\n"},
        {{"find", "tg"}, "r2\t2\t4\ttg\t0\t+\n"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c.args;
        args.push_back((dir / "r.fq").string());
        const Result run = runCli(args);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, c.out) << ::testing::PrintToString(c.args);
    }
    writeFile(dir / "mixed.fq", "@m\nAC-GxT\n+\n123456\n");
    EXPECT_EQ(runCli({"clean-dna", (dir / "mixed.fq").string()}).out, "@m\nACGT\n+\n1246\n");
    EXPECT_EQ(runCli({"revcomp", (dir / "mixed.fq").string()}).out, "@m\nACGT\n+\n6421\n");
    // A record whose quality does not fit is a bad input.
    writeFile(dir / "bad.fq", "@m\nACGT\n+\n12\n");
    const Result bad = runCli({"upper", (dir / "bad.fq").string()});
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(bad.out, "");
    EXPECT_NE(bad.err.find("ends before its quality is whole (2 of 4 letters)"), std::string::npos)
        << bad.err;
}

// Records whose sequence and quality wrap, quality lines starting with '@' and '+' among them,
// are read (as Biopython's FASTQ parser reads them) and written in four lines.
TEST(Fastq, WrappedRecordsAreReadAndWrittenInFourLines)
{
    Folder dir;
    writeFile(dir / "w.fq", "@r1 first read\nACGTAC\nGTA\n+\n@@@\n+++\n!~I\n"
                            "@r2\nA\nC\n+r2\n@\n+\n"
                            "@r3 empty\n\n+\n\n"
                            "@r4\nAC \nGT\t\n+ \nII \nII\t\n"
                            "@r5 crlf\r\nAC\r\nGT\r\n+r5 crlf\r\n@I\r\n+I\r\n");
    const std::string expected = "@r1 first read\nTACGTACGT\n+\nI~!+++@@@\n"
                                 "@r2\nGT\n+\n+@\n"
                                 "@r3 empty\n\n+\n\n"
                                 "@r4\nACGT\n+\nIIII\n"
                                 "@r5 crlf\nACGT\n+\nI+I@\n";
    for (const Sink sink : {Sink::File, Sink::Pipe}) {
        const Result run = runCli({"revcomp", (dir / "w.fq").string()}, "/dev/null", sink);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, expected);
    }
}

// Each kind of record FASTQ's reference description calls invalid, among good ones: refused
// with its number, nothing written, whether the output can be taken back or not. The good
// records are long enough that the bad byte stands where the input is tested a vector at a
// time.
TEST(Fastq, InvalidRecordsAreRefusedByNumber)
{
    using namespace std::string_literals;
    std::string good;
    for (int n = 1; n <= 20; ++n) {
        std::string qual;
        for (int i = 0; i < 100; ++i)
            qual += static_cast<char>('!' + (n * 7 + i) % 94); // '!' to '~'
        good += "@g" + std::to_string(n) + " read\n" + std::string(100, "ACGT"[n % 4]) + "\n+\n" +
                qual + "\n";
    }
    const std::string quality = ", where only '!' to '~' may stand";
    const struct {
        std::string record, message;
        bool last = false; // the input ends with it
    } cases[] = {
        {"@r2 x\nACGT\n+r3 x\nIIII\n", "repeats on its '+' line a title other than its own"},
        {"@r2\nACGT\n+\nII\0I\n"s, "has the byte 0x00 in its quality, at letter 3" + quality},
        {"@r2\nACGT\n+\nII\tI\n", "has a tab in its quality, at letter 3" + quality},
        {"@r2\nACGT\n+\nI II\n", "has a space in its quality, at letter 2" + quality},
        {"@r2 x\nACGT\n+r2 x\nII I\n", "has a space in its quality, at letter 3" + quality},
        {"@r2\nACGT\n+\nII\x7FI\n", "has the byte 0x7F in its quality, at letter 3" + quality},
        {"@r2\nACGT\n+\nII\x1BI\n", "has the byte 0x1B in its quality, at letter 3" + quality},
        {"@r2\nAC GT\n+\nIIIII\n", "has a space inside its sequence, at letter 3"},
        {"@r2\nAC\tGT\n+\nIIIII\n", "has a tab inside its sequence, at letter 3"},
        {"@r2\nACGT\n+\nIII\n", "has a quality shorter than its sequence (3 letters for 4)"},
        {"@r2\nACGT\n+\nIIIII\n",
         "has a quality longer than its sequence (5 letters or more for 4)"},
        {"@r2\nACGT\n+\nIII", "ends before its quality is whole (3 of 4 letters)", true},
        {"@r2\nACGT\n", "ends before its '+' line", true},
    };
    Folder dir;
    for (const auto& c : cases) {
        writeFile(dir / "bad.fq", good + c.record + (c.last ? "" : good));
        for (const Sink sink : {Sink::File, Sink::Pipe}) {
            const Result run = runCli({"revcomp", (dir / "bad.fq").string()}, "/dev/null", sink);
            EXPECT_EQ(run.status, 1) << c.record;
            EXPECT_EQ(run.out, "") << c.record;
            EXPECT_EQ(run.err, "helixor-cli: " + (dir / "bad.fq").string() + ": FASTQ record 21 " +
                                   c.message + "\n");
        }
    }
}

TEST(Translate, NegativeFramesTablesStopsAndAmbiguousCodons)
{
    Folder dir;
    writeFile(dir / "s.fa", ">s1 d\nAAGAATTCGG\n>amb\nGCNTARtgaMGR\n");
    const std::string file = (dir / "s.fa").string();
    const struct {
        std::vector<std::string> args;
        std::string out;
    } cases[] = {
        // The reverse complement is CCGAATTCTT; frame -1 starts at the last base.
        {{"--frame", "-1"}, ">s1_frame=-1 d\nPNS\n>amb_frame=-1\n?S??\n"},
        {{"--frame", "-2"}, ">s1_frame=-2 d\nRIL\n>amb_frame=-2\n???\n"},
        {{"--frame", "-3"}, ">s1_frame=-3 d\nEF\n>amb_frame=-3\n???\n"},
        {{"--frame", "6", "-w", "2"},
         ">s1_frame=1 d\nKN\nS\n>s1_frame=2 d\nRI\nR\n>s1_frame=3 d\nEF\n"
         ">s1_frame=-1 d\nPN\nS\n>s1_frame=-2 d\nRI\nL\n>s1_frame=-3 d\nEF\n"
         ">amb_frame=1\n??\n-?\n>amb_frame=2\n??\n?\n>amb_frame=3\n??\n?\n"
         ">amb_frame=-1\n?S\n??\n>amb_frame=-2\n??\n?\n>amb_frame=-3\n??\n?\n"},
        // Table 2 (vertebrate mitochondria): AGA is a stop, TGA is W.
        {{"--frame", "2", "--table", "2"}, ">s1_frame=2 d\n-IR\n>amb_frame=2\n???\n"},
        {{"--table", "2", "--stop-symbol", "*"}, ">s1_frame=1 d\nKNS\n>amb_frame=1\n??W?\n"},
        // GCN is A whatever N is, TAR a stop either way, MGR R in all four readings.
        {{"--resolve-ambiguous", "--stop-symbol", "*"}, ">s1_frame=1 d\nKNS\n>amb_frame=1\nA**R\n"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"translate"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.push_back(file);
        const Result run = runCli(args);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, c.out) << ::testing::PrintToString(c.args);
    }
}

TEST(Output, AppendKeepsEarlierContentAndTheSameFileIsRefused)
{
    Folder dir;
    writeFile(dir / "good.fa", ">g\nACGT\n");
    writeFile(dir / "out.txt", "earlier\n");
    // A bad input takes back only what the run wrote for it: the earlier content stays.
    Result run = runShell(dir.path(),
                          "$CLI complement good.fa " + quote(data("bad_utf8.fa")) + " >> out.txt");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(readFile(dir / "out.txt"), "earlier\n>g\nTGCA\n");

    // Reading its own output would never end: refused before anything is read.
    for (const std::string line :
         {"$CLI complement good.fa >> good.fa", "$CLI complement - < good.fa >> good.fa",
          "$CLI complement -o good.fa good.fa"}) {
        run = runShell(dir.path(), line);
        EXPECT_EQ(run.status, 1) << line;
        EXPECT_NE(run.err.find(": is also the output"), std::string::npos) << run.err;
        EXPECT_EQ(readFile(dir / "good.fa"), ">g\nACGT\n") << line;
    }
}

TEST(Output, NamedFileIsReplacedOnlyWhenTheRunSucceeds)
{
    Folder dir;
    std::string big = ">big\n";
    for (int i = 0; i < 20000; ++i)
        big += "ACGTACGTAC\n";
    writeFile(dir / "big.fa", big);
    writeFile(dir / "out.fa", "old\n");
    const auto names = [&dir] {
        std::vector<std::string> n;
        for (const auto& e : fs::directory_iterator(dir.path()))
            n.push_back(e.path().filename().string());
        std::sort(n.begin(), n.end());
        return n;
    };
    // A file size limit fails the write part way, as a full disk would.
    Result run = runShell(dir.path(), "ulimit -f 8; $CLI upper -o out.fa big.fa");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("cannot write"), std::string::npos) << run.err;
    EXPECT_EQ(readFile(dir / "out.fa"), "old\n");
    run = runShell(dir.path(), "ulimit -f 8; $CLI upper -o new.fa big.fa");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(names(), (std::vector<std::string>{"big.fa", "out.fa"}));
    // A bad input leaves the named file as it was too.
    run = runShell(dir.path(), "$CLI upper -o out.fa big.fa " + quote(data("bad_utf8.fa")));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(readFile(dir / "out.fa"), "old\n");
    EXPECT_EQ(names(), (std::vector<std::string>{"big.fa", "out.fa"}));

    // Success: put in place; .gz compresses, and the tool reads it back.
    run = runShell(dir.path(), "$CLI upper -o out.fa big.fa && $CLI upper -o out.fa.gz big.fa");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(readFile(dir / "out.fa"), big);
    EXPECT_EQ(readFile(dir / "out.fa.gz").substr(0, 2), "\x1F\x8B");
    EXPECT_TRUE(runCli({"upper", (dir / "out.fa.gz").string()}).out == big);
}

TEST(Input, OtherCompressionsAreRefusedByNameAndWidthsAreDecimal)
{
    Folder dir;
    writeFile(dir / "a.fa.bz2", "BZh91AY&SY\x01\x02");
    const Result run = runCli({"upper", (dir / "a.fa.bz2").string()});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "helixor-cli: " + (dir / "a.fa.bz2").string() +
                           " is compressed with bzip2; decompress it first (bunzip2 " +
                           (dir / "a.fa.bz2").string() + ")\n");
    writeFile(dir / "w.fa", ">w\nACGTACGTACGT\n");
    EXPECT_EQ(runCli({"upper", "-w", "010", (dir / "w.fa").string()}).out, ">w\nACGTACGTAC\nGT\n");
}

// --- long records read again from the file, or held once ---

TEST(LongRecord, ReversedAndTranslatedTheSameFromAFileAPipeGzipAndAnOffset)
{
    // Records of a few megabases, longer than the reader's stretches: lines with LF and with
    // CR LF, blank lines inside and after them, letters the clean-up drops, characters of two
    // and three bytes, and a last line without a line break.
    std::string bytes;
    std::uint32_t x = 777;
    const auto body = [&](std::size_t bases, std::size_t width) {
        std::string b;
        for (std::size_t i = 1; i <= bases; ++i) {
            x = x * 1103515245u + 12345u;
            const unsigned pick = (x >> 16) % 1000;
            b += pick == 0 ? "\xC3\xA9" : pick == 1 ? "\xE6\xBC\xA2" : pick == 2 ? "x" : "";
            b += "ACGTacgtNRY"[(x >> 8) % 11];
            if (i % width == 0)
                b += (x >> 4) % 7 == 0 ? "\r\n" : (x >> 4) % 97 == 1 ? "\n\n" : "\n";
        }
        return b;
    };
    bytes += ">first one two\n" + body(2'200'000, 60) + "\n\n";
    bytes += ">s\nACGTAC\n";
    bytes += ">last\r\n" + body(1'300'001, 71);
    Folder dir;
    writeFile(dir / "in.fa", bytes);
    std::string crOnly = bytes;
    std::replace(crOnly.begin(), crOnly.end(), '\n', '\r');
    writeFile(dir / "cr.fa", crOnly);
    writeFile(dir / "offset.fa", ">skipped\nTTTT\n" + bytes);
    ASSERT_EQ(runShell(dir.path(), "gzip -c in.fa > in.fa.gz").status, 0);

    const std::vector<EditorText> records = editorTexts(bytes);
    ASSERT_EQ(records.size(), 3u);
    std::string reversed;
    std::string reverseComplemented;
    std::string translated;
    const helixor::CodonTable& table = *helixor::codonTable(1);
    for (const EditorText& r : records) {
        reversed += headerLine(r) + wrap(helixor::reverseText(sequenceOf(r)), lineLengthOf(r));
        const std::u16string rc = revcomp(bodyOf(r));
        reverseComplemented += headerLine(r) + wrap(rc, 60);
        const std::u16string clean = helixor::CleanDNA(bodyOf(r));
        const std::string dna(clean.begin(), clean.end());
        const std::string back(rc.begin(), rc.end());
        const std::size_t blank = r.header.find(' ');
        for (const int frame : {1, 2, 3, -1, -2, -3}) {
            const std::string protein = helixor::translateFrame(
                frame > 0 ? dna : back, frame > 0 ? frame - 1 : -frame - 1, table);
            translated += ">" + r.header.substr(0, blank) + "_frame=" + std::to_string(frame) +
                          (blank == std::string::npos ? "" : r.header.substr(blank)) + "\n" +
                          wrap(std::u16string(protein.begin(), protein.end()), 50);
        }
    }
    const std::string offsetSkip = "dd bs=1 skip=14 count=0 2>/dev/null";
    const struct {
        const char* command;
        const std::string* expected;
    } commands[] = {
        {"reverse", &reversed},
        {"revcomp", &reverseComplemented},
        {"translate --frame 6 -w 50", &translated},
    };
    // How the input comes: by name (read again by offset), CR line breaks only, compressed and
    // through a pipe (held once), and as standard input that is a file opened at an offset.
    const char* inputs[] = {"in.fa", "cr.fa", "in.fa.gz", "< in.fa.gz", "pipe", "offset"};
    for (const auto& c : commands) {
        for (const std::string input : inputs) {
            for (const char* threads : {"1", "2"}) {
                const std::string tool = "\"$CLI\" " + std::string(c.command) + " -j " + threads;
                const std::string line = input == "pipe" ? "cat in.fa | " + tool
                                         : input == "offset"
                                             ? "{ " + offsetSkip + "; " + tool + "; } < offset.fa"
                                             : tool + " " + input;
                const Result run = runShell(dir.path(), line);
                ASSERT_EQ(run.status, 0) << run.err;
                EXPECT_TRUE(run.out == *c.expected) << line;
            }
        }
    }
}

TEST(LongRecord, ARecordTooLargeForTheMemoryIsToldApartNotKilled)
{
    if (underAddressSanitizer)
        GTEST_SKIP() << "the address sanitizer reserves more address space than the limit";
    // 400 MB of sequence through a pipe, held once, cannot fit in 256 MiB of address space.
    Folder dir;
    const std::string line(60, 'A');
    for (const char* command : {"reverse", "translate --frame -1"}) {
        const Result run =
            runShell(dir.path(), "{ printf '>big\\n'; yes " + line +
                                     " | head -c 400000000; } | (ulimit -v 262144 && exec "
                                     "\"$CLI\" " +
                                     command + " -j 1)");
        EXPECT_EQ(run.status, 1) << command;
        EXPECT_EQ(run.err, "helixor-cli: standard input: a record is too large for the memory "
                           "of this machine\n")
            << command;
        EXPECT_EQ(run.out, "") << command; // taken back, not left half-written
    }
}

// --- inputs of many records, worked on a few megabytes at a time ---

// Short records of several line lengths, blank lines among them, `bytes` long at least.
std::string manyRecords(std::size_t bytes, unsigned seed, bool fastq)
{
    std::string out;
    std::uint32_t x = seed;
    const auto next = [&x] {
        x = x * 1664525u + 1013904223u;
        return x >> 8;
    };
    for (std::size_t n = 1; out.size() < bytes; ++n) {
        const std::size_t length = next() % 700;
        std::string seq;
        for (std::size_t i = 0; i < length; ++i)
            seq += "ACGTNacgtRY-*"[next() % 13];
        if (fastq) {
            std::string qual;
            for (std::size_t i = 0; i < length; ++i)
                qual += static_cast<char>('!' + next() % 42); // '@' and '+' among them
            out += "@r" + std::to_string(n) + " read\n" + seq + "\n+\n" + qual + "\n";
            continue;
        }
        out += ">r" + std::to_string(n) + (n % 3 == 0 ? " some description" : "") + "\n";
        const std::size_t width = 40 + next() % 40;
        for (std::size_t i = 0; i < seq.size(); i += width)
            out += seq.substr(i, width) + (next() % 50 == 0 ? "\n\n" : "\n");
    }
    return out;
}

// Each record is written on its own, so the output of parts put together is the outputs of the
// parts put together, whatever stands between them: a character of several bytes, a lone CR,
// CR LF line breaks or a record of several megabytes.
TEST(LongRecord, FirstLineLongerThanAStretchKeepsItsLineLength)
{
    // A one-line record of a few megabytes, a record whose first line is longer than the
    // reader's stretches with shorter lines after it (CR LF), one whose first line ends just
    // where the first stretch does, and a short one: in lines as long as each input's first.
    std::uint32_t x = 4242;
    const auto line = [&](std::size_t characters) {
        std::string b;
        for (std::size_t i = 0; i < characters; ++i) {
            x = x * 1103515245u + 12345u;
            const unsigned pick = (x >> 16) % 5000;
            b += pick == 0 ? "\xC3\xA9" : pick == 1 ? "\xE6\xBC\xA2" : "";
            b += "ACGTUacgtuN"[(x >> 8) % 11];
        }
        return b;
    };
    std::string bytes = ">one line\n" + line(3'000'000) + "\n";
    bytes += ">long first\r\n" + line(2'500'000) + "\r\n";
    for (int i = 0; i < 200; ++i)
        bytes += line(61) + "\r\n";
    bytes += line(7) + "\r\n";
    bytes += ">exact\n" + std::string(std::size_t{1} << 20, 'a');
    for (int i = 0; i < 20'000; ++i)
        bytes += "\n" + std::string(60, 'C');
    bytes += "\n>short\nACGT\nAC\n";
    Folder dir;
    writeFile(dir / "in.fa", bytes);
    const std::vector<EditorText> records = editorTexts(bytes);
    ASSERT_EQ(records.size(), 4u);
    std::vector<std::u16string> sequences;
    for (const EditorText& r : records)
        sequences.push_back(sequenceOf(r));
    for (const KeepBreakCase& c : keepBreakCases) {
        std::vector<std::u16string> done;
        for (const std::u16string& seq : sequences)
            done.push_back(c.f(seq));
        for (const std::size_t width : {std::size_t{0}, std::size_t{50}}) {
            std::string expected;
            for (std::size_t i = 0; i < records.size(); ++i)
                expected += headerLine(records[i]) +
                            wrap(done[i], width == 0 ? lineLengthOf(records[i]) : width);
            std::vector<std::string> args{c.command};
            if (width > 0)
                args.insert(args.end(), {"-w", std::to_string(width)});
            const Result piped = runCli(args, (dir / "in.fa").string(), Sink::PipeBoth);
            args.push_back((dir / "in.fa").string());
            const Result file = runCli(args);
            ASSERT_EQ(file.status, 0) << file.err;
            EXPECT_TRUE(file.out == expected) << c.command << " -w " << width << " (file)";
            ASSERT_EQ(piped.status, 0) << piped.err;
            EXPECT_TRUE(piped.out == expected) << c.command << " -w " << width << " (pipe)";
        }
    }
}

TEST(ManyRecords, OutputOfPartsTogetherIsThePartsOutputs)
{
    Folder dir;
    const std::string before = manyRecords(std::size_t{3} << 20, 1, false);
    const std::string after = manyRecords(std::size_t{2} << 20, 2, false);
    std::string longRecord = ">long one\n";
    while (longRecord.size() < (std::size_t{5} << 20))
        longRecord += "ACGTTGCAAC" + std::string(50, 'g') + "\n";
    const std::string middles[] = {
        ">accent \xC3\xA9\nACGT\n",
        ">lone\rACGGT\rAC\n",
        ">crlf\r\nACGT\r\nGG\r\n\r\n>crlf2\r\nTT\r\n",
        longRecord,
    };
    writeFile(dir / "before.fa", before);
    writeFile(dir / "after.fa", after);
    for (const std::string& middle : middles) {
        writeFile(dir / "middle.fa", middle);
        writeFile(dir / "all.fa", before + middle + after);
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"revcomp"}, {"upper"}, {"clean-dna", "-w", "7"}}) {
            std::string expected;
            for (const char* part : {"before.fa", "middle.fa", "after.fa"}) {
                std::vector<std::string> a = args;
                a.push_back((dir / part).string());
                expected += runCli(a).out;
            }
            for (const char* threads : {"1", "3"}) {
                std::vector<std::string> a = args;
                a.insert(a.end(), {"-j", threads});
                const Result piped = runCli(a, (dir / "all.fa").string(), Sink::PipeBoth);
                EXPECT_TRUE(piped.out == expected) << args[0] << " -j " << threads;
                a.push_back((dir / "all.fa").string());
                const Result file = runCli(a);
                ASSERT_EQ(file.status, 0) << file.err;
                EXPECT_TRUE(file.out == expected) << args[0] << " -j " << threads << " (file)";
            }
        }
    }
}

// A bad record after many good ones is named by its number in the whole input.
TEST(ManyRecords, BadRecordFarIntoTheInputIsNamedByItsNumber)
{
    Folder dir;
    const std::string good = manyRecords(std::size_t{3} << 20, 3, true);
    const auto records = static_cast<std::size_t>(std::count(good.begin(), good.end(), '\n')) / 4;
    writeFile(dir / "bad.fq", good + "@bad\nACGT\n+\nIII\n" + good);
    for (const char* threads : {"1", "3"}) {
        const Result run = runCli({"revcomp", "-j", threads, (dir / "bad.fq").string()});
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, "helixor-cli: " + (dir / "bad.fq").string() + ": FASTQ record " +
                               std::to_string(records + 1) +
                               " has a quality shorter than its sequence (3 letters for 4)\n");
        EXPECT_TRUE(run.out.empty());
    }
}

// Reads whose quality wraps over lines starting with '@' and '+', one of them where the first
// chunks of the input end, so that the line after its first quality line looks like a
// record's start and, with the lines after it, like a whole record: the output is each read's
// own, as it would be read one record at a time.
TEST(ManyRecords, WrappedFastqCutWhereAQualityLineStartsWithAt)
{
    std::uint32_t x = 77;
    const auto next = [&x] {
        x = x * 1664525u + 1013904223u;
        return x >> 8;
    };
    const auto letters = [&next](std::size_t n, const char* from, std::size_t count) {
        std::string s;
        for (std::size_t i = 0; i < n; ++i)
            s += from[next() % count];
        return s;
    };
    const auto qualityLetters = [&next](std::size_t n) {
        std::string s;
        for (std::size_t i = 0; i < n; ++i)
            s += static_cast<char>('!' + next() % 94);
        return s;
    };
    struct Read {
        std::string header, seq, qual;
    };
    std::vector<Read> reads;
    std::string file;
    const auto add = [&](const std::string& text, Read r) {
        file += text;
        reads.push_back(std::move(r));
    };
    const auto fourLines = [&](std::size_t n) {
        Read r{"r" + std::to_string(reads.size() + 1) + " read", letters(n, "ACGTN", 5),
               qualityLetters(n)};
        add("@" + r.header + "\n" + r.seq + "\n+\n" + r.qual + "\n", r);
    };
    // Sequence in lines of 60, quality in lines of 50 that start with '@' and '+' by turns.
    const auto wrapped = [&](std::size_t n) {
        Read r{"w" + std::to_string(reads.size() + 1), letters(n, "ACGT", 4), ""};
        std::string text = "@" + r.header + "\n";
        for (std::size_t i = 0; i < n; i += 60)
            text += r.seq.substr(i, 60) + "\n";
        text += "+" + r.header + "\n";
        for (std::size_t i = 0; i < n; i += 50) {
            std::string line = qualityLetters(std::min<std::size_t>(50, n - i));
            line[0] = (i / 50) % 2 == 0 ? '+' : '@';
            text += line + "\n";
            r.qual += line;
        }
        add(text, r);
    };

    // The pipeline reads half a megabyte at a time, and ends each chunk before the last line
    // that starts with '@' two lines after one that starts with '+'. Four-line reads fill the
    // first chunk and most of the second; a read cut between such a line of its quality and
    // its end then ends the second.
    const std::size_t chunk = std::size_t{1} << 19;
    while (file.size() < chunk)
        fourLines(50 + next() % 250);
    std::size_t cut = file.size();
    for (std::size_t i = reads.size(); i-- > 0 && cut >= chunk;)
        cut -= 1 + reads[i].header.size() + 1 + 2 * (reads[i].seq.size() + 1) + 2;
    const std::size_t secondEnd = cut + chunk;
    while (file.size() < secondEnd - 3200)
        fourLines(50 + next() % 250);
    {
        const std::size_t length = 2000;
        Read r{"trap", letters(length, "ACGT", 4), ""};
        const std::size_t fakeAt = secondEnd - 100; // where its quality's second line starts
        const std::string title = qualityLetters(20);
        // Neither its first quality line nor the line after the one that starts with '@'
        // looks like a record's start or a '+' line.
        std::string first = qualityLetters(fakeAt - (file.size() + 6 + length + 4));
        std::string fakeSeq = qualityLetters(100);
        first[0] = 'I';
        fakeSeq[0] = 'I';
        std::vector<std::string> lines = {first, "@" + title, fakeSeq, "+" + title,
                                          qualityLetters(fakeSeq.size())};
        std::size_t have = 0;
        for (const std::string& l : lines)
            have += l.size();
        ASSERT_LT(have + 100, length);
        while (have < length) {
            std::string line = qualityLetters(std::min<std::size_t>(60, length - have));
            line[0] = lines.size() % 2 == 0 ? '@' : '+';
            have += line.size();
            lines.push_back(line);
        }
        std::string text = "@trap\n" + r.seq + "\n+\n";
        for (const std::string& l : lines) {
            text += l + "\n";
            r.qual += l;
        }
        ASSERT_EQ(file.size() + text.find("\n@" + title) + 1, fakeAt);
        add(text, r);
    }
    // Then wrapped and four-line reads mixed, past the record reader's 4 MiB buffer.
    while (file.size() < (std::size_t{5} << 20)) {
        if (next() % 3 == 0)
            wrapped(100 + next() % 400);
        else
            fourLines(50 + next() % 250);
    }

    std::string expected;
    for (const Read& r : reads) {
        std::string rc(r.seq.rbegin(), r.seq.rend());
        for (char& c : rc)
            c = c == 'A' ? 'T' : c == 'C' ? 'G' : c == 'G' ? 'C' : c == 'T' ? 'A' : c;
        expected += "@" + r.header + "\n" + rc + "\n+\n" +
                    std::string(r.qual.rbegin(), r.qual.rend()) + "\n";
    }
    Folder dir;
    writeFile(dir / "wrapped.fq", file);
    for (const char* threads : {"1", "3"}) {
        for (const Sink sink : {Sink::File, Sink::Pipe}) {
            const Result run = runCli({"revcomp", "-j", threads, (dir / "wrapped.fq").string()},
                                      "/dev/null", sink);
            ASSERT_EQ(run.status, 0) << run.err;
            EXPECT_TRUE(run.out == expected) << "-j " << threads;
        }
        const Result piped =
            runCli({"revcomp", "-j", threads}, (dir / "wrapped.fq").string(), Sink::PipeBoth);
        EXPECT_TRUE(piped.out == expected) << "-j " << threads << " (pipe)";
    }
    // A bad record at the end is named by its number in the whole input.
    writeFile(dir / "bad.fq", file + "@bad\nACGT\n+\nII\tI\n");
    const Result bad = runCli({"revcomp", (dir / "bad.fq").string()});
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(bad.err, "helixor-cli: " + (dir / "bad.fq").string() + ": FASTQ record " +
                           std::to_string(reads.size() + 1) +
                           " has a tab in its quality, at letter 3, where only '!' to '~' may "
                           "stand\n");
}

} // namespace

// -o writes the file a link names and keeps the link, its mode and its other hard links; "-" is
// standard output; a link to the process's own standard output writes there.
TEST(Output, ThroughALinkAndToStandardOutput)
{
    Folder dir;
    writeFile(dir / "in.fa", ">s\nacgt\n");
    fs::create_directories(dir / "real");
    writeFile(dir / "real/out.fa", "old\n");
    fs::permissions(dir / "real/out.fa", fs::perms(0640));
    fs::create_symlink("real/out.fa", dir / "link.fa");
    fs::create_hard_link(dir / "real/out.fa", dir / "second.fa");
    Result run = runShell(dir.path(), "$CLI upper -o link.fa in.fa");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(fs::is_symlink(dir / "link.fa"));
    EXPECT_EQ(readFile(dir / "real/out.fa"), ">s\nACGT\n");
    EXPECT_EQ(readFile(dir / "second.fa"), ">s\nACGT\n");
    EXPECT_EQ(fs::status(dir / "real/out.fa").permissions(), fs::perms(0640));

    fs::create_symlink("/proc/self/fd/1", dir / "to-stdout");
    for (const std::string line : {"$CLI upper -o - in.fa | cat", "$CLI upper -o to-stdout in.fa | cat"}) {
        run = runShell(dir.path(), line);
        EXPECT_EQ(run.status, 0) << line << ": " << run.err;
        EXPECT_EQ(run.out, ">s\nACGT\n") << line;
    }
    EXPECT_FALSE(fs::exists(dir / "-"));
    EXPECT_TRUE(fs::is_symlink(dir / "to-stdout"));
}

TEST(Input, Utf16WithAByteOrderMarkIsText)
{
    Folder dir;
    const std::u16string text = u">s \u00e9\r\nacgt\r\nac\r\n";
    for (const bool little : {true, false}) {
        std::string bytes = little ? "\xFF\xFE" : "\xFE\xFF";
        for (const char16_t u : text) {
            const char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
            bytes += little ? lo : hi;
            bytes += little ? hi : lo;
        }
        writeFile(dir / "wide.fa", bytes);
        const Result run = runShell(dir.path(), "$CLI upper wide.fa && $CLI upper - < wide.fa");
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, ">s \xc3\xa9\nACGT\nAC\n>s \xc3\xa9\nACGT\nAC\n") << little;
    }
    writeFile(dir / "binary.fa", std::string(">b\nAC\0GT\n", 9));
    const Result run = runShell(dir.path(), "$CLI upper binary.fa");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("binary.fa is not a text file"), std::string::npos) << run.err;
}
