#include "sequence/patternmatcher.h"

#include "sequence/bytes.h"
#include "sequence/vectorize.h"

#include <bit>
#include <cstring>

namespace helixor {
namespace {

// Positions the vector filter tests at most.
constexpr std::size_t maxProbes = 6;

constexpr bool isAsciiLetter(unsigned char c)
{
    return static_cast<unsigned char>((c | 0x20) - 'a') < 26;
}

constexpr unsigned char foldUnit(unsigned char c)
{
    return static_cast<unsigned char>(static_cast<unsigned char>(c - 'A') < 26 ? c | 0x20 : c);
}

// The bases an IUPAC code stands for, in lower case, or empty for a letter that is none.
constexpr std::string_view basesOfCode(unsigned char lower)
{
    switch (lower) {
    case 'a':
        return "a";
    case 'c':
        return "c";
    case 'g':
        return "g";
    case 't':
    case 'u':
        return "tu";
    case 'r':
        return "ag";
    case 'y':
        return "ctu";
    case 's':
        return "cg";
    case 'w':
        return "atu";
    case 'k':
        return "gtu";
    case 'm':
        return "ac";
    case 'b':
        return "cgtu";
    case 'd':
        return "agtu";
    case 'h':
        return "actu";
    case 'v':
        return "acg";
    case 'n':
        return "acgtu";
    default:
        return "";
    }
}

void addBothCases(CharClass& set, unsigned char c)
{
    set.set(c);
    if (isAsciiLetter(c)) {
        set.set(static_cast<unsigned char>(c | 0x20));
        set.set(static_cast<unsigned char>(c & ~0x20));
    }
}

} // namespace

PatternMatcher::PatternMatcher(std::string_view pattern, bool degenerate) : degenerate_(degenerate)
{
    const std::size_t m = pattern.size();
    sets_.resize(m);
    folded_.resize(m);
    for (std::size_t k = 0; k < m; ++k) {
        const auto c = static_cast<unsigned char>(pattern[k]);
        folded_[k] = static_cast<char>(foldUnit(c));
        addBothCases(sets_[k], c);
        if (degenerate)
            for (const char b : basesOfCode(foldUnit(c)))
                addBothCases(sets_[k], static_cast<unsigned char>(b));
    }
    if (m == 0)
        return;

    // The vector filter tests the positions that accept the fewest units, the ends first
    // among equals.
    std::vector<Probe> all;
    const auto add = [&](std::size_t at) {
        Probe p{at, {}, 0, 0};
        const auto c = static_cast<unsigned char>(folded_[at]);
        p.fold = isAsciiLetter(c) ? 0x20 : 0;
        for (unsigned u = 0; u < 256; ++u) {
            const auto b = static_cast<unsigned char>(u);
            if (!sets_[at].contains(b) || (p.fold != 0 && b != (b | 0x20)))
                continue; // with folding, a letter's lower case stands for both
            if (p.count == p.members.size())
                return;
            p.members[p.count++] = b;
        }
        all.push_back(p);
    };
    add(0);
    if (m > 1)
        add(m - 1);
    for (std::size_t k = 1; k + 1 < m; ++k)
        add(k);
    std::stable_sort(all.begin(), all.end(),
                     [](const Probe& a, const Probe& b) { return a.count < b.count; });
    // Past four, a probe pays only when it is a single unit.
    std::size_t keep = std::min<std::size_t>(all.size(), 4);
    while (keep < std::min(all.size(), maxProbes) && all[keep].count == 1)
        ++keep;
    all.resize(keep);
    probes_ = std::move(all);

    if (!degenerate) {
        prefix_.emplace_back(folded_, [](char a, char b) { return a == b; });
        return;
    }
    // Shift-and: units that every position treats alike share one mask; units no position
    // accepts are class 0, whose mask is all zeros.
    words_ = (m + 63) / 64;
    masks_.assign(words_, 0);
    std::vector<std::uint64_t> column(words_);
    for (unsigned u = 0; u < 256; ++u) {
        std::fill(column.begin(), column.end(), 0);
        for (std::size_t k = 0; k < m; ++k)
            if (sets_[k].contains(static_cast<char16_t>(u)))
                column[k / 64] |= std::uint64_t{1} << (k % 64);
        std::size_t cls = 0;
        const std::size_t classes = masks_.size() / words_;
        while (cls < classes &&
               !std::equal(column.begin(), column.end(), masks_.data() + cls * words_))
            ++cls;
        if (cls == classes)
            masks_.insert(masks_.end(), column.begin(), column.end());
        classOf_[u] = static_cast<std::uint8_t>(cls);
    }
}

namespace {

using detail::Bytes32;

// The filtered search over the starts [begin, end): 32 starts at a time are tested at the
// probes, and only those that pass are compared in full. Returns where it stopped: `end`, or
// earlier when the comparisons exceeded a few per unit (a text like aaaa... against aaa...ab),
// for the caller to go on linearly from there.
// The probe test of a plain pattern: one unit per probe, six probes (repeated for a pattern
// shorter than six), all held in registers. Six leave about one start in 4096 to compare on
// sequence text, so that a comparison (and its mispredicted branch) is rare.
constexpr std::size_t singleProbes = 6;
struct SingleProbes {
    std::size_t at[singleProbes];
    std::uint8_t fold[singleProbes];
    std::uint8_t member[singleProbes];

