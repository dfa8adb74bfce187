#include "cli/runner.h"

#include "cli/chunkpipeline.h"
#include "cli/longrecord.h"
#include "cli/utf.h"
#include "seqio/recordreader.h"
#include "seqio/utf8check.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <string_view>
#include <utility>

namespace helixor::cli {
namespace {

// Sequence bytes per stretch of a long record, and per batch of work handed to a thread:
// large enough that the per-batch costs vanish, small enough that everything in flight
// stays a few tens of megabytes.
constexpr std::size_t stretchBytes = std::size_t{1} << 20;
constexpr std::size_t batchBytes = std::size_t{1} << 20;
constexpr std::size_t batchJobs = 4096;
// The laid-out view goes out this many blocks of 60 bases at a time.
constexpr std::size_t viewBlocks = 512;
// Bases translated at a time, whole codons.
constexpr std::size_t translateStretchBases = std::size_t{3} << 20;

std::optional<UnitFunction> unitFunction(Command command)
{
    switch (command) {
    case Command::Complement:
        return UnitFunction::Complement;
    case Command::TToU:
        return UnitFunction::TToU;
    case Command::UToT:
        return UnitFunction::UToT;
    case Command::Upper:
        return UnitFunction::Upper;
    case Command::Lower:
        return UnitFunction::Lower;
    case Command::InvertCase:
        return UnitFunction::InvertCase;
    default:
        return std::nullopt;
    }
}

void add(PrimerStats& sum, const PrimerStats& part)
{
    sum.length += part.length;
    sum.a += part.a;
    sum.c += part.c;
    sum.g += part.g;
    sum.t += part.t;
    sum.gc += part.gc;
    sum.tm += part.tm; // whole numbers of degrees: the sum is exact
}

// Keeps the positions the clean-up keeps, in the sequence and in its quality alike.
void cleanWithQuality(bool dna, std::string& seq, std::string& qual)
{
    if (qual.empty()) {
        if (seqio::isAsciiBytes(seq))
            seq.resize(cleanInPlace(dna, seq.data(), seq.size()));
        else
            seq = cleanText(dna, seq);
        return;
    }
    // Most reads lose nothing, which the vector filter tells on a copy of a block at a time;
    // only a read that loses something needs the pass position by position.
    bool losesNothing = true;
    char block[4096];
    for (std::size_t i = 0; i < seq.size() && losesNothing; i += sizeof block) {
        const std::size_t n = std::min(sizeof block, seq.size() - i);
        std::memcpy(block, seq.data() + i, n);
        losesNothing = cleanInPlace(dna, block, n) == n;
    }
    if (losesNothing)
        return;
    // The reader made the quality as long as the sequence in bytes; only ASCII is ever kept.
    std::size_t k = 0;
    for (std::size_t i = 0; i < seq.size(); ++i) {
        const bool keep = dna ? keptByCleanDna(seq[i]) : keptByCleanProtein(seq[i]);
        seq[k] = seq[i];
        qual[k] = qual[i];
        k += keep ? 1 : 0;
    }
    seq.resize(k);
    qual.resize(k);
}

std::string utf8Of(std::u16string_view text, std::string_view lineBreak)
{
    // The library's texts break lines with CR LF.
    std::string out;
    const std::string bytes = toUtf8(text);
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
            out += lineBreak;
            ++i;
        } else if (bytes[i] == '\n') {
            out += lineBreak;
        } else {
            out += bytes[i];
        }
    }
    return out;
}

} // namespace

void workOnAscii(Command command, std::string& seq, std::string& qual)
{
    if (const auto f = unitFunction(command)) {
        applyUnits(*f, seq.data(), seq.size(), seq.data());
        return;
    }
    switch (command) {
    case Command::CleanDna:
    case Command::CleanProtein:
        cleanWithQuality(command == Command::CleanDna, seq, qual);
        return;
    case Command::Reverse:
        std::reverse(seq.begin(), seq.end());
        std::reverse(qual.begin(), qual.end());
        return;
    case Command::Revcomp:
        cleanWithQuality(true, seq, qual);
        reverseComplementInPlace(seq.data(), seq.size());
        std::reverse(qual.begin(), qual.end());
        return;
    default:
        return;
    }
}

