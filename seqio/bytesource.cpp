/*
 * Reads a file or standard input and hands out its content as UTF-8 text. The constructor opens
 * the source and notes whether it is a regular file it can return to, with its identity. sniff()
 * then reads the first raw bytes to refuse bzip2, xz and zstd and to switch on gzip decoding, and
 * detectEncoding() looks for a UTF-16 byte-order mark or a SnapGene packet. read() is the entry
 * point: readContent() gives out the bytes read ahead in head_, then gzip output from readGzip(),
 * then raw bytes, and readUtf16() sits on top of it. The raw_ buffer, its rawPos_ to rawLen_
 * window and rawEof_ are shared by sniff, readContent, refill and readGzip, and rewind() and
 * seek() reset them.
 */
#include "seqio/bytesource.h"

#include "seqio/sequencefile.h"

#include <isa-l/igzip_lib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace helixor::seqio {
namespace {

// Size of raw_ and of each chunk of UTF-16 input, one MiB.
constexpr std::size_t rawBlock = std::size_t{1} << 20;

// A magic prefix of up to six bytes, of which only the first length are compared, plus the format
// and the command named in the refusal message.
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

// A path of "-" reads descriptor 0, which is never owned and so never closed here.
ByteSource::ByteSource(const std::string& path, const ReadOptions& options)
    : name_(path == "-" ? std::string("standard input") : path), options_(options)
{
    if (path == "-") {
        fd_ = 0;
    } else if (options.regularFileOnly) {
        openRegular(path);
    } else {
        fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd_ < 0)
            fail(std::string("cannot open: ") + std::strerror(errno));
        ownsFd_ = true;
    }
    // If fstat fails, the source stays not rewindable and has no identity.
    struct stat st {};
    if (::fstat(fd_, &st) == 0) {
        if (S_ISDIR(st.st_mode)) {
            if (ownsFd_)
                ::close(fd_);
            fd_ = -1;
            fail(std::string("cannot read: ") + std::strerror(EISDIR));
        }
        if (S_ISREG(st.st_mode)) {
            // Standard input redirected from a file may already be past its start, so rewind() and
            // seek() count from this position rather than from zero.
            const off_t here = ::lseek(fd_, 0, SEEK_CUR);
            if (here >= 0) {
                rewindable_ = true;
                startOffset_ = static_cast<long long>(here);
                storedSize_ = static_cast<long long>(st.st_size);
            }
            FileIdentity id;
            id.device = static_cast<unsigned long long>(st.st_dev);
            id.inode = static_cast<unsigned long long>(st.st_ino);
            id.size = static_cast<unsigned long long>(st.st_size);
            // Modification time as a single nanosecond count.
            id.modifiedNs = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL +
                            static_cast<long long>(st.st_mtim.tv_nsec);
            identity_ = id;
        }
    }
    raw_.allocate(rawBlock);
    // A constructor that throws runs no destructor, so the descriptor must be closed here.
    try {
        sniff();
        detectEncoding();
    } catch (...) {
        if (ownsFd_)
            ::close(fd_);
        throw;
    }
}

// Only a regular file, found so before it is opened; opened without waiting, so that a file
// swapped for a named pipe in between cannot block, and checked again once open.
void ByteSource::openRegular(const std::string& path)
{
    const auto refuse = [this](FileKind kind) {
        throw SequenceFileError(name_ + " is " + describeKind(kind) +
                                ", not a file: only regular files can be opened.");
    };
    // A path that does not exist passes this check so that open() reports the system's own error.
    const FileKind kind = kindOf(path);
    if (kind != FileKind::Regular && kind != FileKind::Missing)
        refuse(kind);
    // With O_NONBLOCK, opening a named pipe for reading returns at once instead of waiting for a
    // writer, and O_NOCTTY keeps a terminal from becoming the controlling one.
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd_ < 0)
        fail(std::string("cannot open: ") + std::strerror(errno));
    ownsFd_ = true;
    struct stat st {};
    // When fstat fails, st stays zeroed and the kind reported falls through to Device.
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd_);
        fd_ = -1;
        refuse(S_ISDIR(st.st_mode)    ? FileKind::Folder
               : S_ISFIFO(st.st_mode) ? FileKind::Fifo
               : S_ISSOCK(st.st_mode) ? FileKind::Socket
                                      : FileKind::Device);
    }
    // Clears O_NONBLOCK again so that later reads block normally.
    const int flags = ::fcntl(fd_, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK);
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

