#include "analysis/restrictionsearch.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace helixor::analysis {

namespace {

constexpr std::size_t longKey = 5;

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
    return ((x + low) & high) == high;
}

} // namespace

std::vector<std::uint8_t> siteLetters(std::string_view utf8)
{
    std::vector<std::uint8_t> out;
    out.reserve(utf8.size());
    for (const char c : utf8) {
        const auto u = static_cast<unsigned char>(c);
        if ((u & 0xC0) == 0x80)
            continue;
        out.push_back(letterSets[u]);
        if (u >= 0xF0)
            out.push_back(0); // a character outside the BMP is two UTF-16 units
    }
    return out;
}

std::vector<std::uint8_t> siteLetters(std::u16string_view text)
{
    std::vector<std::uint8_t> out;
    out.reserve(text.size());
    for (const char16_t c : text) {
        if (c == u'\r' || c == u'\n')
            continue;
        out.push_back(c < 0x80 ? letterSets[c] : 0);
    }
    return out;
}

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
    patternOf_.assign(enzymes_.size(), {0, 0});
    for (std::uint32_t e = 0; e < enzymes_.size(); ++e) {
        const Enzyme& enzyme = *enzymes_[e];
        if (enzyme.cuts.empty() || enzyme.site.empty())
            continue;
        const bool palindrome = isPalindromic(enzyme.site);
        for (int strand = 0; strand < (palindrome ? 1 : 2); ++strand) {
            Pattern p;
            p.enzyme = e;
            p.reverse = strand == 1;
            const std::string site = p.reverse ? reverseComplementSite(enzyme.site) : enzyme.site;
            const int n = static_cast<int>(site.size());
            p.length = static_cast<std::uint32_t>(n);
            p.cutCount = static_cast<std::uint8_t>(std::min<std::size_t>(enzyme.cuts.size(), 2));
            for (std::size_t c = 0; c < p.cutCount; ++c) {
                // Read on the bottom strand, the enzyme's top-strand cut is our bottom one.
                p.top[c] = p.reverse ? n - enzyme.cuts[c].bottom : enzyme.cuts[c].top;
                p.bottom[c] = p.reverse ? n - enzyme.cuts[c].top : enzyme.cuts[c].bottom;
            }
            const std::size_t wordCount = (site.size() + 7) / 8;
            p.words.assign(wordCount, 0);
            p.ignore.assign(wordCount, 0);
            for (std::size_t i = 0; i < wordCount * 8; ++i) {
                const std::uint64_t set = i < site.size() ? codeSet(site[i]) : 0;
                const std::uint64_t skip = i < site.size() ? 0 : 1;
                p.words[i / 8] |= set << (8 * (i % 8));
                p.ignore[i / 8] |= skip << (8 * (i % 8));
            }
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
            patternOf_[e][static_cast<std::size_t>(strand)] = id;
            if (palindrome)
                patternOf_[e][1] = id;
            addToTable(std::min(site.size(), longKey),
                       static_cast<std::uint32_t>(patterns_.size() - 1));
        }
    }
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
    for (std::size_t k = 1; k <= longKey; ++k) {
        Table& t = tables_[k];
        t.start.assign(building_[k].size() + 1, 0);
        for (std::size_t key = 0; key < building_[k].size(); ++key) {
            t.start[key + 1] = t.start[key] + static_cast<std::uint32_t>(building_[k][key].size());
            t.ids.insert(t.ids.end(), building_[k][key].begin(), building_[k][key].end());
        }
        building_[k].clear();
        building_[k].shrink_to_fit();
    }
}

