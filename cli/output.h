#pragma once

#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string_view>

namespace helixor::cli {

// A failure to write standard output.
class OutputError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Buffered UTF-8 output to a file descriptor, written in large blocks. Line breaks go out as
// LF, or as CR LF when asked. When the output is a regular file, everything written since
// mark() can be taken back, so a failed input leaves nothing half-written behind.
class Output {
public:
    Output(int fd, bool crlf);
    ~Output();
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;

    bool canTakeBack() const { return seekable_; }
    void mark();
    void takeBack();

    void bytes(std::string_view text);
    void lineBreak();
    // A text whose CR LF (and lone LF) line breaks become the output's line breaks.
    void text(std::u16string_view text);
    // A text without line breaks, cut into lines of `width` units (one line for 0), each line
    // ended by a line break. An empty text gives no line at all.
    void wrapped(std::u16string_view text, std::size_t width);
    // A text as it is, line breaks included.
    void plain(std::u16string_view text) { line(text.data(), text.size()); }
    void number(unsigned long long value);

    void flush();

private:
    char* room(std::size_t n);
    void line(const char16_t* p, std::size_t n);

    int fd_;
    bool crlf_;
    bool seekable_ = false;
    long long markOffset_ = 0;
    bool writtenSinceMark_ = false;
    std::unique_ptr<char[]> buffer_;
    std::size_t used_ = 0;
};

} // namespace helixor::cli
