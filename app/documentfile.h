#pragma once

#include "seqio/fileidentity.h"
#include "seqio/sequencefile.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// How the editor's text lies in its file, so that Save writes it back as the file had it: the
// editor holds CR LF line breaks, a file may have LF, CR LF or CR.
enum class LineBreak { Lf, CrLf, Cr };

// The bytes of a line break, and the line break of those bytes (LF for any other).
std::string_view lineBreakBytes(LineBreak lineBreak);
LineBreak lineBreakOf(std::string_view bytes);

struct TextLayout {
    LineBreak lineBreak = LineBreak::Lf;
    // The line breaks after the text's last line, in the file's style: one for the usual file,
    // none for a file whose last line has none, more for blank lines at its end.
    std::string tail = "\n";
};

// A record's bytes as read from its file: its text without the line breaks at its end, and the
// layout those and its first line break give.
struct SplitRecord {
    std::string_view body;
    TextLayout layout;
};
SplitRecord splitRecord(std::string_view bytes);

// The file the editor's text belongs to, as it was when opened or last saved.
struct DocumentFile {
    std::filesystem::path path; // empty: no file
    std::optional<helixor::seqio::FileIdentity> identity;
    bool compressed = false;
    helixor::seqio::TextEncoding encoding = helixor::seqio::TextEncoding::Utf8;
    TextLayout layout;
    std::string lead; // the file's bytes before the text: a byte-order mark, blank lines
    // The text's place in its file and the number of records there: for a record of several
    // (or of a FASTQ file) Save may not simply write the text over the file.
    std::optional<helixor::seqio::ByteExtent> extent;
    std::size_t records = 1;
    std::size_t number = 1; // of the record, from 1
    bool fastq = false;

    bool empty() const { return path.empty(); }
    bool savedWhole() const { return records <= 1 && !fastq; }
};

// True when path names the document's own file: the same name, or the same file (a link).
bool isDocumentFile(const DocumentFile& document, const std::filesystem::path& path);
