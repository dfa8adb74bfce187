#include "annotation/featuremap.h"

#include <algorithm>
#include <utility>

namespace helixor::annotation {
namespace {

using seqio::Feature;
using seqio::Location;
using seqio::LocationSpan;
using seqio::Strand;
using seqio::Topology;
using SpanKind = LocationSpan::Kind;

// Maps each leaf through `leaf` (which returns nothing for a leaf that is lost) and rebuilds
// the tree around what is left.
template <typename LeafFn> std::optional<Location> mapTree(const Location& l, const LeafFn& leaf)
{
    if (l.kind == Location::Kind::Span) {
        std::optional<LocationSpan> s = leaf(l.span);
        if (!s)
            return std::nullopt;
        Location out;
        out.span = std::move(*s);
        return out;
    }
    Location out;
    out.kind = l.kind;
    for (const Location& c : l.children) {
        if (std::optional<Location> m = mapTree(c, leaf))
            out.children.push_back(std::move(*m));
    }
    if (out.children.empty())
        return std::nullopt;
    if (out.kind != Location::Kind::Complement && out.children.size() == 1 &&
        l.children.size() > 1) {
        Location only = std::move(out.children.front());
        return only;
    }
    return out;
}

bool hasLocalLeaf(const Location& l)
{
    if (l.kind == Location::Kind::Span)
        return l.span.remote.empty();
    return std::any_of(l.children.begin(), l.children.end(), hasLocalLeaf);
}

// The gap before base g is "site g": a site `a^b` is [a-1, a+1) over its two bases, so its
// gap is start + 1; the origin site `N^1` (end < start) is gap 0 of a circular record.
bool isOriginSite(const LocationSpan& s)
{
    return s.kind == SpanKind::Between && s.end < s.start;
}

std::size_t gapOf(const LocationSpan& s)
{
    return isOriginSite(s) ? 0 : s.start + 1;
}

// The site at gap g on a sequence of `length` bases, or nothing where it cannot be written.
std::optional<LocationSpan> siteAt(LocationSpan s, std::size_t g, std::size_t length,
                                   Topology topology)
{
    if (g == 0 || g >= length) {
        if (topology != Topology::Circular || length < 2)
            return std::nullopt;
        s.start = length - 1;
        s.end = 1;
        return s;
    }
    s.start = g - 1;
    s.end = g + 1;
    return s;
}

// A range-like leaf with new ends, or nothing when it is left empty. A one-base-within-range
// leaf that narrows to one base becomes that base.
std::optional<LocationSpan> withEnds(LocationSpan s, std::size_t start, std::size_t end)
{
    if (end <= start)
        return std::nullopt;
    s.start = start;
    s.end = end;
    if (s.kind == SpanKind::Within && end - start == 1)
        s.kind = SpanKind::Base;
    return s;
}

// The leaves of this record next to the origin of a circular record: consecutive parts in
// reading order whose first runs up to the end and whose second goes on from 0 (on the minus
// strand, the other way round).
struct OriginEdges {
    std::vector<const LocationSpan*> atEnd;   // runs up to the sequence's end
    std::vector<const LocationSpan*> atStart; // goes on from base 0