bool workOnRecord(Command command, std::string& seq, std::string& qual)
{
    if (!seqio::isAsciiBytes(seq)) {
        if (const auto f = unitFunction(command)) {
            seq = applyText(*f, seq);
            return false;
        }
        if (command == Command::Reverse) {
            seq = reverseUtf8(seq);
            std::reverse(qual.begin(), qual.end());
            return false;
        }
        cleanWithQuality(command != Command::CleanProtein, seq, qual);
    }
    workOnAscii(command, seq, qual);
    return true;
}

bool keepsLength(Command command)
{
    return unitFunction(command).has_value() || command == Command::Reverse;
}

bool needsWholeRecord(Command command)
{
    return command == Command::Reverse || command == Command::Revcomp ||
           command == Command::Translate || command == Command::View;
}

Runner::Runner(Settings settings, Output& out) : settings_(std::move(settings)), out_(out)
{
    if (settings_.command == Command::Find) {
        finder_.emplace(settings_.pattern, settings_.bothStrands, settings_.degenerate,
                        settings_.findFormat);
    }
}

Runner::~Runner()
{
    discard();
}

void Runner::check(seqio::ByteSource& input)
{
    std::optional<ChunkHandover> rest = checkInChunks(input);
    if (!rest)
        return;
    seqio::RecordReader reader(input);
    reader.resume(std::move(rest->pending), rest->offset, rest->records);
    reader.setStretchSize(stretchBytes);
    seqio::RecordStretch r;
    while (reader.next(r)) {
        while (!r.last)
            reader.more(r);
    }
}

void Runner::run(seqio::ByteSource& input)
{
    seqio::RecordReader reader(input);
    if (worksInChunks(settings_.command)) {
        std::size_t records = 0;
        std::optional<ChunkHandover> rest =
            runInChunks(settings_, finder_ ? &*finder_ : nullptr, out_, input, records_, records);
        records_ += records;
        if (!rest)
            return;
        reader.resume(std::move(rest->pending), rest->offset, rest->records);
    }
    const bool whole =
        needsWholeRecord(settings_.command) && !LongRecord::handles(settings_.command);
    reader.setStretchSize(whole ? std::numeric_limits<std::size_t>::max() : stretchBytes);
    const std::size_t keep =
        settings_.command == Command::Find && finder_->length() > 0 ? finder_->length() - 1 : 0;
    seqio::RecordStretch r;
    while (reader.next(r)) {
        auto info = std::make_shared<RecordInfo>();
        info->number = ++records_;
        info->hasHeader = r.hasHeader;
        info->fastq = reader.format() == seqio::FileFormat::Fastq;
        info->header = std::move(r.header);
        info->id = std::move(r.id);
        info->description = std::move(r.description);
        if (!r.last && LongRecord::handles(settings_.command)) {
            drain(); // the records before it go out first
            LongRecord(settings_, out_).run(input, reader, r, *info);
            continue;
        }
        std::string tail;      // the end of the previous stretch, for hits across stretches
        std::size_t units = 0; // of the record's sequence before this stretch
        for (;;) {
            const std::size_t nextOffset = r.offset + r.sequence.size();
            Job job;
            job.record = info;
            job.first = r.first;
            job.last = r.last;
            job.offset = r.offset;
            if (r.lineLengthKnown)
                job.lineLength = r.lineLength;
            if (keep > 0) {
                // Find reports positions as the editor counts them, in UTF-16 units.
                const std::size_t here = seqio::utf16Length(r.sequence);
                job.offset = units - seqio::utf16Length(tail);
                units += here;
            }
            if (keep > 0 && !tail.empty()) {
                job.seq = tail;
                job.seq += r.sequence;
                job.context = tail.size();
            } else {
                // The next record is likely as long: one allocation of that size, not a
                // string growing in steps.
                const std::size_t size = r.sequence.size();
                job.seq = std::move(r.sequence);
                r.sequence = std::string();
                r.sequence.reserve(std::min(size, stretchBytes));
            }
            const std::size_t qualSize = r.quality.size();
            job.qual = std::move(r.quality);
            r.quality = std::string();
            r.quality.reserve(qualSize);
            if (keep > 0 && !job.last) {
                const std::string_view s = job.seq;
                std::size_t from = s.size() - std::min(keep, s.size());
                while (from > 0 && (static_cast<unsigned char>(s[from]) & 0xC0) == 0x80)
                    --from; // whole characters only
                tail.assign(s.substr(from));
            }
            const bool last = job.last;
            submit(std::move(job));
            if (last)
                break;
            r.sequence.clear();
            r.offset = nextOffset;
            reader.more(r);
        }
    }
    sendBatch();
}

