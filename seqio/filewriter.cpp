/*
 * Writes a FileWriter's output either straight to a descriptor or through a hidden temporary file
 * beside the target, which commit() renames over the target or copies into the target's inode.
 * Data flows write() → encode() (UTF-16 only) → put() → deflate() (gzip only) → writeOut() →
 * writeAll(). commit() must follow the last write: it writes a pending byte-order mark, ends the
 * gzip stream, syncs, then puts the file in place. The destructor deletes the temporary unless it
 * was committed or holds the only whole copy. claim() and writeAt() let threads write at reserved
 * offsets when canWriteAt() holds.
 */
#include "seqio/filewriter.h"

#include <isa-l/igzip_lib.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace helixor::seqio {
namespace {

constexpr std::size_t outBlock = std::size_t{1} << 20;

mode_t newFileMode()
{
    // The umask can be read only by setting it, so it is put back at once. For example, a mask of
    // 022 gives 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return static_cast<mode_t>(0666 & ~mask);
}

// The file a path that names no file yet would create: a dangling symbolic link's target
// (its chain followed), or the path itself.
std::filesystem::path creationTarget(std::filesystem::path path)
{
    // At most 40 links are followed. The walk stops at the first path that is missing or not a
    // link, or when readlink fails or fills its buffer. A relative link target is resolved against
    // the folder of the link.
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return path;
        char link[PATH_MAX];
        const ssize_t n = ::readlink(path.c_str(), link, sizeof link);
        if (n < 0 || static_cast<std::size_t>(n) == sizeof link)
            return path;
        const std::filesystem::path to(std::string(link, static_cast<std::size_t>(n)));
        path = to.is_absolute() ? to : path.parent_path() / to;
    }
    return path;
}

// True for a byte of the form 10xxxxxx, which is a UTF-8 continuation byte.
bool isBreakOrCont(unsigned char c)
{
    return (c & 0xC0) == 0x80;
}

} // namespace

FileWriter::FileWriter(const std::filesystem::path& path, bool gzip, TextEncoding encoding)
    : name_(path.string()), encoding_(encoding)
{
    struct stat st {};
    const bool exists = ::stat(path.c_str(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode))
        fail("cannot write", EISDIR);
    // These paths get no temporary file. O_NOCTTY keeps a terminal device from becoming the
    // process's controlling terminal.
    if (exists && !S_ISREG(st.st_mode)) {
        // A device or a named pipe (/dev/stdout, a link to /proc/self/fd/1): written straight.
        fd_ = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
        if (fd_ < 0)
            fail("cannot open", errno);
        ownsFd_ = true;
    } else {
        // realpath makes the temporary file go beside the real file, so rename replaces that file
        // rather than a symbolic link. If realpath fails, the path is used as given.
        std::filesystem::path target = path;
        if (exists) {
            char* real = ::realpath(path.c_str(), nullptr);
            if (real != nullptr) {
                target = real;
                std::free(real);
            }
        } else {
            target = creationTarget(path);
        }
        target_ = target;
        openTemporary(target);
        if (exists) {
            // Owner and group first: a change of owner clears the set-user-ID bits of the mode.
            if ((st.st_uid != ::geteuid() || st.st_gid != ::getegid()) &&
                ::fchown(fd_, st.st_uid, st.st_gid) != 0)
                inPlace_ = true; // a new file would change hands: write into the old one
            ::fchmod(fd_, st.st_mode & 07777);
            if (st.st_nlink > 1)
                inPlace_ = true; // a new file would leave the other links with the old text
            // The target is opened now, so that being unable to write it fails before any text is
            // produced.
            if (inPlace_) {
                targetFd_ = ::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
                if (targetFd_ < 0)
                    fail("cannot write", errno);
            }
        } else {
            ::fchmod(fd_, newFileMode());
        }
    }
    if (gzip)
        startGzip();
}

// The descriptor is not owned, so the destructor never closes it. tempPath_ stays empty, so
// commit() only finishes the stream.
FileWriter::FileWriter(int fd, std::string name, bool gzip) : name_(std::move(name)), fd_(fd)
{
    if (gzip)
        startGzip();
}

FileWriter::~FileWriter()
{
    if (ownsFd_ && fd_ >= 0)
        ::close(fd_);
    if (targetFd_ >= 0)
        ::close(targetFd_);
    // keepTemp_ is set when copyInPlace failed and the temporary file holds the only whole copy of
    // the new text.
    if (!tempPath_.empty() && !committed_ && !keepTemp_)
        ::unlink(tempPath_.c_str());
}

