/*
 * Turns the whole text of a GenBank or EMBL file into one FileRecord per entry, and hands SnapGene
 * bytes to readSnapGene. readAnnotatedRecords removes a UTF-8 byte-order mark, refuses bytes that
 * are not UTF-8, and splits the text into line views. It then runs an EntryReader, whose cursor
 * at_ walks the entries one after another through readGenBank or readEmbl. Both formats feed
 * feature table lines into the same scanner, which keeps the open feature, its location text and
 * the state_ of its last qualifier across lines. finish then checks the sequence against its
 * claimed length and every feature's reach. Any break in the format throws SequenceFileError
 * through failAt, which names the file, line, entry number and entry name, so no records are
 * returned.
 */
#include "seqio/annotatedreader.h"

#include "seqio/feature.h"
#include "seqio/snapgene.h"
#include "seqio/utf8check.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>

namespace helixor::seqio {
namespace {

// What differs between the two flat-file formats; everything else is one scanner.
struct Rules {
    FileFormat format;
    // Columns before a feature table line's own text: none in GenBank, "FT" in EMBL.
    std::size_t featurePrefix;
    // A feature table line whose text starts within this many blanks holds a feature key
    // (column 6 in both formats); deeper lines go on with the feature above.
    std::size_t keyIndent;
};

// For a GenBank key line such as "     gene" the text has 5 leading blanks, which is at most
// keyIndent 5, so it is a key. In EMBL, "FT   gene" loses its 2 prefix columns to leave 3 blanks,
// at most keyIndent 3. A qualifier line such as "FT                   /gene" leaves 19 blanks, so
// it continues the feature above.
constexpr Rules genBankRules{FileFormat::GenBank, 0, 5};
constexpr Rules emblRules{FileFormat::Embl, 2, 3};

// Positions above this are refused in a LOCUS or ID line; no sequence is that long.
constexpr std::size_t maxLength = 999'999'999'999ULL;

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

std::string_view trimLeft(std::string_view s)
{
    std::size_t i = 0;
    while (i < s.size() && isBlank(s[i]))
        ++i;
    return s.substr(i);
}

std::string_view trimRight(std::string_view s)
{
    std::size_t n = s.size();
    while (n > 0 && isBlank(s[n - 1]))
        --n;
    return s.substr(0, n);
}

std::string_view trim(std::string_view s)
{
    return trimLeft(trimRight(s));
}

std::size_t leadingBlanks(std::string_view s)
{
    std::size_t i = 0;
    while (i < s.size() && isBlank(s[i]))
        ++i;
    return i;
}

bool startsWith(std::string_view s, std::string_view prefix)
{
    return s.substr(0, prefix.size()) == prefix;
}

// Words of a value; its lines' ends part words too.
std::vector<std::string_view> words(std::string_view s)
{
    // Newlines part words as well as blanks, because header values hold their lines joined by
    // '\n'. For example, " a  b\n c" gives "a", "b", "c", and a value of blanks alone gives no
    // words.
    const auto apart = [](char c) { return isBlank(c) || c == '\n'; };
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && apart(s[i]))
            ++i;
        const std::size_t from = i;
        while (i < s.size() && !apart(s[i]))
            ++i;
        if (i > from)
            out.push_back(s.substr(from, i - from));
    }
    return out;
}

// Takes digits only, with no sign or blank, so "12a", "-5" and "" all give nullopt. The
// 12-character limit keeps n far below the size_t range before the maxLength check, so the sum
// cannot overflow. "0" gives 0.
std::optional<std::size_t> numberOf(std::string_view s)
{
    if (s.empty() || s.size() > 12)
        return std::nullopt;
    std::size_t n = 0;
    for (const char c : s) {
        if (!isDigit(c))
            return std::nullopt;
        n = n * 10 + static_cast<std::size_t>(c - '0');
    }
    if (n > maxLength)
        return std::nullopt;
    return n;
}

// Checks only the shape: two digits, a dash, three capital letters, a dash and four digits. Any
// three capitals pass, so the month name is not validated.
bool isDate(std::string_view s)
{
    // 06-JUL-2018
    if (s.size() != 11 || s[2] != '-' || s[6] != '-')
        return false;
    for (const std::size_t i : {0u, 1u, 7u, 8u, 9u, 10u}) {
        if (!isDigit(s[i]))
            return false;
    }
    for (const std::size_t i : {3u, 4u, 5u}) {
        if (s[i] < 'A' || s[i] > 'Z')
            return false;
    }
    return true;
}

