/*
 * Finds every restriction enzyme cut in a sequence in one pass. The constructor turns each
 * enzyme's site into one pattern, or two when its reverse reading differs, and packs its base sets
 * one byte per base. It files every pattern under each five-base key its site can produce, and
 * keeps separate tables for sites of one to four bases. run() pads the letters, and scan() rolls a
 * five-base key along them and checks the candidates each key names. hit() turns a match into
 * cuts, leaving out those an earlier twin reading already makes; the cuts are then sorted, and
 * place() maps a cut back to its site.
 */
#include "analysis/restrictionsearch.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace helixor::analysis {

namespace {

// The key length in bases. A key is ten bits, so the long table has 1024 buckets and each short
// table of k bases has 4^k.
constexpr std::size_t longKey = 5;

// Sequence characters as the bit set of bases they stand for; every other byte, N and all
// non-ASCII bytes included, is 0.
constexpr std::array<std::uint8_t, 256> letterSets = [] {
    std::array<std::uint8_t, 256> t{};
    t['A'] = t['a'] = 1;
    t['C'] = t['c'] = 2;
    t['G'] = t['g'] = 4;
    t['T'] = t['t'] = t['U'] = t['u'] = 8;
    return t;
}();

// A base set as a two-bit key digit, or 4 when it is not one base.
constexpr std::array<std::uint8_t, 256> keyDigit = [] {
    std::array<std::uint8_t, 256> t{};
    t.fill(4);
    t[1] = 0;
    t[2] = 1;
    t[4] = 2;
    t[8] = 3;
    return t;
}();

// A site's IUPAC code as its base set; any character not listed, N included, gives all four bases.
std::uint8_t codeSet(char code)
{
    switch (code) {
    case 'A':
        return 1;
    case 'C':
        return 2;
    case 'G':
        return 4;
    case 'T':
        return 8;
    case 'R':
        return 1 | 4;
    case 'Y':
        return 2 | 8;
    case 'S':
        return 2 | 4;
    case 'W':
        return 1 | 8;
    case 'K':
        return 4 | 8;
    case 'M':
        return 1 | 2;
    case 'B':
        return 2 | 4 | 8;
    case 'D':
        return 1 | 4 | 8;
    case 'H':
        return 1 | 2 | 8;
    case 'V':
        return 1 | 2 | 4;
    default:
        return 15; // N
    }
}

bool allBytesSet(std::uint64_t x)
{
    // Each byte holds at most 0x0F, so adding 0x7F carries into its top bit exactly when it is
    // not zero, and never into the next byte.
    constexpr std::uint64_t low = 0x7F7F7F7F7F7F7F7Full;
    constexpr std::uint64_t high = 0x8080808080808080ull;
    // Example: a byte of 0x04 becomes 0x83 and has its top bit set, while a byte of 0x00 becomes
    // 0x7F and does not.
    return ((x + low) & high) == high;
}

// allBytesSet(x) && allBytesSet(y), without a branch.
bool allBytesSet2(std::uint64_t x, std::uint64_t y)
{
    constexpr std::uint64_t low = 0x7F7F7F7F7F7F7F7Full;
    constexpr std::uint64_t high = 0x8080808080808080ull;
    // Adding low to each word separately is enough: the AND keeps a top bit only where both bytes
    // were non-zero.
    return ((x + low) & (y + low) & high) == high;
}

// The result's order: by top-strand cut, then enzyme, then cut pair, with the forward reading
// before the reverse one.
bool cutBefore(const Cut& a, const Cut& b)
{
    if (a.top != b.top)
        return a.top < b.top;
    if (a.enzyme != b.enzyme)
        return a.enzyme < b.enzyme;
    if (a.pair != b.pair)
        return a.pair < b.pair;
    return a.reverse < b.reverse;
}

// Cuts come out of the scan nearly in order of place. Many of them (a whole genome's) are put
// in order by counting their places, which takes two passes, then the few cuts at each place
// by enzyme.
void sortCuts(std::vector<Cut>& cuts, std::uint64_t length)
{
    // Plain sorting is used when cuts are few, when they are sparse against the length (a counting
    // array of length + 1 would cost more than the sort), or when their number would not fit the
    // 32-bit counters.
    if (cuts.size() < 4096 || cuts.size() < length / 64 || cuts.size() >= 0xFFFFFFFFu) {
        std::sort(cuts.begin(), cuts.end(), cutBefore);
        return;
    }
    // Counting sort on top: starts[t + 1] counts the cuts at t, and the prefix sum turns starts[t]
    // into the number of cuts before place t. Every top must be below length. Example, length 5
    // and tops 3, 1, 3: the counts [0,0,1,0,2,0] sum to [0,0,1,1,3,3], so the cut at 1 goes to
    // slot 0 and the two at 3 go to slots 1 and 2.
    std::vector<std::uint32_t> starts(length + 1, 0);
    for (const Cut& c : cuts)
        ++starts[c.top + 1];
    for (std::uint64_t i = 1; i <= length; ++i)
        starts[i] += starts[i - 1];
    std::vector<Cut> sorted(cuts.size());
    for (const Cut& c : cuts)
        sorted[starts[c.top]++] = c;
    // Each run of equal top is then ordered by the rest of cutBefore; a run of one is left as it
    // is.
    for (std::size_t i = 0; i < sorted.size();) {
        std::size_t j = i + 1;
        while (j < sorted.size() && sorted[j].top == sorted[i].top)
            ++j;
        if (j - i > 1)
            std::sort(sorted.begin() + static_cast<std::ptrdiff_t>(i),
                      sorted.begin() + static_cast<std::ptrdiff_t>(j), cutBefore);
        i = j;
    }
    cuts = std::move(sorted);
}

} // namespace

