/*
 * Works out a record's line-break layout from its bytes, converts between layouts and their bytes,
 * and tells whether a path names the document's file.
 */
#include "app/documentfile.h"

#include <system_error>

SplitRecord splitRecord(std::string_view bytes)
{
    SplitRecord split;
    std::size_t end = bytes.size();
    // Strips the run of CR and LF at the end: "ACGT\r\n\r\n" gives body "ACGT" and tail
    // "\r\n\r\n".
    while (end > 0 && (bytes[end - 1] == '\n' || bytes[end - 1] == '\r'))
        --end;
    split.body = bytes.substr(0, end);
    split.layout.tail.assign(bytes.substr(end));
    // The first line break decides the style, even when it lies in the tail; with no CR first, or
    // no break at all, the default LF stays.
    const std::size_t first = bytes.find_first_of("\r\n");
    if (first != std::string_view::npos && bytes[first] == '\r')
        split.layout.lineBreak =
            first + 1 < bytes.size() && bytes[first + 1] == '\n' ? LineBreak::CrLf : LineBreak::Cr;
    return split;
}

bool isDocumentFile(const DocumentFile& document, const std::filesystem::path& path)
{
    if (document.empty())
        return false;
    std::error_code error;
    // Both calls share one error_code, so a failure in either one skips the comparison of names.
    const std::filesystem::path a = std::filesystem::weakly_canonical(document.path, error);
    const std::filesystem::path b = std::filesystem::weakly_canonical(path, error);
    if (!error && a == b)
        return true;
    // Falls back to file identity, which matches a hard link or a path whose canonical form
    // differs.
    const std::optional<helixor::seqio::FileIdentity> now = helixor::seqio::identityOf(path);
    return now && document.identity && now->sameFile(*document.identity);
}

std::string_view lineBreakBytes(LineBreak lineBreak)
{
    switch (lineBreak) {
    case LineBreak::CrLf:
        return "\r\n";
    case LineBreak::Cr:
        return "\r";
    case LineBreak::Lf:
        break;
    }
    return "\n";
}

LineBreak lineBreakOf(std::string_view bytes)
{
    return bytes == "\r\n" ? LineBreak::CrLf : bytes == "\r" ? LineBreak::Cr : LineBreak::Lf;
}
