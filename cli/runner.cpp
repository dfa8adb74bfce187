#include "cli/runner.h"

#include "sequence/casemap.h"
#include "sequence/filters.h"
#include "sequence/geneticcode.h"
#include "sequence/header.h"
#include "sequence/transforms.h"

#include <algorithm>
#include <bit>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <cstring>
#include <utility>

namespace helixor::cli {
namespace {

// Memory beyond this is given back after the record that needed it.
constexpr std::size_t keepUnits = std::size_t{4} << 20;
// A body longer than this is cleaned a stretch of this many units at a time.
constexpr std::size_t cleanStep = std::size_t{256} << 10;
// Reverse complement goes out in pieces of this many units, last piece first: small enough
// that each piece stays in the cache from widening to encoding.
constexpr std::size_t reverseStep = std::size_t{16} << 10;
// The laid-out view goes out this many blocks of 60 bases at a time (about 300 KB of text for
// all frames).
constexpr std::size_t viewBlocks = 512;

using BodyFunction = std::u16string (*)(std::u16string_view);

BodyFunction unitFunction(Command command)
{
    switch (command) {
    case Command::Complement:
        return Complement;
    case Command::Reverse:
        return reverseText; // not unit by unit: only ever given a whole body
    case Command::TToU:
        return replaceTWithU;
    case Command::UToT:
        return replaceUWithT;
    case Command::Upper:
        return upperCase;
    case Command::Lower:
        return lowerCase;
    case Command::InvertCase:
        return invertCase;
    default:
        return nullptr;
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

// The first index from `i` on where a hit of `p` can start: its first unit matches and, when
// the pattern is longer, so does its second. The last unit of the text is checked against the
// first unit only, since the text may go on in the next piece.
std::size_t nextCandidate(const char16_t* t, std::size_t i, std::size_t n, const std::u16string& p)
{
    const char16_t first = p[0];
    const bool pair = p.size() > 1;
    const char16_t second = pair ? p[1] : u'\0';
#if defined(__SSE2__)
    const __m128i a = _mm_set1_epi16(static_cast<short>(first));
    const __m128i b = _mm_set1_epi16(static_cast<short>(second));
    while (i + 9 <= n) {
        const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + i));
        __m128i hit = _mm_cmpeq_epi16(here, a);
        if (pair) {
            const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + i + 1));
            hit = _mm_and_si128(hit, _mm_cmpeq_epi16(next, b));
        }
        const int mask = _mm_movemask_epi8(hit);
        if (mask != 0)
            return i + static_cast<std::size_t>(std::countr_zero(static_cast<unsigned>(mask)) / 2);
        i += 8;
    }
#endif
    for (; i < n; ++i) {
        if (t[i] == first && (!pair || i + 1 == n || t[i + 1] == second))
            return i;
    }
    return n;
}

} // namespace

Runner::Runner(Settings settings, Output& out) : settings_(std::move(settings)), out_(out)
{
    if (settings_.command == Command::Find) {
        loweredPattern_ = lowerCase(settings_.pattern);
        const std::u16string& p = loweredPattern_;
        border_.assign(p.size(), 0);
        std::size_t k = 0;
        for (std::size_t i = 1; i < p.size(); ++i) {
            while (k > 0 && p[i] != p[k])
                k = border_[k - 1];
            if (p[i] == p[k])
                ++k;
            border_[i] = k;
        }
    }
}

void Runner::header(const Record& record)
{
    if (!record.hasHeader)
        return;
    out_.bytes(">");
    out_.bytes(record.header);
    out_.lineBreak();
}

void Runner::begin(const Record& record)
{
    begun_ = true;
    bodySeen_ = false;
    column_ = 0;
    matched_ = 0;
    stats_ = PrimerStats{};
    dna_.clear();
    packedBases_ = 0;
    if (settings_.command == Command::Find)
        ++findRecord_;
    else if (settings_.command != Command::Translate)
        header(record); // translate names each frame's record itself
}

void Runner::piece(Record& record, std::u16string_view piece)
{
    take(record, piece, record.handedOut);
}

void Runner::take(const Record& record, std::u16string_view piece, std::size_t offset)
{
    const bool first = !begun_;
    if (first)
        begin(record);
    if (settings_.command == Command::Find) {
        search(record, piece, offset);
        return;
    }
    // Only the first piece holds the header line.
    const std::u16string_view body = first ? splitHeaderView(piece).body : piece;
    if (body.empty())
        return;
    if (const BodyFunction f = unitFunction(settings_.command)) {
        bodySeen_ = true;
        out_.text(f(body));
        return;
    }
    // The clean-ups work unit by unit: a long body (a record read whole) is cleaned a stretch
    // at a time, so that no cleaned copy of all of it is made.
    const auto stretches = [body](auto&& use) {
        for (std::size_t at = 0; at < body.size(); at += cleanStep)
            use(body.substr(at, cleanStep));
    };
    switch (settings_.command) {
    case Command::CleanDna:
        stretches([this](std::u16string_view part) { wrapPiece(CleanDNA(part)); });
        return;
    case Command::CleanProtein:
        stretches([this](std::u16string_view part) { wrapPiece(CleanProtein(part)); });
        return;
    case Command::Revcomp:
        if (first && lastPiece_ && body.size() <= reverseStep) {
            // A short record given whole: nothing needs keeping.
            wrapPiece(reverseComplement(CleanDNA(body)));
            return;
        }
        stretches([this](std::u16string_view part) { keepPacked(CleanDNA(part)); });
        return;
    case Command::Translate:
    case Command::View:
        stretches([this](std::u16string_view part) {
            const std::u16string dna = CleanDNA(part);
            std::memcpy(dna_.reserveMore(dna.size()), dna.data(), dna.size() * sizeof(char16_t));
            dna_.grow(dna.size());
        });
        return;
    case Command::Primer:
        add(stats_, primerStats(body));
        return;
    default:
        return;
    }
}

