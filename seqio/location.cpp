/*
 * Turns INSDC location text into a Location tree and back, and flattens a tree into leaves tagged
 * with a strand. Parser is a recursive descent over one cursor, pos_, into the text: location
 * reads complement, join and order nodes, and span reads one leaf. Every error throws
 * LocationError naming the 1-based character where the cursor stands, so several steps move pos_
 * back to the start of a bad number before failing. append and appendSpan write the same grammar
 * back, and collect walks the tree for partsOf, whose leaves localExtent then scans.
 */
#include "seqio/location.h"

#include <algorithm>
#include <utility>

namespace helixor::seqio {
namespace {

// Deeper nesting than any real entry has is refused rather than followed down the stack.
constexpr int maxDepth = 64;
// Positions above this are refused: no sequence is that long, and sums stay far from overflow.
constexpr std::size_t maxPosition = 999'999'999'999ULL;

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isAccessionChar(char c)
{
    return isDigit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == '.';
}

class Parser {
public:
    explicit Parser(std::string_view text) : text_(text) {}

    // The whole text must be used: for `1..5)` the location ends after `5` with pos_ at 4, and the
    // error reads "unexpected text at character 5".
    Location parse()
    {
        if (text_.empty())
            throw LocationError("the location is empty");
        Location l = location(0);
        if (pos_ != text_.size())
            fail("unexpected text");
        return l;
    }

private:
    [[noreturn]] void fail(const std::string& what) const
    {
        throw LocationError(what + " at character " + std::to_string(pos_ + 1));
    }

    // substr clamps at the text's end, so a word longer than what is left just compares unequal;
    // pos_ moves only on a match, so callers can try one word after another.
    bool take(std::string_view word)
    {
        if (text_.substr(pos_, word.size()) != word)
            return false;
        pos_ += word.size();
        return true;
    }

    void expect(char c)
    {
        if (pos_ >= text_.size() || text_[pos_] != c)
            fail(std::string("'") + c + "' expected");
        ++pos_;
    }

    Location location(int depth)
    {
        // The top call has depth 0, so nodes down to depth 64 are read and one at depth 65 stops
        // the parse.
        if (depth > maxDepth)
            fail("the location nests too deeply");
        Location l;
        if (take("complement(")) {
            l.kind = Location::Kind::Complement;
            l.children.push_back(location(depth + 1));
            expect(')');
            return l;
        }
        const bool isJoin = take("join(");
        if (isJoin || take("order(")) {
            l.kind = isJoin ? Location::Kind::Join : Location::Kind::Order;
            // One or more children split by commas; `join()` and a trailing comma as in `join(1,)`
            // both fail inside span with "a position expected".
            for (;;) {
                l.children.push_back(location(depth + 1));
                if (pos_ < text_.size() && text_[pos_] == ',') {
                    ++pos_;
                    continue;
                }
                break;
            }
            expect(')');
            return l;
        }
        l.kind = Location::Kind::Span;
        l.span = span();
        return l;
    }

    std::size_t number()
    {
        if (pos_ >= text_.size() || !isDigit(text_[pos_]))
            fail("a position expected");
        const std::size_t from = pos_;
        std::size_t n = 0;
        // The limit is checked after each digit, so n never grows more than one digit past
        // maxPosition; leading zeros pass, so `007` reads as 7.
        while (pos_ < text_.size() && isDigit(text_[pos_])) {
            n = n * 10 + static_cast<std::size_t>(text_[pos_] - '0');
            ++pos_;
            if (n > maxPosition) {
                pos_ = from;
                fail("a position too large");
            }
        }
        if (n == 0) {
            pos_ = from;
            fail("position 0 (positions count from 1)");
        }
        return n;
    }

    LocationSpan span()
    {
        LocationSpan s;
        // An accession followed by ':' names another entry.
        std::size_t i = pos_;
        while (i < text_.size() && isAccessionChar(text_[i]))
            ++i;
        // A remote prefix needs at least one accession character, a ':' right after them and a
        // first character that is not a digit; otherwise pos_ stays put and the same characters
        // are read as a position.
        if (i < text_.size() && text_[i] == ':' && i > pos_ && !isDigit(text_[pos_])) {
            s.remote = std::string(text_.substr(pos_, i - pos_));
            pos_ = i + 1;
        }
        s.partialStart = take("<");
        // '>' is looked for only when there was no '<', so `<>5` fails at '>' with "a position
        // expected"; here it marks a single base whose feature goes on after it.
        const bool lateFirst = !s.partialStart && take(">");
        const std::size_t a = number();
        // A range takes '<' only before its first number and '>' only before its second; `3..8`
        // gives start 2, end 8, and `5..5` is accepted as a one-base Range.
        if (take("..")) {
            if (lateFirst)
                fail("'>' before the first position of a range");
            s.kind = LocationSpan::Kind::Range;
            s.partialEnd = take(">");
            const std::size_t at = pos_;
            const std::size_t b = number();
            if (b < a) {
                pos_ = at;
                fail("a range that ends before it starts");
            }
            s.start = a - 1;
            s.end = b;
            return s;
        }
        if (pos_ < text_.size() && (text_[pos_] == '^' || text_[pos_] == '.')) {
            if (s.partialStart || lateFirst)
                fail("a partial mark on a site");
            const bool between = text_[pos_] == '^';
            ++pos_;
            const std::size_t at = pos_;
            const std::size_t b = number();
            // A site must lie between neighbours, `4^5` giving [3,5), or end at 1 for the origin
            // of a circular record, `5386^1` giving start 5385, end 1; a within needs b > a, so
            // `3.3` fails.
            if (between ? (b != a + 1 && b != 1) : b <= a) {
                pos_ = at;
                fail(between ? "a site between bases that are not neighbours"
                             : "a range that ends before it starts");
            }
            s.kind = between ? LocationSpan::Kind::Between : LocationSpan::Kind::Within;
            s.start = a - 1;
            s.end = b;
            return s;
        }
        s.kind = LocationSpan::Kind::Base;
        s.partialEnd = lateFirst;
        s.start = a - 1;
        s.end = a;
        return s;
    }

