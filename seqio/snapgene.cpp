/*
 * Turns a SnapGene file held whole in memory into one annotated DNA record by walking its packets,
 * each a type byte, a four-byte big-endian length and that many payload bytes, with the cookie
 * packet required first. The DNA packet gives topology and sequence at once, and the notes
 * packet's XML gives the description. The feature and primer payloads are only remembered, then
 * parsed after the walk once sequenceLength_ is set, because ranges that cross the origin need it.
 * XmlParser turns each XML payload into an Element tree, and every failure, XmlError included,
 * ends in fail, which throws SequenceFileError with the file's name and an offset into the whole
 * file.
 */
#include "seqio/snapgene.h"

#include "seqio/annotatedreader.h"
#include "seqio/feature.h"
#include "seqio/utf8check.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>

namespace helixor::seqio {
namespace {

// Packet types of the layout this reader knows.
constexpr unsigned char cookiePacket = 0x09;
constexpr unsigned char dnaPacket = 0x00;
constexpr unsigned char primersPacket = 0x05;
constexpr unsigned char notesPacket = 0x06;
constexpr unsigned char featuresPacket = 0x0A;
// The deepest nesting element() accepts: the root is depth 0, so 65 levels in all; a deeper
// element fails instead of recursing further.
constexpr int maxXmlDepth = 64;

// The offset is the parser's position within the payload it was given, not within the file;
// SnapGeneReader::xml adds the payload's start before reporting it.
struct XmlError : std::runtime_error {
    XmlError(const std::string& what, std::size_t at) : std::runtime_error(what), offset(at) {}
    std::size_t offset;
};

// Just enough XML for the packets: elements, attributes, text, entities, CDATA; processing
// instructions, comments and declarations are passed over.
struct Element {
    std::string name;
    std::vector<std::pair<std::string, std::string>> attributes;
    std::vector<Element> children;
    // All text and CDATA directly inside this element, concatenated in order, with entities in
    // text replaced and CDATA kept verbatim; text inside children stays with those children.
    std::string text;

    // Linear search in attribute order; the parser keeps duplicate keys, so the first one wins,
    // and nullptr means the attribute is absent.
    const std::string* attribute(std::string_view key) const
    {
        for (const auto& [k, v] : attributes) {
            if (k == key)
                return &v;
        }
        return nullptr;
    }
};

// Recursive-descent parser over a view that must outlive it, with pos_ as its only cursor; each
// step starts at pos_ and leaves it just past what it consumed, and any error throws XmlError at
// pos_.
class XmlParser {
public:
    explicit XmlParser(std::string_view s) : s_(s) {}

    // Before and after the single root element only blanks, processing instructions, comments and
    // declarations may appear; anything else fails.
    Element document()
    {
        skipMisc();
        if (pos_ >= s_.size() || s_[pos_] != '<')
            fail("no root element");
        Element root = element(0);
        skipMisc();
        if (pos_ != s_.size())
            fail("text after the root element");
        return root;
    }

private:
    [[noreturn]] void fail(const std::string& what) const { throw XmlError(what, pos_); }

    // substr clamps at the end, so near the end a shorter piece is compared and the answer is
    // false rather than an out-of-range read.
    bool at(std::string_view w) const { return s_.substr(pos_, w.size()) == w; }

    void skipTo(std::string_view end)
    {
        const std::size_t e = s_.find(end, pos_);
        if (e == std::string_view::npos)
            fail("unclosed markup");
        pos_ = e + end.size();
    }

    void skipBlanks()
    {
        while (pos_ < s_.size() &&
               (s_[pos_] == ' ' || s_[pos_] == '\t' || s_[pos_] == '\r' || s_[pos_] == '\n'))
            ++pos_;
    }

