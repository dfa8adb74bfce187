#include "cli/chunkpipeline.h"

#include "cli/finder.h"
#include "cli/output.h"
#include "cli/runner.h"
#include "seqio/bytesource.h"
#include "seqio/fastqtext.h"
#include "seqio/sequencefile.h"
#include "seqio/utf8check.h"
#include "sequence/bytes.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace helixor::cli {
namespace {

// Input bytes per chunk: enough that the per-chunk costs vanish, few enough that two threads
// share the work evenly to its end. A chunk holding no record start grows up to the largest
// size, so that records of up to a megabyte or two stay here; for each thread a chunk and its
// output stay a few megabytes.
constexpr std::size_t chunkBytes = std::size_t{1} << 19;
constexpr std::size_t largestChunkBytes = std::size_t{2} << 20;

// A growing byte buffer that is never filled with zeros first.
class Bytes {
public:
    const char* data() const { return data_.get(); }
    char* data() { return data_.get(); }
    std::size_t size() const { return size_; }
    std::string_view view() const { return {data_.get(), size_}; }
    void clear() { size_ = 0; }

    char* room(std::size_t n)
    {
        if (capacity_ - size_ < n) {
            const std::size_t capacity = std::max(size_ + n, capacity_ * 2);
            std::unique_ptr<char[]> grown(new char[capacity]);
            if (size_ > 0)
                std::memcpy(grown.get(), data_.get(), size_);
            data_ = std::move(grown);
            capacity_ = capacity;
        }
        return data_.get() + size_;
    }
    void grow(std::size_t n) { size_ += n; }
    void append(const char* p, std::size_t n)
    {
        if (n == 0)
            return; // p may be null
        std::memcpy(room(n), p, n);
        size_ += n;
    }
    void append(std::string_view s) { append(s.data(), s.size()); }
    void resize(std::size_t n) { size_ = std::min(n, size_); } // shorter only

private:
    std::unique_ptr<char[]> data_;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

struct Chunk {
    std::string_view records; // whole records, in `bytes`
    Bytes bytes;
    unsigned long long offset = 0; // of records[0] in the input
};

struct ChunkResult {
    bool taken = false; // false: the chunk is not one the pipeline works on; nothing was made
    std::size_t records = 0;
    Bytes text;
    std::vector<NumberMark> marks; // record numbers, put in when the text is written
};

// Writes a chunk's text with its records' numbers, `before` records coming before it.
void writeResult(Output& out, const ChunkResult& r, std::size_t before)
{
    std::size_t from = 0;
    for (const NumberMark& m : r.marks) {
        out.bytes(r.text.view().substr(from, m.at - from));
        out.number(before + m.record + 1);
        from = m.at;
    }
    out.bytes(r.text.view().substr(from));
}

// The end of the line starting at i: the index of its LF, or n.
std::size_t lineEndAt(const char* p, std::size_t i, std::size_t n)
{
    const void* q = std::memchr(p + i, '\n', n - i);
    return q != nullptr ? static_cast<std::size_t>(static_cast<const char*>(q) - p) : n;
}

// A line's content without the CR of a CR LF.
std::size_t contentEnd(const char* p, std::size_t start, std::size_t lf)
{
    return lf > start && p[lf - 1] == '\r' ? lf - 1 : lf;
}

std::size_t skipBreaks(const char* p, std::size_t i, std::size_t n)
{
    while (i < n && (p[i] == '\n' || p[i] == '\r'))
        ++i;
    return i;
}

// Whether every CR is the first half of a CR LF.
bool crOnlyBeforeLf(std::string_view s)
{
    const char* p = s.data();
    const std::size_t n = s.size();
    for (std::size_t i = 0;;) {
        const void* q = std::memchr(p + i, '\r', n - i);
        if (q == nullptr)
            return true;
        i = static_cast<std::size_t>(static_cast<const char*>(q) - p) + 1;
        if (i == n || p[i] != '\n')
            return false;
    }
}

// What the worker threads share: the command and how its output looks.
struct Work {
    Command command;
    std::optional<std::size_t> width;
    std::string_view lineBreak;
    bool write = true;                  // false: only check the records
    const Finder* finder = nullptr;     // for find
    const Settings* settings = nullptr; // for translate
};

void putLineBreak(Bytes& out, std::string_view br)
{
    out.append(br);
}

void putWrapped(Bytes& out, std::string_view seq, std::size_t width, std::string_view br)
{
    if (seq.empty())
        return;
    if (width == 0 || width >= seq.size()) {
        out.append(seq);
        out.append(br);
        return;
    }
    const std::size_t lines = (seq.size() + width - 1) / width;
    char* o = out.room(seq.size() + lines * br.size());
    const char* s = seq.data();
    std::size_t left = seq.size();
    while (left > 0) {
        const std::size_t k = std::min(width, left);
        std::memcpy(o, s, k);
        o += k;
        s += k;
        left -= k;
        std::memcpy(o, br.data(), br.size());
        o += br.size();
    }
    out.grow(seq.size() + lines * br.size());
}

// Room for the output of a chunk of n bytes, as a rule: the buffer grows when it needs more.
constexpr std::size_t outputRoom(std::size_t n)
{
    return n + n / 8 + 64;
}

// putWrapped() of the reverse complement of seq, which it reads from its end, a line at a time.
void putReverseComplementWrapped(Bytes& out, std::string_view seq, std::size_t width,
                                 std::string_view br)
{
    if (seq.empty())
        return;
    const std::size_t w = width == 0 ? seq.size() : width;
    const std::size_t lines = (seq.size() + w - 1) / w;
    char* o = out.room(seq.size() + lines * br.size());
    for (std::size_t end = seq.size(); end > 0;) {
        const std::size_t k = std::min(w, end);
        reverseComplement(seq.substr(end - k, k), o);
        o += k;
        end -= k;
        std::memcpy(o, br.data(), br.size());
        o += br.size();
    }
    out.grow(seq.size() + lines * br.size());
}

// Scratch space of one thread, kept from chunk to chunk.
struct Scratch {
    std::string seq;
    std::string qual;
    std::string hits;
    std::vector<NumberMark> marks;
    RecordInfo record;
};

// The identifier: the header up to its first blank.
std::string_view idOf(std::string_view header)
{
    return header.substr(0, std::min(header.find_first_of(" \t"), header.size()));
}

// What the command makes of one record; `number` counts from the chunk's first record.
void putRecord(const Work& w, char mark, std::string_view header, std::size_t lineLength,
               std::size_t number, bool fastq, ChunkResult& r, Scratch& s)
{
    if (w.command == Command::Translate) {
        const std::string_view id = idOf(header);
        const std::size_t rest = header.find_first_not_of(" \t", id.size());
        s.record.hasHeader = true;
        s.record.id.assign(id);
        s.record.description.assign(rest == std::string_view::npos ? std::string_view()
                                                                   : header.substr(rest));
        s.seq.resize(cleanInPlace(true, s.seq.data(), s.seq.size()));
        s.hits.clear();
        appendTranslation(*w.settings, s.record, s.seq, w.lineBreak, s.hits);
        r.text.append(s.hits);
        return;
    }
    if (w.command == Command::Find) {
        s.hits.clear();
        s.marks.clear();
        w.finder->appendHits({idOf(header), true, number}, s.seq, 0, 0, w.lineBreak, s.hits,
                             &s.marks);
        for (const NumberMark& m : s.marks)
            r.marks.push_back({r.text.size() + m.at, m.record});
        r.text.append(s.hits);
        return;
    }
    // The reverse complement goes straight into the lines it is written in, a pass over the
    // sequence fewer.
    const bool revcomp = w.command == Command::Revcomp;
    if (revcomp) {
        workOnAscii(Command::CleanDna, s.seq, s.qual);
        std::reverse(s.qual.begin(), s.qual.end());
    } else {
        workOnAscii(w.command, s.seq, s.qual);
    }
    r.text.append(&mark, 1);
    r.text.append(header);
    putLineBreak(r.text, w.lineBreak);
    if (!fastq) {
        const std::size_t width = sequenceWidth(w.width, w.command, lineLength);
        if (revcomp)
            putReverseComplementWrapped(r.text, s.seq, width, w.lineBreak);
        else
            putWrapped(r.text, s.seq, width, w.lineBreak);
        return;
    }
    if (revcomp) {
        reverseComplement(s.seq, r.text.room(s.seq.size()));
        r.text.grow(s.seq.size());
    } else {
        r.text.append(s.seq);
    }
    putLineBreak(r.text, w.lineBreak);
    r.text.append("+", 1);
    putLineBreak(r.text, w.lineBreak);
    r.text.append(s.qual);
    putLineBreak(r.text, w.lineBreak);
}

// Checking FASTA in ASCII needs no lines: every record is a good one.
void countFastaRecords(std::string_view chunk, ChunkResult& r)
{
    const char* p = chunk.data();
    for (std::size_t i = 0; i < chunk.size();) {
        const void* q = std::memchr(p + i, '>', chunk.size() - i);
        if (q == nullptr)
            return;
        const auto at = static_cast<std::size_t>(static_cast<const char*>(q) - p);
        r.records += at == 0 || p[at - 1] == '\n' ? 1 : 0;
        i = at + 1;
    }
}

bool fastaChunk(const Work& w, std::string_view chunk, ChunkResult& r, Scratch& s)
{
    const char* p = chunk.data();
    const std::size_t n = chunk.size();
    if (!w.write) {
        countFastaRecords(chunk, r);
        return true;
    }
    std::size_t i = 0;
    for (;;) {
        i = skipBreaks(p, i, n);
        if (i == n)
            return true;
        if (p[i] != '>')
            return false; // only the start of a file can hold other text, and it is not taken
        const std::size_t headerStart = i + 1;
        std::size_t lf = lineEndAt(p, headerStart, n);
        const std::size_t headerEnd = contentEnd(p, headerStart, lf);
        i = lf < n ? lf + 1 : n;
        s.seq.clear();
        std::size_t lines = 0;
        std::size_t firstLength = 0;
        while (i < n && p[i] != '>') {
            lf = lineEndAt(p, i, n);
            const std::size_t e = contentEnd(p, i, lf);
            if (e > i) { // a blank line is no sequence line
                if (lines++ == 0)
                    firstLength = e - i;
                if (w.write)
                    s.seq.append(p + i, e - i);
            }
            i = lf < n ? lf + 1 : n;
        }
        s.qual.clear();
        putRecord(w, '>', std::string_view(p + headerStart, headerEnd - headerStart),
                  lines > 1 ? firstLength : 0, r.records, false, r, s);
        ++r.records;
    }
}

// Records of one sequence line and one quality line, which the record reader reads as they
// stand; anything else (lines that wrap, blank lines or blanks inside a record, a '+' line
// that does not repeat the header as it stands, quality bytes outside '!'..'~') is left to the
// record reader, which reads every form and knows what to say. Such a record is read the same
// way by both: its second line cannot start with '+', and its one quality line has as many
// letters as its sequence.
bool fastqChunk(const Work& w, std::string_view chunk, bool controls, ChunkResult& r, Scratch& s)
{
    const char* p = chunk.data();
    const std::size_t n = chunk.size();
    // Without control bytes, a space is the one byte the records' lines may not hold.
    const auto hasSpace = [p](std::size_t from, std::size_t to) {
        return std::memchr(p + from, ' ', to - from) != nullptr;
    };
    std::size_t i = 0;
    for (;;) {
        i = skipBreaks(p, i, n);
        if (i == n)
            return true;
        if (p[i] != '@')
            return false;
        const std::size_t headerStart = i + 1;
        const std::size_t headerLf = lineEndAt(p, headerStart, n);
        if (headerLf == n)
            return false;
        const std::size_t seqStart = headerLf + 1;
        const std::size_t seqLf = lineEndAt(p, seqStart, n);
        if (seqLf == n || seqLf + 1 == n || p[seqLf + 1] != '+' || p[seqStart] == '+')
            return false;
        const std::size_t plusStart = seqLf + 1;
        const std::size_t plusLf = lineEndAt(p, plusStart, n);
        if (plusLf == n)
            return false;
        const std::size_t qualStart = plusLf + 1;
        const std::size_t qualLf = lineEndAt(p, qualStart, n);
        const std::size_t seqEnd = contentEnd(p, seqStart, seqLf);
        const std::size_t qualEnd = contentEnd(p, qualStart, qualLf);
        if (qualEnd - qualStart != seqEnd - seqStart)
            return false;
        const std::string_view seq(p + seqStart, seqEnd - seqStart);
        const std::string_view qual(p + qualStart, qualEnd - qualStart);
        const std::string_view header(p + headerStart,
                                      contentEnd(p, headerStart, headerLf) - headerStart);
        const std::size_t plusEnd = contentEnd(p, plusStart, plusLf);
        const bool bare = plusEnd - plusStart == 1;
        if (!bare && std::string_view(p + plusStart + 1, plusEnd - plusStart - 1) != header)
            return false;
        if (controls ? seqio::hasBlank(seq) || !seqio::isQualityText(qual)
            : bare   ? hasSpace(seqStart, qualEnd) // the '+' line holds none
                     : hasSpace(seqStart, seqEnd) || hasSpace(qualStart, qualEnd))
            return false;
        i = qualLf < n ? qualLf + 1 : n;
        if (w.write) {
            s.seq.assign(seq);
            s.qual.assign(qual);
            putRecord(w, '@', header, 0, r.records, true, r, s);
        }
        ++r.records;
    }
}

void workOnChunk(const Work& w, seqio::FileFormat format, std::string_view chunk, ChunkResult& r)
{
    thread_local Scratch scratch;
    r.taken = false;
    r.records = 0;
    r.text.clear();
    r.marks.clear();
    const bool fasta = format == seqio::FileFormat::Fasta;
    // FASTQ's records are checked for control bytes in the same pass.
    const seqio::ByteKinds kinds =
        fasta ? seqio::ByteKinds{!seqio::isAsciiBytes(chunk), false} : seqio::byteKindsOf(chunk);
    if (kinds.nonAscii || !crOnlyBeforeLf(chunk))
        return;
    if (w.write)
        r.text.room(outputRoom(chunk.size()));
    r.taken =
        fasta ? fastaChunk(w, chunk, r, scratch) : fastqChunk(w, chunk, kinds.controls, r, scratch);
}

// Whether the line that ends just before `at` (at a record's first byte) closes a FASTQ
// record: the line before it must be the '+' line.
bool closesFastqRecord(const char* p, std::size_t at)
{
    // p[at - 1] is the LF of the quality line.
    const void* q = at >= 2 ? ::memrchr(p, '\n', at - 1) : nullptr;
    if (q == nullptr)
        return false;
    const auto qualLf = static_cast<std::size_t>(static_cast<const char*>(q) - p);
    const void* q2 = qualLf > 0 ? ::memrchr(p, '\n', qualLf) : nullptr;
    const std::size_t plusStart =
        q2 != nullptr ? static_cast<std::size_t>(static_cast<const char*>(q2) - p) + 1 : 0;
    return p[plusStart] == '+';
}

// The first byte of the last record that starts after the first byte of s, or 0. For FASTQ
// this is a guess, which a record whose quality wraps can fool: a quality line that starts with
// '@' two lines after one that starts with '+' looks like a record's start. Wrong guesses are
// safe. The first chunk starts at the input's start, and a chunk that is taken holds nothing
// but records fastqChunk() reads, each exactly as the record reader would, up to its end: so
// the next chunk starts at a record's start too. A chunk cut inside a record holds that
// record's first lines only, and fastqChunk() reads no such part as a record (a wrapped
// sequence puts a line that is not the '+' line second, a wrapped quality's first line is
// shorter than the sequence); so that chunk is not taken, and the record reader goes on from
// its start, which is a record's start.
std::size_t lastRecordStart(std::string_view s, seqio::FileFormat format)
{
    const char* p = s.data();
    const char mark = format == seqio::FileFormat::Fasta ? '>' : '@';
    std::size_t end = s.size();
    while (end > 1) {
        const void* q = ::memrchr(p + 1, mark, end - 1);
        if (q == nullptr)
            return 0;
        const auto at = static_cast<std::size_t>(static_cast<const char*>(q) - p);
        if (p[at - 1] == '\n' && (format == seqio::FileFormat::Fasta || closesFastqRecord(p, at)))
            return at;
        end = at;
    }
    return 0;
}

// Reads an input in chunks of whole records, each read into its chunk's own buffer, so only the
// start of a record cut by a chunk's end is copied, to the next chunk.
class ChunkReader {
public:
    explicit ChunkReader(seqio::ByteSource& input) : input_(input) {}

