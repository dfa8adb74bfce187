#pragma once

#include "seqio/bytesource.h"

#include <cstddef>
#include <string>

namespace helixor::seqio {

// Reads a part [begin, end) of a seekable input's content again, a block at a time, from its
// start or from its end, with the line breaks (CR and LF) left out. A block never cuts a UTF-8
// character, so each one can be worked on by itself; its bytes are in input order. This is
// how a record that is too long to be held is read again: a forward pass of the RecordReader
// finds its extent, and the reversing commands then read it from its end.
class RangeReader {
public:
    enum class Direction { Forward, Backward };

    RangeReader(const ByteSource& input, unsigned long long begin, unsigned long long end,
                Direction direction, std::size_t blockBytes = std::size_t{1} << 20);

    // The next block into `block` (which may come back empty when a whole block was line
    // breaks); false once the part is read to its other end.
    bool next(std::string& block);

private:
    const ByteSource& input_;
    unsigned long long begin_;
    unsigned long long end_;
    Direction direction_;
    std::size_t blockBytes_;
};

} // namespace helixor::seqio
