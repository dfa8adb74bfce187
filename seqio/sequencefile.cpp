/*
 * Reads a whole sequence file into records and their byte extents, then lets one extent of the
 * content be read again or replaced later. readSequenceFile runs a RecordReader over a ByteSource
 * and sets each record's extent from where the next record starts. readContentRange and
 * replaceContentRange open the file again and refuse it when its identity differs from the one
 * recorded at reading. Both then stream the content in blocks from its start to reach the extent.
 */
#include "seqio/sequencefile.h"

#include "seqio/bytesource.h"
#include "seqio/filewriter.h"
#include "seqio/recordreader.h"

#include <algorithm>
#include <memory>
#include <new>

namespace helixor::seqio {
namespace {

constexpr std::size_t copyBlock = std::size_t{1} << 20;

std::string sourceName(const std::filesystem::path& path)
{
    const std::string name = path.string();
    // A path spelled "-" is passed on as "./-", so the bare dash never reaches the source.
    return name == "-" ? "./-" : name;
}

void checkUnchanged(const ByteSource& source, const FileIdentity& identity)
{
    if (source.identity() != identity)
        throw SequenceFileError(source.name() +
                                " has changed on disk since it was read; open it again.");
}

// Hands the next n bytes of the content to `take` a block at a time.
template <typename Take>
void pass(ByteSource& source, unsigned long long n, std::vector<char>& block, Take take)
{
    while (n > 0) {
        const std::size_t want = static_cast<std::size_t>(std::min<unsigned long long>(n, block.size()));
        const std::size_t got = source.read(block.data(), want);
        // No bytes before n is reached means the content is now shorter than when its extents were
        // counted.
        if (got == 0)
            throw SequenceFileError(source.name() +
                                    " has changed on disk since it was read; open it again.");
        take(std::string_view(block.data(), got));
        n -= got;
    }
}

} // namespace

SequenceFileContents readSequenceFile(const std::filesystem::path& path, const ReadOptions& options)
{
    const std::string name = path.string();
    try {
        ByteSource source(sourceName(path), options);
        RecordReader reader(source);
        SequenceFileContents contents;
        contents.compressed = source.compressed();
        contents.encoding = source.encoding();
        contents.identity = source.identity();
        RecordStretch r;
        while (reader.next(r)) {
            // A record's extent runs up to the next record's first byte, blank lines included:
            // records starting at 0 and 120 give the first a length of 120.
            if (!contents.extents.empty())
                contents.extents.back().length = reader.recordStart() - contents.extents.back().offset;
            contents.extents.push_back({reader.recordStart(), 0});
            contents.records.push_back(std::move(static_cast<FileRecord&>(r)));
        }
        if (!contents.extents.empty())
            contents.extents.back().length = reader.position() - contents.extents.back().offset;
        contents.format = reader.format();
        return contents;
    } catch (const std::bad_alloc&) {
        throw SequenceFileError(name + " is too large to open: not enough memory");
    } catch (const std::length_error&) {
        throw SequenceFileError(name + " is too large to open: not enough memory");
    }
}

std::string readContentRange(const std::filesystem::path& path, const ByteExtent& extent,
                             const FileIdentity& identity, const ReadOptions& options)
{
    ByteSource source(sourceName(path), options);
    checkUnchanged(source, identity);
    std::vector<char> block(copyBlock);
    // The content is read only as a stream, so the bytes before the extent are read and dropped.
    pass(source, extent.offset, block, [](std::string_view) {});
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(extent.length));
    pass(source, extent.length, block, [&](std::string_view b) { bytes.append(b); });
    return bytes;
}

void replaceContentRange(const std::filesystem::path& path, const ByteExtent& extent,
                         std::string_view bytes, const FileIdentity& identity)
{
    ReadOptions options;
    // The whole content is read again and written back, so only a regular file is accepted.
    options.regularFileOnly = true;
    ByteSource source(sourceName(path), options);
    checkUnchanged(source, identity);
    FileWriter writer(path, source.compressed(), source.encoding());
    std::vector<char> block(copyBlock);
    pass(source, extent.offset, block, [&](std::string_view b) { writer.write(b); });
    // The extent's old bytes are skipped, and the new ones take their place.
    pass(source, extent.length, block, [](std::string_view) {});
    writer.write(bytes);
    for (;;) {
        const std::size_t got = source.read(block.data(), block.size());
        if (got == 0)
            break;
        writer.write(std::string_view(block.data(), got));
    }
    // Until commit() the file at path is left as it was, so an exception thrown earlier writes
    // nothing.
    writer.commit();
}

void writeFileAtomically(const std::filesystem::path& path, std::string_view bytes, bool gzip,
                         TextEncoding encoding)
{
    FileWriter writer(path, gzip, encoding);
    writer.write(bytes);
    writer.commit();
}

} // namespace helixor::seqio