std::vector<std::uint8_t> siteLetters(std::string_view utf8)
{
    std::vector<std::uint8_t> out;
    // Room for what a search appends (the start of a circular sequence again, and padding).
    out.reserve(utf8.size() + 64);
    siteLetters(utf8, out);
    return out;
}

// Anything already in out is dropped. All-ASCII input maps byte for byte; otherwise continuation
// bytes (10xxxxxx) are skipped, and each lead byte gives one entry, always 0 for a non-ASCII
// character. Unlike the UTF-16 form, this one does not skip CR and LF: they become letters of 0.
void siteLetters(std::string_view utf8, std::vector<std::uint8_t>& out)
{
    out.clear();
    bool ascii = true;
    for (const char c : utf8)
        ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    if (ascii) {
        out.resize(utf8.size());
        for (std::size_t i = 0; i < utf8.size(); ++i)
            out[i] = letterSets[static_cast<unsigned char>(utf8[i])];
        return;
    }
    for (const char c : utf8) {
        const auto u = static_cast<unsigned char>(c);
        if ((u & 0xC0) == 0x80)
            continue;
        out.push_back(letterSets[u]);
        if (u >= 0xF0)
            out.push_back(0); // a character outside the BMP is two UTF-16 units
    }
}

// Each UTF-16 unit, a surrogate included, gives one entry, and a non-ASCII unit gives 0, so no
// site can span it.
std::vector<std::uint8_t> siteLetters(std::u16string_view text)
{
    std::vector<std::uint8_t> out;
    out.reserve(text.size() + 64);
    for (const char16_t c : text) {
        if (c == u'\r' || c == u'\n')
            continue;
        out.push_back(c < 0x80 ? letterSets[c] : 0);
    }
    return out;
}

// Counts the units that are not CR or LF until `letter` of them have passed, so line breaks before
// that letter are stepped over.
std::size_t textOffsetOfLetter(std::u16string_view text, std::uint64_t letter)
{
    std::uint64_t seen = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c == u'\r' || c == u'\n')
            continue;
        if (seen == letter)
            return i;
        ++seen;
    }
    return text.size();
}

