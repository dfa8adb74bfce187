#include "seqio/sequencefile.h"

#include "seqio/bytesource.h"
#include "seqio/filewriter.h"
#include "seqio/recordreader.h"

#include <new>

namespace helixor::seqio {

SequenceFileContents readSequenceFile(const std::filesystem::path& path)
{
    const std::string name = path.string();
    try {
        ByteSource source(name == "-" ? "./-" : name);
        RecordReader reader(source);
        SequenceFileContents contents;
        contents.compressed = source.compressed();
        RecordStretch r;
        while (reader.next(r))
            contents.records.push_back(std::move(static_cast<FileRecord&>(r)));
        contents.format = reader.format();
        return contents;
    } catch (const std::bad_alloc&) {
        throw SequenceFileError(name + " is too large to open: not enough memory");
    } catch (const std::length_error&) {
        throw SequenceFileError(name + " is too large to open: not enough memory");
    }
}

void writeFileAtomically(const std::filesystem::path& path, std::string_view bytes, bool gzip)
{
    FileWriter writer(path, gzip);
    writer.write(bytes);
    writer.commit();
}

} // namespace helixor::seqio
