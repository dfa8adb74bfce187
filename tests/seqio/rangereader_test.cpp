// A record read again by its extent in the file, from its start and from its end, in blocks
// of any size: the blocks join to the record's sequence and never cut a character.

#include "seqio/rangereader.h"
#include "seqio/recordreader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using helixor::seqio::ByteSource;
using helixor::seqio::RangeReader;
using helixor::seqio::RecordReader;
using helixor::seqio::RecordStretch;

bool wholeCharacters(const std::string& block)
{
    std::size_t i = 0;
    while (i < block.size()) {
        const auto c = static_cast<unsigned char>(block[i]);
        const std::size_t n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : c >= 0x80 ? 0 : 1;
        if (n == 0 || i + n > block.size())
            return false;
        i += n;
    }
    return true;
}

TEST(RangeReader, ReadsARecordAgainFromEitherEndInWholeCharacters)
{
    // Lines of characters of one to four bytes, every kind of line break and blank lines, so
    // that block ends fall inside characters and between CR and LF.
    const std::vector<std::string> characters = {
        "A", "C", "\xC3\xA9", "N", "\xE6\xBC\xA2", "g", "\xF0\x9D\x94\xB8", "T"};
    const char* breaks[] = {"\n", "\r\n", "\r", "\n\n", "\r\n\r\n"};
    std::string sequence;
    std::string file = "\xEF\xBB\xBF>first x\r\nAC\r\n>second\n";
    for (std::size_t i = 0; i < 300; ++i) {
        std::string part;
        for (std::size_t k = 0; k < 9 + i % 7; ++k)
            part += characters[(i + k * k) % characters.size()];
        sequence += part;
        file += part + breaks[i % 5];
    }
    file += "\n>third\nGG";
    const fs::path path =
        fs::temp_directory_path() / ("helixor_rangereader_" + std::to_string(::getpid()) + ".fa");
    {
        std::ofstream out(path, std::ios::binary);
        out << file;
    }
    ByteSource source(path.string());
    ASSERT_TRUE(source.seekable());
    RecordReader reader(source);
    reader.setStretchSize(64);
    RecordStretch r;
    std::vector<std::pair<unsigned long long, unsigned long long>> extents;
    std::vector<std::string> sequences;
    while (reader.next(r)) {
        std::string whole = r.sequence;
        while (!r.last) {
            reader.more(r);
            whole += r.sequence;
        }
        extents.emplace_back(reader.sequenceStart(), reader.position());
        sequences.push_back(whole);
    }
    ASSERT_EQ(sequences.size(), 3u);
    EXPECT_EQ(sequences[1], sequence);
    for (std::size_t k = 0; k < sequences.size(); ++k) {
        for (const std::size_t blockBytes : {8, 9, 13, 100, 1 << 20}) {
            for (const auto direction :
                 {RangeReader::Direction::Forward, RangeReader::Direction::Backward}) {
                RangeReader blocks(source, extents[k].first, extents[k].second, direction,
                                   blockBytes);
                std::string joined;
                std::string block;
                while (blocks.next(block)) {
                    EXPECT_TRUE(wholeCharacters(block)) << "block of " << blockBytes;
                    joined = direction == RangeReader::Direction::Forward ? joined + block
                                                                          : block + joined;
                }
                EXPECT_EQ(joined, sequences[k])
                    << "record " << k + 1 << ", blocks of " << blockBytes;
            }
        }
    }
    fs::remove(path);
}

} // namespace