RestrictionSearch::RestrictionSearch(std::vector<const Enzyme*> enzymes)
    : enzymes_(std::move(enzymes))
{
    // Every enzyme gets a slot, and a skipped enzyme keeps {0, 0}.
    patternOf_.assign(enzymes_.size(), {0, 0});
    // Buckets per key are filled first and flattened into keyStart_, keyEntries_ and shortTables_
    // at the end.
    std::vector<std::vector<Entry>> building(std::size_t{1} << (2 * longKey));
    std::vector<std::vector<Entry>> shortBuilding[longKey];
    for (std::size_t k = 1; k < longKey; ++k)
        shortBuilding[k].resize(std::size_t{1} << (2 * k));
    for (std::uint32_t e = 0; e < enzymes_.size(); ++e) {
        const Enzyme& enzyme = *enzymes_[e];
        if (enzyme.cuts.empty() || enzyme.site.empty())
            continue;
        // A site that reads the same on both strands is searched once when its cuts do too:
        // read from the other strand, each cut pair is one of the enzyme's pairs (EcoRI, BplI).
        // SgeI's CNNG(9/13) cuts on one side in one reading and on the other in the other.
        bool palindrome = isPalindromic(enzyme.site);
        const int n = static_cast<int>(enzyme.site.size());
        // Each cut pair (top, bottom) must have its mirror (n - bottom, n - top) among the
        // enzyme's cuts. Example: a six-base site cut at (1, 5) mirrors to (6 - 5, 6 - 1) = (1,
        // 5), which is itself.
        for (const CutPair& c : enzyme.cuts)
            palindrome =
                palindrome && std::find(enzyme.cuts.begin(), enzyme.cuts.end(),
                                        CutPair{n - c.bottom, n - c.top}) != enzyme.cuts.end();
        // A palindrome gets one pattern; any other site gets one per strand, and the reverse
        // reading uses the site's reverse complement.
        for (int strand = 0; strand < (palindrome ? 1 : 2); ++strand) {
            Pattern p;
            p.enzyme = e;
            p.reverse = strand == 1;
            const std::string site = p.reverse ? reverseComplementSite(enzyme.site) : enzyme.site;
            p.length = static_cast<std::uint32_t>(n);
            // At most two cut pairs are kept, as many as the top, bottom and twins arrays hold.
            p.cutCount = static_cast<std::uint8_t>(std::min<std::size_t>(enzyme.cuts.size(), 2));
            for (std::size_t c = 0; c < p.cutCount; ++c) {
                // Read on the bottom strand, the enzyme's top-strand cut is our bottom one.
                p.top[c] = p.reverse ? n - enzyme.cuts[c].bottom : enzyme.cuts[c].top;
                p.bottom[c] = p.reverse ? n - enzyme.cuts[c].top : enzyme.cuts[c].bottom;
            }
            // One byte per site base, eight to a word, with the last word padded. Example: a site
            // of ten bases takes two words, and its bytes 10 to 15 have set 0 and ignore 0x01.
            const std::size_t wordCount = (site.size() + 7) / 8;
            p.words.assign(wordCount, 0);
            p.ignore.assign(wordCount, 0);
            for (std::size_t i = 0; i < wordCount * 8; ++i) {
                const std::uint64_t set = i < site.size() ? codeSet(site[i]) : 0;
                const std::uint64_t skip = i < site.size() ? 0 : 1;
                p.words[i / 8] |= set << (8 * (i % 8));
                p.ignore[i / 8] |= skip << (8 * (i % 8));
            }
            // The key is placed on the five bases with the fewest base combinations (the product
            // of their set sizes), so the fewest buckets list the pattern; on a tie the earliest
            // window wins. A site shorter than the key keeps offset 0.
            if (site.size() >= longKey) {
                std::size_t best = 0;
                std::uint64_t bestSpread = ~0ull;
                for (std::size_t o = 0; o + longKey <= site.size(); ++o) {
                    std::uint64_t spread = 1;
                    for (std::size_t i = 0; i < longKey; ++i)
                        spread *= static_cast<std::uint64_t>(std::popcount(codeSet(site[o + i])));
                    if (spread < bestSpread) {
                        bestSpread = spread;
                        best = o;
                    }
                }
                p.keyOffset = static_cast<std::uint32_t>(best);
            }
            longestSite_ = std::max(longestSite_, p.length);
            patterns_.push_back(std::move(p));
            const auto id = static_cast<std::uint32_t>(patterns_.size() - 1);
            // For a palindrome both slots name the one pattern, so place() finds it for either
            // reading.
            patternOf_[e][static_cast<std::size_t>(strand)] = id;
            if (palindrome)
                patternOf_[e][1] = id;
            const auto id32 = static_cast<std::uint32_t>(patterns_.size() - 1);
            // A site of up to four bases goes into the short table of its own length. It also goes
            // into the long table with its key padded in front by any bases; there the key ends on
            // the site's last base, so back is the site's length. A longer site's key ends
            // keyOffset + 4 bases into it, so the site starts keyOffset + 5 bases before the place
            // after the key.
            if (site.size() < longKey) {
                addKeys(shortBuilding[site.size()], site.size(), 0, id32, 0, true);
                addKeys(building, longKey, 0, id32, static_cast<std::uint16_t>(site.size()), true);
            } else {
                addKeys(building, longKey, patterns_.back().keyOffset, id32,
                        static_cast<std::uint16_t>(longKey + patterns_.back().keyOffset), false);
            }
        }
    }
    // Probes are pushed in pattern order, so probes_[i] belongs to patterns_[i].
    for (const Pattern& p : patterns_) {
        Probe probe;
        probe.keyOffset = p.keyOffset;
        probe.length = p.length;
        probe.wide = p.words.size() > 2;
        for (std::size_t w = 0; w < 2 && w < p.words.size(); ++w) {
            probe.words[w] = p.words[w];
            probe.ignore[w] = p.ignore[w];
        }
        // With only one word, every byte of the second counts as ignored, so the second word
        // always passes.
        if (p.words.size() < 2)
            probe.ignore[1] = 0x0101010101010101ull;
        probes_.push_back(probe);
    }
    // For each cut pair, this lists the earlier readings of the same enzyme (the forward pattern
    // before the reverse one, a lower pair before a higher one) that have the same overhang, top
    // minus bottom. Once their top cuts coincide, so do their bottom cuts, so hit() only has to
    // test whether that reading's site is there.
    for (Pattern& p : patterns_) {
        for (std::uint8_t c = 0; c < p.cutCount; ++c) {
            const auto [forward, reverse] = patternOf_[p.enzyme];
            for (const std::uint32_t qi : {forward, reverse}) {
                if (qi == reverse && reverse == forward)
                    continue; // a palindrome has one pattern
                const Pattern& q = patterns_[qi];
                for (std::uint8_t d = 0; d < q.cutCount; ++d) {
                    const bool earlier = q.reverse < p.reverse || (q.reverse == p.reverse && d < c);
                    if (earlier && q.top[d] - q.bottom[d] == p.top[c] - p.bottom[c])
                        p.twins[c].emplace_back(qi, d);
                }
            }
        }
    }
    // The entries of key k lie in [keyStart_[k], keyStart_[k + 1]).
    keyStart_.assign(building.size() + 1, 0);
    for (std::size_t key = 0; key < building.size(); ++key) {
        keyStart_[key + 1] = keyStart_[key] + static_cast<std::uint32_t>(building[key].size());
        keyEntries_.insert(keyEntries_.end(), building[key].begin(), building[key].end());
    }
    // The short tables keep only ids, because their sites start k bases before the key's end and
    // need no further check.
    for (std::size_t k = 1; k < longKey; ++k) {
        Table& t = shortTables_[k];
        t.start.assign(shortBuilding[k].size() + 1, 0);
        for (std::size_t key = 0; key < shortBuilding[k].size(); ++key) {
            t.start[key + 1] =
                t.start[key] + static_cast<std::uint32_t>(shortBuilding[k][key].size());
            for (const Entry& entry : shortBuilding[k][key])
                t.ids.push_back(entry.id);
        }
    }
}

