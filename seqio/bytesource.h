#pragma once

#include "seqio/fileidentity.h"
#include "seqio/sequencefile.h"

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

struct inflate_state;

namespace helixor::seqio {

// The bytes of one input, a file or standard input, decompressed when it is gzip (single or
// concatenated members, BGZF). Compression is recognised by its magic bytes, never by the
// name; bzip2, xz and zstd are refused with a message that says how to decompress them.
// UTF-16 text after its byte-order mark is handed out as UTF-8; content with a NUL byte is
// refused as not text. Errors are SequenceFileError with the input's name in the message.
class ByteSource {
public:
    // Opens path; "-" is standard input.
    explicit ByteSource(const std::string& path, const ReadOptions& options = {});
    ~ByteSource();
    ByteSource(const ByteSource&) = delete;
    ByteSource& operator=(const ByteSource&) = delete;

    // The name used in messages: the path, or "standard input".
    const std::string& name() const { return name_; }
    bool compressed() const { return gzip_; }
    TextEncoding encoding() const { return encoding_; }
    // The file as it was opened; none for standard input or a pipe.
    const std::optional<FileIdentity>& identity() const { return identity_; }
    // Size of the file as stored, or -1 when not a regular file.
    long long storedSize() const { return storedSize_; }

    // Bytes of the input as stored (compressed, for gzip) read so far, for showing progress.
    unsigned long long storedRead() const { return rawTotal_; }

    // Up to `capacity` bytes of content; 0 only at the end.
    std::size_t read(char* out, std::size_t capacity);

    // True when the input can be read again from its start (a regular file).
    bool canRewind() const { return rewindable_; }
    void rewind();

    // True when any part of the content can be read again by its offset: a regular file that
    // is not compressed and is UTF-8.
    bool seekable() const { return rewindable_ && !gzip_ && encoding_ == TextEncoding::Utf8; }
    // Goes on reading at `offset` of the content. Only for a seekable() input.
    void seek(unsigned long long offset);
    // Up to n bytes of content from `offset` on, without moving the position read() goes on
    // from; fewer only at the end. Only for a seekable() input.
    std::size_t readAt(unsigned long long offset, char* out, std::size_t n) const;

    [[noreturn]] void fail(const std::string& reason) const;

private:
    void openRegular(const std::string& path);
    void sniff();
    void detectEncoding();
    std::size_t readContent(char* out, std::size_t capacity);
    std::size_t readUtf16(char* out, std::size_t capacity);
    void checkText(const char* p, std::size_t n);
    std::size_t readRaw(unsigned char* out, std::size_t capacity);
    bool refill();
    std::size_t readGzip(char* out, std::size_t capacity);
    void startMember();

    std::string name_;
    ReadOptions options_;
    std::optional<FileIdentity> identity_;
    TextEncoding encoding_ = TextEncoding::Utf8;
    bool binary_ = false; // a SnapGene file, whose NUL bytes are its own
    std::string head_;    // content read ahead to find a byte-order mark
    std::size_t headPos_ = 0;
    std::string wide_; // UTF-16 bytes read, not yet converted
    std::size_t widePos_ = 0;
    bool wideEnd_ = false;
    unsigned long long wideOffset_ = 0; // content offset of wide_[0]
    char pendingUtf8_[4] = {};          // a converted character that did not fit the caller
    std::size_t pendingLen_ = 0;
    unsigned long long rawTotal_ = 0;
    unsigned long long handedOut_ = 0;
    int fd_ = -1;
    bool ownsFd_ = false;
    bool rewindable_ = false;
    long long startOffset_ = 0;
    long long storedSize_ = -1;
    bool gzip_ = false;
    bool rawEof_ = false;
    bool memberEnded_ = false;
    std::unique_ptr<inflate_state> inflate_;
    // Bytes read ahead of what was handed out; never filled with zeros first.
    struct RawBuffer {
        std::unique_ptr<unsigned char[]> bytes;
        std::size_t length = 0;
        unsigned char* data() { return bytes.get(); }
        std::size_t size() const { return length; }
        unsigned char& operator[](std::size_t i) { return bytes[i]; }
        void allocate(std::size_t n)
        {
            bytes.reset(new unsigned char[n]);
            length = n;
        }
    } raw_;
    std::size_t rawPos_ = 0;
    std::size_t rawLen_ = 0;
};

} // namespace helixor::seqio