// "\n", "\r" and "\r\n" each end a line, so "a\r\nb" gives "a" and "b", but "a\r\rb" gives "a", ""
// and "b". A final line break adds no empty line, and empty input gives no lines. Each view points
// into s, so s must outlive the result.
std::vector<std::string_view> splitLines(std::string_view s)
{
    std::vector<std::string_view> lines;
    std::size_t i = 0;
    while (i < s.size()) {
        std::size_t e = i;
        while (e < s.size() && s[e] != '\n' && s[e] != '\r')
            ++e;
        lines.push_back(s.substr(i, e - i));
        if (e < s.size() && s[e] == '\r' && e + 1 < s.size() && s[e + 1] == '\n')
            ++e;
        i = e + 1;
    }
    return lines;
}

std::string joinLines(std::string_view value)
{
    // A multi-line header value read as one text: its lines joined with a blank.
    std::string out;
    // Any run of blanks and line breaks becomes one blank, and leading and trailing ones are
    // dropped. For example, "Phage X, complete\n genome." becomes "Phage X, complete genome.".
    for (const std::string_view w : words(value)) {
        if (!out.empty())
            out += ' ';
        out += w;
    }
    return out;
}

std::string withoutFinalStop(std::string text)
{
    if (!text.empty() && text.back() == '.')
        text.pop_back();
    return text;
}

// Letters, and the gap and stop marks some files hold.
bool isSequenceLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-' || c == '*' || c == '.';
}

// Qualifiers whose wrapped lines join without a blank: their values hold none.
bool joinsWithoutBlank(std::string_view name)
{
    return name == "translation";
}

// Reads the entries of one GenBank or EMBL text. It holds references to the caller's line views
// and file name, so both must outlive the reader. Only readAll is public, and it must be called
// once on a fresh reader, because at_ and entry_ only move forward.
class EntryReader {
public:
    EntryReader(const std::vector<std::string_view>& lines, const std::string& file, Rules rules)
        : lines_(lines), file_(file), rules_(rules)
    {
    }

    std::vector<FileRecord> readAll()
    {
        std::vector<FileRecord> records;
        for (;;) {
            // Blank lines between entries and at the end of the file are passed over. A file of
            // blank lines alone gives an empty vector and no error.
            while (at_ < lines_.size() && trim(lines_[at_]).empty())
                ++at_;
            if (at_ == lines_.size())
                break;
            // entry_ counts from 1. name_ is cleared before each entry so that an error raised
            // before the LOCUS or ID line is parsed carries no name left over from the entry
            // before.
            ++entry_;
            name_.clear();
            records.push_back(rules_.format == FileFormat::GenBank ? readGenBank() : readEmbl());
        }
        return records;
    }

private:
    // line is a 0-based index into lines_ and is shown 1-based. The whole message goes through
    // oneLineMessage, so control characters in a name or location quoted from the file show as
    // '?'.
    [[noreturn]] void failAt(std::size_t line, const std::string& what) const
    {
        std::string label = "Entry " + std::to_string(entry_);
        if (!name_.empty())
            label += " (" + name_ + ")";
        throw SequenceFileError(oneLineMessage(file_ + ":" + std::to_string(line + 1) + ": " +
                                               label + ": " + what + "."));
    }

    // ---- the feature table, the same in both formats ----

    void featureKeyLine(std::string_view text, std::size_t line)
    {
        // The previous feature must be ended first: endFeature parses its location and checks its
        // last qualifier while it is still features_.back(), before the new feature takes that
        // place.
        endFeature();
        // The key runs to the first blank, and the rest starts the location. For example, "CDS
        // join(12..50," gives key "CDS" and location_ "join(12..50,". Continuation lines are later
        // appended to it with no blank between.
        const std::size_t blank = std::min(text.find_first_of(" \t"), text.size());
        Feature f;
        f.key = std::string(text.substr(0, blank));
        features_.push_back(std::move(f));
        featureLines_.push_back(line);
        location_ = std::string(trim(text.substr(blank)));
        locationLine_ = line;
        state_ = State::Location;
    }

    // Appends quoted text up to its closing quote; true when the value closed on this line.
    bool takeQuoted(std::string_view s, std::size_t line)
    {
        // Writes into the last qualifier of the last feature, so the caller must have pushed that
        // qualifier. s starts just after an opening quote, or at a continuation line's text.
        std::string& value = features_.back().qualifiers.back().value;
        for (std::size_t i = 0; i < s.size(); ++i) {
            if (s[i] != '"') {
                value += s[i];
                continue;
            }
            // Two quotes in a row stand for one quote inside the value. For example, 'say ""hi""
            // now"' gives 'say "hi" now' and closes the value, while a line ending in 'x""' leaves
            // the value open.
            if (i + 1 < s.size() && s[i + 1] == '"') {
                value += '"';
                ++i;
                continue;
            }
            // Only blanks may follow the closing quote. A value that closes mid-line and then runs
            // on fails here instead of losing the rest.
            if (!trim(s.substr(i + 1)).empty()) {
                failAt(line, "text follows the closing quote of /" +
                                 features_.back().qualifiers.back().name);
            }
            return true;
        }
        return false;
    }

