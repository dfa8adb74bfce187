// The command-line tool's input path: any bytes, plain or gzip-compressed (whole, in two
// members, truncated or damaged), through InputStream and RecordReader. The outcome is the
// records a plain reading of the rules gives, or one error of one line; never a crash.
// The UTF-8 decoder and encoder are checked against a reference on the way.

#include "cli/inputstream.h"
#include "cli/recordreader.h"
#include "cli/utf.h"
#include "fuzz/fuzzinput.h"

#include <string>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>
#include <zlib.h>

namespace {

using namespace helixor::cli;
using helixor::fuzz::Input;

struct Got {
    bool failed = false;
    std::string error;
    std::vector<std::size_t> numbers;
    std::vector<std::string> headers;
    std::vector<std::u16string> texts;
};

int memoryFile()
{
    static const int fd = memfd_create("helixor-fuzz", 0);
    HX_CHECK(fd >= 0);
    return fd;
}

Got readAll(const std::string& bytes)
{
    const int fd = memoryFile();
    HX_CHECK(ftruncate(fd, 0) == 0);
    HX_CHECK(pwrite(fd, bytes.data(), bytes.size(), 0) == static_cast<ssize_t>(bytes.size()));
    Got got;
    try {
        InputStream input("/proc/self/fd/" + std::to_string(fd));
        RecordReader reader(input);
        while (Record* r = reader.next()) {
            got.numbers.push_back(r->number);
            got.headers.push_back(r->hasHeader ? ">" + r->header : "");
            got.texts.emplace_back(r->text.view());
        }
    } catch (const InputError& e) {
        got.failed = true;
        got.error = e.what();
    }
    return got;
}

std::string gzip(std::string_view bytes, int level)
{
    z_stream z{};
    HX_CHECK(deflateInit2(&z, level, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY) == Z_OK);
    std::string out(deflateBound(&z, static_cast<uLong>(bytes.size())) + 32, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    z.avail_in = static_cast<uInt>(bytes.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    HX_CHECK(deflate(&z, Z_FINISH) == Z_STREAM_END);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// Strict UTF-8, written out plainly: the index of the first byte of the first bad sequence.
bool referenceDecode(std::string_view in, std::u16string& out, std::size_t& bad)
{
    out.clear();
    for (std::size_t i = 0; i < in.size();) {
        const auto b = static_cast<unsigned char>(in[i]);
        std::size_t len = 0;
        std::uint32_t cp = 0;
        std::uint32_t min = 0;
        if (b < 0x80) {
            len = 1, cp = b;
        } else if ((b & 0xE0) == 0xC0) {
            len = 2, cp = b & 0x1Fu, min = 0x80;
        } else if ((b & 0xF0) == 0xE0) {
            len = 3, cp = b & 0x0Fu, min = 0x800;
        } else if ((b & 0xF8) == 0xF0) {
            len = 4, cp = b & 0x07u, min = 0x10000;
        } else {
            bad = i;
            return false;
        }
        for (std::size_t k = 1; k < len; ++k) {
            if (i + k >= in.size() || (static_cast<unsigned char>(in[i + k]) & 0xC0) != 0x80) {
                bad = i;
                return false;
            }
            cp = (cp << 6) | (static_cast<unsigned char>(in[i + k]) & 0x3Fu);
        }
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            bad = i;
            return false;
        }
        if (cp >= 0x10000) {
            out.push_back(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
        i += len;
    }
    return true;
}

// The record rules read plainly off the whole (valid) input: lines end at LF, a CR before it
// belongs to the break; a line starting with ">" opens a record; body lines are joined by
// CR LF; a record without a header that is only line breaks is no record.
Got referenceRecords(std::string_view bytes)
{
    Got want;
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF")
        bytes.remove_prefix(3);
    std::vector<std::string_view> lines;
    std::vector<bool> ended;
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t lf = bytes.find('\n', at);
        lines.push_back(bytes.substr(at, (lf == std::string_view::npos ? bytes.size() : lf) - at));
        ended.push_back(lf != std::string_view::npos);
        at = lf == std::string_view::npos ? bytes.size() : lf + 1;
    }
    std::string header;
    std::u16string text;
    bool open = false, hasHeader = false, firstBody = true;
    const auto close = [&] {
        bool keep = hasHeader;
        for (char16_t u : text)
            keep = keep || (u != u'\r' && u != u'\n');
        if (open && keep) {
            want.numbers.push_back(want.numbers.size() + 1);
            want.headers.push_back(hasHeader ? ">" + header : "");
            want.texts.push_back(text);
        }
        open = false;
    };
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string_view line = lines[i];
        const bool isHeader = !line.empty() && line[0] == '>';
        // The reader drops a CR before an LF, and at the very end after a header line.
        if ((ended[i] || isHeader) && !line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        std::u16string decoded;
        std::size_t bad = 0;
        HX_CHECK(referenceDecode(line, decoded, bad));
        if (isHeader) {
            close();
            open = hasHeader = true;
            firstBody = true;
            header.assign(line.substr(1));
            text = decoded + u"\r\n";
            continue;
        }
        if (!open) {
            open = true, hasHeader = false, firstBody = true;
            text.clear();
        }
        if (!firstBody)
            text += u"\r\n";
        text += decoded;
        firstBody = false;
    }
    close();
    return want;
}

void checkOneLineError(const Got& got)
{
    if (got.failed)
        HX_CHECK(!got.error.empty() && got.error.find('\n') == std::string::npos);
}

void checkSame(const Got& a, const Got& b)
{
    HX_CHECK(a.failed == b.failed);
    HX_CHECK(a.error == b.error);
    HX_CHECK(a.numbers == b.numbers && a.headers == b.headers && a.texts == b.texts);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Input in(data, size);
    const std::uint8_t mode = in.byte();
    const std::uint16_t where = in.u16();
    std::string bytes(reinterpret_cast<const char*>(data) + (size - in.left()), in.left());
    if ((mode & 0x0F) == 0x0C && !bytes.empty()) {
        // Past the reader's 1 MiB block, so that lines and UTF-8 sequences straddle blocks.
        const std::string once = bytes;
        while (bytes.size() < (std::size_t{1} << 20) + where)
            bytes += once;
    }

    // The decoder against the reference, and encoding back gives the same bytes.
    std::u16string decoded, want;
    std::size_t badWant = 0;
    const bool valid = referenceDecode(bytes, want, badWant);
    HX_CHECK(decodeUtf8(bytes, decoded) == valid);
    if (valid) {
        HX_CHECK(decoded == want);
        HX_CHECK(toUtf8(decoded) == bytes);
    } else {
        std::u16string room(bytes.size(), u'\0');
        std::size_t bad = 0;
        HX_CHECK(decodeUtf8(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                            room.data(), bad) == std::string::npos);
        HX_CHECK(bad == badWant);
    }

    const Got plain = readAll(bytes);
    checkOneLineError(plain);
    const bool looksGzip = bytes.size() >= 2 && bytes[0] == '\x1F' && bytes[1] == '\x8B';
    if (!looksGzip) {
        const bool bom = bytes.substr(0, 3) == "\xEF\xBB\xBF";
        std::u16string ignored;
        std::size_t bad = 0;
        if (referenceDecode(std::string_view(bytes).substr(bom ? 3 : 0), ignored, bad)) {
            HX_CHECK(!plain.failed);
            checkSame(plain, referenceRecords(bytes));
        } else {
            HX_CHECK(plain.failed);
            const std::string offset = "at byte offset " + std::to_string(bad + (bom ? 3 : 0));
            HX_CHECK(plain.error.find(offset) != std::string::npos);
        }
    }

    switch (mode % 4) {
    case 1: // compressed whole: the same outcome as the plain bytes
        if (!looksGzip)
            checkSame(readAll(gzip(bytes, mode >> 4 & 9)), plain);
        break;
    case 2: { // two members, as gzip writes for concatenated files
        const std::size_t cut = bytes.empty() ? 0 : where % (bytes.size() + 1);
        if (!looksGzip)
            checkSame(readAll(gzip(bytes.substr(0, cut), 6) + gzip(bytes.substr(cut), 1)), plain);
        break;
    }
    case 3: { // damaged: truncated or one byte changed; a result or a one-line error
        std::string z = gzip(bytes, 6);
        if ((mode & 4) != 0)
            z.resize(where % (z.size() + 1));
        else
            z[where % z.size()] = static_cast<char>(z[where % z.size()] ^ (mode | 1));
        checkOneLineError(readAll(z));
        break;
    }
    default:
        break;
    }
    return 0;
}
