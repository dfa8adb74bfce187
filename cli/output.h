#pragma once

#include "seqio/filewriter.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace helixor::cli {

// The output a command was given with -o: "-" is standard output, as it is for an input, and
// so is no name at all (both give the empty path).
std::string outputPathOf(const std::string& given);

// The first of `inputs` ("-" for standard input) that is the output itself (`outputPath`, or
// standard output when it is empty), as a message names it; none when no input is. Reading
// the output as an input would read the command's own results, perhaps without end, and put
// them in place of the file read.
std::optional<std::string> inputThatIsOutput(const std::vector<std::string>& inputs,
                                             const std::string& outputPath);

// Buffered output of the tool: standard output, or a file given by name that is written
// through a temporary file and only put in place by commit() (gzip-compressed for a name
// ending in ".gz"). Standard output that is a regular file can be cut back to a mark: the
// size it had when the run started plus what this run wrote before the mark, so text that
// was there before (">>") is never lost.
class Output {
public:
    explicit Output(bool crlf);
    Output(const std::filesystem::path& path, bool crlf);
    ~Output();
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;

    // True when a failed input can be taken back rather than left half-written.
    bool canTakeBack() const { return toFile_ || seekable_; }
    void mark();
    void takeBack();

    void bytes(std::string_view text);
    void lineBreak();
    void number(unsigned long long value);
    // Sequence text in lines of `width` characters (0: one line), going on from `column`
    // (counted in characters also for width 0).
    // `ascii` tells that the caller knows seq to be ASCII, which spares a scan for characters
    // of several bytes.
    void wrapped(std::string_view seq, std::size_t width, std::size_t& column, bool ascii = false);
    // Ends the current wrapped line, if it has anything.
    void endWrapped(std::size_t& column);
    std::string_view lineBreakText() const { return crlf_ ? "\r\n" : "\n"; }

    // Places in the output for bytes that threads write at once (see seqio::FileWriter).
    bool canWriteAt() const { return writer_->canWriteAt(); }
    std::uint64_t claim(std::size_t n)
    {
        flush();
        return writer_->claim(n);
    }
    void writeAt(std::uint64_t at, std::string_view text) const { writer_->writeAt(at, text); }

    void flush();
    // Everything written: a file given by name is put in place.
    void commit();

private:
    char* room(std::size_t n);

    bool crlf_;
    bool toFile_ = false;
    bool seekable_ = false;
    std::uint64_t startSize_ = 0;
    std::uint64_t markAt_ = 0;
    std::unique_ptr<seqio::FileWriter> writer_;
    std::unique_ptr<char[]> buffer_;
    std::size_t used_ = 0;
};

} // namespace helixor::cli