// Leaves the bytes it reads in raw_ (possibly far more than six) so that readContent or the first
// gzip member can consume them without another read.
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
            // For standard input there is no path to name, so the suggested command gets "-c"
            // instead.
            const std::string file = fd_ == 0 && !ownsFd_ ? std::string("-c") : name_;
            throw SequenceFileError(name_ + " is compressed with " + r.format +
                                    "; decompress it first (" + r.tool + " " + file + ")");
        }
    }
    // Bytes 0x1F 0x8B open a gzip member.
    gzip_ = rawLen_ >= 2 && raw_[0] == 0x1F && raw_[1] == 0x8B;
    if (gzip_) {
        // The inflate state is allocated once and reused after a rewind.
        if (!inflate_)
            inflate_ = std::make_unique<inflate_state>();
        startMember();
    }
}

void ByteSource::startMember()
{
    // Decoding starts at the unconsumed part of raw_, rawPos_ to rawLen_, so bytes already read
    // are not lost.
    isal_inflate_init(inflate_.get());
    inflate_->crc_flag = ISAL_GZIP; // reads the gzip header and checks the trailer
    inflate_->next_in = raw_.data() + rawPos_;
    inflate_->avail_in = static_cast<std::uint32_t>(rawLen_ - rawPos_);
    memberEnded_ = false;
}

// Resets rawTotal_ so the grew-while-read check counts from the start again, then repeats
// detection, which also clears head_ and the UTF-16 state.
void ByteSource::rewind()
{
    if (::lseek(fd_, static_cast<off_t>(startOffset_), SEEK_SET) < 0)
        fail(std::string("cannot read again: ") + std::strerror(errno));
    rawTotal_ = 0;
    sniff();
    detectEncoding();
}

// A UTF-16 byte-order mark at the start of the content, or the first packet of a SnapGene
// file; any other bytes read to look for them are handed out first.
void ByteSource::detectEncoding()
{
    head_.clear();
    headPos_ = 0;
    wide_.clear();
    widePos_ = 0;
    wideEnd_ = false;
    pendingLen_ = 0;
    handedOut_ = 0;
    encoding_ = TextEncoding::Utf8;
    binary_ = false;
    // Without textOnly, content is plain UTF-8 and nothing is read ahead.
    if (!options_.textOnly)
        return;
    // Enough for a byte-order mark, or for the packet a SnapGene file starts with: that
    // format is binary, NUL bytes included, and its reader checks it itself.
    constexpr std::size_t snapGeneCookie = 13;
    char b[snapGeneCookie];
    std::size_t n = 0;
    const auto readUpTo = [&](std::size_t want) {
        while (n < want) {
            const std::size_t got = readContent(b + n, want - n);
            if (got == 0)
                break;
            n += got;
        }
    };
    readUpTo(2);
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(b[i]); };
    // FF FE marks little-endian UTF-16, FE FF big-endian; the mark itself is not handed out.
    if (n == 2 && byte(0) == 0xFF && byte(1) == 0xFE) {
        encoding_ = TextEncoding::Utf16Le;
    } else if (n == 2 && byte(0) == 0xFE && byte(1) == 0xFF) {
        encoding_ = TextEncoding::Utf16Be;
    } else {
        // Only content whose first byte is 0x09 is read further, up to thirteen bytes.
        if (n == 2 && byte(0) == 0x09)
            readUpTo(snapGeneCookie);
        binary_ = n == snapGeneCookie && std::string_view(b + 5, 8) == "SnapGene";
        // Whatever was read, up to thirteen bytes (or fewer on short content), is kept in head_
        // for readContent to return first.
        head_.assign(b, n);
    }
    // Counts the two mark bytes so that UTF-16 error offsets are relative to the start of the
    // content.
    wideOffset_ = 2;
}

// The offset is relative to startOffset_; both rawTotal_ and handedOut_ are set to it so the size
// checks and NUL offsets stay in step.
void ByteSource::seek(unsigned long long offset)
{
    if (::lseek(fd_, static_cast<off_t>(static_cast<unsigned long long>(startOffset_) + offset),
                SEEK_SET) < 0)
        fail(std::string("cannot read again: ") + std::strerror(errno));
    rawPos_ = rawLen_ = 0;
    rawEof_ = false;
    rawTotal_ = handedOut_ = offset;
    head_.clear();
    headPos_ = 0;
}

