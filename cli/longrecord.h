#pragma once

#include "cli/output.h"
#include "cli/runner.h"
#include "seqio/bytesource.h"
#include "seqio/recordreader.h"

#include <string>
#include <string_view>

namespace helixor::cli {

// The header line of one frame's translation, without its line break: ">ID_frame=N DESC", or
// ">frame=N" for a record without a header.
std::string frameHeader(const RecordInfo& record, int frame);

// Reverses UTF-8 text in place character by character (a character's bytes keep their order),
// as the editor reverses its text.
void reverseUtf8InPlace(char* p, std::size_t n);

// reverse, revcomp and translate of a record longer than one stretch, without holding its
// sequence twice. From a file that can be read by offset the record is read once to find its
// extent and then again, from its end for the reversing commands, never held; from a pipe or
// a compressed file it is held once, as bytes, in blocks, and worked on in place. What is
// written is the same, byte for byte, as for the whole record.
class LongRecord {
public:
    LongRecord(const Settings& settings, Output& out);

    // Whether the command takes this way for long records.
    static bool handles(Command command);

    // Works on the record whose first stretch is r, reading the rest of it from reader, and
    // writes the result.
    void run(seqio::ByteSource& input, seqio::RecordReader& reader, seqio::RecordStretch& r,
             const RecordInfo& record);

private:
    void reverse(const seqio::ByteSource& input, unsigned long long begin, unsigned long long end,
                 std::vector<std::string>& held, const RecordInfo& record, std::size_t lineLength);
    void translate(const seqio::ByteSource& input, unsigned long long begin, unsigned long long end,
                   std::vector<std::string>& held, std::size_t from);

    const Settings& settings_;
    Output& out_;
    const RecordInfo* record_ = nullptr;
};

} // namespace helixor::cli