    // Loops because blanks and markup may alternate, e.g. a declaration, a newline, then a
    // comment; CDATA is excluded so it is not skipped as a declaration.
    void skipMisc()
    {
        for (;;) {
            skipBlanks();
            if (at("<?"))
                skipTo("?>");
            else if (at("<!--"))
                skipTo("-->");
            else if (at("<!") && !at("<![CDATA["))
                skipTo(">");
            else
                return;
        }
    }

    // Every byte but blanks and markup delimiters counts, non-ASCII bytes included, so names are
    // accepted loosely.
    static bool isNameChar(char c)
    {
        return c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != '/' && c != '>' &&
               c != '=' && c != '<' && c != '"' && c != '\'';
    }

    std::string name()
    {
        const std::size_t from = pos_;
        while (pos_ < s_.size() && isNameChar(s_[pos_]))
            ++pos_;
        if (pos_ == from)
            fail("a name expected");
        return std::string(s_.substr(from, pos_ - from));
    }

    // Encodes one code point as UTF-8; NUL, surrogates and values past U+10FFFF are refused.
    // Example: U+00E9 takes the two-byte branch, giving 0xC0|3 = 0xC3 and 0x80|0x29 = 0xA9.
    void appendCodePoint(unsigned long cp, std::string& out)
    {
        if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            fail("a character reference to no character");
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }

    // Text up to `stop`, with its entities replaced.
    std::string text(char stop)
    {
        std::string out;
        while (pos_ < s_.size() && s_[pos_] != stop) {
            if (s_[pos_] != '&') {
                out += s_[pos_++];
                continue;
            }
            const std::size_t semi = s_.find(';', pos_);
            // The ';' must lie within 12 bytes of the '&'; a farther or missing one fails rather
            // than being kept as literal text.
            if (semi == std::string_view::npos || semi - pos_ > 12)
                fail("an entity without its ';'");
            const std::string_view e = s_.substr(pos_ + 1, semi - pos_ - 1);
            if (e == "amp")
                out += '&';
            else if (e == "lt")
                out += '<';
            else if (e == "gt")
                out += '>';
            else if (e == "quot")
                out += '"';
            else if (e == "apos")
                out += '\'';
            else if (e.size() > 1 && e[0] == '#') {
                // Example: "&#x41;" gives digits "41" read in base 16 and "&#65;" gives 65 in base
                // 10; both append 'A'. "&#x;" has no digits and fails, while "&#;" falls through
                // to the unknown-entity case.
                const bool hex = e[1] == 'x' || e[1] == 'X';
                unsigned long cp = 0;
                const std::string_view digits = e.substr(hex ? 2 : 1);
                if (digits.empty())
                    fail("an empty character reference");
                for (const char c : digits) {
                    int d = -1;
                    if (c >= '0' && c <= '9')
                        d = c - '0';
                    else if (hex && c >= 'a' && c <= 'f')
                        d = c - 'a' + 10;
                    else if (hex && c >= 'A' && c <= 'F')
                        d = c - 'A' + 10;
                    if (d < 0)
                        fail("a character reference that is not a number");
                    cp = cp * (hex ? 16u : 10u) + static_cast<unsigned long>(d);
                    // Checked after every digit, so a long run of digits fails before cp can
                    // overflow.
                    if (cp > 0x10FFFF)
                        fail("a character reference to no character");
                }
                appendCodePoint(cp, out);
            } else {
                fail("an unknown entity");
            }
            pos_ = semi + 1;
        }
        return out;
    }