    void featureContinuation(std::string_view text, std::size_t line)
    {
        // A deep-indented line with no key line before it in this entry has no feature to join.
        if (features_.empty())
            failAt(line, "the feature table goes on before its first feature key");
        if (text.empty())
            return;
        // An open quoted value takes the whole line as text, even a line starting with '/', so a
        // quoted value never turns into a new qualifier.
        if (state_ == State::Quoted) {
            Qualifier& q = features_.back().qualifiers.back();
            // The line break counts as one blank, which the writer removed when it cut at a blank.
            // The translation qualifier is cut between letters instead, so its lines join
            // directly.
            if (!joinsWithoutBlank(q.name))
                q.value += ' ';
            if (takeQuoted(text, line))
                state_ = State::Closed;
            return;
        }
        // Without a leading '/', the line goes on with the location or with an unquoted value,
        // joined with no blank, because those are cut between letters. After a closed or bare
        // qualifier, such a line belongs nowhere and fails.
        if (text.front() != '/') {
            if (state_ == State::Location) {
                location_ += text;
                return;
            }
            if (state_ == State::Unquoted) {
                features_.back().qualifiers.back().value += text;
                return;
            }
            failAt(line, "text that belongs to no qualifier in feature " +
                             std::to_string(features_.size()) + " (" + features_.back().key + ")");
        }
        Qualifier q;
        const std::size_t eq = text.find('=');
        qualifierLine_ = line;
        // A qualifier with no '=', such as "/pseudo", is bare and takes no continuation text.
        if (eq == std::string_view::npos) {
            q.name = std::string(text.substr(1));
            q.form = Qualifier::Form::Bare;
            features_.back().qualifiers.push_back(std::move(q));
            state_ = State::Closed;
            return;
        }
        q.name = std::string(text.substr(1, eq - 1));
        const std::string_view rest = text.substr(eq + 1);
        // A '=' followed by a quote opens a quoted value, which may close on this line or on a
        // later one. Otherwise the value is unquoted, even when it is empty, as in "/note=", and
        // the lines that follow are appended to it.
        if (!rest.empty() && rest.front() == '"') {
            q.form = Qualifier::Form::Quoted;
            features_.back().qualifiers.push_back(std::move(q));
            state_ = takeQuoted(rest.substr(1), line) ? State::Closed : State::Quoted;
            return;
        }
        q.form = Qualifier::Form::Unquoted;
        q.value = std::string(rest);
        features_.back().qualifiers.push_back(std::move(q));
        state_ = State::Unquoted;
    }

    void endFeature()
    {
        // State None means no feature is open or it has already been ended. This lets readGenBank
        // and readEmbl call endFeature again at "//" or at the end of the table without parsing a
        // location twice.
        if (features_.empty() || state_ == State::None)
            return;
        if (state_ == State::Quoted) {
            failAt(qualifierLine_, "the value of /" + features_.back().qualifiers.back().name +
                                       " has no closing quote");
        }
        const std::string label =
            "feature " + std::to_string(features_.size()) + " (" + features_.back().key + ")";
        if (location_.empty())
            failAt(locationLine_, label + " has no location");
        try {
            // The location is parsed only here, once all its continuation lines are in location_.
            // A parse error is reported at the key line with at most 60 bytes of the location
            // quoted.
            features_.back().location = parseLocation(location_);
        } catch (const LocationError& e) {
            failAt(locationLine_, "the location \"" + shortened(location_) + "\" of " + label +
                                      " does not parse: " + e.what());
        }
        state_ = State::None;
    }

    void checkFeatures(std::size_t length)
    {
        // featureLines_[i] is the key line of features_[i], so the two vectors must grow together.
        // A feature is refused when the extent localExtent reports is greater than the sequence
        // length.
        for (std::size_t i = 0; i < features_.size(); ++i) {
            const std::size_t extent = localExtent(features_[i].location);
            if (extent > length) {
                failAt(featureLines_[i], "the location of feature " + std::to_string(i + 1) + " (" +
                                             features_[i].key + ") reaches base " +
                                             std::to_string(extent) + ", past the end of the " +
                                             std::to_string(length) + "-base sequence");
            }
        }
    }

    // Feature table lines: `text` is the line after the format's prefix.
    void featureLine(std::string_view text, std::size_t line)
    {
        // Trailing blanks are dropped first so that a line of blanks alone is skipped and the
        // indent measures only leading blanks.
        text = trimRight(text);
        const std::size_t indent = leadingBlanks(text);
        if (indent == text.size())
            return;
        if (indent <= rules_.keyIndent)
            featureKeyLine(text.substr(indent), line);
        else
            featureContinuation(text.substr(indent), line);
    }

