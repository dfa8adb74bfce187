#include "seqio/bytesource.h"

#include "seqio/sequencefile.h"

#include <isa-l/igzip_lib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace helixor::seqio {
namespace {

constexpr std::size_t rawBlock = std::size_t{1} << 20;

struct Refused {
    const unsigned char magic[6];
    std::size_t length;
    const char* format;
    const char* tool;
};

// Formats we do not decompress, by their magic bytes.
constexpr Refused refused[] = {
    {{'B', 'Z', 'h'}, 3, "bzip2", "bunzip2"},
    {{0xFD, '7', 'z', 'X', 'Z', 0x00}, 6, "xz", "unxz"},
    {{0x28, 0xB5, 0x2F, 0xFD}, 4, "zstd", "unzstd"},
};

} // namespace

ByteSource::ByteSource(const std::string& path)
    : name_(path == "-" ? std::string("standard input") : path)
{
    if (path == "-") {
        fd_ = 0;
    } else {
        fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd_ < 0)
            fail(std::string("cannot open: ") + std::strerror(errno));
        ownsFd_ = true;
    }
    struct stat st {};
    if (::fstat(fd_, &st) == 0) {
        if (S_ISDIR(st.st_mode)) {
            if (ownsFd_)
                ::close(fd_);
            fd_ = -1;
            fail(std::string("cannot read: ") + std::strerror(EISDIR));
        }
        if (S_ISREG(st.st_mode)) {
            const off_t here = ::lseek(fd_, 0, SEEK_CUR);
            if (here >= 0) {
                rewindable_ = true;
                startOffset_ = static_cast<long long>(here);
                storedSize_ = static_cast<long long>(st.st_size);
            }
        }
    }
    raw_.allocate(rawBlock);
    try {
        sniff();
    } catch (...) {
        if (ownsFd_)
            ::close(fd_);
        throw;
    }
}

ByteSource::~ByteSource()
{
    if (ownsFd_ && fd_ >= 0)
        ::close(fd_);
}

void ByteSource::fail(const std::string& reason) const
{
    throw SequenceFileError(name_ + ": " + reason);
}

void ByteSource::sniff()
{
    // Six bytes decide; a pipe may hand them over a few at a time.
    rawPos_ = 0;
    rawLen_ = 0;
    rawEof_ = false;
    while (rawLen_ < 6) {
        const std::size_t got = readRaw(raw_.data() + rawLen_, raw_.size() - rawLen_);
        if (got == 0) {
            rawEof_ = true;
            break;
        }
        rawLen_ += got;
    }
    for (const Refused& r : refused) {
        if (rawLen_ >= r.length && std::memcmp(raw_.data(), r.magic, r.length) == 0) {
            const std::string file = fd_ == 0 && !ownsFd_ ? std::string("-c") : name_;
            throw SequenceFileError(name_ + " is compressed with " + r.format +
                                    "; decompress it first (" + r.tool + " " + file + ")");
        }
    }
    gzip_ = rawLen_ >= 2 && raw_[0] == 0x1F && raw_[1] == 0x8B;
    if (gzip_) {
        if (!inflate_)
            inflate_ = std::make_unique<inflate_state>();
        startMember();
    }
}

void ByteSource::startMember()
{
    isal_inflate_init(inflate_.get());
    inflate_->crc_flag = ISAL_GZIP; // reads the gzip header and checks the trailer
    inflate_->next_in = raw_.data() + rawPos_;
    inflate_->avail_in = static_cast<std::uint32_t>(rawLen_ - rawPos_);
    memberEnded_ = false;
}

void ByteSource::rewind()
{
    if (::lseek(fd_, static_cast<off_t>(startOffset_), SEEK_SET) < 0)
        fail(std::string("cannot read again: ") + std::strerror(errno));
    sniff();
}

void ByteSource::seek(unsigned long long offset)
{
    if (::lseek(fd_, static_cast<off_t>(static_cast<unsigned long long>(startOffset_) + offset),
                SEEK_SET) < 0)
        fail(std::string("cannot read again: ") + std::strerror(errno));
    rawPos_ = rawLen_ = 0;
    rawEof_ = false;
}

std::size_t ByteSource::readRaw(unsigned char* out, std::size_t capacity)
{
    for (;;) {
        const ssize_t got = ::read(fd_, out, capacity);
        if (got >= 0) {
            storedRead_ += static_cast<unsigned long long>(got);
            return static_cast<std::size_t>(got);
        }
        if (errno == EINTR)
            continue;
        fail(std::string("cannot read: ") + std::strerror(errno));
    }
}

std::size_t ByteSource::readAt(unsigned long long offset, char* out, std::size_t n) const
{
    std::size_t done = 0;
    while (done < n) {
        const ssize_t got = ::pread(
            fd_, out + done, n - done,
            static_cast<off_t>(static_cast<unsigned long long>(startOffset_) + offset + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            fail(std::string("cannot read: ") + std::strerror(errno));
        if (got == 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    return done;
}

std::size_t ByteSource::read(char* out, std::size_t capacity)
{
    if (capacity == 0)
        return 0;
    if (gzip_)
        return readGzip(out, capacity);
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

bool ByteSource::refill()
{
    if (rawEof_)
        return false;
    const std::size_t got = readRaw(raw_.data(), raw_.size());
    if (got == 0) {
        rawEof_ = true;
        return false;
    }
    inflate_->next_in = raw_.data();
    inflate_->avail_in = static_cast<std::uint32_t>(got);
    rawPos_ = 0;
    rawLen_ = got;
    return true;
}

std::size_t ByteSource::readGzip(char* out, std::size_t capacity)
{
    inflate_state& z = *inflate_;
    const auto room = static_cast<std::uint32_t>(std::min<std::size_t>(capacity, 1u << 30));
    std::uint32_t produced = 0;
    while (produced == 0) {
        if (memberEnded_) {
            // Another member may follow (BGZF is a run of them); anything else is an error.
            if (z.avail_in == 0 && !refill())
                return 0;
            rawPos_ = static_cast<std::size_t>(z.next_in - raw_.data());
            if (z.avail_in < 2 && !rawEof_) {
                // Keep the one byte and read on, so that the magic can be checked whole.
                const unsigned char keep = *z.next_in;
                const std::size_t got = readRaw(raw_.data() + 1, raw_.size() - 1);
                raw_[0] = keep;
                rawPos_ = 0;
                rawLen_ = 1 + got;
                if (got == 0)
                    rawEof_ = true;
                z.next_in = raw_.data();
                z.avail_in = static_cast<std::uint32_t>(rawLen_);
            }
            if (z.avail_in < 2 || z.next_in[0] != 0x1F || z.next_in[1] != 0x8B)
                fail("unexpected data after the end of the compressed data");
            startMember();
        }
        if (z.avail_in == 0 && !refill())
            fail("compressed data ends early (truncated gzip file)");
        z.next_out = reinterpret_cast<std::uint8_t*>(out) + produced;
        z.avail_out = room - produced;
        const int rc = isal_inflate(&z);
        if (rc != ISAL_DECOMP_OK && rc != ISAL_END_INPUT && rc != ISAL_OUT_OVERFLOW) {
            fail(rc == ISAL_INCORRECT_CHECKSUM ? "corrupt compressed data (checksum mismatch)"
                                               : "corrupt compressed data");
        }
        produced = room - z.avail_out;
        if (z.block_state == ISAL_BLOCK_FINISH)
            memberEnded_ = true;
        else if (z.avail_in == 0 && rawEof_ && produced == 0)
            fail("compressed data ends early (truncated gzip file)");
    }
    return produced;
}

} // namespace helixor::seqio
