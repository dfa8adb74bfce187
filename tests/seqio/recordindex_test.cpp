// The index of a file's records, and a record read alone by its offset, against the records
// of the whole file as readSequenceFile gives them.

#include "seqio/filewriter.h"
#include "seqio/recordindex.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using helixor::seqio::FileRecord;
using helixor::seqio::readSequenceFile;
using helixor::seqio::RecordIndex;
using helixor::seqio::SequenceFileError;

// The process id in the name keeps test runs in parallel apart, and each test removes its file
// before it ends.
fs::path tempPath(const std::string& name)
{
    return fs::temp_directory_path() /
           ("helixor_recordindex_" + std::to_string(::getpid()) + "_" + name);
}

// Writes through the library's own writer, so a gzip file here is one the library makes; commit
// follows the single write, before any test reads the file.
void write(const fs::path& path, const std::string& bytes, bool gzip)
{
    helixor::seqio::FileWriter out(path, gzip);
    out.write(bytes);
    out.commit();
}

// Record i has 100 + i % 51 letters of one base, so lengths run from 100 to 150: record 1 is
// "@read1 lane 1" with 101 C, and record 3, where i % 3 is 0, is "@read3" with no description and
// 103 T. Each record takes the usual four lines, with a quality of 'I' as long as its sequence.
std::string fastq(int records)
{
    std::string file;
    for (int i = 1; i <= records; ++i) {
        const std::string bases(static_cast<std::size_t>(100 + i % 51), "ACGT"[i % 4]);
        file += "@read" + std::to_string(i) + (i % 3 ? " lane 1" : "") + "\n" + bases + "\n+\n" +
                std::string(bases.size(), 'I') + "\n";
    }
    return file;
}

// Records of every shape: wrapped, with blank lines and CR LF, a long one, one without a
// sequence, a non-ASCII header and sequence.
std::string fasta()
{
    std::string file = "\n\n>first one\nACGT\nAC\n\n>second\r\nGG\r\n>empty\n>long  words here\n";
    // The long record is 40000 lines of ten letters, 400000 letters in all.
    for (int i = 0; i < 40000; ++i)
        file += "ACGTACGTAC\n";
    // Of the file's six records this is the fifth, index 4, which the length check below singles
    // out; the last record ends with no line break.
    file += ">\xC3\xA9t\xC3\xA9 x\nAC\xF0\x9F\xA7\xAC\xC3\xA9\n>last\nTTTT";
    return file;
}

// Field by field, so a failure names the field that differs.
void expectSameRecord(const FileRecord& got, const FileRecord& want)
{
    EXPECT_EQ(got.hasHeader, want.hasHeader);
    EXPECT_EQ(got.id, want.id);
    EXPECT_EQ(got.description, want.description);
    EXPECT_EQ(got.sequence, want.sequence);
    EXPECT_EQ(got.quality, want.quality);
    EXPECT_EQ(got.lineLength, want.lineLength);
}