// Returns zero only at end of input and retries calls interrupted by a signal.
std::size_t ByteSource::readRaw(unsigned char* out, std::size_t capacity)
{
    for (;;) {
        const ssize_t got = ::read(fd_, out, capacity);
        if (got >= 0) {
            rawTotal_ += static_cast<unsigned long long>(got);
            // For example, with a stored size of 1000 and a start offset of 200, reading more than
            // 800 bytes means the file grew.
            if (options_.regularFileOnly && storedSize_ >= 0 &&
                rawTotal_ > static_cast<unsigned long long>(storedSize_ - startOffset_))
                throw SequenceFileError(
                    name_ + " grew while it was read: another program is still writing it. "
                            "Open it again once it is complete.");
            return static_cast<std::size_t>(got);
        }
        if (errno == EINTR)
            continue;
        fail(std::string("cannot read: ") + std::strerror(errno));
    }
}

// pread leaves the descriptor's position alone, so the sequential read path is not disturbed;
// fewer than n bytes come back only at end of file.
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
    // Returning at once keeps a zero result meaning end of content for every other call.
    if (capacity == 0)
        return 0;
    const std::size_t n =
        encoding_ == TextEncoding::Utf8 ? readContent(out, capacity) : readUtf16(out, capacity);
    checkText(out, n);
    handedOut_ += n;
    // A limit of zero means no limit; the check runs after the bytes are counted, so the call that
    // passes the limit throws.
    if (options_.contentLimit > 0 && handedOut_ > options_.contentLimit)
        throw SequenceFileError(name_ +
                                " is too large to open: its text is more than this computer's "
                                "memory can hold.");
    return n;
}

void ByteSource::checkText(const char* p, std::size_t n)
{
    // SnapGene content holds NUL bytes by design, and without textOnly no check is wanted.
    if (binary_ || !options_.textOnly)
        return;
    const void* nul = std::memchr(p, 0, n);
    if (nul == nullptr)
        return;
    std::string where;
    // The offset is given only for UTF-8, where handedOut_ counts bytes of the content; for UTF-16
    // it counts converted output.
    if (encoding_ == TextEncoding::Utf8)
        where = " at byte offset " +
                std::to_string(handedOut_ +
                               static_cast<std::size_t>(static_cast<const char*>(nul) - p));
    throw SequenceFileError(name_ + " is not a text file: it holds a NUL byte" + where +
                            ", as binary data does.");
}

// UTF-16 content after its byte-order mark, handed out as UTF-8.
std::size_t ByteSource::readUtf16(char* out, std::size_t capacity)
{
    std::size_t n = 0;
    // Copies what fits into the caller's buffer and keeps the rest of one character, at most three
    // bytes since the loop only runs with room left, for the next call.
    const auto give = [&](const char* p, std::size_t len) {
        const std::size_t now = std::min(len, capacity - n);
        std::memcpy(out + n, p, now);
        n += now;
        pendingLen_ = len - now;
        std::memmove(pendingUtf8_, p + now, pendingLen_);
    };
    if (pendingLen_ > 0) {
        // Copied out first because give rewrites pendingUtf8_.
        char held[4];
        std::memcpy(held, pendingUtf8_, pendingLen_);
        give(held, pendingLen_);
    }
    const bool little = encoding_ == TextEncoding::Utf16Le;
    // For example, bytes 41 00 read little-endian give the unit 0x0041.
    const auto unitAt = [&](std::size_t i) -> char32_t {
        const auto a = static_cast<unsigned char>(wide_[i]);
        const auto b = static_cast<unsigned char>(wide_[i + 1]);
        return little ? char32_t(a | (b << 8)) : char32_t((a << 8) | b);
    };
    const auto bad = [&](const char* what) {
        fail(std::string("invalid UTF-16 at byte offset ") +
             std::to_string(wideOffset_ + widePos_) + " (" + what + ")");
    };
    while (n < capacity) {
        std::size_t avail = wide_.size() - widePos_;
        // Four bytes are needed for a surrogate pair, so fewer trigger a refill. The consumed
        // bytes are dropped and wideOffset_ advances so error offsets stay true.
        if (avail < 4 && !wideEnd_) {
            wide_.erase(0, widePos_);
            wideOffset_ += widePos_;
            widePos_ = 0;
            const std::size_t old = wide_.size();
            wide_.resize(old + rawBlock);
            const std::size_t got = readContent(wide_.data() + old, rawBlock);
            wide_.resize(old + got);
            if (got == 0)
                wideEnd_ = true;
            continue;
        }
        if (avail == 0)
            break;
        // An odd byte left at the end cannot form a code unit.
        if (avail == 1)
            bad("the text ends in the middle of a character");
        char32_t cp = unitAt(widePos_);
        std::size_t used = 2;
        if (cp >= 0xD800 && cp < 0xDC00) {
            // A high surrogate at the very end meets a low value of zero and is reported as lone.
            const char32_t low = avail >= 4 ? unitAt(widePos_ + 2) : 0;
            if (low < 0xDC00 || low >= 0xE000)
                bad("a lone surrogate");
            // For example, D83D then DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, encoded
            // below as F0 9F 98 80.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
            used = 4;
        } else if (cp >= 0xDC00 && cp < 0xE000) {
            bad("a lone surrogate");
        }
        char utf8[4];
        std::size_t len = 0;
        if (cp < 0x80) {
            utf8[len++] = static_cast<char>(cp);
        } else if (cp < 0x800) {
            utf8[len++] = static_cast<char>(0xC0 | (cp >> 6));
            utf8[len++] = static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            utf8[len++] = static_cast<char>(0xE0 | (cp >> 12));
            utf8[len++] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            utf8[len++] = static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            utf8[len++] = static_cast<char>(0xF0 | (cp >> 18));
            utf8[len++] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            utf8[len++] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            utf8[len++] = static_cast<char>(0x80 | (cp & 0x3F));
        }
        widePos_ += used;
        give(utf8, len);
    }
    return n;
}