    Element element(int depth)
    {
        if (depth > maxXmlDepth)
            fail("elements nested too deeply");
        ++pos_; // '<'
        Element e;
        e.name = name();
        for (;;) {
            skipBlanks();
            if (pos_ >= s_.size())
                fail("an unclosed tag");
            if (at("/>")) {
                pos_ += 2;
                return e;
            }
            if (s_[pos_] == '>') {
                ++pos_;
                break;
            }
            std::string key = name();
            skipBlanks();
            // An attribute is a name, '=', then a value in single or double quotes, with blanks
            // allowed on both sides of '='.
            if (pos_ >= s_.size() || s_[pos_] != '=')
                fail("'=' expected after an attribute's name");
            ++pos_;
            skipBlanks();
            if (pos_ >= s_.size() || (s_[pos_] != '"' && s_[pos_] != '\''))
                fail("a quoted attribute value expected");
            const char quote = s_[pos_++];
            std::string value = text(quote);
            // text() reached the end of the payload instead of the closing quote.
            if (pos_ >= s_.size())
                fail("an unclosed attribute value");
            ++pos_;
            e.attributes.emplace_back(std::move(key), std::move(value));
        }
        for (;;) {
            if (pos_ >= s_.size())
                fail("an element without its end tag");
            if (at("</")) {
                pos_ += 2;
                // The end tag must name this element exactly; any other name fails, so mismatched
                // nesting is refused.
                if (name() != e.name)
                    fail("an end tag that closes another element");
                skipBlanks();
                if (pos_ >= s_.size() || s_[pos_] != '>')
                    fail("an unclosed end tag");
                ++pos_;
                return e;
            }
            if (at("<![CDATA[")) {
                // Skips the 9 bytes of "<![CDATA[" and below the 3 of "]]>"; the content between
                // is appended with no entity replacement.
                pos_ += 9;
                const std::size_t end = s_.find("]]>", pos_);
                if (end == std::string_view::npos)
                    fail("an unclosed CDATA section");
                e.text += s_.substr(pos_, end - pos_);
                pos_ = end + 3;
            } else if (at("<!--")) {
                skipTo("-->");
            } else if (at("<?")) {
                skipTo("?>");
            } else if (s_[pos_] == '<') {
                // Each child goes one level deeper, so the depth check at entry bounds the
                // recursion.
                e.children.push_back(element(depth + 1));
            } else {
                e.text += text('<');
            }
        }
    }

    std::string_view s_;
    std::size_t pos_ = 0;
};

// Reads s[at..at+3] as a big-endian unsigned number without a bounds check; the caller ensures
// four bytes are there. Example: 00 00 01 2C gives 300.
std::uint32_t bigEndian32(std::string_view s, std::size_t at)
{
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < 4; ++i)
        v = (v << 8) | static_cast<unsigned char>(s[at + i]);
    return v;
}

// bytes_ and name_ are a view and a reference, so the caller's buffer and name string must outlive
// the reader. sequenceLength_ is set by read() before features and primers are parsed, and
// locationOf uses it for ranges that cross the origin.
class SnapGeneReader {
public:
    SnapGeneReader(std::string_view bytes, const std::string& name) : bytes_(bytes), name_(name) {}