    std::string_view text_;
    std::size_t pos_ = 0;
};

// Writes the leaf as span reads it: '<' after any remote prefix, '>' before the lone number of a
// Base or the second of a Range; sites print end as stored, so start 5385, end 1 comes back as
// `5386^1`.
void appendSpan(const LocationSpan& s, std::string& out)
{
    if (!s.remote.empty()) {
        out += s.remote;
        out += ':';
    }
    if (s.partialStart)
        out += '<';
    switch (s.kind) {
    case LocationSpan::Kind::Base:
        if (s.partialEnd)
            out += '>';
        out += std::to_string(s.start + 1);
        return;
    case LocationSpan::Kind::Range:
        out += std::to_string(s.start + 1);
        out += "..";
        if (s.partialEnd)
            out += '>';
        out += std::to_string(s.end);
        return;
    case LocationSpan::Kind::Between:
    case LocationSpan::Kind::Within:
        out += std::to_string(s.start + 1);
        out += s.kind == LocationSpan::Kind::Between ? '^' : '.';
        out += std::to_string(s.end);
        return;
    }
}

void append(const Location& l, std::string& out)
{
    switch (l.kind) {
    case Location::Kind::Span:
        appendSpan(l.span, out);
        return;
    case Location::Kind::Complement:
    case Location::Kind::Join:
    case Location::Kind::Order:
        out += l.kind == Location::Kind::Complement ? "complement("
               : l.kind == Location::Kind::Join     ? "join("
                                                    : "order(";
        for (std::size_t i = 0; i < l.children.size(); ++i) {
            if (i > 0)
                out += ',';
            append(l.children[i], out);
        }
        out += ')';
        return;
    }
}

// `reversed` is true under an odd number of Complements; a node's children are visited backwards
// when the node itself is reversed. For complement(join(1..5,8..10)) the complement passes true
// down, so the join visits 8..10 before 1..5 and both come out Reverse.
void collect(const Location& l, bool reversed, std::vector<LocationPart>& out)
{
    if (l.kind == Location::Kind::Span) {
        out.push_back({l.span, reversed ? Strand::Reverse : Strand::Forward});
        return;
    }
    const bool r = reversed != (l.kind == Location::Kind::Complement);
    if (reversed) {
        for (auto it = l.children.rbegin(); it != l.children.rend(); ++it)
            collect(*it, r, out);
    } else {
        for (const Location& c : l.children)
            collect(c, r, out);
    }
}

} // namespace

Location Location::range(std::size_t start, std::size_t end)
{
    Location l;
    // start + 1 == end makes a Base, so range(4, 5) formats as `5` and range(2, 8) as `3..8`.
    l.span.kind = start + 1 == end ? LocationSpan::Kind::Base : LocationSpan::Kind::Range;
    l.span.start = start;
    l.span.end = end;
    return l;
}

Location Location::complement(Location inner)
{
    Location l;
    l.kind = Kind::Complement;
    l.children.push_back(std::move(inner));
    return l;
}

Location Location::join(std::vector<Location> parts)
{
    Location l;
    l.kind = Kind::Join;
    l.children = std::move(parts);
    return l;
}

Location Location::order(std::vector<Location> parts)
{
    Location l;
    l.kind = Kind::Order;
    l.children = std::move(parts);
    return l;
}

std::vector<LocationPart> partsOf(const Location& location)
{
    std::vector<LocationPart> out;
    collect(location, false, out);
    return out;
}

Location parseLocation(std::string_view text)
{
    return Parser(text).parse();
}

std::string formatLocation(const Location& location)
{
    std::string out;
    append(location, out);
    return out;
}

std::size_t localExtent(const Location& location)
{
    // start + 1 covers the origin site, where end < start: `5386^1` counts as 5386. For
    // join(1..5,J00194.1:100..202) only 1..5 is local, giving 5.
    std::size_t extent = 0;
    for (const LocationPart& p : partsOf(location)) {
        if (p.span.remote.empty())
            extent = std::max({extent, p.span.end, p.span.start + 1});
    }
    return extent;
}

} // namespace helixor::seqio
