#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace helixor::seqio {

// What tells a file apart from itself at another time: the file (device and inode), its size
// and the time it was last written. Two equal identities are the same, unchanged file.
struct FileIdentity {
    unsigned long long device = 0;
    unsigned long long inode = 0;
    unsigned long long size = 0;
    long long modifiedNs = 0;

    bool sameFile(const FileIdentity& other) const
    {
        return device == other.device && inode == other.inode;
    }
    bool operator==(const FileIdentity&) const = default;
};

enum class FileKind { Missing, Regular, Folder, Fifo, Socket, Device, Other };

// The identity of the file that path names, links followed; none when there is no such file.
std::optional<FileIdentity> identityOf(const std::filesystem::path& path);

// What path names, links followed.
FileKind kindOf(const std::filesystem::path& path);

// How a message names a kind of file that is not a regular one: "a folder", "a named pipe
// (FIFO)", "a socket", "a device"; empty for a regular or missing file.
std::string describeKind(FileKind kind);

// True when path names an existing file that is marked read-only (no write permission for
// anyone, which holds for every user) or that this program's user may not write.
bool isReadOnly(const std::filesystem::path& path);

} // namespace helixor::seqio