    [[gnu::always_inline]] Bytes32 operator()(const char* t) const
    {
        const auto one = [&](int p) {
            return reinterpret_cast<Bytes32>((detail::load(t + at[p]) | fold[p]) == member[p]);
        };
        return one(0) & one(1) & one(2) & one(3) & one(4) & one(5);
    }
};

// The probe test of any pattern: a few units per probe.
template <typename Probe> struct AnyProbes {
    const Probe* probes;
    std::size_t count;

    [[gnu::always_inline]] Bytes32 operator()(const char* t) const
    {
        Bytes32 hit = ~Bytes32{};
        for (std::size_t p = 0; p < count; ++p) {
            const Bytes32 v = detail::load(t + probes[p].at) | probes[p].fold;
            Bytes32 any{};
            for (std::size_t k = 0; k < probes[p].count; ++k)
                any |= reinterpret_cast<Bytes32>(v == probes[p].members[k]);
            hit &= any;
        }
        return hit;
    }
};

template <typename Test>
HELIXOR_VECTORIZED std::size_t filteredScan(const char* t, std::size_t begin, std::size_t end,
                                            const Test test, const CharClass* sets, std::size_t m,
                                            std::vector<std::size_t>& hits)
{
    std::size_t work = 0;
    const auto matchesAt = [&](std::size_t s) {
        std::size_t k = 0;
        while (k < m && sets[k].contains(static_cast<unsigned char>(t[s + k])))
            ++k;
        work += k;
        return k == m;
    };
    constexpr std::size_t w = detail::lanesOf<char>;
    std::size_t i = begin;
    for (; i + w <= end; i += w) {
        const Bytes32 hit = test(t + i);
        if (!detail::anyLane(hit))
            continue;
        for (std::uint32_t bits = detail::laneMask(hit); bits != 0; bits &= bits - 1) {
            const std::size_t s = i + static_cast<std::size_t>(std::countr_zero(bits));
            if (matchesAt(s))
                hits.push_back(s);
        }
        if (work > 4 * (i - begin) + 4 * m + 4096)
            return i + w;
    }
    for (; i < end; ++i)
        if (matchesAt(i))
            hits.push_back(i);
    return end;
}

} // namespace

void PatternMatcher::matchesIn(std::string_view text, std::size_t begin, std::size_t end,
                               std::vector<std::size_t>& hits) const
{
    const bool single =
        std::all_of(probes_.begin(), probes_.end(), [](const Probe& p) { return p.count == 1; });
    std::size_t stopped = 0;
    if (single) {
        SingleProbes test{};
        for (std::size_t p = 0; p < singleProbes; ++p) {
            const Probe& from = probes_[p % probes_.size()];
            test.at[p] = from.at;
            test.fold[p] = from.fold;
            test.member[p] = from.members[0];
        }
        stopped = filteredScan(text.data(), begin, end, test, sets_.data(), length(), hits);
    } else {
        const AnyProbes<Probe> test{probes_.data(), probes_.size()};
        stopped = filteredScan(text.data(), begin, end, test, sets_.data(), length(), hits);
    }
    if (stopped < end)
        linearFrom(text, stopped, end, hits);
}

std::size_t PatternMatcher::linearFrom(std::string_view text, std::size_t begin, std::size_t end,
                                       std::vector<std::size_t>& hits) const
{
    const std::size_t m = length();
    if (begin >= end)
        return 0;
    const std::size_t before = hits.size();
    const std::size_t stop = end + m - 1; // units [begin, stop) hold every hit wanted
    if (!degenerate_) {
        const auto same = [](char a, char b) { return a == b; };
        std::size_t k = 0;
        for (std::size_t i = begin; i < stop; ++i) {
            k = prefix_[0].step(
                folded_, k, static_cast<char>(foldUnit(static_cast<unsigned char>(text[i]))), same);
            if (k == m)
                hits.push_back(i + 1 - m);
        }
        return hits.size() - before;
    }
    // Bit k of the state is set when the pattern's first k+1 positions match the units ending
    // here.
    std::vector<std::uint64_t> state(words_, 0);
    const std::uint64_t top = std::uint64_t{1} << ((m - 1) % 64);
    for (std::size_t i = begin; i < stop; ++i) {
        const std::uint64_t* mask =
            masks_.data() + std::size_t{classOf_[static_cast<unsigned char>(text[i])]} * words_;
        std::uint64_t carry = 1;
        for (std::size_t wd = 0; wd < words_; ++wd) {
            const std::uint64_t next = state[wd] >> 63;
            state[wd] = ((state[wd] << 1) | carry) & mask[wd];
            carry = next;
        }
        if ((state[words_ - 1] & top) != 0)
            hits.push_back(i + 1 - m);
    }
    return hits.size() - before;
}

std::string reverseComplementPattern(std::string_view pattern)
{
    return reverseComplement(pattern);
}

} // namespace helixor
