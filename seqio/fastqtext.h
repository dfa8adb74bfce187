#pragma once

// What may stand in a FASTQ record's sequence and quality lines: the record reader and the
// command-line tool's chunk pipeline check the same rules.

#include <cstddef>
#include <string_view>

namespace helixor::seqio {

// Whether s holds a blank (space or tab), which a FASTQ sequence or quality line may hold only
// at its end.
bool hasBlank(std::string_view s);

// Whether every byte of s may stand in a FASTQ quality: '!' to '~'.
bool isQualityText(std::string_view s);

// The first byte that may not stand in a FASTQ quality, or s.size().
std::size_t firstOutsideQuality(std::string_view s);

// What a chunk of FASTQ text holds, told in one pass. A chunk in ASCII that holds no tab, DEL
// or control byte but LF and CR can hold one byte only that a sequence or quality line may
// not: the space; so its records need checking for spaces alone.
struct ByteKinds {
    bool nonAscii = false; // bytes from 0x80 up
    bool controls = false; // a tab, DEL or another control byte than LF and CR
};
ByteKinds byteKindsOf(std::string_view s);

} // namespace helixor::seqio
