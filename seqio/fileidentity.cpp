/*
 * Wraps stat(2) to identify a file, classify what a path names and judge whether it is read-only.
 * Each function stats the path afresh with links followed, so a result holds only for the moment
 * of the call. A failed stat gives no identity, FileKind::Missing or false.
 */
#include "seqio/fileidentity.h"

#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

namespace helixor::seqio {

std::optional<FileIdentity> identityOf(const std::filesystem::path& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return std::nullopt;
    FileIdentity id;
    id.device = static_cast<unsigned long long>(st.st_dev);
    id.inode = static_cast<unsigned long long>(st.st_ino);
    id.size = static_cast<unsigned long long>(st.st_size);
    // Seconds and nanoseconds are joined into one count; for example, 2 s and 5 ns give
    // 2000000005.
    id.modifiedNs = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL +
                    static_cast<long long>(st.st_mtim.tv_nsec);
    return id;
}

FileKind kindOf(const std::filesystem::path& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return FileKind::Missing;
    if (S_ISREG(st.st_mode))
        return FileKind::Regular;
    if (S_ISDIR(st.st_mode))
        return FileKind::Folder;
    if (S_ISFIFO(st.st_mode))
        return FileKind::Fifo;
    if (S_ISSOCK(st.st_mode))
        return FileKind::Socket;
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode))
        return FileKind::Device;
    return FileKind::Other;
}

std::string describeKind(FileKind kind)
{
    switch (kind) {
    case FileKind::Folder:
        return "a folder";
    case FileKind::Fifo:
        return "a named pipe (FIFO)";
    case FileKind::Socket:
        return "a socket";
    case FileKind::Device:
        return "a device";
    case FileKind::Other:
        return "not a regular file";
    // Missing and Regular fall through to the empty string below.
    case FileKind::Missing:
    case FileKind::Regular:
        break;
    }
    return {};
}

bool isReadOnly(const std::filesystem::path& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return false;
    // The superuser may write any file, so the permission test alone would never call a file
    // read-only for them; the mode says what the file's owner meant.
    if ((st.st_mode & 0222) == 0)
        return true;
    // Only EACCES counts as read-only here; any other failure of access, such as EROFS, gives
    // false.
    return ::access(path.c_str(), W_OK) != 0 && errno == EACCES;
}

} // namespace helixor::seqio