void FileWriter::openTemporary(const std::filesystem::path& target)
{
    // The temporary file sits in the target's folder so that rename stays within one filesystem.
    const std::filesystem::path folder =
        target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
    // Built piece by piece: GCC 12 at -O3 warns (-Wrestrict) on "." + a temporary.
    std::string hidden = ".";
    hidden += target.filename().string();
    hidden += ".XXXXXX";
    std::string pattern = (folder / hidden).string();
    // mkstemp rewrites the XXXXXX in pattern, so pattern then holds the name of the file it
    // created.
    fd_ = ::mkstemp(pattern.data());
    if (fd_ < 0) {
        const int err = errno;
        if (err == EACCES || err == EPERM || err == EROFS)
            throw SequenceFileError(
                name_ + ": cannot save here: the folder " + folder.string() +
                " does not let a new file be made in it (" + std::strerror(err) +
                "), which saving needs so that the old file stays whole until the new one is "
                "written. Save it under a name in a folder you can write to.");
        fail("cannot create a file beside it", err);
    }
    ownsFd_ = true;
    tempPath_ = pattern;
}

void FileWriter::fail(const std::string& what, int err) const
{
    throw SequenceFileError(name_ + ": " + what + ": " + std::strerror(err));
}

void FileWriter::startGzip()
{
    z_ = std::make_unique<isal_zstream>();
    isal_deflate_init(z_.get());
    // At level 1, ISA-L needs a level buffer of ISAL_DEF_LVL1_DEFAULT bytes, which level_ owns.
    level_.resize(ISAL_DEF_LVL1_DEFAULT);
    z_->level = 1;
    z_->level_buf = level_.data();
    z_->level_buf_size = static_cast<std::uint32_t>(level_.size());
    z_->gzip_flag = IGZIP_GZIP;
    z_->flush = NO_FLUSH;
    out_.resize(outBlock);
}

void FileWriter::writeOut(const unsigned char* p, std::size_t n)
{
    writeAll(reinterpret_cast<const char*>(p), n, -1);
    // For gzip, written_ counts compressed bytes, the bytes actually stored.
    written_ += n;
}

// Writes all of p[0, n), at `at` in the file or, when it is negative, where the descriptor is.
void FileWriter::writeAll(const char* p, std::size_t n, long long at) const
{
    while (n > 0) {
        // A negative `at` writes at the descriptor's position; otherwise pwrite leaves that
        // position alone. EINTR is retried, and short writes continue from where they stopped.
        const ssize_t done = at < 0 ? ::write(fd_, p, n) : ::pwrite(fd_, p, n, at);
        if (done < 0) {
            if (errno == EINTR)
                continue;
            fail("cannot write", errno);
        }
        p += done;
        n -= static_cast<std::size_t>(done);
        at = at < 0 ? at : at + done;
    }
}

bool FileWriter::canWriteAt() const
{
    // Compression and UTF-16 change how many bytes are stored, so offsets into the content would
    // not match offsets in the file.
    if (z_ || fd_ < 0 || encoding_ != TextEncoding::Utf8)
        return false;
    struct stat st {};
    const int flags = ::fcntl(fd_, F_GETFL);
    return flags >= 0 && (flags & O_APPEND) == 0 && ::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode) &&
           ::lseek(fd_, 0, SEEK_CUR) >= 0;
}

std::uint64_t FileWriter::claim(std::size_t n)
{
    // Moves the file offset forward by n and returns where the reserved range starts. For example,
    // from offset 100, claim(20) leaves the offset at 120 and returns 100.
    const off_t at = ::lseek(fd_, static_cast<off_t>(n), SEEK_CUR);
    if (at < 0)
        fail("cannot write", errno);
    written_ += n;
    return static_cast<std::uint64_t>(at) - n;
}

void FileWriter::writeAt(std::uint64_t at, std::string_view bytes) const
{
    writeAll(bytes.data(), bytes.size(), static_cast<long long>(at));
}

void FileWriter::deflate(std::string_view bytes, bool last)
{
    isal_zstream& z = *z_;
    z.next_in = reinterpret_cast<std::uint8_t*>(const_cast<char*>(bytes.data()));
    z.avail_in = static_cast<std::uint32_t>(bytes.size());
    z.end_of_stream = last ? 1 : 0;
    // Each round writes whatever out_ gathered, which may be nothing. For the last call it runs
    // until the stream reaches ZSTATE_END, so the gzip trailer is written.
    do {
        z.next_out = out_.data();
        z.avail_out = static_cast<std::uint32_t>(out_.size());
        if (isal_deflate(&z) != COMP_OK)
            throw SequenceFileError(name_ + ": compression failed");
        writeOut(out_.data(), out_.size() - z.avail_out);
    } while (z.avail_in > 0 || (last && z.internal_state.state != ZSTATE_END));
}

