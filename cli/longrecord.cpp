#include "cli/longrecord.h"

#include "cli/bytefunctions.h"
#include "seqio/rangereader.h"
#include "seqio/utf8check.h"
#include "sequence/geneticcodes.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <utility>

namespace helixor::cli {
namespace {

// The reader's stretches are at most this long, the runner's stretch size and up to three
// bytes more to end a character; a block held from a pipe is given this room once, so that it
// never grows by copying.
constexpr std::size_t heldBlockBytes = (std::size_t{1} << 20) + 3;
// Bases translated at a time, whole codons.
constexpr std::size_t translateBases = std::size_t{3} << 20;

bool isContinuation(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// The DNA clean-up in place. It keeps ASCII letters only, so text that is not ASCII needs no
// widening: its characters' bytes all go.
void cleanDnaInPlace(std::string& s)
{
    if (seqio::isAsciiBytes(s)) {
        s.resize(cleanInPlace(true, s.data(), s.size()));
        return;
    }
    std::size_t k = 0;
    for (const char c : s) {
        s[k] = c;
        k += keptByCleanDna(c) ? 1 : 0;
    }
    s.resize(k);
}

// One frame's translation written as its bases come, in pieces of any length: the 0 to 2
// bases that end a piece wait for the next one.
class FrameWriter {
public:
    FrameWriter(Output& out, const Settings& settings, std::size_t skip)
        : out_(out), settings_(settings), skip_(skip), width_(settings.width.value_or(60))
    {
    }

    void feed(std::string_view bases)
    {
        const std::size_t drop = std::min(skip_, bases.size());
        bases.remove_prefix(drop);
        skip_ -= drop;
        if (!carry_.empty()) {
            const std::size_t take = std::min(3 - carry_.size(), bases.size());
            carry_.append(bases.substr(0, take));
            bases.remove_prefix(take);
            if (carry_.size() < 3)
                return;
            put(carry_);
            carry_.clear();
        }
        const std::size_t whole = bases.size() / 3 * 3;
        for (std::size_t at = 0; at < whole; at += translateBases)
            put(bases.substr(at, std::min(translateBases, whole - at)));
        carry_.assign(bases.substr(whole));
    }

    void finish() { out_.endWrapped(column_); }

private:
    void put(std::string_view codons)
    {
        const std::string protein = translateFrame(
            codons, 0, *settings_.table, settings_.stopSymbol, settings_.resolveAmbiguous);
        out_.wrapped(protein, width_, column_, true);
    }

    Output& out_;
    const Settings& settings_;
    std::size_t skip_;
    std::size_t width_;
    std::size_t column_ = 0;
    std::string carry_;
};

} // namespace

std::string frameHeader(const RecordInfo& record, int frame)
{
    std::string h = ">";
    if (record.hasHeader) {
        h += record.id;
        h += '_';
    }
    h += "frame=";
    h += std::to_string(frame);
    if (record.hasHeader && !record.description.empty()) {
        h += ' ';
        h += record.description;
    }
    return h;
}

void reverseUtf8InPlace(char* p, std::size_t n)
{
    // Reversed byte by byte, a character's bytes stand in reverse order, its first byte last:
    // put each such run back.
    std::reverse(p, p + n);
    for (std::size_t i = 0; i < n; ++i) {
        if (!isContinuation(p[i]))
            continue;
        std::size_t j = i;
        while (j + 1 < n && isContinuation(p[j]))
            ++j;
        std::reverse(p + i, p + j + 1);
        i = j;
    }
}

LongRecord::LongRecord(const Settings& settings, Output& out) : settings_(settings), out_(out) {}

bool LongRecord::handles(Command command)
{
    return command == Command::Reverse || command == Command::Revcomp ||
           command == Command::Translate;
}

void LongRecord::run(seqio::ByteSource& input, seqio::RecordReader& reader, seqio::RecordStretch& r,
                     const RecordInfo& record)
{
    record_ = &record;
    const bool translating = settings_.command == Command::Translate;
    // A forward first frame is translated as the record is read. A file that can be read by
    // offset is read again for the rest; anything else is held, once.
    const bool streamFirst = translating && settings_.frames.front() > 0;
    const bool hold = !input.seekable() && !(streamFirst && settings_.frames.size() == 1);
    const bool clean = settings_.command != Command::Reverse && (hold || streamFirst);
    std::optional<FrameWriter> first;
    if (streamFirst) {
        out_.bytes(frameHeader(record, settings_.frames.front()));
        out_.lineBreak();
        first.emplace(out_, settings_, static_cast<std::size_t>(settings_.frames.front() - 1));
    }
    std::vector<std::string> held;
    for (;;) {
        if (clean)
            cleanDnaInPlace(r.sequence);
        if (first)
            first->feed(r.sequence);
        if (hold) {
            held.push_back(std::move(r.sequence));
            r.sequence = std::string();
            r.sequence.reserve(heldBlockBytes);
        }
        if (r.last)
            break;
        reader.more(r);
    }
    if (first)
        first->finish();
    const unsigned long long begin = reader.sequenceStart();
    const unsigned long long end = reader.position();
    if (translating)
        translate(input, begin, end, held, streamFirst ? 1 : 0);
    else
        reverse(input, begin, end, held, record, r.lineLength); // told by the last stretch
}

void LongRecord::reverse(const seqio::ByteSource& input, unsigned long long begin,
                         unsigned long long end, std::vector<std::string>& held,
                         const RecordInfo& record, std::size_t lineLength)
{
    const bool revcomp = settings_.command == Command::Revcomp;
    const bool fromFile = input.seekable();
    if (record.hasHeader) {
        out_.bytes(">");
        out_.bytes(record.header);
        out_.lineBreak();
    }
    const std::size_t width = sequenceWidth(settings_.width, settings_.command, lineLength);
    std::size_t column = 0;
    const auto put = [&](std::string& block) {
        bool ascii = true;
        if (revcomp) {
            if (fromFile)
                cleanDnaInPlace(block); // held blocks were cleaned as they came
            reverseComplementInPlace(block.data(), block.size());
        } else {
            ascii = seqio::isAsciiBytes(block);
            if (ascii)
                std::reverse(block.begin(), block.end());
            else
                reverseUtf8InPlace(block.data(), block.size());
        }
        out_.wrapped(block, width, column, ascii);
    };
    if (fromFile) {
        seqio::RangeReader blocks(input, begin, end, seqio::RangeReader::Direction::Backward);
        std::string block;
        while (blocks.next(block))
            put(block);
    } else {
        for (std::size_t i = held.size(); i > 0; --i) {
            put(held[i - 1]);
            held[i - 1] = std::string(); // what is written is given back
        }
    }
    out_.endWrapped(column);
}

void LongRecord::translate(const seqio::ByteSource& input, unsigned long long begin,
                           unsigned long long end, std::vector<std::string>& held, std::size_t from)
{
    bool heldReversed = false;
    for (std::size_t i = from; i < settings_.frames.size(); ++i) {
        const int frame = settings_.frames[i];
        out_.bytes(frameHeader(*record_, frame));
        out_.lineBreak();
        FrameWriter writer(out_, settings_, static_cast<std::size_t>(std::abs(frame) - 1));
        if (input.seekable()) {
            // Negative frames read the reverse complement: the record from its end.
            seqio::RangeReader blocks(input, begin, end,
                                      frame < 0 ? seqio::RangeReader::Direction::Backward
                                                : seqio::RangeReader::Direction::Forward);
            std::string block;
            while (blocks.next(block)) {
                cleanDnaInPlace(block);
                if (frame < 0)
                    reverseComplementInPlace(block.data(), block.size());
                writer.feed(block);
            }
        } else {
            if ((frame < 0) != heldReversed) {
                // The held record turned into its reverse complement in place, block order
                // included.
                for (std::string& b : held)
                    reverseComplementInPlace(b.data(), b.size());
                std::reverse(held.begin(), held.end());
                heldReversed = !heldReversed;
            }
            for (const std::string& b : held)
                writer.feed(b);
        }
        writer.finish();
    }
}

} // namespace helixor::cli
