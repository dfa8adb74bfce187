#pragma once

#include "seqio/fileidentity.h"
#include "seqio/sequencefile.h"
#include "textmodel/textstore.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

namespace helixor::seqio {

// What a long open or save reports and how it is stopped. `progress` is called after each
// piece with the bytes done and the total (the file as stored; total is 0 when not known);
// it runs on the thread doing the work. The work stops soon after `cancel` turns true.
struct StreamControl {
    std::function<void(std::uint64_t done, std::uint64_t total)> progress;
    const std::atomic<bool>* cancel = nullptr;
    // Bytes read or written per piece.
    std::size_t pieceBytes = std::size_t{1} << 20;
    // How the file is opened for reading.
    ReadOptions read;
};

enum class LoadOutcome {
    Loaded,
    Cancelled,
    // The file is not one record whose editor text is the file's own text with CR LF line
    // breaks (several records, FASTQ, blank lines or lines of uneven length inside the
    // sequence, a byte-order mark, text that is not UTF-8, ...): it is read record by record.
    NotOneRecord,
};

// How a text's line breaks are written to its file: `lineBreak` for each, and `tail` after
// the last line unless the text ends in a line break itself.
struct LineStyle {
    std::string lineBreak = "\n";
    std::string tail = "\n";
};

struct TextLoad {
    LoadOutcome outcome = LoadOutcome::Loaded;
    bool compressed = false;
    bool hasHeader = false;
    // The file's first line break, and the line breaks after its last line, as they were.
    LineStyle style{"\n", ""};
    // The file as it was opened, its encoding, and the bytes of content read.
    std::optional<FileIdentity> identity;
    TextEncoding encoding = TextEncoding::Utf8;
    std::uint64_t contentLength = 0;
    std::string why; // for NotOneRecord, what was found, for a developer
};

// Reads a file of one FASTA or plain record straight into a new text store: UTF-8 to UTF-16,
// each line break to CR LF and the last one dropped, the store's indexes built on the way; the
// text is the same as the record's editor text when the file is read record by record. Nothing
// holds a second copy of the text. `into` is replaced only when the outcome is Loaded.
// Throws SequenceFileError for a file that cannot be read, or that grows, shrinks or is
// rewritten while it is read.
TextLoad loadTextFile(const std::filesystem::path& path, TextStore& into,
                      const StreamControl& control = {});

// The text cannot be written to a file; what() says why, for the user.
class UnwritableText : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Writes the store's text to path as UTF-8, each line break (CR LF, lone CR or lone LF) the
// style's line break and the style's tail after the last line, a piece at a time through a
// temporary file renamed over the path at the end (gzip-compressed when `gzip`). False when
// cancelled: the path is then as it was. Throws UnwritableText for a lone surrogate and
// SequenceFileError for a failed write, the path again as it was. `lead` comes first (a byte-order
// mark, blank lines the text does not hold); `encoding` is the file's, as FileWriter writes it.
bool saveTextFile(const TextStore& text, const std::filesystem::path& path, bool gzip,
                  const StreamControl& control = {}, const LineStyle& style = {},
                  TextEncoding encoding = TextEncoding::Utf8, std::string_view lead = {});

} // namespace helixor::seqio
