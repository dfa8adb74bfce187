// Whole files read and written through the library, as the desktop program's Open and Save use it.

#include "seqio/sequencefile.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <sstream>

#include <sys/resource.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using helixor::seqio::FileFormat;
using helixor::seqio::readSequenceFile;
using helixor::seqio::SequenceFileError;
using helixor::seqio::writeFileAtomically;

// Its own prefix keeps these files apart from the other tests' temporary files.
fs::path tempPath(const std::string& name)
{
    return fs::temp_directory_path() / ("helixor_seqio_" + std::to_string(::getpid()) + "_" + name);
}

// Binary, so CR bytes and non-ASCII bytes reach the file unchanged.
void writeRaw(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string readRaw(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Gives the error's text, or an empty string when the file reads without error; the contents read
// are dropped.
std::string messageOf(const fs::path& path)
{
    try {
        readSequenceFile(path);
    } catch (const SequenceFileError& e) {
        return e.what();
    }
    return "";
}

TEST(ReadSequenceFile, FastaWithEveryKindOfLineBreak)
{
    for (const std::string br : {"\n", "\r\n", "\r"}) {
        const fs::path path = tempPath("breaks.fa");
        // Each record ends its lines in the same break, with a blank line between the records and
        // no break after "tt". The first record's line length, 4, comes from its first line,
        // though its last line holds only AC.
        writeRaw(path, ">s1 first  record" + br + "ACGT" + br + "AC" + br + br + ">s2" + br + "GG" +
                           br + "tt");
        const auto contents = readSequenceFile(path);
        EXPECT_EQ(contents.format, FileFormat::Fasta);
        EXPECT_FALSE(contents.compressed);
        ASSERT_EQ(contents.records.size(), 2u) << "break " << br.size();
        const auto& a = contents.records[0];
        EXPECT_TRUE(a.hasHeader);
        EXPECT_EQ(a.id, "s1");
        EXPECT_EQ(a.description, "first  record");
        EXPECT_EQ(a.sequence, "ACGTAC");
        EXPECT_EQ(a.lineLength, 4u);
        EXPECT_EQ(contents.records[1].id, "s2");
        EXPECT_EQ(contents.records[1].sequence, "GGtt");
        fs::remove(path);
    }
}

TEST(ReadSequenceFile, FastqPlainAndEmpty)
{
    const fs::path path = tempPath("reads.fq");
    // The second record uses CR LF and repeats its id on the '+' line, which is accepted.
    writeRaw(path, "@r1 desc\nACGT\n+\nIIII\n@r2\r\nGG\r\n+r2\r\n#!\r\n");
    auto contents = readSequenceFile(path);
    EXPECT_EQ(contents.format, FileFormat::Fastq);
    ASSERT_EQ(contents.records.size(), 2u);
    EXPECT_EQ(contents.records[0].description, "desc");
    EXPECT_EQ(contents.records[0].quality, "IIII");
    EXPECT_EQ(contents.records[1].sequence, "GG");
    EXPECT_EQ(contents.records[1].quality, "#!");

    // A byte-order mark before lines with no header: one headerless record of format Plain, its
    // lines joined and the mark not part of the sequence.
    writeRaw(path, "\xEF\xBB\xBF"
                   "acgt\nGTAC\n");
    contents = readSequenceFile(path);
    EXPECT_EQ(contents.format, FileFormat::Plain);
    ASSERT_EQ(contents.records.size(), 1u);
    EXPECT_FALSE(contents.records[0].hasHeader);
    EXPECT_EQ(contents.records[0].sequence, "acgtGTAC");

    // Only blank lines: no records and no error.
    writeRaw(path, "\n\r\n");
    EXPECT_TRUE(readSequenceFile(path).records.empty());

    writeRaw(path, "@r1\nACGT\n+\nIII\n");
    EXPECT_NE(messageOf(path).find("ends before its quality is whole (3 of 4 letters)"),
              std::string::npos);
    fs::remove(path);
}

TEST(ReadSequenceFile, BadTextAndOtherCompressionsAreRefusedByName)
{
    const fs::path path = tempPath("bad.fa");
    // Offset 11 counts from 0: ">ok\n", "AC\n" and ">x\n" take 10 bytes and "A" is byte 10, so 11
    // is the 0xC3, whose next byte '(' cannot continue it.
    writeRaw(path, ">ok\nAC\n>x\nA\xC3(\n");
    EXPECT_EQ(messageOf(path), path.string() + ": invalid UTF-8 in record 2 at byte offset 11");
    // Non-ASCII text that is UTF-8 is kept as it is.
    writeRaw(path, ">caf\xC3\xA9\nA\xCE\xB1"
                   "C\n");
    EXPECT_EQ(readSequenceFile(path).records[0].sequence, "A\xCE\xB1"
                                                          "C");

    // Each case is the start of a file in another compression, and the message gives its name and
    // the tool that undoes it. The xz start is built with an explicit length of 7 because it holds
    // NUL bytes, which would otherwise end the literal.
    const struct {
        std::string magic, format, tool;
    } formats[] = {{"BZh91AY&SY", "bzip2", "bunzip2"},
                   {std::string("\xFD"
                                "7zXZ\0\0",
                                7),
                    "xz", "unxz"},
                   {"\x28\xB5\x2F\xFD\x04\x00", "zstd", "unzstd"}};
    for (const auto& f : formats) {
        writeRaw(path, f.magic + "rest");
        EXPECT_EQ(messageOf(path), path.string() + " is compressed with " + f.format +
                                       "; decompress it first (" + f.tool + " " + path.string() +
                                       ")");
    }
    EXPECT_NE(messageOf(tempPath("missing.fa")).find("cannot open"), std::string::npos);
    fs::remove(path);
}

TEST(WriteFileAtomically, GzipRoundTripAndConcatenatedMembers)
{
    const fs::path path = tempPath("out.fa.gz");
    std::string big = ">big\n";
    // One sequence line of 200000 letters from a ten-letter cycle.
    for (int i = 0; i < 200000; ++i)
        big += "ACGTTGCAAC"[i % 10];
    big += "\n";
    writeFileAtomically(path, big, true);
    const std::string member = readRaw(path);
    EXPECT_EQ(member.substr(0, 2), "\x1F\x8B");
    auto contents = readSequenceFile(path);
    EXPECT_TRUE(contents.compressed);
    ASSERT_EQ(contents.records.size(), 1u);
    // Skipping the 5 bytes of ">big\n" leaves exactly the 200000 letters.
    EXPECT_EQ(contents.records[0].sequence, big.substr(5, 200000));

    // Two members one after the other read as one file, as gzip itself reads them.
    writeFileAtomically(path, ">second\nGG\n", true);
    // The first member, holding ">big", followed by the new file, a member holding ">second", so
    // the second record read is "GG".
    writeRaw(path, member + readRaw(path));
    contents = readSequenceFile(path);
    ASSERT_EQ(contents.records.size(), 2u);
    EXPECT_EQ(contents.records[1].sequence, "GG");

    // Cut short: an error, not a shorter record.
    writeRaw(path, member.substr(0, member.size() / 2));
    EXPECT_NE(messageOf(path).find("truncated gzip file"), std::string::npos);
    fs::remove(path);
}

TEST(WriteFileAtomically, AFailedWriteLeavesTheOldFileAndNoOther)
{
    const fs::path folder = tempPath("folder");
    fs::create_directories(folder);
    const fs::path path = folder / "keep.fa";
    writeRaw(path, ">old\nACGT\n");
    // A file size limit makes the write fail part way, as a full disk would.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    ::getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    // 4096 bytes against the 100000 written below, so the write stops part way.
    small.rlim_cur = 4096;
    ::setrlimit(RLIMIT_FSIZE, &small);
    std::string message;
    try {
        writeFileAtomically(path, std::string(100000, 'A'), false);
    } catch (const SequenceFileError& e) {
        message = e.what();
    }
    ::setrlimit(RLIMIT_FSIZE, &old);
    EXPECT_NE(message.find("cannot write"), std::string::npos) << message;
    EXPECT_EQ(readRaw(path), ">old\nACGT\n");
    // Only keep.fa is left in the folder: nothing written in the failed attempt remains beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);

    writeFileAtomically(path, ">new\n", false);
    EXPECT_EQ(readRaw(path), ">new\n");
    // The target's folder must exist; writing into a missing one throws.
    EXPECT_THROW(writeFileAtomically(folder / "no" / "such.fa", "x", false), SequenceFileError);
    fs::remove_all(folder);
}

} // namespace
