#pragma once

#include "seqio/sequencefile.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct isal_zstream;

namespace helixor::seqio {

// Bytes out to a file, gzip-compressed on request. Given a path, it writes the file that path
// names, links followed (so a symbolic link stays and the file it points to gets the text):
// a temporary file in the same folder is written, synced and renamed over it on commit(), with
// the old file's owner, group and mode. A file with several hard links, or one whose owner
// this program cannot give the new file, is written into in place on commit(), once the new
// text is whole and synced in the temporary file. A failure or a writer dropped without
// commit() leaves an existing file as it was and no partial file. A path naming a device or a
// named pipe is written straight, as tools write there. Given a descriptor (standard output),
// it writes there. Errors are SequenceFileError naming the output and the cause.
class FileWriter {
public:
    FileWriter(const std::filesystem::path& path, bool gzip,
               TextEncoding encoding = TextEncoding::Utf8);
    FileWriter(int fd, std::string name, bool gzip);
    ~FileWriter();
    FileWriter(const FileWriter&) = delete;
    FileWriter& operator=(const FileWriter&) = delete;

    // UTF-8 bytes; for a UTF-16 file they are written as UTF-16 after a byte-order mark.
    void write(std::string_view bytes);
    // Ends the compressed stream, writes everything out and, for a path, puts the file in place.
    void commit();

    // Bytes that reached the descriptor so far (with claim(): were given a place).
    std::uint64_t written() const { return written_; }

    // Whether bytes can be given their place in the file and written there by several threads
    // at once: an uncompressed UTF-8 regular file, not opened for appending (where every write
    // goes to the end).
    bool canWriteAt() const;
    // Gives the next n bytes of the output their place in the file, for writeAt(), and moves
    // on past them. Not to be called at the same time as write() or itself.
    std::uint64_t claim(std::size_t n);
    // Writes bytes at a place given by claim(); may be called from several threads at once.
    void writeAt(std::uint64_t at, std::string_view bytes) const;
    const std::string& name() const { return name_; }
    // True when the output is a file put in place by commit() (not a device or a pipe).
    bool putInPlace() const { return !tempPath_.empty(); }

private:
    void openTemporary(const std::filesystem::path& target);
    void startGzip();
    void put(std::string_view bytes);
    void encode(std::string_view utf8);
    void deflate(std::string_view bytes, bool last);
    void writeOut(const unsigned char* p, std::size_t n);
    void writeAll(const char* p, std::size_t n, long long at) const;
    void copyInPlace();
    [[noreturn]] void fail(const std::string& what, int err) const;

    std::string name_;
    std::filesystem::path target_;
    std::string tempPath_;
    int fd_ = -1;
    bool ownsFd_ = false;
    bool committed_ = false;
    bool inPlace_ = false;  // written into the target's own inode on commit()
    int targetFd_ = -1;     // the target, open for that
    bool keepTemp_ = false; // it holds the only whole copy of the new text
    TextEncoding encoding_ = TextEncoding::Utf8;
    bool markWritten_ = false;
    std::string carry_; // the start of a UTF-8 character cut off at the end of a write()
    std::string units_;
    std::uint64_t written_ = 0;
    std::unique_ptr<isal_zstream> z_;
    std::vector<unsigned char> level_;
    std::vector<unsigned char> out_;
};

} // namespace helixor::seqio
