#pragma once

#include "cli/inputstream.h"
#include "cli/u16buffer.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace helixor::cli {

// One FASTA record as the editor would hold it: the header line (when there is one) ending in
// CR LF, then the body lines joined by CR LF. The line break that ends the record's last line
// separates it from the next record and is not part of it.
struct Record {
    std::size_t number = 0; // 1-based within its input
    bool hasHeader = false;
    std::string header;        // the header line as read, without ">" and its line break (UTF-8)
    U16Buffer text;            // the editor text, or its rest when pieces went out before
    std::size_t handedOut = 0; // units of the editor text already given out as pieces
};

// Takes the pieces of a long record's editor text in order, while it is being read; the first
// piece begins with the whole header line, if there is one. A piece never ends between the CR
// and the LF of a line break.
class PieceSink {
public:
    virtual ~PieceSink() = default;
    virtual void piece(Record& record, std::u16string_view piece) = 0;
};

// Splits an input into records, one at a time: memory follows the largest record, not the
// file. A record starts at a line beginning with ">"; text before the first such line is one
// record without a header (unless it is only line breaks). LF and CR LF line breaks both work;
// a UTF-8 byte-order mark at the start is skipped. Invalid UTF-8 throws InputError naming the
// record and the byte offset in the (decompressed) input.
class RecordReader {
public:
    explicit RecordReader(InputStream& input);

    // With a sink, a record's text goes out in pieces of about `pieceUnits` units as it is read,
    // and next() returns the record with only the rest of its text; memory then no longer
    // follows the record's length.
    void setPieceSink(PieceSink* sink, std::size_t pieceUnits);

    // The next record, or nullptr at the end. The record stays valid until the next call.
    Record* next();

private:
    bool fill();
    void startRecord(bool withHeader);
    void appendDecoded(std::size_t from, std::size_t to);
    void endLine();
    bool keepCurrent();
    [[noreturn]] void badUtf8(std::size_t bufferIndex) const;
    void handOutPiece();

    InputStream& input_;
    std::unique_ptr<char[]> buffer_;
    std::size_t used_ = 0;        // bytes of the buffer that may be decoded
    std::size_t tail_ = 0;        // bytes after used_ that wait for the rest of their sequence
    std::size_t pos_ = 0;         // next byte to look at
    unsigned long long base_ = 0; // input offset of buffer_[0]
    bool eof_ = false;
    bool started_ = false;

    Record record_;
    bool inRecord_ = false;
    bool inHeader_ = false;
    bool atLineStart_ = true;
    bool pendingBreak_ = false;
    std::size_t lineStart_ = 0; // where the current line begins in record_.text
    std::size_t kept_ = 0;      // records handed out so far
    std::size_t bodyStart_ = 0;
    std::size_t breaksOnly_ = 0; // units at the start of a headerless record known to be breaks
    bool content_ = false; // the current record is kept whatever follows // where the body begins
                           // in record_.text while nothing went out
    PieceSink* sink_ = nullptr;
    std::size_t pieceUnits_ = 0;
};

} // namespace helixor::cli