    // Walks the packets once, then parses the stored feature and primer XML, checks that every
    // feature fits the sequence and builds the single record.
    std::vector<FileRecord> read(const std::string& stem)
    {
        auto a = std::make_shared<Annotation>();
        a->headerFormat = FileFormat::SnapGene;
        a->name = stem;
        a->molecule = "DNA";
        // Stays empty until the DNA packet arrives; being set also detects a second DNA packet.
        std::optional<std::string> sequence;
        std::string description;
        // Read once the sequence's length is known, wherever their packets lie.
        std::optional<std::pair<std::string_view, std::size_t>> featureXml;
        std::optional<std::pair<std::string_view, std::size_t>> primerXml;
        bool cookie = false;
        std::size_t at = 0;
        while (at < bytes_.size()) {
            // Fewer than the five header bytes (type and length) remain.
            if (bytes_.size() - at < 5)
                fail(at, "a packet is cut short");
            const auto type = static_cast<unsigned char>(bytes_[at]);
            const std::uint32_t length = bigEndian32(bytes_, at + 1);
            const std::size_t start = at + 5;
            // Compared with the bytes left rather than computing start + length, which cannot
            // overflow; start is at most the size thanks to the five-byte check. Example: 100
            // bytes with a packet at 90 of length 10 gives start 95, and 10 > 5 fails.
            if (length > bytes_.size() - start)
                fail(at, "a packet runs past the end of the file (the file is cut short)");
            const std::string_view payload = bytes_.substr(start, length);
            // Only the first packet can reach this with cookie still false, because a valid cookie
            // packet sets it or the file fails.
            if (!cookie && type != cookiePacket)
                fail(at, "the file does not start with the SnapGene packet");
            switch (type) {
            case cookiePacket:
                if (payload.size() < 8 || payload.substr(0, 8) != "SnapGene")
                    fail(at, "the SnapGene packet does not say \"SnapGene\"");
                // Only a payload of at least 10 bytes whose ninth byte is zero has its tenth byte
                // checked, and anything but 1 there refuses the file; shorter payloads pass.
                if (payload.size() >= 10 && payload[8] == 0 && payload[9] != 1)
                    fail(at, "the file holds no DNA (a protein or RNA file)");
                cookie = true;
                break;
            case dnaPacket:
                if (sequence)
                    fail(at, "the file holds a second sequence");
                if (payload.empty())
                    fail(at, "the sequence packet has no topology byte");
                // Only the low bit of the first byte counts: 0x01 or 0x03 gives circular, 0x00 or
                // 0x02 linear.
                a->topology = (static_cast<unsigned char>(payload[0]) & 1) != 0 ? Topology::Circular
                                                                                : Topology::Linear;
                sequence = std::string(payload.substr(1));
                // start + 1 skips the topology byte, so a reported offset points at the bad base
                // within the file.
                checkSequence(*sequence, start + 1);
                break;
            case featuresPacket:
                // Kept as a view plus its file offset; emplace replaces an earlier packet of the
                // same kind, so the last one is the one parsed.
                featureXml.emplace(payload, start);
                break;
            case primersPacket:
                primerXml.emplace(payload, start);
                break;
            case notesPacket: {
                // Only direct children of the notes root are looked at; with several Description
                // elements the last one wins.
                const Element notes = xml(payload, start);
                for (const Element& c : notes.children) {
                    if (c.name == "Description")
                        description = c.text;
                }
                break;
            }
            default:
                break; // packets of other kinds carry nothing this program shows
            }
            // Moves to the next packet; a zero-length packet still advances by its five header
            // bytes.
            at = start + length;
        }
        // Reached only for empty input, since any nonempty input either starts with a valid cookie
        // packet or has already failed.
        if (!cookie)
            fail(0, "the file is empty");
        if (!sequence)
            fail(bytes_.size(), "the file holds no sequence");
        // Must be set before features() and primerSites() run, as locationOf reads it.
        sequenceLength_ = sequence->size();
        // Features come first and primer sites are appended after them, so the numbers in the
        // check below count features, then primers.
        if (featureXml)
            a->features = features(xml(featureXml->first, featureXml->second), featureXml->second);
        if (primerXml) {
            for (Feature& p :
                 primerSites(xml(primerXml->first, primerXml->second), primerXml->second))
                a->features.push_back(std::move(p));
        }
        // Any feature whose localExtent exceeds the sequence length is refused, named by its
        // 1-based position and its key.
        for (std::size_t i = 0; i < a->features.size(); ++i) {
            if (localExtent(a->features[i].location) > sequence->size()) {
                fail(bytes_.size(), "feature " + std::to_string(i + 1) + " (" + a->features[i].key +
                                        ") lies past the end of the " +
                                        std::to_string(sequence->size()) + "-base sequence");
            }
        }
        FileRecord r;
        r.hasHeader = true;
        r.id = stem.empty() ? std::string("unnamed") : stem;
        // Only the first line of the description is kept; a file with no Description gives an
        // empty one.
        r.description = firstLineOf(description);
        r.sequence = std::move(*sequence);
        // 60 only for sequences longer than 60 bases, otherwise 0.
        r.lineLength = r.sequence.size() > 60 ? 60 : 0;
        r.annotation = std::move(a);
        return {std::move(r)};
    }

private:
    // Every error has this shape: the file's name, a byte offset into the whole file, then the
    // reason.
    [[noreturn]] void fail(std::size_t at, const std::string& what) const
    {
        throw SequenceFileError(oneLineMessage(name_ +
                                               ": The SnapGene file is damaged at byte offset " +
                                               std::to_string(at) + ": " + what + "."));
    }

