#pragma once

#include "seqio/sequencefile.h"

#include <string>
#include <string_view>
#include <vector>

namespace helixor::seqio {

// Reads a SnapGene file held whole in `bytes`: its DNA with topology, its features and its
// primers' binding sites (as primer_bind features), each feature's name as its last /label
// qualifier. The record is named `stem`; its description is the file's own, if it has one.
// A file that breaks the layout throws SequenceFileError naming `name` and the byte offset.
std::vector<FileRecord> readSnapGene(std::string_view bytes, const std::string& name,
                                     const std::string& stem);

} // namespace helixor::seqio
