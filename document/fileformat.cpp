/*
 * Maps a file name to the sequence format its extension asks for, tells which formats carry
 * features, and writes one record as GenBank or EMBL bytes through the annotated writer.
 * formatOfName works on a lowercased copy of the name, so the case of the extension never matters.
 */
#include "document/fileformat.h"

#include "seqio/annotatedwriter.h"

#include <algorithm>
#include <array>

namespace helixor::document {
namespace {

// Only A to Z are lowered; every other unit, non-ASCII letters included, is kept as it is, which
// is enough because every extension in the table is ASCII.
std::u16string lowerAscii(std::u16string_view text)
{
    std::u16string out(text);
    for (char16_t& c : out) {
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
    }
    return out;
}

} // namespace

std::optional<seqio::FileFormat> formatOfName(std::u16string_view fileName)
{
    std::u16string name = lowerAscii(fileName);
    // A trailing .gz is dropped before the extension is looked for, so "x.GB.gz" is looked up as
    // "gb".
    if (name.ends_with(u".gz"))
        name.resize(name.size() - 3);
    // The last dot or path separator is searched for together: when a separator comes last, any
    // dot belongs to a folder name and the file has no extension, as in "dir.gb/readme".
    const auto dot = name.find_last_of(u"./\\");
    if (dot == std::u16string::npos || name[dot] != u'.')
        return std::nullopt;
    const std::u16string_view extension = std::u16string_view(name).substr(dot + 1);
    struct Entry {
        std::u16string_view extension;
        seqio::FileFormat format;
    };
    static constexpr std::array<Entry, 10> entries{{
        {u"gb", seqio::FileFormat::GenBank},
        {u"gbk", seqio::FileFormat::GenBank},
        {u"genbank", seqio::FileFormat::GenBank},
        {u"embl", seqio::FileFormat::Embl},
        {u"fa", seqio::FileFormat::Fasta},
        {u"fasta", seqio::FileFormat::Fasta},
        {u"fna", seqio::FileFormat::Fasta},
        {u"ffn", seqio::FileFormat::Fasta},
        {u"faa", seqio::FileFormat::Fasta},
        {u"frn", seqio::FileFormat::Fasta},
    }};
    const auto it = std::find_if(entries.begin(), entries.end(),
                                 [&](const Entry& e) { return e.extension == extension; });
    if (it == entries.end())
        return std::nullopt;
    return it->format;
}

bool holdsFeatures(seqio::FileFormat format)
{
    return format == seqio::FileFormat::GenBank || format == seqio::FileFormat::Embl ||
           format == seqio::FileFormat::SnapGene;
}

std::string annotatedFileBytes(const seqio::FileRecord& record, seqio::FileFormat format)
{
    std::string out;
    // Every format other than Embl, SnapGene and Fasta included, is written as GenBank.
    if (format == seqio::FileFormat::Embl)
        seqio::appendEmbl(record, out);
    else
        seqio::appendGenBank(record, out);
    return out;
}

} // namespace helixor::document