void RestrictionSearch::addKeys(std::vector<std::vector<Entry>>& buckets, std::size_t keyLength,
                                std::size_t keyStart, std::uint32_t id, std::uint16_t back,
                                bool exact) const
{
    const Pattern& p = patterns_[id];
    const Enzyme& enzyme = *enzymes_[p.enzyme];
    const std::string site = p.reverse ? reverseComplementSite(enzyme.site) : enzyme.site;
    // A site shorter than the key is preceded by bases that can be anything.
    const std::size_t pad = keyLength > site.size() ? keyLength - site.size() : 0;
    const std::string keyed = std::string(pad, 'N') + site;
    // A padded site fills the key exactly and is read from its start; a longer site is read from
    // keyStart.
    const std::size_t from = pad > 0 ? 0 : keyStart;
    // Every key the key positions can stand for.
    std::vector<std::uint32_t> keys{0};
    // The keys grow by one two-bit digit per position, first base highest, the way scan() shifts
    // its rolling key, so each position multiplies the count of keys by its set size. Example: a
    // site RG is padded to NNNRG and gives 4 × 4 × 4 × 2 × 1 = 128 keys.
    for (std::size_t i = 0; i < keyLength; ++i) {
        const std::uint8_t set = codeSet(keyed[from + i]);
        std::vector<std::uint32_t> next;
        for (const std::uint32_t k : keys) {
            for (std::uint32_t digit = 0; digit < 4; ++digit) {
                if ((set >> digit) & 1)
                    next.push_back((k << 2) | digit);
            }
        }
        keys = std::move(next);
    }
    for (const std::uint32_t k : keys)
        buckets[k].push_back(Entry{id, back, static_cast<std::uint16_t>(exact ? 1 : 0)});
}