// Stored bytes, compressed or not.
void FileWriter::put(std::string_view bytes)
{
    if (!z_) {
        writeOut(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
        return;
    }
    // avail_in is 32 bits wide, so large inputs are fed in 1 GiB steps.
    constexpr std::size_t step = std::size_t{1} << 30;
    while (bytes.size() > step) {
        deflate(bytes.substr(0, step), false);
        bytes.remove_prefix(step);
    }
    deflate(bytes, false);
}

// UTF-8 as UTF-16 code units in the file's byte order, a block at a time.
void FileWriter::encode(std::string_view utf8)
{
    // Each code unit is written low byte first for little-endian. For example, the mark U+FEFF
    // becomes FF FE.
    const bool little = encoding_ == TextEncoding::Utf16Le;
    const auto unit = [&](char32_t u) {
        const char hi = static_cast<char>((u >> 8) & 0xFF);
        const char lo = static_cast<char>(u & 0xFF);
        units_ += little ? lo : hi;
        units_ += little ? hi : lo;
    };
    // The byte-order mark is written once per writer, before the first character.
    if (!markWritten_) {
        markWritten_ = true;
        unit(0xFEFF);
    }
    std::string joined;
    // A character cut off at the end of the last write() is joined to this one's start.
    if (!carry_.empty()) {
        joined = carry_;
        joined.append(utf8);
        carry_.clear();
        utf8 = joined;
    }
    std::size_t i = 0;
    while (i < utf8.size()) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        // The lead byte gives the length; for example, 0xE2 means 3 bytes.
        const std::size_t need = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
        if (i + need > utf8.size()) {
            carry_.assign(utf8.substr(i));
            break;
        }
        // A byte that is not a continuation byte adds zero bits instead of stopping the
        // conversion.
        char32_t cp = need == 1 ? lead : need == 2 ? (lead & 0x1F) : need == 3 ? (lead & 0x0F)
                                                                               : (lead & 0x07);
        for (std::size_t k = 1; k < need; ++k) {
            const auto c = static_cast<unsigned char>(utf8[i + k]);
            cp = (cp << 6) | (isBreakOrCont(c) ? (c & 0x3F) : 0);
        }
        // For example, U+1F600 minus 0x10000 is 0xF600. Its high ten bits, 0x3D, give 0xD83D, and
        // its low ten bits, 0x200, give 0xDE00.
        if (cp >= 0x10000) {
            unit(0xD800 + ((cp - 0x10000) >> 10));
            unit(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            unit(cp);
        }
        i += need;
        if (units_.size() >= outBlock) {
            put(units_);
            units_.clear();
        }
    }
    // Writes what this call converted. An incomplete final character waits in carry_ for the next
    // call.
    put(units_);
    units_.clear();
}

void FileWriter::write(std::string_view bytes)
{
    if (encoding_ != TextEncoding::Utf8)
        encode(bytes);
    else
        put(bytes);
}

// The new text, whole and synced in the temporary file, copied into the target's own inode.
void FileWriter::copyInPlace()
{
    // keepTemp_ stops the destructor from deleting the only whole copy of the new text.
    const auto failKeeping = [this](int err) {
        keepTemp_ = true;
        throw SequenceFileError(name_ + ": cannot write: " + std::strerror(err) +
                                "; the new text is kept whole in " + tempPath_);
    };
    std::vector<char> block(outBlock);
    off_t at = 0;
    for (;;) {
        // pread reads the temporary file from offset 0 regardless of where the descriptor's
        // position was left.
        const ssize_t got = ::pread(fd_, block.data(), block.size(), at);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            failKeeping(errno);
        if (got == 0)
            break;
        std::size_t done = 0;
        while (done < static_cast<std::size_t>(got)) {
            const ssize_t put =
                ::pwrite(targetFd_, block.data() + done, static_cast<std::size_t>(got) - done,
                         at + static_cast<off_t>(done));
            if (put < 0 && errno == EINTR)
                continue;
            if (put < 0)
                failKeeping(errno);
            done += static_cast<std::size_t>(put);
        }
        at += got;
    }
    // Truncation removes the old text's tail when the new text is shorter. fsync makes the copy
    // durable before success is reported.
    if (::ftruncate(targetFd_, at) != 0 || ::fsync(targetFd_) != 0)
        failKeeping(errno);
    // targetFd_ is cleared before close, so the destructor never closes it a second time.
    const int fd = targetFd_;
    targetFd_ = -1;
    if (::close(fd) != 0)
        failKeeping(errno);
}

void FileWriter::commit()
{
    // Even an empty UTF-16 output gets its byte-order mark.
    if (encoding_ != TextEncoding::Utf8 && !markWritten_)
        encode({});
    if (z_)
        deflate({}, true);
    if (tempPath_.empty()) {
        committed_ = true;
        return;
    }
    // EINVAL is let through, which fsync gives for a file that does not support syncing.
    if (::fsync(fd_) != 0 && errno != EINVAL)
        fail("cannot write", errno);
    if (inPlace_) {
        copyInPlace();
        ::close(fd_);
        fd_ = -1;
        ::unlink(tempPath_.c_str());
        committed_ = true;
        return;
    }
    // fd_ is cleared before close, so the destructor will not close it again even if close fails.
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0)
        fail("cannot write", errno);
    // rename replaces the target in one step, so a reader sees either the old file or the whole
    // new one.
    if (::rename(tempPath_.c_str(), target_.c_str()) != 0)
        fail("cannot replace", errno);
    committed_ = true;
}

} // namespace helixor::seqio