void RestrictionSearch::addToTable(std::size_t keyLength, std::uint32_t id)
{
    const Pattern& p = patterns_[id];
    const Enzyme& enzyme = *enzymes_[p.enzyme];
    const std::string site = p.reverse ? reverseComplementSite(enzyme.site) : enzyme.site;
    auto& buckets = building_[keyLength];
    buckets.resize(std::size_t{1} << (2 * keyLength));
    // Every key the site's key positions can stand for.
    std::vector<std::uint32_t> keys{0};
    for (std::size_t i = 0; i < keyLength; ++i) {
        const std::uint8_t set = codeSet(site[p.keyOffset + i]);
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
        buckets[k].push_back(id);
}

RestrictionResult RestrictionSearch::run(const std::vector<std::uint8_t>& letters,
                                         Topology topology, std::uint64_t keepLimit) const
{
    RestrictionResult result;
    result.length = letters.size();
    result.topology = topology;
    result.counts.assign(enzymes_.size(), 0);
    const std::uint64_t length = letters.size();
    if (length == 0 || patterns_.empty())
        return result;
    const bool circular = topology == Topology::Circular;

    // A circular sequence is searched with its start once more after its end, so that sites
    // across the origin are found; only sites that start before the end are reported.
    const std::uint64_t extra = circular ? longestSite_ - 1 : 0;
    const std::uint64_t scanLength = length + extra;
    std::vector<std::uint8_t> buffer(scanLength + 8 * ((longestSite_ + 7) / 8) + 8, 0);
    std::memcpy(buffer.data(), letters.data(), length);
    for (std::uint64_t i = 0; i < extra; ++i)
        buffer[length + i] = letters[i % length];
    const std::uint8_t* s = buffer.data();

    const auto word = [s](std::uint64_t at) {
        std::uint64_t w;
        std::memcpy(&w, s + at, sizeof w);
        return w;
    };
    const auto n = static_cast<std::int64_t>(length);
    const auto matchesAt = [&](const Pattern& p, std::int64_t start) {
        if (circular)
            start = ((start % n) + n) % n;
        else if (start < 0 || start + p.length > n)
            return false;
        const auto at = static_cast<std::uint64_t>(start);
        for (std::size_t w = 0; w < p.words.size(); ++w) {
            if (!allBytesSet((word(at + 8 * w) & p.words[w]) | p.ignore[w]))
                return false;
        }
        return true;
    };
    const auto report = [&](const Pattern& p, std::uint64_t start) {
        if (p.length > length)
            return; // a site longer than a circular sequence would overlap itself
        for (std::uint8_t c = 0; c < p.cutCount; ++c) {
            auto top = static_cast<std::int64_t>(start) + p.top[c];
            const auto bottom = static_cast<std::int64_t>(start) + p.bottom[c];
            bool twin = false;
            for (const auto& [qi, d] : p.twins[c])
                twin = twin || matchesAt(patterns_[qi], top - patterns_[qi].top[d]);
            if (twin)
                continue;
            if (circular) {
                top = ((top % n) + n) % n;
            } else if (top <= 0 || top >= n || bottom <= 0 || bottom >= n) {
                continue;
            }
            if (++result.counts[p.enzyme] <= keepLimit)
                result.cuts.push_back(Cut{static_cast<std::uint64_t>(top), p.enzyme, c, p.reverse});
        }
    };

    std::size_t shortLengths[longKey];
    std::size_t shortCount = 0;
    for (std::size_t k = 1; k < longKey; ++k) {
        if (!tables_[k].ids.empty())
            shortLengths[shortCount++] = k;
    }
    const Table& longTable = tables_[longKey];
    const bool anyLong = !longTable.ids.empty();
    const std::uint32_t* longStart = anyLong ? longTable.start.data() : nullptr;
    const std::uint32_t* longIds = longTable.ids.data();
    const Pattern* patterns = patterns_.data();

    std::uint32_t key = 0;
    std::uint32_t run = 0; // bases that are one base each, ending here
    for (std::uint64_t q = 0; q < scanLength; ++q) {
        const std::uint8_t digit = keyDigit[s[q]];
        if (digit > 3) {
            run = 0;
            continue;
        }
        key = ((key << 2) | digit) & ((1u << (2 * longKey)) - 1);
        run = std::min<std::uint32_t>(run + 1, longKey);
        for (std::size_t i = 0; i < shortCount; ++i) {
            const std::size_t k = shortLengths[i];
            if (run < k || q + 1 - k >= length)
                continue;
            const Table& t = tables_[k];
            const std::uint32_t bucket = key & ((1u << (2 * k)) - 1);
            for (std::uint32_t j = t.start[bucket]; j < t.start[bucket + 1]; ++j)
                report(patterns[t.ids[j]], q + 1 - k);
        }
        if (!anyLong || run < longKey)
            continue;
        for (std::uint32_t j = longStart[key]; j < longStart[key + 1]; ++j) {
            const Pattern& p = patterns[longIds[j]];
            if (q + 1 < longKey + p.keyOffset)
                continue;
            const std::uint64_t start = q + 1 - longKey - p.keyOffset;
            if (start >= length || start + p.length > scanLength)
                continue;
            bool match = true;
            for (std::size_t w = 0; w < p.words.size() && match; ++w)
                match = allBytesSet((word(start + 8 * w) & p.words[w]) | p.ignore[w]);
            if (match)
                report(p, start);
        }
    }

    if (keepLimit != std::numeric_limits<std::uint64_t>::max()) {
        std::erase_if(result.cuts,
                      [&](const Cut& c) { return result.counts[c.enzyme] > keepLimit; });
    }
    std::sort(result.cuts.begin(), result.cuts.end(), [](const Cut& a, const Cut& b) {
        if (a.top != b.top)
            return a.top < b.top;
        if (a.enzyme != b.enzyme)
            return a.enzyme < b.enzyme;
        if (a.pair != b.pair)
            return a.pair < b.pair;
        return a.reverse < b.reverse;
    });
    return result;
}

CutPlace RestrictionSearch::place(const Cut& cut, std::uint64_t length, Topology topology) const
{
    CutPlace place;
    if (cut.enzyme >= patternOf_.size() || enzymes_[cut.enzyme]->cuts.empty())
        return place;
    {
        const Pattern& p = patterns_[patternOf_[cut.enzyme][cut.reverse ? 1 : 0]];
        const auto n = static_cast<std::int64_t>(length);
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
