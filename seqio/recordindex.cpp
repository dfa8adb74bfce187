/*
 * Builds the record index of a file in one pass and reads single records back from it. scan opens
 * a ByteSource and, when it is seekable, first tries scanFourLineFastq, which looks only for line
 * breaks in a sliding buffer; at a record of another form a RecordReader scans from the start
 * instead. Either path appends per record an offset, a sequence length in UTF-16 units and the
 * identifier plus description, keeping the five arrays in step by record number. The file's size
 * and write time, taken before the scan, are compared after it and at the start of every read.
 */
#include "seqio/recordindex.h"

#include "platform/memory.h"
#include "seqio/bytesource.h"
#include "seqio/fastqtext.h"
#include "seqio/recordreader.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <system_error>

namespace helixor::seqio {

namespace {

namespace fs = std::filesystem;

// UTF-16 units of UTF-8 text: continuation bytes add nothing, a four-byte form adds two.
std::uint64_t unitsOf(const std::string& utf8)
{
    // `A` counts 1, a two-byte character 1 (its second byte is a continuation), a four-byte
    // character 2 (the lead counts once, and again for >= 0xF0): those seven bytes give 4 units.
    std::uint64_t n = 0;
    for (const char c : utf8) {
        const auto b = static_cast<unsigned char>(c);
        n += (b & 0xC0) != 0x80 ? 1 : 0;
        n += b >= 0xF0 ? 1 : 0;
    }
    return n;
}

char lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

struct Stamp {
    std::uintmax_t size = 0;
    fs::file_time_type time;
};

Stamp stampOf(const fs::path& path)
{
    // Errors are dropped: with an error_code, file_size yields uintmax_t(-1) and last_write_time
    // file_time_type::min(), and those values are what get compared.
    std::error_code error;
    Stamp s;
    s.size = fs::file_size(path, error);
    s.time = fs::last_write_time(path, error);
    return s;
}

} // namespace

std::optional<RecordIndex> RecordIndex::scan(const fs::path& path, const StreamControl& control)
{
    const std::string name = path.string();
    RecordIndex index;
    index.path_ = path;
    index.options_ = control.read;
    // Taken before the source opens, so a write during any part of the scan shows in the later
    // comparisons.
    const Stamp before = stampOf(path);
    index.fileSize_ = before.size;
    index.fileTime_ = before.time;
    try {
        ByteSource source(name, control.read);
        index.compressed_ = source.compressed();
        index.encoding_ = source.encoding();
        index.identity_ = source.identity();
        // Only a seekable source gets the fast try, since falling back needs rewind; records it
        // listed before giving up are cleared and listed again by the reader.
        if (source.seekable()) {
            const FastScan fast = index.scanFourLineFastq(source, control);
            if (fast == FastScan::Cancelled)
                return std::nullopt;
            if (fast == FastScan::Done) {
                const Stamp after = stampOf(path);
                if (after.size != before.size || after.time != before.time)
                    throw SequenceFileError(name + " changed while it was being read; nothing "
                                                   "was opened. Open it again once it has been "
                                                   "written");
                return index;
            }
            // Another form: the record reader reads the file again from its start.
            index.offsets_.clear();
            index.lengths_.clear();
            index.texts_.clear();
            index.textStarts_.clear();
            index.idLengths_.clear();
            source.rewind();
        }
        RecordReader reader(source);
        // A long record's sequence passes a stretch at a time and is counted, never kept.
        reader.setStretchSize(std::size_t{1} << 20);
        const long long stored = source.storedSize();
        RecordStretch r;
        while (reader.next(r)) {
            index.offsets_.push_back(reader.recordStart());
            index.textStarts_.push_back(index.texts_.size());
            // Clamped to the uint32 range; entry splits the record's text at this count.
            index.idLengths_.push_back(static_cast<std::uint32_t>(
                std::min<std::size_t>(r.id.size(), std::numeric_limits<std::uint32_t>::max())));
            index.texts_ += r.id;
            index.texts_ += r.description;
            std::uint64_t length = unitsOf(r.sequence);
            // While r.last is false the sequence goes on in further stretches; each is counted and
            // then replaced by the next.
            while (!r.last) {
                reader.more(r);
                length += unitsOf(r.sequence);
            }
            index.lengths_.push_back(length);
            // Every 4096 records (low 12 bits zero: at 4096, 8192, ...) cancellation is checked
            // and progress reported, with a total of 0 when the stored size is unknown.
            if ((index.offsets_.size() & 0xFFF) == 0) {
                if (control.cancel && control.cancel->load(std::memory_order_relaxed))
                    return std::nullopt;
                if (control.progress)
                    control.progress(source.storedRead(),
                                     stored > 0 ? static_cast<std::uint64_t>(stored) : 0);
            }
        }
        index.format_ = reader.format();
        index.contentLength_ = reader.position();
    } catch (const std::bad_alloc&) {
        throw SequenceFileError(name + " is too large to open: not enough memory");
    } catch (const SequenceFileError&) {
        const Stamp now = stampOf(path);
        if (now.size != before.size || now.time != before.time)
            throw SequenceFileError(name + " changed while it was being read; nothing was "
                                           "opened. Open it again once it has been written");
        throw;
    }
    const Stamp after = stampOf(path);
    if (after.size != before.size || after.time != before.time)
        throw SequenceFileError(name + " changed while it was being read; nothing was opened. "
                                       "Open it again once it has been written");
    return index;
}

RecordIndex::FastScan RecordIndex::scanFourLineFastq(ByteSource& source,
                                                     const StreamControl& control)
{
    constexpr std::size_t block = std::size_t{8} << 20;
    // A record longer than this (a long read of millions of bases) is left to the reader.
    constexpr std::size_t longestRecord = std::size_t{256} << 20;
    std::size_t capacity = block;
    std::unique_ptr<char[]> buffer(new char[capacity]);
    std::size_t have = 0;
    std::size_t pos = 0;
    std::uint64_t base = 0; // offset in the file of buffer[0]
    bool eof = false;
    const long long stored = source.storedSize();
    // fill moves the unfinished record at pos to the front, doubles the buffer only when that
    // record already fills it, then reads into the room left. It returns false only for a full
    // buffer of 256 MiB: from 8 MiB it doubles to 16, 32, 64, 128 and 256. eof is set when a read
    // brings nothing.
    const auto fill = [&]() {
        // The record begun at pos goes to the front, with room after it for more.
        if (pos > 0) {
            std::memmove(buffer.get(), buffer.get() + pos, have - pos);
            have -= pos;
            base += pos;
            pos = 0;
        }
        if (have == capacity) {
            if (capacity >= longestRecord)
                return false;
            std::unique_ptr<char[]> larger(new char[capacity * 2]);
            std::memcpy(larger.get(), buffer.get(), have);
            buffer = std::move(larger);
            capacity *= 2;
        }
        const std::size_t got = source.read(buffer.get() + have, capacity - have);
        have += got;
        eof = got == 0;
        return true;
    };
    // An empty file, or one whose first byte is not '@', goes to the record reader.
    if (!fill() || have == 0 || buffer[0] != '@')
        return FastScan::OtherForm;
    for (;;) {
        // Every byte is used up: done at end of file, else read more.
        if (pos == have) {
            if (eof)
                break;
            if (!fill())
                return FastScan::OtherForm;
            continue;
        }
        // The four lines of the record at pos, each ending at a line break (the last may end
        // the file instead).
        const char* p = buffer.get() + pos;
        const std::size_t left = have - pos;
        std::size_t ends[4];
        std::size_t from = 0;
        bool whole = true;
        // ends[k] is the offset from p of line k's LF; only the fourth line may end the file
        // without one, and then ends[3] is left.
        for (int k = 0; k < 4; ++k) {
            const void* nl = std::memchr(p + from, '\n', left - from);
            if (nl == nullptr) {
                if (!(eof && k == 3)) {
                    whole = false;
                    break;
                }
                ends[k] = left;
            } else {
                ends[k] = static_cast<std::size_t>(static_cast<const char*>(nl) - p);
            }
            from = ends[k] + 1;
        }
        // A record not yet wholly in the buffer is tried again from pos after fill, which moves it
        // to the front, so ends is worked out anew.
        if (!whole) {
            if (eof)
                return FastScan::OtherForm; // a record cut short: the reader says how
            if (!fill())
                return FastScan::OtherForm;
            continue;
        }
        if (p[0] != '@')
            return FastScan::OtherForm;
        const std::string_view header(p + 1, ends[0] - 1);
        const std::string_view sequence(p + ends[0] + 1, ends[1] - ends[0] - 1);
        const std::string_view plus(p + ends[1] + 1, ends[2] - ends[1] - 1);
        const std::string_view quality(p + ends[2] + 1, ends[3] - ends[2] - 1);
        // The header: ASCII, no line break of another kind, no blank at its end.
        for (const char c : header)
            if (c == '\r' || static_cast<unsigned char>(c) >= 0x80)
                return FastScan::OtherForm;
        // With the loop above, a CR (CRLF breaks), a byte >= 0x80 or a trailing blank in the
        // header sends the file to the reader.
        if (!header.empty() && (header.back() == ' ' || header.back() == '\t'))
            return FastScan::OtherForm;
        if (sequence.empty() || sequence[0] == '+' || !isQualityText(sequence))
            return FastScan::OtherForm;
        // The third line is '+' alone or '+' followed by exactly the header without its '@'.
        if (plus.empty() || plus[0] != '+' || (plus.size() > 1 && plus.substr(1) != header))
            return FastScan::OtherForm;
        if (quality.size() != sequence.size() || !isQualityText(quality))
            return FastScan::OtherForm;

        const auto [id, description] = headerParts(header);
        // With a stored size of 100,000,000 and a first record of 249 bytes plus its LF,
        // 100,000,000 / 250 + 1024 = 401,024 records are reserved in each array, and texts_ that
        // many times the first header's id and description bytes plus 8.
        if (offsets_.empty() && stored > 0) {
            // Room for as many records as the file holds if they are all as long as the first,
            // asked for in huge pages: millions of records otherwise cost the index's growth,
            // its copies and a page fault per 4 KiB of it.
            const std::size_t records = static_cast<std::size_t>(stored) / (ends[3] + 1) + 1024;
            const std::size_t text = records * (id.size() + description.size() + 8);
            offsets_.reserve(records);
            lengths_.reserve(records);
            textStarts_.reserve(records);
            idLengths_.reserve(records);
            texts_.reserve(text);
            platform::preferHugePages(offsets_.data(), records * sizeof(std::uint64_t));
            platform::preferHugePages(lengths_.data(), records * sizeof(std::uint64_t));
            platform::preferHugePages(textStarts_.data(), records * sizeof(std::uint64_t));
            platform::preferHugePages(idLengths_.data(), records * sizeof(std::uint32_t));
            platform::preferHugePages(texts_.data(), text);
        }
        // base is the offset of buffer[0], so base + pos is the record's offset in the content.
        offsets_.push_back(base + pos);
        lengths_.push_back(sequence.size());
        textStarts_.push_back(texts_.size());
        idLengths_.push_back(static_cast<std::uint32_t>(
            std::min<std::size_t>(id.size(), std::numeric_limits<std::uint32_t>::max())));
        texts_ += id;
        texts_ += description;
        // For a last record without a final LF ends[3] is left, so the min keeps pos at have
        // instead of one past it.
        pos += std::min(ends[3] + 1, left);
        if ((offsets_.size() & 0xFFF) == 0) {
            if (control.cancel && control.cancel->load(std::memory_order_relaxed))
                return FastScan::Cancelled;
            if (control.progress)
                control.progress(source.storedRead(),
                                 stored > 0 ? static_cast<std::uint64_t>(stored) : 0);
        }
    }
    format_ = FileFormat::Fastq;
    contentLength_ = base + have;
    return FastScan::Done;
}

RecordIndex::Entry RecordIndex::entry(std::size_t i) const
{
    const std::size_t start = textStarts_[i];
    // Record i's text runs to the next record's start, the last one to the end of texts_. With
    // starts 0 and 2, idLengths 2 and a 9-byte texts_, record 1 spans [2, 9): 2 bytes of id, 5 of
    // description.
    const std::size_t end = i + 1 < textStarts_.size() ? textStarts_[i + 1] : texts_.size();
    const std::string_view text(texts_.data() + start, end - start);
    return {offsets_[i], lengths_[i], text.substr(0, idLengths_[i]), text.substr(idLengths_[i])};
}

ByteExtent RecordIndex::extent(std::size_t i) const
{
    const std::uint64_t end = i + 1 < offsets_.size() ? offsets_[i + 1] : contentLength_;
    // end is found without indexing past the array, then offsets_.at(i) throws std::out_of_range
    // for i >= size().
    return {offsets_.at(i), end - offsets_[i]};
}

std::size_t RecordIndex::find(std::string_view text, std::size_t from) const
{
    const std::size_t n = size();
    if (n == 0)
        return 0;
    // The search goes round from `from`: with 5 records and from 3 it tries 3, 4, 0, 1, 2. An
    // empty text matches the first record tried; with no records 0 comes back, which equals
    // size().
    from = std::min(from, n - 1);
    for (std::size_t k = 0; k < n; ++k) {
        const std::size_t i = (from + k) % n;
        const std::string_view id = entry(i).id;
        const auto hit = std::search(id.begin(), id.end(), text.begin(), text.end(),
                                     [](char a, char b) { return lower(a) == lower(b); });
        if (hit != id.end() || text.empty())
            return i;
    }
    return n;
}

FileRecord RecordIndex::read(std::size_t i) const
{
    const std::string name = path_.string();
    const Stamp now = stampOf(path_);
    // A record is read only while the file's size and write time match those of the scan.
    if (now.size != fileSize_ || now.time != fileTime_)
        throw SequenceFileError(name + " has changed since its records were listed; open it "
                                       "again");
    try {
        ByteSource source(name, options_);
        const std::uint64_t offset = offsets_.at(i);
        if (source.seekable()) {
            source.seek(offset);
        } else {
            // Decompressed again up to the record.
            std::unique_ptr<char[]> scratch(new char[std::size_t{1} << 20]);
            // A source that cannot seek is read and discarded in 1 MiB chunks up to the offset; a
            // read of 0 bytes before that means the content now ends earlier.
            std::uint64_t left = offset;
            while (left > 0) {
                const std::size_t got =
                    source.read(scratch.get(),
                                static_cast<std::size_t>(std::min<std::uint64_t>(left, 1u << 20)));
                if (got == 0)
                    source.fail("ends before the record listed at offset " +
                                std::to_string(offset));
                left -= got;
            }
        }
        RecordReader reader(source);
        reader.resume(std::string(), offset, i);
        RecordStretch r;
        if (!reader.next(r))
            source.fail("holds no record at offset " + std::to_string(offset));
        return std::move(static_cast<FileRecord&>(r));
    } catch (const std::bad_alloc&) {
        throw SequenceFileError(name + " is too large to open: not enough memory");
    }
}

std::size_t RecordIndex::memoryBytes() const
{
    // Capacities, not sizes, so the room reserved from the first record's estimate counts too.
    return texts_.capacity() + offsets_.capacity() * sizeof(std::uint64_t) +
           lengths_.capacity() * sizeof(std::uint64_t) +
           textStarts_.capacity() * sizeof(std::uint64_t) +
           idLengths_.capacity() * sizeof(std::uint32_t);
}

} // namespace helixor::seqio
