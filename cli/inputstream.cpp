/*
 * Reads one input through a file descriptor, either passing its bytes on or inflating them with
 * zlib. The constructor opens the path, refuses directories, notes whether a regular file can be
 * read again, and calls sniff. sniff reads at least two bytes into raw_ to look for the gzip magic
 * and sets up the inflater. read then serves the sniffed bytes before reading further, or inflates
 * through raw_ member after member; rewind seeks back and sniffs again.
 */
#include "cli/inputstream.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace helixor::cli {
namespace {

constexpr std::size_t rawBlock = std::size_t{1} << 20;

std::string systemReason(int err)
{
    return std::strerror(err);
}

} // namespace

InputStream::InputStream(const std::string& path)
{
    // Standard input is not opened here, so ownsFd_ stays false and the destructor leaves it open.
    if (path == "-") {
        fd_ = 0;
    } else {
        fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd_ < 0)
            throw InputError("cannot open: " + systemReason(errno));
        ownsFd_ = true;
    }
    struct stat st {};
    if (::fstat(fd_, &st) == 0 && S_ISDIR(st.st_mode)) {
        if (ownsFd_)
            ::close(fd_);
        fd_ = -1;
        throw InputError("cannot read: " + systemReason(EISDIR));
    }
    // The current offset, not 0, is where a rewind returns, so standard input redirected from a
    // partly read file starts over where it was.
    if (::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode)) {
        const off_t here = ::lseek(fd_, 0, SEEK_CUR);
        if (here >= 0) {
            rewindable_ = true;
            startOffset_ = static_cast<long long>(here);
        }
    }
    raw_.resize(rawBlock);
    sniff();
}

InputStream::~InputStream()
{
    if (zInit_)
        inflateEnd(&z_);
    if (ownsFd_ && fd_ >= 0)
        ::close(fd_);
}

void InputStream::sniff()
{
    // Two bytes decide; a pipe may hand them over one at a time.
    rawPos_ = 0;
    rawLen_ = 0;
    rawEof_ = false;
    // Reads until it has two bytes or reaches the end; a one-byte or empty input is then taken as
    // plain.
    while (rawLen_ < 2) {
        const std::size_t got = readRaw(raw_.data() + rawLen_, raw_.size() - rawLen_);
        if (got == 0) {
            rawEof_ = true;
            break;
        }
        rawLen_ += got;
    }
    gzip_ = rawLen_ >= 2 && raw_[0] == 0x1F && raw_[1] == 0x8B;
    if (gzip_) {
        // After a rewind the inflater already exists and is only reset.
        if (zInit_) {
            inflateReset(&z_);
        } else {
            z_ = z_stream{};
            // 16 + MAX_WBITS: a gzip wrapper, not a bare zlib stream.
            if (inflateInit2(&z_, 16 + MAX_WBITS) != Z_OK)
                throw InputError("cannot start decompression");
            zInit_ = true;
        }
        // The sniffed bytes are the first compressed input, so nothing is read twice.
        z_.next_in = raw_.data();
        z_.avail_in = static_cast<uInt>(rawLen_);
        memberEnded_ = false;
    }
}

void InputStream::rewind()
{
    if (::lseek(fd_, static_cast<off_t>(startOffset_), SEEK_SET) < 0)
        throw InputError("cannot read again: " + systemReason(errno));
    sniff();
}

std::size_t InputStream::readRaw(unsigned char* out, std::size_t capacity)
{
    for (;;) {
        const ssize_t got = ::read(fd_, out, capacity);
        if (got >= 0)
            return static_cast<std::size_t>(got);
        if (errno == EINTR)
            continue;
        throw InputError("cannot read: " + systemReason(errno));
    }
}

std::size_t InputStream::read(char* out, std::size_t capacity)
{
    if (capacity == 0)
        return 0;
    if (gzip_)
        return readGzip(out, capacity);
    // Plain input hands out the sniffed bytes first, then reads straight into the caller's buffer.
    if (rawPos_ < rawLen_) {
        const std::size_t n = std::min(capacity, rawLen_ - rawPos_);
        std::memcpy(out, raw_.data() + rawPos_, n);
        rawPos_ += n;
        return n;
    }
    if (rawEof_)
        return 0;
    const std::size_t got = readRaw(reinterpret_cast<unsigned char*>(out), capacity);
    if (got == 0)
        rawEof_ = true;
    return got;
}

bool InputStream::refillCompressed()
{
    if (rawEof_)
        return false;
    const std::size_t got = readRaw(raw_.data(), raw_.size());
    if (got == 0) {
        rawEof_ = true;
        return false;
    }
    z_.next_in = raw_.data();
    z_.avail_in = static_cast<uInt>(got);
    return true;
}

std::size_t InputStream::readGzip(char* out, std::size_t capacity)
{
    // Capped at 1 GiB so that the count fits zlib's uInt.
    const uInt room = static_cast<uInt>(std::min<std::size_t>(capacity, 1u << 30));
    z_.next_out = reinterpret_cast<Bytef*>(out);
    z_.avail_out = room;
    // Loops only while nothing has been inflated, so a call returns as soon as any byte is out,
    // and returns 0 only at a clean end.
    while (z_.avail_out == room) {
        if (memberEnded_) {
            // Another member may follow; anything else after the stream is an error.
            if (z_.avail_in == 0 && !refillCompressed())
                return 0;
            // With compressed bytes left after a member, the inflater restarts on them as the next
            // member's header; trailing bytes that are not gzip then fail as corrupt data.
            if (inflateReset(&z_) != Z_OK)
                throw InputError("cannot restart decompression");
            memberEnded_ = false;
        }
        // Compressed input running out inside a member means the file is cut short.
        if (z_.avail_in == 0 && !refillCompressed())
            throw InputError("compressed data ends early (truncated gzip file)");
        const int rc = inflate(&z_, Z_NO_FLUSH);
        if (rc == Z_STREAM_END) {
            memberEnded_ = true;
        } else if (rc == Z_BUF_ERROR) {
            continue; // needs more input; the loop fetches it
        } else if (rc != Z_OK) {
            const char* why = z_.msg != nullptr ? z_.msg : "unknown error";
            throw InputError(std::string("corrupt compressed data (") + why + ")");
        }
    }
    return room - z_.avail_out;
}

} // namespace helixor::cli