TEST(RecordIndex, ListsAndReadsEachRecordAsTheWholeFileGivesIt)
{
    // The third file begins with a sequence before any header, then one headed record.
    const std::string files[] = {fastq(20000), fasta(), "ACGT\nAC\n>then\nGG\n"};
    for (const std::string& bytes : files) {
        for (const bool gzip : {false, true}) {
            // The first 12 bytes and the compression tell which case failed.
            SCOPED_TRACE(bytes.substr(0, 12) + (gzip ? " gzip" : ""));
            const fs::path path = tempPath("records");
            write(path, bytes, gzip);
            // The whole-file read is the reference that every listed value is held to.
            const auto whole = readSequenceFile(path);
            const auto index = RecordIndex::scan(path);
            ASSERT_TRUE(index);
            EXPECT_EQ(index->compressed(), gzip);
            EXPECT_EQ(index->format(), whole.format);
            // An ASSERT, so the loop below never indexes past whole.records.
            ASSERT_EQ(index->size(), whole.records.size());
            EXPECT_EQ(index->encoding(), whole.encoding);
            EXPECT_EQ(index->identity(), whole.identity);
            for (std::size_t i = 0; i < index->size(); ++i) {
                const auto e = index->entry(i);
                ASSERT_EQ(e.id, whole.records[i].id) << i;
                ASSERT_EQ(e.description, whole.records[i].description) << i;
                // Its place in the file, for writing an edited record back there.
                ASSERT_EQ(index->extent(i).offset, whole.extents[i].offset) << i;
                ASSERT_EQ(index->extent(i).length, whole.extents[i].length) << i;
            }
            // The first, the last, one near the end, and one in the middle.
            const std::size_t n = index->size();
            // n - 2 and n / 2 can repeat a pick when n is small: with n of 2 the picks are 0, 1, 0
            // and 1.
            for (const std::size_t i : {std::size_t{0}, n - 1, n - 2, n / 2}) {
                SCOPED_TRACE(i);
                // read(i) goes to the record's place alone and must rebuild it as the whole read
                // did.
                const FileRecord r = index->read(i);
                expectSameRecord(r, whole.records[i]);
                // In UTF-16 units: the non-ASCII record's 8 bytes are 5 units.
                EXPECT_EQ(index->entry(i).length,
                          i == 4 && bytes == fasta() ? 5u : whole.records[i].sequence.size());
            }
            fs::remove(path);
        }
    }
}

// A FASTQ file in the usual four lines per record is listed by looking only for its line
// breaks; every other form, and every fault, must still come out as the record reader has it,
// also where the form changes only near the end of the file.
TEST(RecordIndex, FastqInEveryFormListsAsTheReaderReadsIt)
{
    const std::string usual = fastq(3000);
    // Apart from the first three cases, each appends its form or fault to the usual file, so it
    // comes after 3000 usual records.
    const struct {
        const char* name;
        std::string bytes;
    } files[] = {
        {"usual", usual},
        {"no line break at the end", usual.substr(0, usual.size() - 1)},
        {"'+' repeating the header", "@r1 x\nACGT\n+r1 x\nIIII\n@r2\nGG\n+r2\nII\n"},
        {"CR LF", usual + "@crlf\r\nACGT\r\n+\r\nIIII\r\n"},
        {"wrapped sequence and quality", usual + "@w\nACGT\nAC\n+\nIIII\nII\n"},
        {"blank line between records", usual + "\n@b\nA\n+\nI\n"},
        {"blank lines at the end", usual + "\n\n"},
        {"blank at a line's end", usual + "@t \nACGT \n+\nIIII\n"},
        {"non-ASCII header", usual + "@\xC3\xA9t\xC3\xA9\nACGT\n+\nIIII\n"},
        {"quality starting with '@'", usual + "@q\nACGT\n+\n@III\n"},
        {"empty sequence", usual + "@e\n+\n\n@f\nA\n+\nI\n"},
        // Faults, near the end.
        {"quality too short", usual + "@s\nACGT\n+\nIII\n@n\nA\n+\nI\n"},
        {"quality too long", usual + "@l\nACGT\n+\nIIIII\n"},
        {"blank inside the sequence", usual + "@g\nAC GT\n+\nIIIII\n"},
        {"'+' line of another record", usual + "@m\nACGT\n+other\nIIII\n"},
        {"cut short", usual + "@c\nACGT\n"},
        {"a byte outside the quality letters", usual + "@o\nACGT\n+\nII\x7FI\n"},
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.name);
        const fs::path path = tempPath("forms");
        write(path, f.bytes, false);
        // Stays empty while the reader accepts the file; whole keeps its default when the reader
        // throws.
        std::string wantError;
        helixor::seqio::SequenceFileContents whole;
        try {
            whole = readSequenceFile(path);
        } catch (const SequenceFileError& e) {
            wantError = e.what();
        }
        // Either both refuse with the same message, or both accept and agree on every record. A
        // scan that succeeds where the reader threw fails on wantError, and a scan that throws
        // where the reader did not fails on the message compare.
        try {
            const auto index = RecordIndex::scan(path);
            ASSERT_TRUE(index);
            EXPECT_EQ(wantError, "");
            EXPECT_EQ(index->format(), whole.format);
            ASSERT_EQ(index->size(), whole.records.size());
            for (std::size_t i = 0; i < index->size(); ++i) {
                const auto e = index->entry(i);
                ASSERT_EQ(e.id, whole.records[i].id) << i;
                ASSERT_EQ(e.description, whole.records[i].description) << i;
                ASSERT_EQ(e.length, whole.records[i].sequence.size()) << i;
                ASSERT_EQ(index->extent(i).offset, whole.extents[i].offset) << i;
                ASSERT_EQ(index->extent(i).length, whole.extents[i].length) << i;
            }
            // The guard keeps size() - 1 from wrapping round on an empty list.
            if (index->size() > 0)
                expectSameRecord(index->read(index->size() - 1), whole.records.back());
        } catch (const SequenceFileError& e) {
            EXPECT_EQ(e.what(), wantError);
        }
        fs::remove(path);
    }
}