// Compares eight letters per word: a letter matches when it shares a bit with the site's set, and
// ignore bytes pass for the places past the site. `p` must be an element of patterns_, and its
// index picks the probe. Whole words are read from `at`, so the letters must go on to the next
// multiple of eight past the site; run() pads them for this.
bool RestrictionSearch::fits(const Pattern& p, const std::uint8_t* s, std::uint64_t at) const
{
    const auto word = [s](std::uint64_t from) {
        std::uint64_t w;
        std::memcpy(&w, s + from, sizeof w);
        return w;
    };
    const Probe& probe = probes_[static_cast<std::size_t>(&p - patterns_.data())];
    if (probe.wide) {
        for (std::size_t w = 0; w < p.words.size(); ++w) {
            if (!allBytesSet((word(at + 8 * w) & p.words[w]) | p.ignore[w]))
                return false;
        }
        return true;
    }
    return allBytesSet2((word(at) & probe.words[0]) | probe.ignore[0],
                        (word(at + 8) & probe.words[1]) | probe.ignore[1]);
}

template <bool circular, bool limited>
inline void RestrictionSearch::hit(const Pattern& p, std::uint64_t start, const std::uint8_t* s,
                                   std::uint64_t length, std::uint64_t keepLimit,
                                   RestrictionResult& result) const
{
    // A reference, so every cut found adds to the enzyme's count, cuts that are not kept included.
    std::uint64_t& count = result.counts[p.enzyme];
    if constexpr (limited) {
        // Known to cut too often to be wanted: not counted further.
        if (count > keepLimit)
            return;
    }
    if (p.length > length)
        return; // a site longer than a circular sequence would overlap itself
    const auto n = static_cast<std::int64_t>(length);
    for (std::uint8_t c = 0; c < p.cutCount; ++c) {
        auto top = static_cast<std::int64_t>(start) + p.top[c];
        const auto bottom = static_cast<std::int64_t>(start) + p.bottom[c];
        if constexpr (!circular) {
            // In a linear sequence both strands must be cut strictly inside it; a cut at 0 or at
            // the length cuts nothing.
            if (top <= 0 || top >= n || bottom <= 0 || bottom >= n)
                continue;
        }
        bool twin = false;
        // A twin that makes this same cut from its own site would have that site start at top -
        // q.top[d]. If the site is there, the earlier reading reports the cut, and this one skips
        // it.
        for (const auto& [qi, d] : p.twins[c]) {
            const Pattern& q = patterns_[qi];
            std::int64_t at = top - q.top[d];
            // The start is wrapped into the sequence, and the letters past the end repeat its
            // start, so a twin across the origin can be checked.
            if constexpr (circular)
                at = ((at % n) + n) % n;
            else if (at < 0 || at + q.length > n)
                continue;
            twin = twin || fits(q, s, static_cast<std::uint64_t>(at));
        }
        if (twin)
            continue;
        if constexpr (circular)
            top = ((top % n) + n) % n;
        // The count rises before the cut is kept, so in limited mode it stops at keepLimit + 1 and
        // the first cut past the limit is left out. Without a limit, keepLimit is the largest
        // value and is never passed.
        if (++count > keepLimit)
            return;
        result.cuts.push_back(Cut{static_cast<std::uint64_t>(top), p.enzyme, c, p.reverse});
    }
}

