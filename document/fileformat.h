#pragma once

#include "seqio/sequencefile.h"

#include <optional>
#include <string>
#include <string_view>

namespace helixor::document {

// The format a file name asks for by its extension, a ".gz" after it aside: GenBank for .gb,
// .gbk and .genbank, Embl for .embl, Fasta for the FASTA extensions; nothing for any other.
std::optional<seqio::FileFormat> formatOfName(std::u16string_view fileName);

// True for the formats that hold features: GenBank, EMBL and SnapGene.
bool holdsFeatures(seqio::FileFormat format);

// The bytes of a GenBank or EMBL file holding the one record. Throws SequenceFileError when
// the sequence holds a character the format cannot hold.
std::string annotatedFileBytes(const seqio::FileRecord& record, seqio::FileFormat format);

} // namespace helixor::document