    void sequenceLine(std::string_view text, std::size_t line, std::string& sequence)
    {
        // Blanks and digits are position numbers and spacing, so they are skipped. Letters are
        // stored in upper case, so "        1 acgtn" adds "ACGTN". A printable character that is
        // not allowed is quoted in the message, and any other byte is shown by its number.
        for (const char c : text) {
            if (isBlank(c) || isDigit(c))
                continue;
            const auto u = static_cast<unsigned char>(c);
            if (!isSequenceLetter(c)) {
                failAt(line, u >= 0x21 && u < 0x7F
                                 ? std::string("the sequence holds the character '") + c + "'"
                                 : "the sequence holds a byte that is not a letter (" +
                                       std::to_string(u) + ")");
            }
            sequence += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
        }
    }

    FileRecord finish(Annotation& a, std::string sequence, std::optional<std::size_t> length,
                      std::size_t lengthLine, const std::string& lengthSource)
    {
        // length is set only when the LOCUS or ID line gave one. With a name-only LOCUS line,
        // whatever sequence was read is accepted as it is.
        if (length && sequence.size() != *length) {
            failAt(lengthLine, "the sequence has " + std::to_string(sequence.size()) +
                                   " bases, but the " + lengthSource + " line gives " +
                                   std::to_string(*length));
        }
        checkFeatures(sequence.size());
        // After the move, features_ is valid but unspecified, so it is cleared with featureLines_
        // to leave the next entry an empty table.
        a.features = std::move(features_);
        features_.clear();
        featureLines_.clear();
        FileRecord r;
        r.hasHeader = true;
        r.sequence = std::move(sequence);
        // lineLength is 60 for a sequence longer than 60 letters, and 0 otherwise.
        r.lineLength = r.sequence.size() > 60 ? 60 : 0;
        return r;
    }

    // An upper bound of the sequence still to come, so that a length the file only claims
    // reserves no more memory than the file could fill.
    std::size_t bytesLeft() const
    {
        // Every line view points into the same byte buffer, so the distance from the current
        // line's start to the last line's end is the number of bytes left. For example, a LOCUS
        // line claiming 999999999999 bases in a file of 2000 bytes reserves at most 2000.
        return static_cast<std::size_t>(lines_.back().data() + lines_.back().size() -
                                        lines_[at_].data());
    }

    void truncated() const
    {
        // The error is reported at the last line of the file, because no "//" came after it.
        failAt(lines_.size() - 1, "the entry ends without its closing \"//\" line (the file is "
                                  "cut short)");
    }

    // ---- GenBank ----

    void parseLocus(std::string_view line, Annotation& a, std::optional<std::size_t>& length)
    {
        // Takes the words after "LOCUS": the name, the length, an optional "bp" or "aa", then
        // molecule, topology, division and date. name_ is set at once so that every later message
        // of this entry names it.
        const std::vector<std::string_view> w = words(line.substr(5));
        if (w.empty())
            failAt(at_, "the LOCUS line gives no name");
        a.name = std::string(w[0]);
        name_ = a.name;
        // A LOCUS line of a name alone, as some programs write it: the length is the ORIGIN's.
        if (w.size() == 1)
            return;
        length = numberOf(w[1]);
        if (!length)
            failAt(at_, "the LOCUS line gives no length in bases (\"" + shortened(w[1]) + "\")");
        std::size_t i = 2;
        // A unit other than "bp" or "aa" is not consumed, and it is read below as the molecule or
        // as part of the division.
        if (i < w.size() && (w[i] == "bp" || w[i] == "aa")) {
            a.protein = w[i] == "aa";
            ++i;
        }
        std::vector<std::string_view> rest(w.begin() + static_cast<std::ptrdiff_t>(i), w.end());
        // The date is recognised only as the last word and only by its shape.
        if (!rest.empty() && isDate(rest.back())) {
            a.date = std::string(rest.back());
            rest.pop_back();
        }
        // Take "NC_001422 5386 bp ss-DNA circular PHG" followed by a date. The date is taken off,
        // "ss-DNA" at k 0 becomes the molecule, "circular" the topology and "PHG" the division. If
        // the first word left is a topology word, no molecule is set and every later word joins
        // the division, separated by blanks.
        bool topologySeen = false;
        for (std::size_t k = 0; k < rest.size(); ++k) {
            const std::string_view t = rest[k];
            if (!topologySeen && (t == "linear" || t == "circular")) {
                a.topology = t == "circular" ? Topology::Circular : Topology::Linear;
                topologySeen = true;
            } else if (k == 0) {
                a.molecule = std::string(t);
            } else {
                if (!a.division.empty())
                    a.division += ' ';
                a.division += t;
            }
        }
    }