void Runner::submit(Job job)
{
    batchBytes_ += job.seq.size() + job.qual.size() + 64;
    batch_.push_back(std::move(job));
    if (batchBytes_ >= batchBytes || batch_.size() >= batchJobs)
        sendBatch();
}

void Runner::sendBatch()
{
    if (batch_.empty())
        return;
    std::vector<Job> jobs = std::move(batch_);
    batch_.clear();
    batchBytes_ = 0;
    // A long record's translation, alone in its batch, gains nothing from another thread and
    // would be held whole there; in turn it goes out as it is made.
    const bool inTurn =
        settings_.threads <= 1 || (settings_.command == Command::Translate && jobs.size() == 1 &&
                                   jobs.front().seq.size() >= batchBytes);
    if (inTurn) {
        while (!pending_.empty()) {
            std::vector<Job> done = pending_.front().get();
            pending_.pop_front();
            for (Job& job : done)
                write(job);
        }
        for (Job& job : jobs) {
            job.inTurn = true;
            work(job);
            write(job);
        }
        return;
    }
    while (pending_.size() > settings_.threads) {
        std::vector<Job> done = pending_.front().get();
        pending_.pop_front();
        for (Job& job : done)
            write(job);
    }
    pending_.push_back(std::async(std::launch::async, [this, jobs = std::move(jobs)]() mutable {
        for (Job& job : jobs)
            work(job);
        return std::move(jobs);
    }));
}

void Runner::drain()
{
    sendBatch();
    while (!pending_.empty()) {
        std::vector<Job> done = pending_.front().get();
        pending_.pop_front();
        for (Job& job : done)
            write(job);
    }
}

void Runner::discard()
{
    batch_.clear();
    batchBytes_ = 0;
    for (auto& f : pending_) {
        try {
            f.get();
        } catch (...) {
        }
    }
    pending_.clear();
}

void Runner::work(Job& job) const
{
    std::string& seq = job.seq;
    const Command command = settings_.command;
    if (writesRecords(command)) {
        job.ascii = workOnRecord(command, seq, job.qual);
        return;
    }
    switch (command) {
    case Command::Translate:
        translate(job);
        return;
    case Command::View: {
        cleanWithQuality(true, seq, job.qual);
        std::u16string dna(seq.begin(), seq.end());
        seq.clear();
        seq.shrink_to_fit();
        const std::string_view br = out_.lineBreakText();
        layOutTranslationText(
            dna, settings_.display, settings_.viewFrame, viewBlocks,
            [&job, br](std::u16string_view text) { job.text += utf8Of(text, br); });
        return;
    }
    case Command::Primer:
        job.stats = primerStatsOf(seq);
        return;
    case Command::Find:
        findHits(job);
        return;
    default:
        return;
    }
}

void Runner::translate(Job& job) const
{
    job.qual.clear();
    cleanWithQuality(true, job.seq, job.qual);
    // A job worked on in turn can send its text out as it is made, a stretch at a time,
    // without changing what is written or its order. Other threads' text is held until its
    // turn.
    std::string& text = job.text;
    const std::function<void()> spill = [this, &text] {
        if (text.size() >= stretchBytes) {
            out_.bytes(text);
            text.clear();
        }
    };
    appendTranslation(settings_, *job.record, job.seq, out_.lineBreakText(), job.text,
                      job.inTurn ? &spill : nullptr);
}

