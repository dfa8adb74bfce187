#include "seqio/filewriter.h"

#include "seqio/sequencefile.h"

#include <isa-l/igzip_lib.h>

#include <cerrno>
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
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return static_cast<mode_t>(0666 & ~mask);
}

} // namespace

FileWriter::FileWriter(const std::filesystem::path& path, bool gzip)
    : name_(path.string()), target_(path)
{
    const std::filesystem::path folder =
        path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    // Built piece by piece: GCC 12 at -O3 warns (-Wrestrict) on "." + a temporary.
    std::string hidden = ".";
    hidden += path.filename().string();
    hidden += ".XXXXXX";
    std::string pattern = (folder / hidden).string();
    fd_ = ::mkstemp(pattern.data());
    if (fd_ < 0)
        fail("cannot create a file beside", errno);
    ownsFd_ = true;
    tempPath_ = pattern;
    // The new file gets the mode of the one it replaces, or the usual one for a new file.
    struct stat st {};
    const mode_t mode = ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : newFileMode();
    ::fchmod(fd_, mode);
    if (gzip)
        startGzip();
}

FileWriter::FileWriter(int fd, std::string name, bool gzip) : name_(std::move(name)), fd_(fd)
{
    if (gzip)
        startGzip();
}

FileWriter::~FileWriter()
{
    if (ownsFd_ && fd_ >= 0)
        ::close(fd_);
    if (!tempPath_.empty() && !committed_)
        ::unlink(tempPath_.c_str());
}

void FileWriter::fail(const std::string& what, int err) const
{
    throw SequenceFileError(name_ + ": " + what + ": " + std::strerror(err));
}

void FileWriter::startGzip()
{
    z_ = std::make_unique<isal_zstream>();
    isal_deflate_init(z_.get());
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
    written_ += n;
}

// Writes all of p[0, n), at `at` in the file or, when it is negative, where the descriptor is.
void FileWriter::writeAll(const char* p, std::size_t n, long long at) const
{
    while (n > 0) {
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
    if (z_ || fd_ < 0)
        return false;
    struct stat st {};
    const int flags = ::fcntl(fd_, F_GETFL);
    return flags >= 0 && (flags & O_APPEND) == 0 && ::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode) &&
           ::lseek(fd_, 0, SEEK_CUR) >= 0;
}

std::uint64_t FileWriter::claim(std::size_t n)
{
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
    do {
        z.next_out = out_.data();
        z.avail_out = static_cast<std::uint32_t>(out_.size());
        if (isal_deflate(&z) != COMP_OK)
            throw SequenceFileError(name_ + ": compression failed");
        writeOut(out_.data(), out_.size() - z.avail_out);
    } while (z.avail_in > 0 || (last && z.internal_state.state != ZSTATE_END));
}

void FileWriter::write(std::string_view bytes)
{
    if (!z_) {
        writeOut(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
        return;
    }
    constexpr std::size_t step = std::size_t{1} << 30;
    while (bytes.size() > step) {
        deflate(bytes.substr(0, step), false);
        bytes.remove_prefix(step);
    }
    deflate(bytes, false);
}

void FileWriter::commit()
{
    if (z_)
        deflate({}, true);
    if (tempPath_.empty()) {
        committed_ = true;
        return;
    }
    if (::fsync(fd_) != 0 && errno != EINVAL)
        fail("cannot write", errno);
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0)
        fail("cannot write", errno);
    if (::rename(tempPath_.c_str(), target_.c_str()) != 0)
        fail("cannot replace", errno);
    committed_ = true;
}

} // namespace helixor::seqio
