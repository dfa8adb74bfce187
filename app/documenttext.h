#pragma once

#include "app/documentfile.h"
#include "seqio/sequencefile.h"
#include "seqio/textload.h"

#include <stdexcept>
#include <string>
#include <string_view>

// The editor's text of a record read from a file: the header line (">" and the identifier,
// then a blank and the description when there is one) ending in CR LF, then the sequence in
// lines as long as the file's, CR LF between them (one line when the file had one).
std::u16string editorTextOf(const helixor::seqio::FileRecord& record);

// The editor's text of a record's own bytes (UTF-8), its lines as the file has them, blank and
// ragged ones too, each line break a CR LF.
std::u16string editorTextOfBytes(std::string_view bytes);

// The editor's text cannot be written to a file; what() says why, for the user. The same
// exception as the streamed save's.
using UnwritableText = helixor::seqio::UnwritableText;

// The bytes of a file holding `text`: UTF-8, each line break (CR LF, lone CR or lone LF) in the
// layout's style, and the layout's tail after the last line unless the text ends in a line
// break itself (by default: LF line breaks and an LF after the last line). Throws
// UnwritableText for a lone surrogate, which UTF-8 cannot hold, rather than write something
// else than the text.
std::string fileBytesOf(std::u16string_view text, const TextLayout& layout = {});