// One sequence line of 4,000,000 letters: the index knows its length, yet the index as a whole
// stays under 4096 bytes, so it cannot be holding the letters.
TEST(RecordIndex, MemoryFollowsTheRecordsNotTheirSequences)
{
    const fs::path path = tempPath("long");
    std::string bytes = ">a\n" + std::string(4'000'000, 'A') + "\n>b\nC\n";
    write(path, bytes, false);
    const auto index = RecordIndex::scan(path);
    ASSERT_TRUE(index);
    ASSERT_EQ(index->size(), 2u);
    EXPECT_EQ(index->entry(0).length, 4'000'000u);
    EXPECT_LT(index->memoryBytes(), 4096u);
    fs::remove(path);
}

// Results are zero-based record numbers, so read299 is 298; a search from 240 starts at read241,
// and a miss anywhere gives size().
TEST(RecordIndex, FindsByIdentifierInEitherCaseGoingRound)
{
    const fs::path path = tempPath("find");
    write(path, fastq(300), false);
    const auto index = RecordIndex::scan(path);
    ASSERT_TRUE(index);
    EXPECT_EQ(index->find("READ299"), 298u);
    EXPECT_EQ(index->find("read25", 240), 249u);   // read250, the first from read241 on
    EXPECT_EQ(index->find("read1", 200), 0u);      // none from read201 on: round to the start
    EXPECT_EQ(index->find("lane"), index->size()); // descriptions are not searched
    fs::remove(path);
}

// The progress callback sets cancel at its first call, so the first scan is stopped and gives
// nothing back; the second scan runs without control.
TEST(RecordIndex, CancelAndAChangedFile)
{
    const fs::path path = tempPath("cancel");
    write(path, fastq(20000), false);
    std::atomic<bool> cancel{false};
    helixor::seqio::StreamControl control;
    control.cancel = &cancel;
    control.progress = [&](std::uint64_t done, std::uint64_t total) {
        EXPECT_LE(done, total);
        cancel = true;
    };
    EXPECT_FALSE(RecordIndex::scan(path, control));

    const auto index = RecordIndex::scan(path);
    ASSERT_TRUE(index);
    // The appended record leaves every listed record's bytes as they were, yet reading the last
    // one is refused, so the check is not on the record's own bytes alone.
    std::ofstream(path, std::ios::app) << "@more\nA\n+\nI\n";
    try {
        index->read(index->size() - 1);
        ADD_FAILURE() << "no error";
    } catch (const SequenceFileError& e) {
        EXPECT_NE(std::string(e.what()).find("has changed since its records were listed"),
                  std::string::npos);
    }
    fs::remove(path);
}

} // namespace