void Runner::keepPacked(std::u16string_view dna)
{
    const std::size_t units = (packedBases_ + dna.size() + 1) / 2;
    auto* const bytes = reinterpret_cast<unsigned char*>(dna_.reserveMore(units - dna_.size()));
    unsigned char* o = bytes - (dna_.size() * 2 - packedBases_);
    for (const char16_t u : dna)
        *o++ = static_cast<unsigned char>(u);
    dna_.grow(units - dna_.size());
    packedBases_ += dna.size();
}

void Runner::finish(Record& record)
{
    lastPiece_ = true;
    take(record, record.text.view(), record.handedOut);
    lastPiece_ = false;
    if (record.text.capacity() > keepUnits)
        record.text.release();
    begun_ = false;
    switch (settings_.command) {
    case Command::CleanDna:
    case Command::CleanProtein:
        endWrapped();
        break;
    case Command::Revcomp: {
        // The cleaned sequence holds letters only, no line breaks or surrogates: reversing it
        // piece by piece, last piece first, is reversing it whole.
        const auto* const bases = reinterpret_cast<const unsigned char*>(dna_.data());
        for (std::size_t end = packedBases_; end > 0;) {
            const std::size_t start = end > reverseStep ? end - reverseStep : 0;
            reversePiece_.resize(end - start);
            std::copy(bases + start, bases + end, reversePiece_.begin());
            wrapPiece(reverseComplement(reversePiece_));
            end = start;
        }
        packedBases_ = 0;
        endWrapped();
        break;
    }
    case Command::Translate: {
        const int first = settings_.frame == 0 ? 1 : settings_.frame;
        const int last = settings_.frame == 0 ? 3 : settings_.frame;
        for (int f = first; f <= last; ++f) {
            // The record's header line, or nothing, then the frame, as the view names it.
            out_.bytes(">");
            if (record.hasHeader) {
                out_.bytes(record.header);
                out_.bytes(" ");
            }
            out_.bytes("frame");
            out_.number(static_cast<unsigned long long>(f));
            out_.lineBreak();
            out_.wrapped(TranslateFrame(dna_.view(), f, false), settings_.width);
        }
        break;
    }
    case Command::View:
        // Every line of the layout ends in its own line break. The text goes out a few blocks
        // at a time and is never held whole: it is five times the sequence for all frames.
        layOutTranslationText(dna_.view(), settings_.display, settings_.frame, viewBlocks,
                              [this](std::u16string_view text) { out_.text(text); });
        break;
    case Command::Primer:
        if (stats_.length > 0) { // nothing to report otherwise, as in the program
            out_.text(primerReport(stats_, settings_.decimalSeparator));
            out_.lineBreak();
        }
        break;
    case Command::Find:
        break;
    default:
        if (bodySeen_)
            out_.lineBreak();
        break;
    }
    if (dna_.capacity() > keepUnits)
        dna_.release();
}

void Runner::wrapPiece(std::u16string_view text)
{
    const std::size_t width = settings_.width;
    if (width == 0) {
        out_.plain(text);
        column_ += text.size();
        return;
    }
    while (!text.empty()) {
        const std::size_t n = std::min(width - column_, text.size());
        out_.plain(text.substr(0, n));
        text.remove_prefix(n);
        column_ += n;
        if (column_ == width) {
            out_.lineBreak();
            column_ = 0;
        }
    }
}

void Runner::endWrapped()
{
    if (column_ > 0)
        out_.lineBreak();
    column_ = 0;
}

void Runner::search(const Record& record, std::u16string_view piece, std::size_t offset)
{
    const std::u16string& p = loweredPattern_;
    const std::size_t m = p.size();
    if (m == 0)
        return; // an empty search text is never found
    // Every start the editor's Find Next would select in turn: all matches, overlapping ones
    // included, in one pass (Knuth-Morris-Pratt) over the lower-cased text, which keeps the
    // text's offsets because the case mapping is one unit for one.
    const std::u16string haystack = lowerCase(piece);
    const char16_t* t = haystack.data();
    const std::size_t n = haystack.size();
    std::size_t k = matched_;
    std::size_t i = 0;
    while (i < n) {
        if (k == 0) {
            // Nothing matched: go straight to the next place where a hit can start.
            i = nextCandidate(t, i, n, p);
            if (i == n)
                break;
        }
        const char16_t u = t[i];
        while (k > 0 && u != p[k])
            k = border_[k - 1];
        if (u == p[k])
            ++k;
        ++i;
        if (k == m) {
            out_.number(findRecord_);
            out_.bytes("\t");
            out_.bytes(record.header);
            out_.bytes("\t");
            out_.number(static_cast<unsigned long long>(offset + i - m));
            out_.bytes("\t");
            out_.number(static_cast<unsigned long long>(m));
            out_.lineBreak();
            k = border_[k - 1];
        }
    }
    matched_ = k;
}

} // namespace helixor::cli