void appendTranslation(const Settings& settings, const RecordInfo& rec, std::string& dna,
                       std::string_view br, std::string& text, const std::function<void()>* spill)
{
    const std::size_t width = settings.width.value_or(60);
    if (spill == nullptr) {
        // Sized once for all frames: growing a text of a hundred megabytes in steps copies it
        // over and over and holds two copies at each step.
        std::size_t total = 0;
        for (const int frame : settings.frames) {
            const auto start = static_cast<std::size_t>(frame < 0 ? -frame - 1 : frame - 1);
            const std::size_t residues = dna.size() > start ? (dna.size() - start) / 3 : 0;
            const std::size_t w = width == 0 ? std::max<std::size_t>(residues, 1) : width;
            total += 16 + rec.id.size() + rec.description.size() + br.size() + residues +
                     (residues + w - 1) / w * br.size();
        }
        text.reserve(text.size() + total);
    }
    bool reversed = false;
    for (const int frame : settings.frames) {
        if ((frame < 0) != reversed) {
            // Negative frames read the reverse complement; forward frames come first.
            reverseComplementInPlace(dna.data(), dna.size());
            reversed = !reversed;
        }
        text += frameHeader(rec, frame);
        text += br;
        const auto start = static_cast<std::size_t>(frame < 0 ? -frame - 1 : frame - 1);
        const std::size_t residues = dna.size() > start ? (dna.size() - start) / 3 : 0;
        const std::size_t w = width == 0 ? std::max<std::size_t>(residues, 1) : width;
        // Translated a stretch of whole codons at a time, so no protein of the whole record
        // is held beside the text.
        std::size_t column = 0;
        for (std::size_t at = start; at + 3 <= dna.size(); at += translateStretchBases) {
            const std::string protein =
                translateFrame(std::string_view(dna).substr(at, translateStretchBases), 0,
                               *settings.table, settings.stopSymbol, settings.resolveAmbiguous);
            std::string_view rest = protein;
            while (!rest.empty()) {
                const std::size_t n = std::min(w - column, rest.size());
                text.append(rest.substr(0, n));
                rest.remove_prefix(n);
                column += n;
                if (column == w) {
                    text += br;
                    column = 0;
                }
            }
            if (spill != nullptr)
                (*spill)();
        }
        if (column > 0)
            text += br;
    }
}

void Runner::findHits(Job& job) const
{
    const RecordInfo& rec = *job.record;
    finder_->appendHits({rec.id, rec.hasHeader, rec.number}, job.seq, job.offset, job.context,
                        out_.lineBreakText(), job.text);
}

void Runner::write(Job& job)
{
    const RecordInfo& rec = *job.record;
    switch (settings_.command) {
    case Command::View:
        if (rec.hasHeader) {
            out_.bytes(">");
            out_.bytes(rec.header);
            out_.lineBreak();
        }
        out_.bytes(job.text);
        return;
    case Command::Translate:
    case Command::Find:
        out_.bytes(job.text);
        return;
    case Command::Primer:
        if (job.first) {
            stats_ = PrimerStats{};
            if (rec.hasHeader) {
                out_.bytes(">");
                out_.bytes(rec.header);
                out_.lineBreak();
            }
        }
        add(stats_, job.stats);
        if (job.last && stats_.length > 0) { // nothing to report otherwise, as in the program
            out_.bytes(
                utf8Of(primerReport(stats_, settings_.decimalSeparator), out_.lineBreakText()));
            out_.lineBreak();
        }
        return;
    default:
        break;
    }
    if (rec.fastq) {
        // FASTQ comes whole and is never wrapped.
        out_.bytes("@");
        out_.bytes(rec.header);
        out_.lineBreak();
        out_.bytes(job.seq);
        out_.lineBreak();
        out_.bytes("+");
        out_.lineBreak();
        out_.bytes(job.qual);
        out_.lineBreak();
        return;
    }
    if (job.first) {
        column_ = 0;
        if (rec.hasHeader) {
            out_.bytes(">");
            out_.bytes(rec.header);
            out_.lineBreak();
        }
    }
    // While the first line goes on, nothing written so far can need a break: the width, once
    // known, is at least that line's length, or 0. The line goes out as one with its column
    // counted, and the stretch that tells the width goes on from that column.
    const std::size_t width =
        sequenceWidth(settings_.width, settings_.command, job.lineLength.value_or(0));
    out_.wrapped(job.seq, width, column_, job.ascii);
    if (job.last)
        out_.endWrapped(column_);
}

} // namespace helixor::cli
