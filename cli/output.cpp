/*
 * Buffers the tool's output in a 1 MiB block in front of a seqio::FileWriter, for either standard
 * output or a named file. bytes, number and wrapped copy into the block through room(), which
 * flushes it to the writer when it is full; text at least as large as the block is written
 * straight through. mark and takeBack let a caller cut seekable standard output back to where an
 * input began; commit flushes and lets the writer finish. inputThatIsOutput matches device and
 * inode numbers to catch an input that is also the output.
 */
#include "cli/output.h"

#include "seqio/utf8check.h"

#include <algorithm>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace helixor::cli {
namespace {

constexpr std::size_t bufferSize = std::size_t{1} << 20;

bool endsWithGz(const std::filesystem::path& path)
{
    const std::string name = path.filename().string();
    // A name that is only ".gz" does not count.
    return name.size() > 3 && name.compare(name.size() - 3, 3, ".gz") == 0;
}

struct FileId {
    dev_t dev;
    ino_t ino;
};

// The file at `path`, or open as `fd` when that is not negative, if it is a regular file.
std::optional<FileId> regularFile(const std::string& path, int fd)
{
    struct stat st {};
    // The standard streams have no path, so they are checked through their descriptor.
    const int rc = fd >= 0 ? ::fstat(fd, &st) : ::stat(path.c_str(), &st);
    // Pipes, terminals and missing files give none, so they are never matched against anything.
    if (rc != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    return FileId{st.st_dev, st.st_ino};
}

} // namespace

std::string outputPathOf(const std::string& given)
{
    return given == "-" ? std::string() : given;
}

std::optional<std::string> inputThatIsOutput(const std::vector<std::string>& inputs,
                                             const std::string& outputPath)
{
    const std::optional<FileId> output =
        outputPath.empty() ? regularFile("", 1) : regularFile(outputPath, -1);
    if (!output)
        return std::nullopt;
    for (const std::string& path : inputs) {
        // Catches redirections such as reading and writing the same file through standard input
        // and standard output.
        const std::optional<FileId> in = path == "-" ? regularFile("", 0) : regularFile(path, -1);
        if (in && in->dev == output->dev && in->ino == output->ino)
            return path == "-" ? std::string("standard input") : path;
    }
    return std::nullopt;
}

Output::Output(bool crlf)
    : crlf_(crlf), writer_(std::make_unique<seqio::FileWriter>(1, "standard output", false)),
      buffer_(new char[bufferSize])
{
    struct stat st {};
    // Only a regular file on descriptor 1 can be cut back; its size at start is kept so takeBack
    // never goes below it.
    if (::fstat(1, &st) == 0 && S_ISREG(st.st_mode)) {
        seekable_ = true;
        startSize_ = static_cast<std::uint64_t>(st.st_size);
    }
    markAt_ = startSize_;
}

Output::Output(const std::filesystem::path& path, bool crlf)
    : crlf_(crlf), toFile_(true),
      writer_(std::make_unique<seqio::FileWriter>(path, endsWithGz(path))),
      buffer_(new char[bufferSize])
{
    // A device or a pipe named by the path (/dev/stdout) is written straight, as standard
    // output is: nothing there can be dropped whole.
    toFile_ = writer_->putInPlace();
}

Output::~Output() = default;

void Output::mark()
{
    // A named file is not put in place unless committed, so it needs no mark.
    if (toFile_)
        return; // dropped whole on a failure
    flush();
    // For example, with 100 bytes present at start and 500 written by this run, the mark is at
    // 600.
    markAt_ = startSize_ + writer_->written();
}

void Output::takeBack()
{
    // Bytes still buffered are dropped on every kind of output.
    used_ = 0;
    if (!seekable_)
        return; // a file given by name is dropped whole unless committed
    // The seek follows the cut so that later writes go on at the mark instead of leaving a gap.
    if (::ftruncate(1, static_cast<off_t>(markAt_)) == 0)
        ::lseek(1, static_cast<off_t>(markAt_), SEEK_SET);
}

void Output::flush()
{
    if (used_ == 0)
        return;
    const std::size_t n = used_;
    // Cleared before the write, so a write that throws leaves no bytes behind to be written twice.
    used_ = 0;
    writer_->write(std::string_view(buffer_.get(), n));
}

void Output::commit()
{
    flush();
    writer_->commit();
}

char* Output::room(std::size_t n)
{
    // Callers ask for at most bufferSize bytes, so an empty buffer always has room.
    if (bufferSize - used_ < n)
        flush();
    return buffer_.get() + used_;
}

void Output::bytes(std::string_view text)
{
    // Text of a block or more would never fit, so it bypasses the buffer after what is pending.
    if (text.size() >= bufferSize) {
        flush();
        writer_->write(text);
        return;
    }
    std::memcpy(room(text.size()), text.data(), text.size());
    used_ += text.size();
}

void Output::lineBreak()
{
    bytes(lineBreakText());
}

void Output::number(unsigned long long value)
{
    // 20 digits hold the largest unsigned long long.
    char digits[24];
    std::size_t n = 0;
    // The do-while writes "0" for zero; digits come least significant first and are reversed into
    // the buffer.
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    char* o = room(n);
    for (std::size_t i = 0; i < n; ++i)
        o[i] = digits[n - 1 - i];
    used_ += n;
}

void Output::wrapped(std::string_view seq, std::size_t width, std::size_t& column, bool ascii)
{
    if (width == 0) {
        bytes(seq);
        // In characters all the same: a later call may go on from this column with a width.
        if (ascii)
            column += seq.size();
        else
            column += static_cast<std::size_t>(std::count_if(seq.begin(), seq.end(), [](char c) {
                // Counts every byte that is not a UTF-8 continuation byte (10xxxxxx), that is, one
                // per character.
                return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
            }));
        return;
    }
    if (ascii || seqio::isAsciiBytes(seq)) {
        while (!seq.empty()) {
            // With width 60, column 50 and 25 bases, this writes 10 and a break, then 15, which
            // leaves column at 15.
            const std::size_t n = std::min(width - column, seq.size());
            bytes(seq.substr(0, n));
            seq.remove_prefix(n);
            column += n;
            if (column == width) {
                lineBreak();
                column = 0;
            }
        }
        return;
    }
    // Characters, not bytes, fill a line.
    std::size_t start = 0;
    for (std::size_t i = 0; i < seq.size(); ++i) {
        if ((static_cast<unsigned char>(seq[i]) & 0xC0) == 0x80)
            continue;
        if (column == width) {
            bytes(seq.substr(start, i - start));
            lineBreak();
            column = 0;
            start = i;
        }
        ++column;
    }
    bytes(seq.substr(start));
    // A line that ends exactly full gets its break now, as on the ASCII path.
    if (column == width) {
        lineBreak();
        column = 0;
    }
}

void Output::endWrapped(std::size_t& column)
{
    if (column > 0)
        lineBreak();
    column = 0;
}

} // namespace helixor::cli