    // Cut at the first CR or LF; a string with neither comes back whole.
    static std::string firstLineOf(const std::string& s)
    {
        const std::size_t e = s.find_first_of("\r\n");
        return e == std::string::npos ? s : s.substr(0, e);
    }

    // Each byte must be printable ASCII other than the space, 0x21 to 0x7E; the first other byte
    // fails at file offset start + i.
    void checkSequence(std::string_view s, std::size_t start) const
    {
        for (std::size_t i = 0; i < s.size(); ++i) {
            const auto u = static_cast<unsigned char>(s[i]);
            if (u < 0x21 || u >= 0x7F)
                fail(start + i, "the sequence holds a byte that is not a letter");
        }
    }

    // UTF-8 is checked first, then the XML parsed; both kinds of error are reported at start plus
    // their offset within the payload. fail never returns, so the catch needs no return.
    Element xml(std::string_view payload, std::size_t start) const
    {
        const std::size_t bad = firstInvalidUtf8(payload);
        if (bad < payload.size())
            fail(start + bad, "the text is not UTF-8");
        try {
            return XmlParser(payload).document();
        } catch (const XmlError& e) {
            fail(start + e.offset, std::string("the XML is broken: ") + e.what());
        }
    }

    // "a-b", 1-based and inclusive; start past end crosses the origin.
    std::pair<std::size_t, std::size_t> range(const std::string& text, std::size_t at) const
    {
        const std::size_t dash = text.find('-');
        const auto number = [&](std::string_view s) {
            if (s.empty() || s.size() > 12)
                fail(at, "the range \"" + shortened(text) + "\" is not two positions");
            std::size_t n = 0;
            for (const char c : s) {
                if (c < '0' || c > '9')
                    fail(at, "the range \"" + shortened(text) + "\" is not two positions");
                n = n * 10 + static_cast<std::size_t>(c - '0');
            }
            if (n == 0)
                fail(at, "the range \"" + shortened(text) + "\" starts at 0");
            return n;
        };
        if (dash == std::string::npos)
            fail(at, "the range \"" + shortened(text) + "\" is not two positions");
        return {number(std::string_view(text).substr(0, dash)),
                number(std::string_view(text).substr(dash + 1))};
    }

    // The ranges of one feature as a location: one range, or a join of them, complemented as
    // a whole for the minus strand, as the feature table writes it.
    Location locationOf(const std::vector<std::pair<std::size_t, std::size_t>>& ranges,
                        bool reverse, std::size_t at) const
    {
        std::vector<Location> parts;
        for (const auto& [first, last] : ranges) {
            // Example: (10, 25) becomes range(9, 25): the start is made 0-based and the end kept
            // as is.
            if (first <= last) {
                parts.push_back(Location::range(first - 1, last));
                continue;
            }
            // Across the origin: to the end, then on from the first base.
            if (sequenceLength_ == 0 || first > sequenceLength_)
                fail(at, "a range crosses the origin of a sequence it does not fit");
            parts.push_back(Location::range(first - 1, sequenceLength_));
            parts.push_back(Location::range(0, last));
        }
        if (parts.empty())
            fail(at, "a feature has no range");
        // A single part is used as it is; several are joined in order, and the complement wraps
        // the whole, so a minus-strand join is reversed as one location.
        Location l =
            parts.size() == 1 ? std::move(parts.front()) : Location::join(std::move(parts));
        return reverse ? Location::complement(std::move(l)) : l;
    }