    // Looks at the start of the input; false when the pipeline does not take it.
    bool start()
    {
        while (!eof_ && carry_.size() < chunkBytes)
            readInto(carry_, chunkBytes - carry_.size());
        const std::string_view head = carry_.view();
        std::size_t i = 0;
        while (i < head.size() && (head[i] == '\n' || head[i] == '\r'))
            ++i;
        if (i == head.size() && eof_) {
            empty_ = true;
            return true;
        }
        if (i == head.size() || (head[i] != '>' && head[i] != '@'))
            return false; // plain text, a byte-order mark, or a long run of blank lines
        format_ = head[i] == '>' ? seqio::FileFormat::Fasta : seqio::FileFormat::Fastq;
        return true;
    }

    seqio::FileFormat format() const { return format_; }

    // The next chunk; false at the end of the input, or when the next record does not fit a
    // chunk (then stuck(), and the chunk's bytes are kept for the handover).
    bool next(Chunk& c)
    {
        if (empty_)
            return false;
        c.bytes.clear();
        c.bytes.append(carry_.view());
        carry_.clear();
        std::size_t cut = 0;
        for (std::size_t size = chunkBytes;; size *= 2) {
            while (!eof_ && c.bytes.size() < size)
                readInto(c.bytes, size - c.bytes.size());
            cut = eof_ ? c.bytes.size() : lastRecordStart(c.bytes.view(), format_);
            if (cut > 0 || c.bytes.size() == 0)
                break;
            if (size >= largestChunkBytes) {
                stuck_ = true;
                carry_.append(c.bytes.view());
                return false;
            }
        }
        const std::string_view head = c.bytes.view();
        if (head.empty())
            return false;
        carry_.append(head.substr(cut));
        c.bytes.resize(cut);
        c.records = c.bytes.view();
        c.offset = offset_;
        offset_ += cut;
        return true;
    }