    FileRecord readGenBank()
    {
        // Reads one entry, starting at the LOCUS line, until its "//" line, and leaves at_ on the
        // line after it.
        auto a = std::make_shared<Annotation>();
        a->headerFormat = FileFormat::GenBank;
        std::optional<std::size_t> length;
        const std::size_t locusLine = at_;
        if (!startsWith(lines_[at_], "LOCUS"))
            failAt(at_, "a LOCUS line was expected to start the entry");
        parseLocus(lines_[at_], *a, length);
        ++at_;
        // The parts follow the file order. Lines go to the header until FEATURES. Feature lines
        // are those that are empty or start with a blank. The first line starting with anything
        // else ends the table, and the fields after it go to the trailer. ORIGIN starts the
        // sequence, which runs to "//".
        enum class Part { Header, Features, Trailer, Sequence } part = Part::Header;
        std::vector<HeaderField>* fields = &a->header;
        std::string sequence;
        std::size_t originLine = locusLine;
        bool hasOrigin = false;
        state_ = State::None;
        for (;; ++at_) {
            if (at_ == lines_.size())
                truncated();
            const std::string_view line = lines_[at_];
            // "//" is tested before anything else, so it ends the entry in any part, even in the
            // middle of a feature or the sequence.
            if (startsWith(line, "//"))
                break;
            // A sequence line must be empty or start with a blank or a digit. A header keyword
            // there means the "//" line is missing.
            if (part == Part::Sequence) {
                if (!line.empty() && !isBlank(line.front()) && !isDigit(line.front()))
                    failAt(at_, "a line that is not sequence comes inside the sequence");
                sequenceLine(line, at_, sequence);
                continue;
            }
            if (part == Part::Features && (line.empty() || isBlank(line.front()))) {
                featureLine(line, at_);
                continue;
            }
            if (part == Part::Features) {
                endFeature();
                part = Part::Trailer;
                fields = &a->trailer;
            }
            // "LOCUS" must be followed by a blank or end the line, so a field such as "LOCUSX" is
            // still a header line. A new entry that starts before "//" fails instead of being
            // merged.
            if (startsWith(line, "LOCUS") && (line.size() == 5 || isBlank(line[5])))
                failAt(at_, "a new LOCUS line comes before the entry's closing \"//\" line");
            // FEATURES opens the table only from the header. A later FEATURES line is kept as a
            // field of the trailer.
            if (startsWith(line, "FEATURES") && part == Part::Header) {
                part = Part::Features;
                continue;
            }
            if (startsWith(line, "ORIGIN")) {
                // The buffer is sized once from the claimed length, capped by the bytes actually
                // left in the file.
                if (length)
                    sequence.reserve(std::min(*length, bytesLeft()));
                part = Part::Sequence;
                hasOrigin = true;
                originLine = at_;
                continue;
            }
            headerLine(line, *fields);
        }
        // A feature table that runs straight into "//" still has its last feature open, and this
        // ends it.
        endFeature();
        const std::size_t endLine = at_;
        ++at_;
        // An entry with no ORIGIN is accepted only when its LOCUS line claimed no length or a
        // length of 0, and it then has an empty sequence.
        if (!hasOrigin && length && *length > 0)
            failAt(endLine, "the entry has no ORIGIN with its sequence");
        FileRecord r = finish(*a, std::move(sequence), length, originLine, "LOCUS");
        std::string version;
        // Only header fields are searched, and the first DEFINITION and first VERSION win. For
        // example, a VERSION value "NC_001422.1 GI:9626243" gives the identifier "NC_001422.1".
        // With no VERSION, the LOCUS name is used.
        for (const HeaderField& f : a->header) {
            if (f.key == "DEFINITION" && r.description.empty())
                r.description = withoutFinalStop(joinLines(f.value));
            if (f.key == "VERSION" && version.empty()) {
                const std::vector<std::string_view> w = words(f.value);
                if (!w.empty())
                    version = std::string(w[0]);
            }
        }
        r.id = version.empty() ? a->name : version;
        r.annotation = std::move(a);
        return r;
    }

    void headerLine(std::string_view line, std::vector<HeaderField>& fields)
    {
        // A line whose first 12 columns are blank and that has text after them continues the last
        // field. Its text is kept after a '\n', so the field's line structure survives for
        // writeGenBankField.
        line = trimRight(line);
        if (line.size() >= 12 && trim(line.substr(0, 12)).empty()) {
            if (fields.empty())
                failAt(at_, "a continuation line comes before any header line");
            fields.back().value += '\n';
            fields.back().value += line.substr(12);
            return;
        }
        // An empty line inside the header becomes an empty line of the last field. Before any
        // field it is dropped.
        if (line.empty()) {
            if (!fields.empty())
                fields.back().value += '\n';
            return;
        }
        HeaderField f;
        // With a blank in column 12, the key is the first 12 columns, and the value runs from
        // column 13 with any leading blanks kept. Indented keys keep their indent, so "  ORGANISM
        // Homo sapiens" gives the key "  ORGANISM".
        if (line.size() > 12 && isBlank(line[11])) {
            // The key in the first twelve columns, its value from the thirteenth on.
            f.key = std::string(trimRight(line.substr(0, 12)));
            f.value = std::string(line.substr(12));
        } else {
            // A key too long for 12 columns runs to its first blank, and the value follows with
            // its leading blanks removed.
            const std::size_t indent = leadingBlanks(line);
            const std::size_t e = std::min(line.find_first_of(" \t", indent), line.size());
            f.key = std::string(line.substr(0, e));
            f.value = std::string(trimLeft(line.substr(e)));
        }
        fields.push_back(std::move(f));
    }

