// The streaming reader: a record handed out in stretches equals the record read whole, with
// line breaks, two-byte characters and buffer ends falling anywhere.

#include "seqio/recordreader.h"
#include "seqio/sequencefile.h"

#include <gtest/gtest.h>

#include <fstream>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using helixor::seqio::ByteSource;
using helixor::seqio::RecordReader;
using helixor::seqio::RecordStretch;

struct Whole {
    std::string id, sequence;
    std::size_t lineLength;
};

std::vector<Whole> readAll(const fs::path& path, std::size_t stretch)
{
    ByteSource source(path.string());
    RecordReader reader(source);
    reader.setStretchSize(stretch);
    std::vector<Whole> out;
    RecordStretch r;
    // Up to three bytes more end a character.
    const auto fits = [stretch](const std::string& s) {
        return s.size() <= 3 || s.size() - 3 <= stretch;
    };
    while (reader.next(r)) {
        Whole w{r.id, r.sequence, r.lineLength};
        EXPECT_TRUE(r.first);
        EXPECT_TRUE(fits(r.sequence)) << r.sequence.size();
        while (!r.last) {
            const std::size_t expectedOffset = r.offset + r.sequence.size();
            reader.more(r);
            EXPECT_FALSE(r.first);
            EXPECT_EQ(r.offset, expectedOffset);
            EXPECT_TRUE(fits(r.sequence)) << r.sequence.size();
            w.sequence += r.sequence;
        }
        EXPECT_TRUE(r.lineLengthKnown); // the last stretch always tells it
        w.lineLength = r.lineLength;
        out.push_back(w);
    }
    return out;
}

TEST(RecordReader, StretchesJoinToTheWholeRecord)
{
    // Long enough to cross the reader's 4 MiB buffer several times; each line holds a
    // two-byte character, so stretch and buffer ends fall inside one now and then.
    const std::string line = "ACGTNACGTNACGTNACGTNACGTNACGTNACGTNACGTNACGTNACGTNACGTN\xC3\xA9"
                             "AC";
    std::string joined;
    while (joined.size() < (std::size_t{9} << 20))
        joined += line;
    for (const std::string br : {"\n", "\r\n", "\r"}) {
        std::string file = ">long x" + br;
        for (std::size_t at = 0; at < joined.size(); at += line.size())
            file += line + br;
        file += ">short" + br + "AC" + br;
        const fs::path path =
            fs::temp_directory_path() / ("helixor_reader_" + std::to_string(::getpid()));
        std::ofstream(path, std::ios::binary) << file;
        for (const std::size_t stretch : {std::size_t{1}, std::size_t{1000}, std::size_t{1} << 20,
                                          std::numeric_limits<std::size_t>::max()}) {
            if (stretch == 1 && br != "\n")
                continue; // one byte at a time is slow; one kind of break shows it
            const auto records = readAll(path, stretch);
            ASSERT_EQ(records.size(), 2u);
            EXPECT_EQ(records[0].id, "long");
            EXPECT_TRUE(records[0].sequence == joined) << "stretch " << stretch;
            EXPECT_EQ(records[0].lineLength, line.size() - 1); // characters: é is one
            EXPECT_EQ(records[1].sequence, "AC");
            EXPECT_EQ(records[1].lineLength, 0u);
        }
        fs::remove(path);
    }
}

TEST(RecordReader, FirstLineComesInStretchesAndItsLengthWithTheStretchThatEndsIt)
{
    // Each stretch as handed out, with "?" for a line length not known yet.
    const struct {
        std::string file;
        std::size_t stretch;
        std::vector<std::string> pieces; // the stretches' sequences
        std::vector<std::string> lengths;
    } cases[] = {
        {">a\nACGTACGT\nAC\n", 3, {"ACG", "TAC", "GTA", "C"}, {"?", "?", "8", "8"}},
        // Cut where the first line ends: the break is read on, the length told at once.
        {">a\nACGTAC\nAC\n", 3, {"ACG", "TAC", "AC"}, {"?", "6", "6"}},
        {">a\r\nACG\r\nT\r\n", 3, {"ACG", "T"}, {"3", "3"}},
        // One line: 0, known with the last stretch, also when the cut falls at its end.
        {">a\nACGTACG\n", 3, {"ACG", "TAC", "G"}, {"?", "?", "0"}},
        {">a\nACGTAC\n\n", 3, {"ACG", "TAC"}, {"?", "0"}},
        {"ACGTA", 2, {"AC", "GT", "A"}, {"?", "?", "0"}},
        // Characters of two and three bytes are never cut and count one each.
        {">a\nA\xC3\xA9\xE6\xBC\xA2T\nG\n",
         2,
         {"A\xC3\xA9", "\xE6\xBC\xA2", "TG"},
         {"?", "?", "4"}},
    };
    const fs::path path =
        fs::temp_directory_path() / ("helixor_reader_first_" + std::to_string(::getpid()));
    for (const auto& c : cases) {
        std::ofstream(path, std::ios::binary) << c.file;
        ByteSource source(path.string());
        RecordReader reader(source);
        reader.setStretchSize(c.stretch);
        RecordStretch r;
        std::vector<std::string> pieces, lengths;
        ASSERT_TRUE(reader.next(r)) << c.file;
        for (;;) {
            pieces.push_back(r.sequence);
            lengths.push_back(r.lineLengthKnown ? std::to_string(r.lineLength) : "?");
            if (r.last)
                break;
            reader.more(r);
        }
        EXPECT_EQ(pieces, c.pieces) << c.file;
        EXPECT_EQ(lengths, c.lengths) << c.file;
        EXPECT_FALSE(reader.next(r));
    }

    // A character of three bytes cut by the end of the reader's first fill (the first MiB,
    // which the source read to tell the format), where a run of one character is to be taken:
    // it waits for the next fill and is not taken as bad.
    const std::size_t before = (std::size_t{1} << 20) - 2 - 3;
    std::ofstream(path, std::ios::binary) << ">a\n"
                                          << std::string(before, 'A') << "\xE6\xBC\xA2"
                                          << "CG\nT\n";
    const auto records = readAll(path, 1);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_TRUE(records[0].sequence == std::string(before, 'A') + "\xE6\xBC\xA2" + "CGT");
    EXPECT_EQ(records[0].lineLength, before + 3);
    fs::remove(path);
}

