#pragma once

#include "seqio/sequencefile.h"

#include <string>
#include <string_view>
#include <vector>

namespace helixor::seqio {

// The annotated format the first bytes of a file announce (after a UTF-8 byte-order mark and
// blank lines for the text formats): GenBank for a `LOCUS` line, Embl for an `ID   ` line,
// SnapGene for the SnapGene cookie packet; Plain for anything else. `start` needs at most 16
// bytes to decide.
FileFormat annotatedFormatOf(std::string_view start);

// A message of the readers made fit for one line: control characters shown as '?'.
std::string oneLineMessage(std::string message);
// Text of the file quoted in a message, cut to its first 60 bytes ("...").
std::string shortened(std::string_view text);

// The name a SnapGene record takes from its file: the file name without its folder and
// extensions (".dna", ".gz"), blanks made '_'; "unnamed" for standard input.
std::string recordStem(std::string_view path);

// Reads every entry of a GenBank or EMBL file, or the one sequence of a SnapGene file, held
// whole in `bytes`. Each record has its identifier (accession with version, else the locus
// name), its description (the definition without its final full stop), its sequence (upper
// case for GenBank and EMBL) and its annotation. `name` names the file in messages; a
// SnapGene record, which holds no name of its own, is named `stem`. A file that breaks its
// format throws SequenceFileError "NAME:LINE: Entry N (ID): what is wrong." and no record.
std::vector<FileRecord> readAnnotatedRecords(std::string_view bytes, FileFormat format,
                                             const std::string& name,
                                             const std::string& stem = std::string());

} // namespace helixor::seqio