    // ---- EMBL ----

    void parseId(std::string_view line, Annotation& a, std::optional<std::size_t>& length,
                 std::string& version)
    {
        // Splits the text after "ID" at ';' into trimmed items, including empty ones between ";;".
        // For example, "ID   ABC123; SV 2; linear; mRNA; STD; PLN; 1859 BP." gives the name
        // ABC123, version 2, topology linear, molecule mRNA, data class STD, division PLN and a
        // length of 1859.
        std::vector<std::string> tokens;
        std::string_view rest = trim(line.substr(2));
        while (!rest.empty()) {
            const std::size_t semi = std::min(rest.find(';'), rest.size());
            tokens.emplace_back(trim(rest.substr(0, semi)));
            rest = semi < rest.size() ? rest.substr(semi + 1) : std::string_view();
        }
        if (tokens.empty() || tokens[0].empty())
            failAt(at_, "the ID line gives no name");
        // The first item is non-empty and trimmed of blanks, so it holds at least one word, and
        // first[0] exists.
        const std::vector<std::string_view> first = words(tokens[0]);
        a.name = std::string(first[0]);
        name_ = a.name;
        // In the older form, "ID   ABC123  standard; DNA; PLN; 500 BP.", the words after the name
        // are the data class. The slot loop below then skips the dataClass slot, so DNA becomes
        // the molecule and PLN the division.
        const bool dataClassFromName = first.size() > 1;
        if (dataClassFromName)
            a.dataClass = std::string(
                tokens[0].substr(static_cast<std::size_t>(first[1].data() - tokens[0].data())));
        // The full stop that ends the line is removed so that the last item reads "500 BP".
        if (!tokens.back().empty() && tokens.back().back() == '.') {
            tokens.back().pop_back();
            tokens.back() = std::string(trim(tokens.back()));
        }
        const std::vector<std::string_view> last = words(tokens.back());
        // Only a last item of exactly a number and "BP" or "AA" is the length. An ID line of the
        // name alone keeps its single item as the name and gives no length.
        if (tokens.size() > 1 && last.size() == 2 && (last[1] == "BP" || last[1] == "AA")) {
            length = numberOf(last[0]);
            if (!length)
                failAt(at_,
                       "the ID line gives no length in bases (\"" + shortened(last[0]) + "\")");
            a.protein = last[1] == "AA";
            tokens.pop_back();
        }
        // Items that are neither the version nor the first topology fill molecule, data class and
        // division in that order. Any items beyond those are added to the division, separated by
        // "; ".
        std::vector<std::string*> slots{&a.molecule, &a.dataClass, &a.division};
        std::size_t slot = 0;
        bool topologySeen = false;
        for (std::size_t k = 1; k < tokens.size(); ++k) {
            const std::string& t = tokens[k];
            if (k == 1 && startsWith(t, "SV ")) { // the version comes right after the name
                const std::vector<std::string_view> v = words(std::string_view(t).substr(3));
                if (!v.empty())
                    version = std::string(v[0]);
                continue;
            }
            if (!topologySeen && (t == "linear" || t == "circular")) {
                a.topology = t == "circular" ? Topology::Circular : Topology::Linear;
                topologySeen = true;
                continue;
            }
            // In their order; a slot the old form's first token filled is passed over.
            while (slot < slots.size() && slot == 1 && dataClassFromName)
                ++slot;
            if (slot < slots.size()) {
                *slots[slot++] = t;
                continue;
            }
            if (!a.division.empty())
                a.division += "; ";
            a.division += t;
        }
    }