TEST(RecordReader, BadUtf8IsFoundAfterGoodTextInTheSameBuffer)
{
    // Each bad byte follows ASCII lines and well-formed two-byte characters held in the same
    // buffer fill, so a check that looked only at the first non-ASCII byte would miss it.
    const struct {
        std::string file;
        std::size_t record, offset;
    } cases[] = {
        {">a\nACGT\nA\xC3\xA9T\nACGT\nAC\xFFT\n", 1, 20},
        {">a \xC3\xA9\nACGT\n>b\nAC\nGT\xC3\n", 2, 19},
        {">a\nAC\xC3\xA9\n>b \xE2\x82\n", 2, 11},
        {"@r \xC3\xA9\nACG\n+\nIII\n@s\nA\x80\n+\nII\n", 2, 20},
    };
    const fs::path path =
        fs::temp_directory_path() / ("helixor_reader_bad_" + std::to_string(::getpid()));
    for (const auto& c : cases) {
        std::ofstream(path, std::ios::binary) << c.file;
        std::string message;
        try {
            readAll(path, 2);
        } catch (const helixor::seqio::SequenceFileError& e) {
            message = e.what();
        }
        EXPECT_NE(message.find("invalid UTF-8 in record " + std::to_string(c.record) +
                               " at byte offset " + std::to_string(c.offset)),
                  std::string::npos)
            << c.file << ": " << message;
    }
    fs::remove(path);
}

// FASTQ records whose sequence and quality wrap over several lines, so that a quality line
// may start with '@' or '+', read by the desktop program's reader. The values are those
// Biopython's FASTQ parser gives for the same bytes.
TEST(RecordReader, FastqSequenceAndQualityMayWrap)
{
    const fs::path path =
        fs::temp_directory_path() / ("helixor_reader_fastq_" + std::to_string(::getpid()));
    std::ofstream(path, std::ios::binary) << "@r1 first read\nACGTAC\nGTA\n+\n@@@\n+++\n!~I\n"
                                             "@r2\nA\nC\n+r2\n@\n+\n"
                                             "@r3 empty\n\n+\n\n"
                                             // Blanks at a line's end are no letters.
                                             "@r4\nAC \nGT\t\n+ \nII \nII\t\n"
                                             "@r5 crlf\r\nAC\r\nGT\r\n+r5 crlf\r\n@I\r\n+I\r\n";
    const auto contents = helixor::seqio::readSequenceFile(path);
    EXPECT_EQ(contents.format, helixor::seqio::FileFormat::Fastq);
    const struct {
        std::string id, description, sequence, quality;
    } expected[] = {
        {"r1", "first read", "ACGTACGTA", "@@@+++!~I"},
        {"r2", "", "AC", "@+"},
        {"r3", "empty", "", ""},
        {"r4", "", "ACGT", "IIII"},
        {"r5", "crlf", "ACGT", "@I+I"},
    };
    ASSERT_EQ(contents.records.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const auto& r = contents.records[i];
        EXPECT_EQ(r.id, expected[i].id);
        EXPECT_EQ(r.description, expected[i].description);
        EXPECT_EQ(r.sequence, expected[i].sequence) << r.id;
        EXPECT_EQ(r.quality, expected[i].quality) << r.id;
        EXPECT_EQ(r.lineLength, 0u) << r.id; // written again in four lines
    }
    fs::remove(path);
}

