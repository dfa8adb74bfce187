/*
 * Splits an input into FASTA records decoded into UTF-16 editor text, one record at a time. fill()
 * loads blocks of up to 1 MiB and holds back the bytes of a UTF-8 sequence cut off at the end of a
 * block. next() scans the buffer line by line: a '>' at the start of a line begins a record with a
 * header, and the lines are joined with CR LF. Each record is returned as the one record_ member,
 * which is reused for the next record. When a sink is set, the text of the body goes out in pieces
 * while it is read, and keepCurrent decides whether headerless text made only of line breaks is
 * dropped.
 */
#include "cli/recordreader.h"

#include "cli/utf.h"

#include <cstring>

namespace helixor::cli {
namespace {

constexpr std::size_t blockSize = std::size_t{1} << 20;

} // namespace

RecordReader::RecordReader(InputStream& input) : input_(input), buffer_(new char[blockSize + 4]) {}

bool RecordReader::fill()
{
    if (eof_)
        return false;
    // The bytes of a sequence cut off by the last block move to the front.
    std::memmove(buffer_.get(), buffer_.get() + used_, tail_);
    // base_ moves on by the bytes used up, while the held-back tail now sits at the front, so
    // base_ + index remains an offset in the whole input.
    base_ += used_;
    pos_ = 0;
    std::size_t have = tail_;
    used_ = 0;
    tail_ = 0;
    // Reads again while a read brings only part of a sequence: for example, 2 bytes that begin a
    // 3-byte character leave used_ at 0.
    for (;;) {
        const std::size_t got = input_.read(buffer_.get() + have, blockSize - have);
        if (got == 0) {
            eof_ = true;
            used_ = have; // an unfinished sequence at the very end is an error, found on decoding
            break;
        }
        have += got;
        // incompleteTail counts the trailing bytes that wait for the rest of their sequence; only
        // the bytes before them may be decoded now.
        tail_ = incompleteTail(reinterpret_cast<const unsigned char*>(buffer_.get()), have);
        used_ = have - tail_;
        if (used_ > 0)
            break;
    }
    // The byte-order mark is looked for only in the first block that holds anything.
    if (!started_ && used_ > 0) {
        started_ = true;
        if (used_ >= 3 && std::memcmp(buffer_.get(), "\xEF\xBB\xBF", 3) == 0)
            pos_ = 3;
    }
    return used_ > 0;
}

void RecordReader::setPieceSink(PieceSink* sink, std::size_t pieceUnits)
{
    sink_ = sink;
    // At least 2, so that a piece can still go out when handOutPiece holds back a trailing CR.
    pieceUnits_ = pieceUnits < 2 ? 2 : pieceUnits;
}

// Clears the state of one record; a record with a header begins its text with '>', because the
// header line is part of the editor text.
void RecordReader::startRecord(bool withHeader)
{
    record_.text.clear();
    record_.handedOut = 0;
    bodyStart_ = 0;
    breaksOnly_ = 0;
    content_ = false;
    record_.header.clear();
    record_.hasHeader = withHeader;
    inRecord_ = true;
    inHeader_ = withHeader;
    pendingBreak_ = false;
    if (withHeader)
        record_.text.push(u'>');
}

void RecordReader::badUtf8(std::size_t bufferIndex) const
{
    // kept_ + 1 is the number the current record will get.
    throw InputError("invalid UTF-8 in record " + std::to_string(kept_ + 1) + " at byte offset " +
                     std::to_string(base_ + bufferIndex));
}

void RecordReader::appendDecoded(std::size_t from, std::size_t to)
{
    // The header keeps the raw UTF-8 bytes; the text gets the decoded units, and n bytes never
    // decode to more than n UTF-16 units.
    const std::size_t n = to - from;
    const char* bytes = buffer_.get() + from;
    if (inHeader_)
        record_.header.append(bytes, n);
    char16_t* out = record_.text.reserveMore(n);
    std::size_t bad = 0;
    const std::size_t written =
        decodeUtf8(reinterpret_cast<const unsigned char*>(bytes), n, out, bad);
    if (written == std::string::npos)
        badUtf8(from + bad);
    record_.text.grow(written);
}

void RecordReader::endLine()
{
    // A CR right before the LF belongs to the line break.
    if (record_.text.size() > lineStart_ && record_.text.back() == u'\r') {
        record_.text.popBack();
        if (inHeader_)
            record_.header.pop_back();
    }
    // The line break of the header is written at once, and the body starts right after it.
    if (inHeader_) {
        record_.text.push(u'\r');
        record_.text.push(u'\n');
        inHeader_ = false;
        pendingBreak_ = false;
        bodyStart_ = record_.text.size();
    } else {
        // Written only when another line of the same record follows.
        pendingBreak_ = true;
    }
    atLineStart_ = true;
}

void RecordReader::handOutPiece()
{
    // Text before the first header that is only line breaks may still be dropped.
    if (!keepCurrent())
        return;
    std::size_t n = record_.text.size();
    // A CR at the end may be the first half of a line break whose LF is still to come.
    if (record_.text.back() == u'\r')
        --n;
    if (n == 0)
        return;
    sink_->piece(record_, std::u16string_view(record_.text.data(), n));
    record_.handedOut += n;
    // At most the held-back CR remains; it moves to the front of the emptied text.
    const std::size_t rest = record_.text.size() - n;
    if (rest > 0)
        record_.text.data()[0] = record_.text.data()[n];
    record_.text.clear();
    record_.text.grow(rest);
    // lineStart_ moves back by the units handed out, so the CR check in endLine still looks only
    // at the current line.
    lineStart_ = lineStart_ > n ? lineStart_ - n : 0;
    // The header went out with the first piece, so later pieces count from the start of the text.
    bodyStart_ = 0;
}

bool RecordReader::keepCurrent()
{
    if (record_.hasHeader || content_)
        return true;
    const char16_t* p = record_.text.data();
    // breaksOnly_ remembers how far the text is known to be breaks, so repeated calls look only at
    // the new units.
    for (std::size_t i = breaksOnly_; i < record_.text.size(); ++i) {
        if (p[i] != u'\r' && p[i] != u'\n') {
            content_ = true;
            return true;
        }
    }
    breaksOnly_ = record_.text.size();
    return false;
}

Record* RecordReader::next()
{
    for (;;) {
        if (pos_ == used_ && !fill())
            break;
        if (atLineStart_) {
            // A '>' first returns the record that is open, without moving pos_; the next call sees
            // the same '>' again and starts the new record from it.
            if (buffer_[pos_] == '>') {
                // An open headerless record made only of line breaks is dropped here and replaced.
                if (inRecord_ && keepCurrent()) {
                    inRecord_ = false;
                    record_.number = ++kept_;
                    return &record_;
                }
                startRecord(true);
                ++pos_;
                atLineStart_ = false;
                // The '>' is already in the text, so the header line begins at unit 0 and the
                // current line's content at 1.
                lineStart_ = 1;
                continue;
            }
            if (!inRecord_)
                startRecord(false);
            if (pendingBreak_) {
                record_.text.push(u'\r');
                record_.text.push(u'\n');
                pendingBreak_ = false;
            }
            atLineStart_ = false;
            lineStart_ = record_.text.size();
        }
        const char* from = buffer_.get() + pos_;
        // The search stops at used_, so the held-back tail is never scanned.
        const void* lf = std::memchr(from, '\n', used_ - pos_);
        const std::size_t end =
            lf != nullptr ? static_cast<std::size_t>(static_cast<const char*>(lf) - buffer_.get())
                          : used_;
        if (end > pos_)
            appendDecoded(pos_, end);
        if (lf != nullptr) {
            endLine();
            pos_ = end + 1;
        } else {
            pos_ = end;
        }
        // No piece goes out while the header is being read, so the first piece always begins with
        // the whole header line.
        if (sink_ != nullptr && !inHeader_ && record_.text.size() - bodyStart_ >= pieceUnits_)
            handOutPiece();
    }
    // With no record open here, for example on an empty input, there is nothing more to return.
    if (!inRecord_)
        return nullptr;
    if (inHeader_)
        endLine(); // a header line at the very end without its line break
    inRecord_ = false;
    // Input made only of line breaks yields no record.
    if (!keepCurrent())
        return nullptr;
    record_.number = ++kept_;
    return &record_;
}

} // namespace helixor::cli
