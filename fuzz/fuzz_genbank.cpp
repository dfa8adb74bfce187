// The GenBank and EMBL reader, the location parser and the SnapGene reader on any bytes. The
// outcome is one error of one line, or records that, written in their own format and read
// again, are the same records (sequence, features, qualifiers, header lines), and written in
// the other format keep their sequence and features; never a crash or a hang.

#include "fuzz/fuzzinput.h"
#include "seqio/annotatedreader.h"
#include "seqio/annotatedwriter.h"
#include "seqio/feature.h"
#include "seqio/location.h"

#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace helixor::seqio;

void checkMessage(const std::string& what)
{
    HX_CHECK(!what.empty());
    HX_CHECK(what.find('\n') == std::string::npos);
    HX_CHECK(what.back() == '.');
}

std::vector<FileRecord> readOrNothing(std::string_view bytes, FileFormat format, bool& failed)
{
    failed = false;
    try {
        return readAnnotatedRecords(bytes, format, "fuzz.gbk", "fuzz");
    } catch (const SequenceFileError& e) {
        checkMessage(e.what());
        failed = true;
        return {};
    }
}

std::string written(const FileRecord& r, FileFormat format)
{
    std::string out;
    if (format == FileFormat::Embl)
        appendEmbl(r, out);
    else
        appendGenBank(r, out);
    return out;
}

void roundTrip(const std::vector<FileRecord>& records, FileFormat format)
{
    // Each record alone, and all of them as one file.
    std::string all;
    for (const FileRecord& r : records) {
        HX_CHECK(r.annotation != nullptr);
        // The record's FASTA header "ID DESCRIPTION" is one line and the identifier one word.
        HX_CHECK(!r.id.empty() && r.id.find_first_of(" \t\r\n") == std::string::npos);
        HX_CHECK(r.description.find_first_of("\r\n") == std::string::npos);
        const std::string text = written(r, format);
        all += text;
        bool failed = false;
        const std::vector<FileRecord> back = readOrNothing(text, format, failed);
        if (failed)
            std::fprintf(stderr, "written:\n%s\n", text.c_str());
        HX_CHECK(!failed);
        HX_CHECK(back.size() == 1);
        HX_CHECK(back[0].id == r.id);
        HX_CHECK(back[0].description == r.description);
        HX_CHECK(back[0].sequence == r.sequence);
        HX_CHECK(*back[0].annotation == *r.annotation);
        // Written again it is the same text: the writer's layout is a fixed point.
        HX_CHECK(written(back[0], format) == text);

        const FileFormat other =
            format == FileFormat::Embl ? FileFormat::GenBank : FileFormat::Embl;
        const std::vector<FileRecord> across = readOrNothing(written(r, other), other, failed);
        HX_CHECK(!failed);
        HX_CHECK(across.size() == 1);
        HX_CHECK(across[0].sequence == r.sequence);
        HX_CHECK(across[0].annotation->features == r.annotation->features);
        HX_CHECK(across[0].annotation->topology == r.annotation->topology);
    }
    bool failed = false;
    HX_CHECK(readOrNothing(all, format, failed).size() == records.size());
    HX_CHECK(!failed);
}

void location(std::string_view text)
{
    Location l;
    try {
        l = parseLocation(text);
    } catch (const LocationError& e) {
        HX_CHECK(std::string(e.what()).find('\n') == std::string::npos);
        return;
    }
    const std::string once = formatLocation(l);
    const Location again = parseLocation(once);
    HX_CHECK(again == l);
    HX_CHECK(formatLocation(again) == once);
    for (const LocationPart& p : partsOf(l))
        HX_CHECK(p.span.kind == LocationSpan::Kind::Between || p.span.end > p.span.start);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % 4) {
    case 0:
    case 1: {
        const FileFormat format = data[0] % 4 == 0 ? FileFormat::GenBank : FileFormat::Embl;
        bool failed = false;
        const std::vector<FileRecord> records = readOrNothing(rest, format, failed);
        if (!failed)
            roundTrip(records, format);
        break;
    }
    case 2:
        location(rest);
        break;
    default: {
        bool failed = false;
        const std::vector<FileRecord> records = readOrNothing(rest, FileFormat::SnapGene, failed);
        for (const FileRecord& r : records) {
            // What GenBank can hold of it is read back as it was.
            std::string text;
            try {
                appendGenBank(r, text);
            } catch (const SequenceFileError& e) {
                checkMessage(e.what());
                continue;
            }
            const std::vector<FileRecord> back = readOrNothing(text, FileFormat::GenBank, failed);
            HX_CHECK(!failed);
            HX_CHECK(back.size() == 1);
            HX_CHECK(back[0].sequence.size() == r.sequence.size());
            HX_CHECK(back[0].annotation->features.size() == r.annotation->features.size());
        }
        break;
    }
    }
    return 0;
}
