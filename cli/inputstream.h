#pragma once

#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <zlib.h>

namespace helixor::cli {

// A failure of one input, with the reason in the tool's own words (the caller adds the name).
class InputError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The bytes of one input: a file or standard input, plain or gzip-compressed. Compression is
// recognised by the gzip magic bytes, not by the name; concatenated gzip members are read in
// turn, as gzip itself does.
class InputStream {
public:
    // Opens `path` ("-" is standard input). Throws InputError when it cannot be opened.
    explicit InputStream(const std::string& path);
    ~InputStream();
    InputStream(const InputStream&) = delete;
    InputStream& operator=(const InputStream&) = delete;

    // Reads up to `capacity` bytes of the (decompressed) content; 0 at the end.
    std::size_t read(char* out, std::size_t capacity);

    // True when the input can be read a second time from its start (a regular file).
    bool canRewind() const { return rewindable_; }
    // Starts over at the first byte. Only when canRewind().
    void rewind();

private:
    void sniff();
    std::size_t readRaw(unsigned char* out, std::size_t capacity);
    std::size_t readGzip(char* out, std::size_t capacity);
    bool refillCompressed();

    int fd_ = -1;
    bool ownsFd_ = false;
    bool rewindable_ = false;
    long long startOffset_ = 0;
    bool gzip_ = false;
    bool rawEof_ = false;
    bool zInit_ = false;
    bool memberEnded_ = false;
    z_stream z_{};
    std::vector<unsigned char> raw_; // read ahead: sniffed bytes, or compressed input
    std::size_t rawPos_ = 0;
    std::size_t rawLen_ = 0;
};

} // namespace helixor::cli
