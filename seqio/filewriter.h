#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct isal_zstream;

namespace helixor::seqio {

// Bytes out to a file, gzip-compressed on request. Given a path, it writes a temporary file
// in the same folder and renames it over the path on commit(), so a failure or a writer
// dropped without commit() leaves an existing file as it was and no partial file. Given a
// descriptor (standard output), it writes there. Errors are SequenceFileError naming the
// output and the cause.
class FileWriter {
public:
    FileWriter(const std::filesystem::path& path, bool gzip);
    FileWriter(int fd, std::string name, bool gzip);
    ~FileWriter();
    FileWriter(const FileWriter&) = delete;
    FileWriter& operator=(const FileWriter&) = delete;

    void write(std::string_view bytes);
    // Ends the compressed stream, writes everything out and, for a path, puts the file in place.
    void commit();

    // Bytes that reached the descriptor so far (with claim(): were given a place).
    std::uint64_t written() const { return written_; }

    // Whether bytes can be given their place in the file and written there by several threads
    // at once: an uncompressed regular file, not opened for appending (where every write goes
    // to the end).
    bool canWriteAt() const;
    // Gives the next n bytes of the output their place in the file, for writeAt(), and moves
    // on past them. Not to be called at the same time as write() or itself.
    std::uint64_t claim(std::size_t n);
    // Writes bytes at a place given by claim(); may be called from several threads at once.
    void writeAt(std::uint64_t at, std::string_view bytes) const;
    const std::string& name() const { return name_; }

private:
    void startGzip();
    void deflate(std::string_view bytes, bool last);
    void writeOut(const unsigned char* p, std::size_t n);
    void writeAll(const char* p, std::size_t n, long long at) const;
    [[noreturn]] void fail(const std::string& what, int err) const;

    std::string name_;
    std::filesystem::path target_;
    std::string tempPath_;
    int fd_ = -1;
    bool ownsFd_ = false;
    bool committed_ = false;
    std::uint64_t written_ = 0;
    std::unique_ptr<isal_zstream> z_;
    std::vector<unsigned char> level_;
    std::vector<unsigned char> out_;
};

} // namespace helixor::seqio