// The content as stored (decompressed), the bytes read ahead first.
std::size_t ByteSource::readContent(char* out, std::size_t capacity)
{
    // Order of sources: bytes read ahead, then decoded gzip, then raw bytes left in raw_ by
    // sniff(), then direct reads into the caller's buffer.
    if (headPos_ < head_.size()) {
        const std::size_t n = std::min(capacity, head_.size() - headPos_);
        std::memcpy(out, head_.data() + headPos_, n);
        headPos_ += n;
        return n;
    }
    if (gzip_)
        return readGzip(out, capacity);
    if (rawPos_ < rawLen_) {
        const std::size_t n = std::min(capacity, rawLen_ - rawPos_);
        std::memcpy(out, raw_.data() + rawPos_, n);
        rawPos_ += n;
        return n;
    }
    // Once end of input was seen, no further read is made.
    if (rawEof_)
        return 0;
    const std::size_t got = readRaw(reinterpret_cast<unsigned char*>(out), capacity);
    if (got == 0)
        rawEof_ = true;
    return got;
}

// Refills raw_ from its start and points the decoder at the new bytes; false means no more input.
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
    // The decoder's output count is 32 bits, so one call writes at most 2^30 bytes.
    const auto room = static_cast<std::uint32_t>(std::min<std::size_t>(capacity, 1u << 30));
    std::uint32_t produced = 0;
    // A decode step can consume a header or input without producing output, so the loop runs until
    // some output appears or the data ends.
    while (produced == 0) {
        // After a member's trailer, the following bytes must be another gzip header; zero is
        // returned only when nothing follows.
        if (memberEnded_) {
            // Another member may follow (BGZF is a run of them); anything else is an error.
            if (z.avail_in == 0 && !refill())
                return 0;
            // Syncs rawPos_ with what the decoder consumed, so that startMember begins at the next
            // byte.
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
        // ISAL_OUT_OVERFLOW only means the output buffer filled up, which is not an error.
        if (rc != ISAL_DECOMP_OK && rc != ISAL_END_INPUT && rc != ISAL_OUT_OVERFLOW) {
            fail(rc == ISAL_INCORRECT_CHECKSUM ? "corrupt compressed data (checksum mismatch)"
                                               : "corrupt compressed data");
        }
        produced = room - z.avail_out;
        // With crc_flag set to ISAL_GZIP, reaching this state means the member's trailer has been
        // read and checked.
        if (z.block_state == ISAL_BLOCK_FINISH)
            memberEnded_ = true;
        else if (z.avail_in == 0 && rawEof_ && produced == 0)
            fail("compressed data ends early (truncated gzip file)");
    }
    return produced;
}

} // namespace helixor::seqio