    // Reads each Feature child of root into one feature: key from type, location from its Segment
    // ranges, qualifiers from Q/V elements, then a label from name. Other children are skipped,
    // and every error reports `at`, the packet's start.
    std::vector<Feature> features(const Element& root, std::size_t at)
    {
        std::vector<Feature> out;
        for (const Element& e : root.children) {
            if (e.name != "Feature")
                continue;
            Feature f;
            const std::string* type = e.attribute("type");
            // A missing or empty type attribute gives the key misc_feature.
            f.key = type != nullptr && !type->empty() ? *type : "misc_feature";
            const std::string* dir = e.attribute("directionality");
            std::vector<std::pair<std::size_t, std::size_t>> ranges;
            for (const Element& c : e.children) {
                if (c.name == "Segment") {
                    const std::string* r = c.attribute("range");
                    if (r == nullptr)
                        fail(at, "a feature segment has no range");
                    ranges.push_back(range(*r, at));
                } else if (c.name == "Q") {
                    const std::string* qname = c.attribute("name");
                    // A Q element without a name is dropped along with all its values.
                    if (qname == nullptr)
                        continue;
                    for (const Element& v : c.children) {
                        if (v.name != "V")
                            continue;
                        Qualifier q;
                        q.name = *qname;
                        // Each V becomes one qualifier, so a Q with three V children gives three
                        // qualifiers of the same name. The value comes from int (unquoted), text,
                        // predef or the element's own text, the first present winning.
                        if (const std::string* i = v.attribute("int")) {
                            q.value = *i;
                            q.form = Qualifier::Form::Unquoted;
                        } else if (const std::string* t = v.attribute("text")) {
                            q.value = *t;
                        } else if (const std::string* p = v.attribute("predef")) {
                            q.value = *p;
                        } else {
                            q.value = v.text;
                        }
                        f.qualifiers.push_back(std::move(q));
                    }
                }
            }
            // Only directionality "2" means the minus strand; an absent attribute or any other
            // value means plus.
            f.location = locationOf(ranges, dir != nullptr && *dir == "2", at);
            // The label comes after all Q qualifiers, so it is the feature's last.
            if (const std::string* n = e.attribute("name"))
                f.qualifiers.push_back({"label", *n, Qualifier::Form::Quoted});
            out.push_back(std::move(f));
        }
        return out;
    }

    // Each BindingSite of each Primer becomes a primer_bind feature with one range; a primer
    // without binding sites adds nothing, and all sites of one primer carry the same label.
    std::vector<Feature> primerSites(const Element& root, std::size_t at)
    {
        std::vector<Feature> out;
        for (const Element& p : root.children) {
            if (p.name != "Primer")
                continue;
            const std::string* n = p.attribute("name");
            for (const Element& b : p.children) {
                if (b.name != "BindingSite")
                    continue;
                const std::string* where = b.attribute("location");
                if (where == nullptr)
                    fail(at, "a primer binding site has no location");
                const std::string* strand = b.attribute("boundStrand");
                Feature f;
                f.key = "primer_bind";
                f.location =
                    locationOf({range(*where, at)}, strand != nullptr && *strand == "1", at);
                if (n != nullptr)
                    f.qualifiers.push_back({"label", *n, Qualifier::Form::Quoted});
                out.push_back(std::move(f));
            }
        }
        return out;
    }

    std::string_view bytes_;
    // Zero until read() has found the sequence.
    std::size_t sequenceLength_ = 0;
    const std::string& name_;
};

} // namespace

// A fresh reader for each call; the result always holds exactly one record.
std::vector<FileRecord> readSnapGene(std::string_view bytes, const std::string& name,
                                     const std::string& stem)
{
    SnapGeneReader reader(bytes, name);
    return reader.read(stem);
}

} // namespace helixor::seqio