    FileRecord readEmbl()
    {
        // Reads one entry, starting at its ID line, until its "//" line, and leaves at_ on the
        // line after it. Each line is sorted by its two-letter code.
        auto a = std::make_shared<Annotation>();
        a->headerFormat = FileFormat::Embl;
        std::optional<std::size_t> length;
        std::string version;
        const std::size_t idLine = at_;
        if (!startsWith(lines_[at_], "ID   "))
            failAt(at_, "an ID line was expected to start the entry");
        parseId(lines_[at_], *a, length, version);
        ++at_;
        enum class Part { Header, Heading, Features, Trailer, Sequence } part = Part::Header;
        std::string sequence;
        std::size_t sqLine = idLine;
        state_ = State::None;
        for (;; ++at_) {
            if (at_ == lines_.size())
                truncated();
            // Trailing blanks are removed, so a code line that has only blanks after its code
            // reads as that code alone.
            const std::string_view line = trimRight(lines_[at_]);
            if (startsWith(line, "//"))
                break;
            // Once SQ is seen, empty lines and lines starting with a blank are sequence. Outside
            // the sequence, empty lines are ignored.
            if (part == Part::Sequence && (line.empty() || isBlank(line.front()))) {
                sequenceLine(line, at_, sequence);
                continue;
            }
            if (line.empty())
                continue;
            const std::string_view code = line.substr(0, 2);
            // A byte of 0x80 or above in the first two columns cannot be an ASCII line code and
            // could split a multi-byte character.
            if (std::any_of(code.begin(), code.end(),
                            [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
                failAt(at_, "a line starts with no two-letter line code");
            // FH lines are only the table's heading. They are dropped, and they mark that fields
            // from now on belong to the trailer.
            if (code == "FH") {
                if (part != Part::Header && part != Part::Heading)
                    failAt(at_, "a feature table heading comes after the feature table");
                part = Part::Heading;
                continue;
            }
            // FT lines pass their text after the 2-column prefix to the shared scanner. One that
            // appears after the table has ended fails.
            if (code == "FT") {
                if (part == Part::Trailer || part == Part::Sequence)
                    failAt(at_, "a feature table line comes after the end of the feature table");
                part = Part::Features;
                featureLine(line.substr(rules_.featurePrefix), at_);
                continue;
            }
            // Any other code after the table ends it. The last feature is parsed here, and later
            // fields go to the trailer.
            if (part == Part::Features || part == Part::Heading) {
                endFeature();
                part = Part::Trailer;
            }
            if (code == "SQ") {
                if (length)
                    sequence.reserve(std::min(*length, bytesLeft()));
                part = Part::Sequence;
                sqLine = at_;
                continue;
            }
            // After SQ, only "//" or indented sequence lines may come.
            if (part == Part::Sequence)
                failAt(at_, "a line that is not sequence comes inside the sequence");
            if (code == "ID")
                failAt(at_, "a new ID line comes before the entry's closing \"//\" line");
            std::vector<HeaderField>& fields = part == Part::Header ? a->header : a->trailer;
            // When columns 3 to 5 are blank, the value starts at column 6, and any deeper indent
            // is kept. Otherwise the text after the code is taken with its leading blanks removed.
            // A one-character line gives an empty value.
            std::string value =
                line.size() > 5 && trim(line.substr(2, 3)).empty()
                    ? std::string(line.substr(5))
                    : std::string(trimLeft(line.substr(std::min<std::size_t>(2, line.size()))));
            // Consecutive lines with the same code build one field with '\n' between them. Each XX
            // spacer stays a field of its own, so writeEmblField gives back every spacer line.
            if (!fields.empty() && fields.back().key == code && code != "XX") {
                fields.back().value += '\n';
                fields.back().value += value;
            } else {
                fields.push_back({std::string(code), std::move(value)});
            }
        }
        endFeature();
        ++at_;
        FileRecord r = finish(*a, std::move(sequence), length, sqLine, "ID");
        std::string accession;
        std::string svLine;
        // The first DE field gives the description, and the first AC and SV fields give the words
        // that the identifier is built from.
        for (const HeaderField& f : a->header) {
            if (f.key == "DE" && r.description.empty())
                r.description = withoutFinalStop(joinLines(f.value));
            if (f.key == "AC" && accession.empty()) {
                const std::vector<std::string_view> w = words(f.value);
                if (!w.empty()) {
                    accession = std::string(w[0]);
                    if (!accession.empty() && accession.back() == ';')
                        accession.pop_back();
                }
            }
            if (f.key == "SV" && svLine.empty()) {
                const std::vector<std::string_view> w = words(f.value);
                if (!w.empty())
                    svLine = std::string(w[0]);
            }
        }
        // An SV line's word wins. Otherwise the ID line's version follows the first accession, so
        // "AC   ABC123; ABC124;" with "SV 2" gives "ABC123.2". Without a version, the ID name is
        // used as it stands.
        if (!svLine.empty())
            r.id = svLine;
        else if (!version.empty())
            r.id = (accession.empty() ? a->name : accession) + "." + version;
        else
            r.id = a->name;
        r.annotation = std::move(a);
        return r;
    }

    // Location: the location text may go on. Quoted: a quoted value is still open. Unquoted: an
    // unquoted value may go on. Closed: the last qualifier is complete, and only a new qualifier
    // or key may follow. None: no feature is open.
    enum class State { None, Location, Quoted, Unquoted, Closed };

    const std::vector<std::string_view>& lines_;
    const std::string& file_;
    Rules rules_;
    // Index of the line being read. It is shared by every method and moves only forward through
    // the file.
    std::size_t at_ = 0;
    std::size_t entry_ = 0;
    // The name of the current entry, used only in messages. It stays empty until the LOCUS or ID
    // line is parsed.
    std::string name_;
    std::vector<Feature> features_;
    // For each feature, the index of its key line, kept in step with features_ for the extent
    // check in checkFeatures.
    std::vector<std::size_t> featureLines_;
    State state_ = State::None;
    std::string location_;
    std::size_t locationLine_ = 0;
    // The line where the last qualifier started, reported when its quote never closes.
    std::size_t qualifierLine_ = 0;
};

} // namespace

FileFormat annotatedFormatOf(std::string_view start)
{
    // SnapGene is tested on the raw bytes before the byte-order mark is removed, from the first
    // byte and the text at offsets 5 to 12. For the text formats, only line breaks are skipped
    // before the keyword, and leading blanks are not.
    if (start.size() >= 13 && start[0] == '\x09' && start.substr(5, 8) == "SnapGene")
        return FileFormat::SnapGene;
    if (startsWith(start, "\xEF\xBB\xBF"))
        start.remove_prefix(3);
    while (!start.empty() && (start.front() == '\r' || start.front() == '\n'))
        start.remove_prefix(1);
    // "LOCUS" must be followed by a blank, so "LOCUSX" counts as Plain. EMBL needs "ID" followed
    // by exactly three blanks.
    if (startsWith(start, "LOCUS") && start.size() > 5 && isBlank(start[5]))
        return FileFormat::GenBank;
    if (startsWith(start, "ID   "))
        return FileFormat::Embl;
    return FileFormat::Plain;
}

std::string oneLineMessage(std::string message)
{
    // Bytes below 0x20 and DEL become '?'. Bytes of 0x80 and above are kept, so UTF-8 names in a
    // message stay readable.
    for (char& c : message) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F)
            c = '?';
    }
    return message;
}