    bool endsAtOrigin(const LocationSpan& s) const
    {
        return std::find(atEnd.begin(), atEnd.end(), &s) != atEnd.end();
    }
    bool startsAtOrigin(const LocationSpan& s) const
    {
        return std::find(atStart.begin(), atStart.end(), &s) != atStart.end();
    }
};

void leavesInReadingOrder(const Location& l, bool reversed,
                          std::vector<std::pair<const LocationSpan*, Strand>>& out)
{
    if (l.kind == Location::Kind::Span) {
        out.emplace_back(&l.span, reversed ? Strand::Reverse : Strand::Forward);
        return;
    }
    const bool r = reversed != (l.kind == Location::Kind::Complement);
    if (reversed) {
        for (auto it = l.children.rbegin(); it != l.children.rend(); ++it)
            leavesInReadingOrder(*it, r, out);
    } else {
        for (const Location& c : l.children)
            leavesInReadingOrder(c, r, out);
    }
}

OriginEdges originEdgesOf(const Location& l, std::size_t length, Topology topology)
{
    OriginEdges edges;
    if (topology != Topology::Circular || l.kind == Location::Kind::Span)
        return edges;
    std::vector<std::pair<const LocationSpan*, Strand>> leaves;
    leavesInReadingOrder(l, false, leaves);
    const auto joinable = [](const LocationSpan& s) {
        return s.remote.empty() && (s.kind == SpanKind::Range || s.kind == SpanKind::Base);
    };
    for (std::size_t i = 0; i + 1 < leaves.size(); ++i) {
        const auto [a, sa] = leaves[i];
        const auto [b, sb] = leaves[i + 1];
        if (!joinable(*a) || !joinable(*b) || sa != sb)
            continue;
        const LocationSpan* last = sa == Strand::Forward ? a : b;
        const LocationSpan* first = sa == Strand::Forward ? b : a;
        if (last->end == length && first->start == 0) {
            edges.atEnd.push_back(last);
            edges.atStart.push_back(first);
        }
    }
    return edges;
}

std::vector<Feature> eachFeature(const std::vector<Feature>& features, const auto& map)
{
    std::vector<Feature> out;
    out.reserve(features.size());
    for (const Feature& f : features) {
        std::optional<Location> l = map(f.location);
        if (!l)
            continue;
        Feature g;
        g.key = f.key;
        g.location = std::move(*l);
        g.qualifiers = f.qualifiers;
        out.push_back(std::move(g));
    }
    return out;
}

// The whole result of a map that keeps a feature only while it has a part on this record.
template <typename LeafFn> std::optional<Location> mapLocal(const Location& l, const LeafFn& leaf)
{
    if (!hasLocalLeaf(l))
        return l;
    std::optional<Location> out = mapTree(l, leaf);
    if (!out || !hasLocalLeaf(*out))
        return std::nullopt;
    return out;
}

LocationSpan mirrored(LocationSpan s, std::size_t length)
{
    if (!s.remote.empty())
        return s;
    if (s.kind == SpanKind::Between) {
        const std::size_t g = gapOf(s);
        const std::size_t m = g == 0 ? 0 : length - g;
        if (m == 0) {
            s.start = length - 1;
            s.end = 1;
        } else {
            s.start = m - 1;
            s.end = m + 1;
        }
        return s;
    }
    const std::size_t start = length - s.end;
    s.end = length - s.start;
    s.start = start;
    std::swap(s.partialStart, s.partialEnd);
    return s;
}

// Mirrors every leaf and turns the order of joins and orders, so positions still rise.
Location mirrorTree(const Location& l, std::size_t length)
{
    Location out;
    out.kind = l.kind;
    if (l.kind == Location::Kind::Span) {
        out.span = mirrored(l.span, length);
        return out;
    }
    out.children.reserve(l.children.size());
    for (auto it = l.children.rbegin(); it != l.children.rend(); ++it)
        out.children.push_back(mirrorTree(*it, length));
    if (l.kind == Location::Kind::Complement)
        std::reverse(out.children.begin(), out.children.end()); // one child: no order
    return out;
}

// The same bases read on the other strand of the mirrored sequence, reading order kept.
Location revcompTree(const Location& l, std::size_t length)
{
    switch (l.kind) {
    case Location::Kind::Complement:
        return mirrorTree(l.children.front(), length);
    case Location::Kind::Join:
    case Location::Kind::Order: {
        const bool allComplements =
            std::all_of(l.children.begin(), l.children.end(),
                        [](const Location& c) { return c.kind == Location::Kind::Complement; });
        if (allComplements) {
            Location out;
            out.kind = l.kind;
            for (const Location& c : l.children)
                out.children.push_back(revcompTree(c, length));
            return out;
        }
        return Location::complement(mirrorTree(l, length));
    }
    case Location::Kind::Span:
        break;
    }
    return Location::complement(mirrorTree(l, length));
}

// Kept positions before x, over the stretches with the kept counts before each.
class KeptIndex {
public:
    explicit KeptIndex(std::span<const KeptStretch> kept) : kept_(kept)
    {
        before_.reserve(kept.size());
        std::size_t sum = 0;
        for (const KeptStretch& k : kept) {
            before_.push_back(sum);
            sum += k.to - k.from;
        }
        total_ = sum;
    }