template <bool circular, bool limited>
void RestrictionSearch::scan(const std::uint8_t* s, std::uint64_t length, std::uint64_t scanLength,
                             std::uint64_t keepLimit, RestrictionResult& result) const
{
    // Only the short lengths that have any sites, so the inner loop visits just those.
    std::size_t shortLengths[longKey];
    std::size_t shortCount = 0;
    for (std::size_t k = 1; k < longKey; ++k) {
        if (!shortTables_[k].ids.empty())
            shortLengths[shortCount++] = k;
    }
    // Local pointers, which dropOut repoints at its filtered copies.
    const std::uint32_t* keyStart = keyStart_.data();
    const Entry* entries = keyEntries_.data();
    const Pattern* patterns = patterns_.data();
    const Probe* probes = probes_.data();
    // With a limit, the enzymes found to cut too often drop out of the key table now and then,
    // so that the rest of the sequence is only searched for the others.
    std::vector<std::uint32_t> liveStart;
    std::vector<Entry> liveEntries;
    std::size_t dropped = 0;
    // Rebuilds the key table without the entries of enzymes now over the limit, and does nothing
    // when no further enzyme has gone over since the last rebuild. The short tables are not
    // filtered; for those enzymes hit() returns at once.
    const auto dropOut = [&] {
        std::size_t over = 0;
        for (const std::uint64_t c : result.counts)
            over += c > keepLimit ? 1 : 0;
        if (over == dropped)
            return;
        dropped = over;
        std::vector<std::uint32_t> starts(keyStart_.size(), 0);
        std::vector<Entry> kept;
        for (std::size_t k = 0; k + 1 < keyStart_.size(); ++k) {
            for (std::uint32_t j = keyStart_[k]; j < keyStart_[k + 1]; ++j) {
                if (result.counts[patterns_[keyEntries_[j].id].enzyme] <= keepLimit)
                    kept.push_back(keyEntries_[j]);
            }
            starts[k + 1] = static_cast<std::uint32_t>(kept.size());
        }
        liveStart = std::move(starts);
        liveEntries = std::move(kept);
        keyStart = liveStart.data();
        entries = liveEntries.data();
    };

    // key holds the last five single-base letters as two-bit digits, the newest lowest.
    std::uint32_t key = 0;
    std::uint32_t run = 0; // bases that are one base each, ending here
    for (std::uint64_t q = 0; q < scanLength; ++q) {
        if constexpr (limited) {
            // Once every 65536 letters.
            if ((q & 0xFFFF) == 0xFFFF)
                dropOut();
        }
        const std::uint8_t digit = keyDigit[s[q]];
        // A letter that is not exactly one base, a zero letter included, breaks every key through
        // it.
        if (digit > 3) {
            run = 0;
            continue;
        }
        key = ((key << 2) | digit) & ((1u << (2 * longKey)) - 1);
        // Five single bases in a row end here, so the long table names every pattern whose key
        // they match; run stays at five from here on.
        if (run >= longKey - 1) {
            run = longKey;
            for (std::uint32_t j = keyStart[key], end = keyStart[key + 1]; j < end; ++j) {
                const Entry entry = entries[j];
                // The site would start before the sequence.
                if (q + 1 < entry.back)
                    continue;
                const std::uint64_t start = q + 1 - entry.back;
                // Only sites that start inside the sequence are reported; a site in the repeated
                // start of a circular one is found at its own place.
                if (start >= length)
                    continue;
                if (!entry.exact) {
                    const Probe& probe = probes[entry.id];
                    // This can only happen in a linear sequence, where the site would run past the
                    // end.
                    if (start + probe.length > scanLength)
                        continue;
                    if (probe.wide) {
                        if (!fits(patterns[entry.id], s, start))
                            continue;
                    } else {
                        // The same two unaligned words fits() reads, done inline for sites of up
                        // to sixteen bases.
                        std::uint64_t w0;
                        std::uint64_t w1;
                        std::memcpy(&w0, s + start, sizeof w0);
                        std::memcpy(&w1, s + start + 8, sizeof w1);
                        if (!allBytesSet2((w0 & probe.words[0]) | probe.ignore[0],
                                          (w1 & probe.words[1]) | probe.ignore[1]))
                            continue;
                    }
                }
                // Exact entries reach this point with no check, because their key is the whole
                // site.
                hit<circular, limited>(patterns[entry.id], start, s, length, keepLimit, result);
            }
            continue;
        }
        ++run;
        // Fewer than five bases since the last letter that is not one base: the short sites
        // that fit are looked up by themselves.
        for (std::size_t i = 0; i < shortCount; ++i) {
            const std::size_t k = shortLengths[i];
            // A site of k bases needs k single bases ending here and must start inside the
            // sequence.
            if (run < k || q + 1 - k >= length)
                continue;
            const Table& t = shortTables_[k];
            // The low 2k bits of the key are the last k bases.
            const std::uint32_t bucket = key & ((1u << (2 * k)) - 1);
            for (std::uint32_t j = t.start[bucket]; j < t.start[bucket + 1]; ++j)
                hit<circular, limited>(patterns[t.ids[j]], q + 1 - k, s, length, keepLimit, result);
        }
    }
}