std::string shortened(std::string_view text)
{
    if (text.size() <= 60)
        return std::string(text);
    std::size_t n = 60;
    // If byte 60 is a continuation byte, the cut moves back to the start of that character. For
    // example, a two-byte character at bytes 59 and 60 leaves 59 bytes before the "...".
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
        --n; // whole characters
    return std::string(text.substr(0, n)) + "...";
}

std::string recordStem(std::string_view path)
{
    // Only '/' parts folders. After the folder is removed, ".gz" is removed, then the last
    // extension, so "data/p.v1.dna.gz" gives "p.v1". A name starting with its only dot, such as
    // ".dna", is kept whole.
    if (path == "standard input" || path == "-")
        return "unnamed";
    const std::size_t slash = path.find_last_of('/');
    std::string_view base = slash == std::string_view::npos ? path : path.substr(slash + 1);
    if (base.size() > 3 && base.substr(base.size() - 3) == ".gz")
        base.remove_suffix(3);
    const std::size_t dot = base.find_last_of('.');
    if (dot != std::string_view::npos && dot > 0)
        base = base.substr(0, dot);
    std::string out(base);
    for (char& c : out) {
        if (isBlank(c) || c == '\r' || c == '\n')
            c = '_';
    }
    return out.empty() ? std::string("unnamed") : out;
}

std::vector<FileRecord> readAnnotatedRecords(std::string_view bytes, FileFormat format,
                                             const std::string& name, const std::string& stem)
{
    // SnapGene bytes are binary, so they skip the byte-order mark removal and the UTF-8 check
    // below.
    if (format == FileFormat::SnapGene)
        return readSnapGene(bytes, name, stem);
    if (startsWith(bytes, "\xEF\xBB\xBF"))
        bytes.remove_prefix(3);
    // An offset below the size marks the first byte that is not UTF-8. Its line number is found by
    // counting the '\n' bytes before it.
    const std::size_t bad = firstInvalidUtf8(bytes);
    if (bad < bytes.size()) {
        const auto line = static_cast<std::size_t>(
            std::count(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(bad), '\n'));
        throw SequenceFileError(name + ":" + std::to_string(line + 1) +
                                ": The file is not UTF-8 text (at byte offset " +
                                std::to_string(bad) + ").");
    }
    // The line views and name are locals that outlive reader, which keeps references to both until
    // readAll returns.
    const std::vector<std::string_view> lines = splitLines(bytes);
    EntryReader reader(lines, name, format == FileFormat::Embl ? emblRules : genBankRules);
    return reader.readAll();
}

} // namespace helixor::seqio
