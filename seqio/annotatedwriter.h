#pragma once

#include "seqio/sequencefile.h"

#include <string>
#include <string_view>

namespace helixor::seqio {

// Appends the record as one GenBank entry, LOCUS line to "//", in the columns the format
// fixes: header keys in columns 1-12 with their text from 13, feature keys at column 6,
// locations and qualifiers at 22, lines up to 79 columns, the sequence 60 bases a line in
// blocks of ten after a right-aligned position. A record read from GenBank keeps its header
// lines as read; any other record gets the header a minimal valid entry needs. Reading the
// entry back gives the same record. Throws SequenceFileError when the sequence holds a
// character the format cannot hold: anything but letters and the marks '-', '*' and '.'.
void appendGenBank(const FileRecord& record, std::string& out, std::string_view lineBreak = "\n");

// Appends the record as one EMBL entry, ID line to "//": "FT" feature lines with keys at
// column 6 and qualifiers at 22 up to 80 columns, the "SQ" line with the base counts and the
// sequence 60 bases a line with the position right-aligned at column 80.
void appendEmbl(const FileRecord& record, std::string& out, std::string_view lineBreak = "\n");

} // namespace helixor::seqio
