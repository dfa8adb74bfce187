// The sequence-file reader: any bytes, plain or gzip-compressed (whole, in two members,
// truncated or damaged), read through ByteSource and RecordReader with stretches of any size.
// The outcome is one error of one line, or records whose stretches join to what the same
// input gives read whole; never a crash or a hang.

#include "fuzz/fuzzinput.h"
#include "seqio/bytesource.h"
#include "seqio/filewriter.h"
#include "seqio/recordreader.h"

#include <string>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

namespace {

using namespace helixor::seqio;
using helixor::fuzz::Input;

struct Got {
    bool failed = false;
    std::string error;
    std::vector<std::string> ids;
    std::vector<std::string> sequences;
    std::vector<std::string> qualities;
    std::vector<std::size_t> lineLengths;
};

std::string memoryPath(const std::string& bytes)
{
    static const int fd = memfd_create("helixor-fuzz", 0);
    HX_CHECK(fd >= 0);
    HX_CHECK(::ftruncate(fd, 0) == 0);
    HX_CHECK(::pwrite(fd, bytes.data(), bytes.size(), 0) == static_cast<ssize_t>(bytes.size()));
    return "/proc/self/fd/" + std::to_string(fd);
}

Got readAll(const std::string& bytes, std::size_t stretch)
{
    Got got;
    try {
        ByteSource source(memoryPath(bytes));
        RecordReader reader(source);
        reader.setStretchSize(stretch);
        RecordStretch r;
        // Up to three bytes more end a character.
        const auto fits = [stretch](const std::string& s) {
            return s.size() <= 3 || s.size() - 3 <= stretch;
        };
        while (reader.next(r)) {
            // FASTQ records, and those of GenBank, EMBL and SnapGene files, come whole.
            const FileFormat f = reader.format();
            const bool whole = f == FileFormat::Fastq || f == FileFormat::GenBank ||
                               f == FileFormat::Embl || f == FileFormat::SnapGene;
            HX_CHECK(fits(r.sequence) || whole);
            std::string seq = r.sequence;
            // The first line's length, once told, stays as told; it is told by the last stretch.
            bool known = r.lineLengthKnown;
            std::size_t told = r.lineLength;
            HX_CHECK(known || told == 0);
            while (!r.last) {
                reader.more(r);
                HX_CHECK(fits(r.sequence));
                HX_CHECK(known ? r.lineLengthKnown && r.lineLength == told
                               : r.lineLengthKnown || r.lineLength == 0);
                known = r.lineLengthKnown;
                told = r.lineLength;
                seq += r.sequence;
            }
            HX_CHECK(r.lineLengthKnown);
            got.ids.push_back(r.id);
            got.sequences.push_back(seq);
            got.qualities.push_back(r.quality);
            got.lineLengths.push_back(r.lineLength);
            HX_CHECK(r.id.find_first_of(" \t\r\n") == std::string::npos);
            HX_CHECK(seq.find_first_of("\r\n") == std::string::npos);
            if (f == FileFormat::Fastq) {
                // A quality letter for each byte of the sequence, '!' to '~'; no blanks.
                HX_CHECK(r.quality.size() == seq.size());
                for (const char c : r.quality)
                    HX_CHECK(c >= '!' && c <= '~');
                HX_CHECK(seq.find_first_of(" \t") == std::string::npos);
            }
        }
    } catch (const SequenceFileError& e) {
        got.failed = true;
        got.error = e.what();
        HX_CHECK(!got.error.empty() && got.error.find('\n') == std::string::npos);
    }
    return got;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Input in(data, size);
    const std::size_t mode = in.upTo(3);
    const std::size_t stretch = 1 + in.upTo(64);
    std::string bytes;
    while (!in.empty())
        bytes += static_cast<char>(in.byte());
    if (mode == 1) {
        // Compressed and read back, the bytes come out as they went in.
        const std::string path = "/tmp/helixor-fuzz-" + std::to_string(::getpid()) + ".gz";
        {
            FileWriter w(std::filesystem::path(path), true);
            w.write(bytes);
            w.commit();
        }
        {
            ReadOptions asStored;
            asStored.textOnly = false;
            ByteSource raw(path, asStored); // the compressed bytes read back decompressed
            std::vector<char> buf(1 << 16);
            std::string back;
            for (std::size_t n; (n = raw.read(buf.data(), buf.size())) > 0;)
                back.append(buf.data(), n);
            HX_CHECK(back == bytes);
        }
        ::unlink(path.c_str());
    }
    const Got whole = readAll(bytes, static_cast<std::size_t>(-1));
    const Got pieces = readAll(bytes, stretch);
    HX_CHECK(whole.failed == pieces.failed);
    if (!whole.failed) {
        HX_CHECK(whole.ids == pieces.ids);
        HX_CHECK(whole.sequences == pieces.sequences);
        HX_CHECK(whole.qualities == pieces.qualities);
        HX_CHECK(whole.lineLengths == pieces.lineLengths);
    }
    return 0;
}