    std::size_t total() const { return total_; }

    std::size_t keptBefore(std::size_t x) const
    {
        // The last stretch starting at or before x.
        const auto it =
            std::upper_bound(kept_.begin(), kept_.end(), x,
                             [](std::size_t v, const KeptStretch& k) { return v < k.from; });
        if (it == kept_.begin())
            return 0;
        const auto i = static_cast<std::size_t>(it - kept_.begin()) - 1;
        const KeptStretch& k = kept_[i];
        return before_[i] + (std::min(x, k.to) - k.from);
    }

private:
    std::span<const KeptStretch> kept_;
    std::vector<std::size_t> before_;
    std::size_t total_ = 0;
};

std::optional<Location> filterWith(const Location& location, const KeptIndex& index,
                                   Topology topology)
{
    const std::size_t newLength = index.total();
    const auto leaf = [&](const LocationSpan& s) -> std::optional<LocationSpan> {
        if (!s.remote.empty())
            return s;
        if (s.kind == SpanKind::Between)
            return siteAt(s, isOriginSite(s) ? 0 : index.keptBefore(gapOf(s)), newLength, topology);
        return withEnds(s, index.keptBefore(s.start), index.keptBefore(s.end));
    };
    return mapLocal(location, leaf);
}

} // namespace

std::optional<Location> afterEdit(const Location& location, const Edit& edit, std::size_t length,
                                  Topology topology)
{
    const std::size_t p = std::min(edit.position, length);
    const std::size_t r = std::min(edit.removed, length - p);
    const std::size_t n = edit.inserted;
    const std::size_t shortened = length - r;
    const std::size_t newLength = shortened + n;
    const OriginEdges edges = originEdgesOf(location, length, topology);
    // A boundary through the deletion: what lay in it closes up at p.
    const auto deleted = [p, r](std::size_t x) { return x <= p ? x : x >= p + r ? x - r : p; };
    const auto leaf = [&](const LocationSpan& s) -> std::optional<LocationSpan> {
        if (!s.remote.empty())
            return s;
        if (s.kind == SpanKind::Between) {
            if (isOriginSite(s))
                return siteAt(s, 0, newLength, topology);
            const std::size_t g = gapOf(s);
            if (p < g && g < p + r)
                return std::nullopt;
            std::size_t h = deleted(g);
            if (h > p)
                h += n;
            return siteAt(s, h, newLength, topology);
        }
        std::size_t start = deleted(s.start);
        std::size_t end = deleted(s.end);
        if (end <= start)
            return std::nullopt;
        const bool originAtStart = start == 0 && p == 0 && edges.startsAtOrigin(s);
        if (start >= p && !originAtStart)
            start += n;
        const bool originAtEnd = end == p && p == shortened && edges.endsAtOrigin(s);
        if (end > p || originAtEnd)
            end += n;
        return withEnds(s, start, end);
    };
    return mapLocal(location, leaf);
}

std::vector<Feature> afterEdit(const std::vector<Feature>& features, const Edit& edit,
                               std::size_t length, Topology topology)
{
    return eachFeature(features,
                       [&](const Location& l) { return afterEdit(l, edit, length, topology); });
}

Location flipped(const Location& location, std::size_t length, bool swapStrand)
{
    return swapStrand ? revcompTree(location, length) : mirrorTree(location, length);
}

std::vector<Feature> flipped(const std::vector<Feature>& features, std::size_t length,
                             bool swapStrand)
{
    return eachFeature(features, [&](const Location& l) -> std::optional<Location> {
        return flipped(l, length, swapStrand);
    });
}

std::optional<Location> filtered(const Location& location, std::span<const KeptStretch> kept,
                                 Topology topology)
{
    return filterWith(location, KeptIndex(kept), topology);
}

std::vector<Feature> filtered(const std::vector<Feature>& features,
                              std::span<const KeptStretch> kept, Topology topology)
{
    const KeptIndex index(kept);
    return eachFeature(features, [&](const Location& l) { return filterWith(l, index, topology); });
}

} // namespace helixor::annotation