    bool stuck() const { return stuck_; }

    // The input from `offset` on goes to the record reader: `before` holds the bytes of the
    // chunks from there that were handed out, and what was read after them follows.
    ChunkHandover handover(unsigned long long offset, std::string before, std::size_t records)
    {
        ChunkHandover h;
        h.offset = offset;
        h.records = records;
        h.pending = std::move(before);
        h.pending.append(carry_.data(), carry_.size());
        carry_.clear();
        return h;
    }
    // The same from the first byte not handed out.
    ChunkHandover handover(std::size_t records) { return handover(offset_, {}, records); }

private:
    void readInto(Bytes& b, std::size_t want)
    {
        const std::size_t got = input_.read(b.room(want), want);
        if (got == 0)
            eof_ = true;
        b.grow(got);
    }

    seqio::ByteSource& input_;
    Bytes carry_;
    unsigned long long offset_ = 0; // of the first byte not handed out
    bool eof_ = false;
    bool empty_ = false;
    bool stuck_ = false;
    seqio::FileFormat format_ = seqio::FileFormat::Fasta;
};

struct Slot {
    Chunk chunk;
    ChunkResult result;
    std::size_t index = 0; // in input order
    bool done = false;     // worked on, and written when it was its turn
    std::exception_ptr failure;
};

// Threads that work on slots for as long as one input is read. Each writes its own result
// when every slot before it has been written, so the thread that reads does nothing else and
// writing overlaps the work on later chunks. After a slot that is not taken or fails, no
// later slot is written.
class Workers {
public:
    // `before`: the records written before the first slot.
    Workers(unsigned count, std::function<void(Slot&)> work, Output* out, std::size_t before)
        : work_(std::move(work)), out_(out), positioned_(out != nullptr && out->canWriteAt()),
          written_(before)
    {
        for (unsigned i = 0; i < count; ++i)
            threads_.emplace_back([this] { loop(); });
    }
    ~Workers()
    {
        {
            const std::lock_guard lock(mutex_);
            stop_ = true;
        }
        changed_.notify_all();
        for (std::thread& t : threads_)
            t.join();
    }
    Workers(const Workers&) = delete;
    Workers& operator=(const Workers&) = delete;