// The files FASTQ's reference description calls invalid, each after a good wrapped record:
// refused with the bad record's number, by the desktop program's reader as by the tool's.
TEST(RecordReader, InvalidFastqIsRefusedWithTheRecordsNumber)
{
    using namespace std::string_literals;
    const std::string good = "@r1\nAC\nGT\n+\n@I\n+I\n";
    const struct {
        std::string record, message;
    } cases[] = {
        {"@r2 x\nACGT\n+r3 x\nIIII\n", "repeats on its '+' line a title other than its own"},
        {"@r2 x\nACGT\n+r2\nIIII\n", "repeats on its '+' line a title other than its own"},
        // A NUL byte is refused before any record, as a sign of a file that is not text.
        {"@r2\nACGT\n+\nII\tI\n",
         "has a tab in its quality, at letter 3, where only '!' to '~' may stand"},
        {"@r2\nACGT\n+\nI II\n",
         "has a space in its quality, at letter 2, where only '!' to '~' may stand"},
        {"@r2\nACGTACG\n+\nIIII\nI I\n",
         "has a space in its quality, at letter 6, where only '!' to '~' may stand"},
        {"@r2\nACGT\n+\nII\x7FI\n",
         "has the byte 0x7F in its quality, at letter 3, where only '!' to '~' may stand"},
        {"@r2\nACGT\n+\nII\x1BI\n",
         "has the byte 0x1B in its quality, at letter 3, where only '!' to '~' may stand"},
        {"@r2\nACG\n+\nI\xC3\xA9\n",
         "has the byte 0xC3 in its quality, at letter 2, where only '!' to '~' may stand"},
        {"@r2\nAC GT\n+\nIIIII\n", "has a space inside its sequence, at letter 3"},
        {"@r2\nACGT\nA\tCG\n+\nIIIIIIII\n", "has a tab inside its sequence, at letter 6"},
        // The next record's header taken for the rest of a short quality.
        {"@r2\nACGT\n+\nIII\n@r3\nAC\n+\nII\n",
         "has a quality shorter than its sequence (3 letters for 4)"},
        {"@r2\nACGT\n+\nIIIII\n",
         "has a quality longer than its sequence (5 letters or more for 4)"},
        {"@r2\nACGTA\n+\nIII\nIII\n",
         "has a quality longer than its sequence (6 letters or more for 5)"},
        {"@r2 title cut", "ends after its header line"},
        {"@r2\nAC", "ends before its '+' line"},
        {"@r2\nACGT\nAC\n", "ends before its '+' line"},
        {"@r2\nACGT\n+", "ends before its quality is whole (0 of 4 letters)"},
        {"@r2\nACGT\n+\nI", "ends before its quality is whole (1 of 4 letters)"},
    };
    const fs::path path =
        fs::temp_directory_path() / ("helixor_reader_badfq_" + std::to_string(::getpid()));
    for (const auto& c : cases) {
        std::ofstream(path, std::ios::binary) << good << c.record;
        std::string message;
        try {
            helixor::seqio::readSequenceFile(path);
        } catch (const helixor::seqio::SequenceFileError& e) {
            message = e.what();
        }
        EXPECT_EQ(message, path.string() + ": FASTQ record 2 " + c.message) << c.record;
    }
    // A second quality line after a whole one starts no record.
    std::ofstream(path, std::ios::binary) << good << "@r2\nAC\n+\nII\nII\n";
    EXPECT_THROW(helixor::seqio::readSequenceFile(path), helixor::seqio::SequenceFileError);
    fs::remove(path);
}

// Lines of 32 bytes and more are tested a vector at a time, the last one over the bytes before:
// a bad byte is found wherever it stands.
TEST(RecordReader, FastqBadByteIsFoundAnywhereInALongLine)
{
    const fs::path path =
        fs::temp_directory_path() / ("helixor_reader_longfq_" + std::to_string(::getpid()));
    const struct {
        bool inSequence;
        char byte;
        std::string name;
    } bad[] = {{true, ' ', "a space"},
               {true, '\t', "a tab"},
               {false, ' ', "a space"},
               {false, '\x7F', "the byte 0x7F"},
               {false, '\x01', "the byte 0x01"}};
    for (const std::size_t length : {32u, 33u, 63u, 64u, 100u}) {
        for (const std::size_t at :
             {std::size_t{0}, std::size_t{31}, std::size_t{32}, length - 1}) {
            for (const auto& b : bad) {
                if (at >= length || (at == length - 1 && (b.byte == ' ' || b.byte == '\t')))
                    continue; // a blank at a line's end is dropped
                std::string seq(length, 'A');
                std::string qual(length, '~');
                (b.inSequence ? seq : qual)[at] = b.byte;
                std::ofstream(path, std::ios::binary) << "@r\n" << seq << "\n+\n" << qual << "\n";
                std::string message;
                try {
                    helixor::seqio::readSequenceFile(path);
                } catch (const helixor::seqio::SequenceFileError& e) {
                    message = e.what();
                }
                const std::string letter = std::to_string(at + 1);
                EXPECT_EQ(message, path.string() + ": FASTQ record 1 has " + b.name +
                                       (b.inSequence ? " inside its sequence, at letter " + letter
                                                     : " in its quality, at letter " + letter +
                                                           ", where only '!' to '~' may stand"))
                    << length << " " << at;
            }
        }
    }
    fs::remove(path);
}

} // namespace