RestrictionResult RestrictionSearch::run(std::vector<std::uint8_t> letters, Topology topology,
                                         std::uint64_t keepLimit) const
{
    RestrictionResult result;
    result.length = letters.size();
    result.topology = topology;
    result.counts.assign(enzymes_.size(), 0);
    const std::uint64_t length = letters.size();
    // For an empty sequence or a search without patterns, the counts stay zero and no cuts are
    // found.
    if (length == 0 || patterns_.empty())
        return result;
    const bool circular = topology == Topology::Circular;

    // A circular sequence is searched with its start once more after its end, so that sites
    // across the origin are found; only sites that start before the end are reported. Sites
    // are checked sixteen letters at a time, so zeros follow (siteLetters leaves room).
    const std::uint64_t extra = circular ? longestSite_ - 1 : 0;
    const std::uint64_t scanLength = length + extra;
    // All zeros, so nothing matches there. They give room for the longest site's whole words read
    // from the last scanned letter, plus sixteen more bytes. Example: a longest site of 10 adds 9
    // repeated letters to a circular sequence, then 16 + 16 zeros.
    letters.resize(scanLength + 8 * ((longestSite_ + 7) / 8) + 16, 0);
    // i % length wraps more than once when the sequence is shorter than the longest site.
    for (std::uint64_t i = 0; i < extra; ++i)
        letters[length + i] = letters[i % length];
    const std::uint8_t* s = letters.data();
    const bool limited = keepLimit != std::numeric_limits<std::uint64_t>::max();
    if (circular)
        limited ? scan<true, true>(s, length, scanLength, keepLimit, result)
                : scan<true, false>(s, length, scanLength, keepLimit, result);
    else
        limited ? scan<false, true>(s, length, scanLength, keepLimit, result)
                : scan<false, false>(s, length, scanLength, keepLimit, result);

    // Cuts kept before an enzyme passed the limit are removed, so an enzyme over the limit has no
    // cuts left.
    if (keepLimit != std::numeric_limits<std::uint64_t>::max()) {
        std::erase_if(result.cuts,
                      [&](const Cut& c) { return result.counts[c.enzyme] > keepLimit; });
    }
    sortCuts(result.cuts, length);
    return result;
}

CutPlace RestrictionSearch::place(const Cut& cut, std::uint64_t length, Topology topology) const
{
    CutPlace place;
    // An unknown enzyme, or one without cuts, gives an all-zero place.
    if (cut.enzyme >= patternOf_.size() || enzymes_[cut.enzyme]->cuts.empty())
        return place;
    {
        const Pattern& p = patterns_[patternOf_[cut.enzyme][cut.reverse ? 1 : 0]];
        const auto n = static_cast<std::int64_t>(length);
        // The site starts the pair's top offset before the cut. On a circular sequence start and
        // bottom are wrapped but siteEnd is not, so a site across the origin ends above the
        // length.
        auto start = static_cast<std::int64_t>(cut.top) - p.top[cut.pair];
        auto bottom = start + p.bottom[cut.pair];
        if (topology == Topology::Circular && n > 0) {
            start = ((start % n) + n) % n;
            bottom = ((bottom % n) + n) % n;
        }
        place.siteStart = static_cast<std::uint64_t>(start);
        place.siteEnd = place.siteStart + p.length;
        place.top = cut.top;
        place.bottom = static_cast<std::uint64_t>(bottom);
    }
    return place;
}

} // namespace helixor::analysis