    void start(Slot& s)
    {
        {
            const std::lock_guard lock(mutex_);
            s.done = false;
            s.failure = nullptr;
            queue_.push_back(&s);
        }
        changed_.notify_all();
    }

    // Waits for the slot; rethrows what its work threw.
    // Waits for the slot; rethrows what its work threw. While it waits, this thread works on
    // slots no worker has taken yet, so a run of N threads needs only N - 1 workers.
    void wait(Slot& s)
    {
        std::unique_lock lock(mutex_);
        for (;;) {
            if (s.done) {
                if (s.failure)
                    std::rethrow_exception(s.failure);
                return;
            }
            if (!queue_.empty()) {
                Slot* next = queue_.front();
                queue_.pop_front();
                lock.unlock();
                run(next);
                lock.lock();
                continue;
            }
            changed_.wait(lock, [this, &s] { return s.done || !queue_.empty(); });
        }
    }

private:
    void loop()
    {
        for (;;) {
            Slot* s = nullptr;
            {
                std::unique_lock lock(mutex_);
                changed_.wait(lock, [this] { return stop_ || !queue_.empty(); });
                if (stop_)
                    return;
                s = queue_.front();
                queue_.pop_front();
            }
            run(s);
        }
    }

    // Works on a slot and writes it in its turn.
    void run(Slot* s)
    {
        std::exception_ptr failure;
        try {
            work_(*s);
        } catch (...) {
            failure = std::current_exception();
        }
        bool write = false;
        bool passed = false; // the turn went on before the bytes were written
        std::uint64_t place = 0;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [this, s] { return stop_ || nextWrite_ == s->index; });
            if (stop_)
                return;
            write = !halted_ && !failure && s->result.taken && out_ != nullptr;
            halted_ = halted_ || !write;
            if (write && positioned_ && s->result.marks.empty()) {
                // A file: the bytes get their place now and are written beside the next
                // thread's.
                try {
                    place = out_->claim(s->result.text.size());
                } catch (...) {
                    failure = std::current_exception();
                    write = false;
                    halted_ = true;
                }
                passed = true;
                written_ += s->result.records;
                ++nextWrite_;
            }
        }
        if (passed)
            changed_.notify_all();
        if (write) {
            try {
                if (passed)
                    out_->writeAt(place, s->result.text.view());
                else
                    writeResult(*out_, s->result, written_);
            } catch (...) {
                failure = std::current_exception();
            }
        }
        {
            const std::lock_guard lock(mutex_);
            halted_ = halted_ || failure != nullptr;
            s->failure = failure;
            s->done = true;
            if (!passed) {
                written_ += s->result.records;
                ++nextWrite_;
            }
        }
        changed_.notify_all();
    }

    std::function<void(Slot&)> work_;
    Output* out_;
    bool positioned_;
    std::size_t written_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Slot*> queue_;
    std::size_t nextWrite_ = 0;
    bool halted_ = false;
    bool stop_ = false;
    std::vector<std::thread> threads_;
};

// `numberBase`: the records of earlier inputs, for record numbers in the output.
std::optional<ChunkHandover> pipeline(const Work& w, unsigned threads, Output* out,
                                      seqio::ByteSource& input, std::size_t numberBase,
                                      std::size_t& records)
{
    ChunkReader reader(input);
    if (!reader.start())
        return reader.handover(records);
    const seqio::FileFormat format = reader.format();

    if (threads <= 1) {
        Chunk c;
        ChunkResult r;
        while (reader.next(c)) {
            workOnChunk(w, format, c.records, r);
            if (!r.taken)
                return reader.handover(c.offset, std::string(c.records), records);
            if (out != nullptr)
                writeResult(*out, r, numberBase + records);
            records += r.records;
        }
        if (reader.stuck())
            return reader.handover(records);
        return std::nullopt;
    }

    // Slots are made as needed and used again, chunk and output buffer alike, so after the
    // first few chunks nothing is allocated; they outlive the workers.
    std::vector<std::unique_ptr<Slot>> slots;
    std::vector<Slot*> free;
    std::deque<Slot*> inFlight;
    Workers workers(
        threads - 1, [&w, format](Slot& s) { workOnChunk(w, format, s.chunk.records, s.result); },
        out, numberBase + records);
    std::size_t sent = 0;
    // Waits for the oldest slot. When it was not taken, it and every slot after it, and `read`
    // (a chunk read but not sent, or null), go to the record reader.
    std::optional<ChunkHandover> handover;
    const auto finishOldest = [&](const Slot* read) {
        Slot* f = inFlight.front();
        inFlight.pop_front();
        workers.wait(*f);
        if (f->result.taken) {
            records += f->result.records;
            free.push_back(f);
            return true;
        }
        std::string before(f->chunk.records);
        for (Slot* later : inFlight) {
            workers.wait(*later);
            before.append(later->chunk.records);
        }
        inFlight.clear();
        if (read != nullptr)
            before.append(read->chunk.records);
        handover = reader.handover(f->chunk.offset, std::move(before), records);
        return false;
    };
    for (;;) {
        if (free.empty()) {
            slots.push_back(std::make_unique<Slot>());
            // Made here, not on the worker: this thread's heap is the one given huge pages.
            slots.back()->result.text.room(outputRoom(chunkBytes));
            free.push_back(slots.back().get());
        }
        Slot* s = free.back();
        free.pop_back();
        const bool more = reader.next(s->chunk);
        // Two chunks per thread in flight: one worked on, one waiting for its turn to write.
        while (!inFlight.empty() && (inFlight.size() >= 2 * threads || !more)) {
            if (!finishOldest(more ? s : nullptr))
                return handover;
        }
        if (!more)
            break;
        s->index = sent++;
        inFlight.push_back(s);
        workers.start(*s);
    }
    if (reader.stuck())
        return reader.handover(records);
    return std::nullopt;
}

} // namespace

bool worksInChunks(Command command)
{
    return writesRecords(command) || command == Command::Find || command == Command::Translate;
}

bool writesRecords(Command command)
{
    switch (command) {
    case Command::CleanDna:
    case Command::CleanProtein:
    case Command::Complement:
    case Command::Reverse:
    case Command::Revcomp:
    case Command::TToU:
    case Command::UToT:
    case Command::Upper:
    case Command::Lower:
    case Command::InvertCase:
        return true;
    default:
        return false;
    }
}

std::optional<ChunkHandover> runInChunks(const Settings& settings, const Finder* finder,
                                         Output& out, seqio::ByteSource& input,
                                         std::size_t numberBase, std::size_t& records)
{
    const Work w{settings.command, settings.width, out.lineBreakText(), true, finder, &settings};
    return pipeline(w, settings.threads, &out, input, numberBase, records);
}

std::optional<ChunkHandover> checkInChunks(seqio::ByteSource& input)
{
    std::size_t records = 0;
    const Work w{Command::Complement, std::nullopt, "\n", false};
    return pipeline(w, 1, nullptr, input, 0, records);
}

} // namespace helixor::cli
