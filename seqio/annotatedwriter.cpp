/*
 * Appends FileRecords to a caller's string as GenBank or EMBL text, ending each line with the
 * given line break. appendGenBank and appendEmbl build the LOCUS or ID line from the record and
 * its annotation. When the annotation was read from the same format, they copy its stored header
 * and trailer fields line for line. Otherwise they write a short header from the identifier and
 * description. writeFeatures lays out keys at column 6 and locations and qualifiers at column 22,
 * and it wraps long text through wrap and canCut only where the reader's joining rules rebuild the
 * same value. The sequence follows in lower case, ten letters to a block and sixty to a line, with
 * position numbers that the reader skips.
 */
#include "seqio/annotatedwriter.h"

#include "seqio/feature.h"

#include <algorithm>
#include <array>

namespace helixor::seqio {
namespace {

// What differs between the two flat-file formats on the way out.
struct Layout {
    std::string_view keyPrefix;          // before a feature key: column 6 holds the key
    std::string_view continuationPrefix; // before a location or qualifier line: column 22
    std::size_t width;                   // columns a feature table line's text may take
};

// The first 21 columns are prefix, so the key starts at column 6 and continuation text at column
// 22. That leaves 58 columns of text in a 79-column GenBank line and 59 in an 80-column EMBL line.
constexpr Layout genBankLayout{"     ", "                     ", 79 - 21};
constexpr Layout emblLayout{"FT   ", "FT                   ", 80 - 21};

constexpr std::string_view unnamed = "unnamed";
// Written as the LOCUS date when the record has no date and its header is not copied from GenBank.
constexpr std::string_view emptyDate = "01-JAN-1980";

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// Holds references to the output string and the line break, so both must outlive it.
class Writer {
public:
    Writer(std::string& out, std::string_view lineBreak) : out_(out), br_(lineBreak) {}

    // Trailing blanks are dropped from each line, so padding never ends a line. For example, a
    // GenBank continuation line of 12 blanks becomes an empty line, which headerLine reads back as
    // a '\n' in the value.
    void line(std::string_view text)
    {
        std::size_t n = text.size();
        while (n > 0 && isBlank(text[n - 1]))
            --n;
        out_.append(text.substr(0, n));
        out_.append(br_);
    }

    // Keeps the line's trailing blanks, as used for "ORIGIN      ".
    void raw(std::string_view text)
    {
        out_.append(text);
        out_.append(br_);
    }

private:
    std::string& out_;
    std::string_view br_;
};

// Text longer than width is never cut, so the output is then longer than width.
std::string padded(std::string_view s, std::size_t width)
{
    std::string out(s);
    if (out.size() < width)
        out.append(width - out.size(), ' ');
    return out;
}

std::string rightAligned(std::string_view s, std::size_t width)
{
    std::string out;
    if (s.size() < width)
        out.append(width - s.size(), ' ');
    out += s;
    return out;
}

// Where a text that is too long for its line may be cut. `breakAtBlank`: at a single blank,
// which the cut takes away (the reader puts one back); else between two letters, neither of
// them a blank nor two quotes, and never before the value's closing quote or a '/' that would
// read as a new qualifier.
struct Cuts {
    std::size_t from = 0; // no cut before this index (the qualifier's name and '=')
    bool breakAtBlank = true;
    bool closingQuote = false; // the text ends with the value's closing quote
    bool unquoted = false;
    bool afterComma = false; // locations: cut after a ','
};

// i is the index where the next line would start. It must lie after from and inside t, so every
// piece is non-empty and a qualifier's name and '=' are never split.
bool canCut(std::string_view t, std::size_t i, const Cuts& c)
{
    if (i <= c.from || i >= t.size())
        return false;
    if (c.afterComma)
        return t[i - 1] == ',';
    if (c.breakAtBlank) {
        // Only a single blank with non-blank letters on both sides qualifies. The reader puts back
        // exactly one blank, so a cut inside a run of blanks would lose one.
        return t[i] == ' ' && !isBlank(t[i - 1]) && i + 1 < t.size() && !isBlank(t[i + 1]);
    }
    // Cuts next to a blank are refused, because the reader drops the blanks that would then end or
    // start a line.
    if (isBlank(t[i - 1]) || isBlank(t[i]))
        return false;
    if ((static_cast<unsigned char>(t[i]) & 0xC0) == 0x80)
        return false; // inside a character of several bytes
    if (t[i - 1] == '"' && t[i] == '"')
        return false;
    // The value's closing quote always stays on the line with the letter before it.
    if (c.closingQuote && i == t.size() - 1)
        return false;
    if (c.unquoted && t[i] == '/')
        return false;
    return true;
}

// The text in lines of at most `width` (the first `firstWidth`), longer only where no cut
// fits.
std::vector<std::string_view> wrap(std::string_view t, std::size_t firstWidth, std::size_t width,
                                   const Cuts& c)
{
    // Each line's cut is the last allowed one within its width. If there is none, it is the first
    // allowed one past the width, so a long line results. If there is no allowed cut at all, the
    // rest goes on one line.
    std::vector<std::string_view> lines;
    std::size_t pos = 0;
    std::size_t w = firstWidth;
    while (t.size() - pos > w) {
        std::size_t cut = 0;
        // Take "aaa bbb ccc" cut at blanks with width 5: the search finds the blank at index 3,
        // then the one at 7. The lines are "aaa", "bbb" and "ccc", and each blank is left out.
        for (std::size_t i = pos + w; i > pos; --i) {
            if (canCut(t, i, c)) {
                cut = i;
                break;
            }
        }
        // cut 0 can serve as "none", because canCut refuses every i up to from, and from is at
        // least 0.
        if (cut == 0) {
            for (std::size_t i = pos + w + 1; i < t.size(); ++i) {
                if (canCut(t, i, c)) {
                    cut = i;
                    break;
                }
            }
        }
        if (cut == 0)
            break;
        lines.push_back(t.substr(pos, cut - pos));
        // A blank cut drops the blank itself. A comma cut keeps the comma at the end of the
        // earlier line.
        pos = c.breakAtBlank && !c.afterComma ? cut + 1 : cut;
        w = width;
    }
    lines.push_back(t.substr(pos));
    return lines;
}

// Line breaks become blanks so that a value cannot start a new line in the output.
std::string oneLine(std::string_view s)
{
    std::string out(s);
    for (char& ch : out) {
        if (ch == '\r' || ch == '\n')
            ch = ' ';
    }
    return out;
}

void writeFeatures(const std::vector<Feature>& features, const Layout& layout, Writer& w)
{
    for (const Feature& f : features) {
        // A key is one word; SnapGene files may hold anything there.
        std::string key = f.key.empty() ? std::string("misc_feature") : oneLine(f.key);
        for (char& c : key) {
            if (isBlank(c))
                c = '_';
        }
        const std::string location = formatLocation(f.location);
        // Keys take at least 16 columns, so the location starts at column 22. A longer key takes
        // its length plus one blank.
        const std::size_t keyColumns = std::max<std::size_t>(16, key.size() + 1);
        Cuts atComma;
        atComma.afterComma = true;
        // Gives the columns left for the location on the key line. A 3-letter key in GenBank
        // leaves 58 + 16 − 16 = 58 columns, and a 20-letter key leaves 58 + 16 − 21 = 53. A key as
        // wide as the line leaves 1.
        const std::size_t first =
            layout.width + 16 > keyColumns ? layout.width + 16 - keyColumns : 1;
        const std::vector<std::string_view> lines = wrap(location, first, layout.width, atComma);
        w.line(std::string(layout.keyPrefix) + padded(key, keyColumns) + std::string(lines[0]));
        for (std::size_t i = 1; i < lines.size(); ++i)
            w.line(std::string(layout.continuationPrefix) + std::string(lines[i]));
        for (const Qualifier& q : f.qualifiers) {
            std::string text = "/" + oneLine(q.name);
            Cuts c;
            if (q.form != Qualifier::Form::Bare) {
                text += '=';
                // The name and '=' are never split, even when they are longer than the width.
                c.from = text.size();
                if (q.form == Qualifier::Form::Quoted) {
                    text += '"';
                    for (const char ch : oneLine(q.value)) {
                        text += ch;
                        // A quote inside the value is doubled, which the reader's takeQuoted turns
                        // back into one.
                        if (ch == '"')
                            text += '"';
                    }
                    text += '"';
                    c.closingQuote = true;
                    // Translation values are cut between letters, since the reader joins their
                    // lines with no blank. Other quoted values are cut only at single blanks.
                    c.breakAtBlank = q.name != "translation";
                } else {
                    text += oneLine(q.value);
                    // Unquoted values are also joined with no blank by the reader, so they too are
                    // cut between letters.
                    c.breakAtBlank = false;
                    c.unquoted = true;
                }
            } else {
                c.from = text.size();
            }
            for (const std::string_view l : wrap(text, layout.width, layout.width, c))
                w.line(std::string(layout.continuationPrefix) + std::string(l));
        }
    }
}

void checkSequence(const FileRecord& r, std::string_view format)
{
    // Allows the same characters the reader accepts: letters, '-', '*' and '.'. Digits, blanks and
    // any other byte are refused, and the position in the message is 1-based.
    for (std::size_t i = 0; i < r.sequence.size(); ++i) {
        const char c = r.sequence[i];
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-' || c == '*' ||
              c == '.')) {
            throw SequenceFileError("Record " + (r.id.empty() ? std::string(unnamed) : r.id) +
                                    " cannot be written as " + std::string(format) +
                                    ": its sequence holds a character the format cannot hold "
                                    "at position " +
                                    std::to_string(i + 1) + ".");
        }
    }
}

char lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The identifier's accession and version: "NC_001422.1" is ("NC_001422", "1").
std::pair<std::string, std::string> accessionOf(const std::string& id)
{
    // Only digits after the last dot count as a version, with at least one character before the
    // dot. "AB1.12" gives ("AB1", "12"), while "AB1.v2", "AB1." and ".3" give the whole identifier
    // and no version.
    const std::size_t dot = id.rfind('.');
    if (dot != std::string::npos && dot > 0 && dot + 1 < id.size() &&
        std::all_of(id.begin() + static_cast<std::ptrdiff_t>(dot + 1), id.end(),
                    [](char c) { return c >= '0' && c <= '9'; }))
        return {id.substr(0, dot), id.substr(dot + 1)};
    return {id, std::string()};
}

std::string definitionOf(const FileRecord& r)
{
    // Line breaks become blanks, and a full stop is added unless one ends the text, so an empty
    // description is written as ".".
    std::string d = oneLine(r.description);
    if (d.empty() || d.back() != '.')
        d += '.';
    return d;
}

// A word of the LOCUS line from another format's text: no blanks, never a topology.
std::string locusWord(std::string w)
{
    for (char& c : w) {
        if (isBlank(c))
            c = '_';
    }
    // Blanks become '_', because parseLocus splits at blanks. A topology word would be read back
    // as the topology, so it is replaced by "DNA".
    return w == "linear" || w == "circular" ? std::string("DNA") : w;
}

// An item of the ID line: its ';' part items, so none may hold one.
std::string idItem(std::string item)
{
    // The reader splits the ID line at ';', so ';' becomes ','. A topology word would be taken as
    // the topology, so it is replaced by "genomic DNA".
    std::replace(item.begin(), item.end(), ';', ',');
    return item == "linear" || item == "circular" ? std::string("genomic DNA") : item;
}

// Molecule names: GenBank "ss-DNA", "mRNA"; EMBL "genomic DNA", "mRNA".
std::string genBankMolecule(const Annotation* a)
{
    // With no annotation the molecule is "DNA", and a protein without a molecule gets none. EMBL
    // names are folded to GenBank's shorter ones, while names from any other source are kept as
    // they are.
    if (a == nullptr || a->molecule.empty())
        return a != nullptr && a->protein ? std::string() : std::string("DNA");
    if (a->headerFormat != FileFormat::Embl)
        return a->molecule;
    if (a->molecule == "genomic DNA" || a->molecule == "other DNA" ||
        a->molecule == "unassigned DNA")
        return "DNA";
    if (a->molecule == "genomic RNA" || a->molecule == "other RNA" ||
        a->molecule == "unassigned RNA" || a->molecule == "transcribed RNA")
        return "RNA";
    if (a->molecule == "viral cRNA")
        return "cRNA";
    return a->molecule;
}

std::string emblMolecule(const Annotation* a)
{
    if (a == nullptr || a->molecule.empty())
        return a != nullptr && a->protein ? std::string() : std::string("genomic DNA");
    if (a->headerFormat == FileFormat::Embl)
        return a->molecule;
    std::string m = a->molecule;
    // A strandedness prefix is removed first, so "ss-DNA" gives "genomic DNA" and "ds-mRNA" gives
    // "mRNA". Any other name is sorted only by whether it contains "RNA".
    if (m.size() > 3 && m[2] == '-')
        m = m.substr(3);
    if (m == "DNA")
        return "genomic DNA";
    if (m == "RNA")
        return "genomic RNA";
    if (m == "cRNA")
        return "viral cRNA";
    if (m == "mRNA" || m == "tRNA" || m == "rRNA")
        return m;
    return m.find("RNA") != std::string::npos ? "other RNA" : "other DNA";
}

void writeGenBankField(std::string_view key, std::string_view value, Writer& w)
{
    // Each '\n'-separated line of the value is written as its own line. The first follows the key
    // padded to 12 columns, or the key and one blank when the key fills them. Later lines are
    // indented 12 blanks, which is the continuation form headerLine reads back into the same
    // value.
    std::size_t start = 0;
    bool first = true;
    for (;;) {
        const std::size_t nl = std::min(value.find('\n', start), value.size());
        const std::string_view l = value.substr(start, nl - start);
        if (first)
            w.line(key.size() >= 12 ? std::string(key) + " " + std::string(l)
                                    : padded(key, 12) + std::string(l));
        else
            w.line(std::string(12, ' ') + std::string(l));
        first = false;
        if (nl == value.size())
            return;
        start = nl + 1;
    }
}

void writeEmblField(const HeaderField& f, Writer& w)
{
    std::size_t start = 0;
    for (;;) {
        const std::size_t nl = std::min(f.value.find('\n', start), f.value.size());
        // Each line of the value repeats the key padded to 5 columns, and readEmbl merges lines
        // with the same key back into one field. An XX field with an empty value comes out as a
        // bare "XX", since trailing blanks are trimmed.
        w.line(padded(f.key, 5) + f.value.substr(start, nl - start));
        if (nl == f.value.size())
            return;
        start = nl + 1;
    }
}

// A header value wrapped at blanks to fit after the key's twelve columns.
std::string wrappedValue(std::string_view text, std::size_t width)
{
    // Lines are cut at single blanks and joined with '\n', so writeGenBankField puts each on its
    // own indented line.
    Cuts c;
    std::string out;
    for (const std::string_view l : wrap(text, width, width, c)) {
        if (!out.empty())
            out += '\n';
        out += l;
    }
    return out;
}

} // namespace

void appendGenBank(const FileRecord& r, std::string& out, std::string_view lineBreak)
{
    checkSequence(r, "GenBank");
    const Annotation* a = r.annotation.get();
    Writer w(out, lineBreak);
    const auto [accession, version] = accessionOf(r.id);
    // The name becomes the first word of the LOCUS line, so blanks inside it become '_'.
    std::string name = a != nullptr && !a->name.empty() ? a->name
                       : !accession.empty()             ? accession
                                                        : std::string(unnamed);
    name = oneLine(name);
    for (char& c : name) {
        if (isBlank(c))
            c = '_';
    }
    const std::string length = std::to_string(r.sequence.size());
    std::string locus = "LOCUS       ";
    // "LOCUS       " is 12 columns, and the name and length end at column 40 when they fit. For
    // example, "NC_001422" with length "5386" is padded to 24 columns before the 4 digits. A
    // longer pair is joined by one blank.
    if (name.size() + 1 + length.size() <= 28)
        locus += padded(name, 28 - length.size()) + length;
    else
        locus += name + " " + length;
    locus += a != nullptr && a->protein ? " aa " : " bp ";
    const bool copyHeader = a != nullptr && a->headerFormat == FileFormat::GenBank;
    const std::string molecule = copyHeader ? a->molecule : locusWord(genBankMolecule(a));
    // Strandedness in columns 45-47, the molecule from 48, the topology from 56.
    const std::string moleculeField =
        molecule.size() > 3 && molecule[2] == '-' ? molecule : "   " + molecule;
    // The molecule field takes 11 columns, and a field that fills them gets one more blank so it
    // does not run into the topology. "linear" is padded to the 8 columns of "circular".
    locus += padded(moleculeField, 11);
    if (moleculeField.size() >= 11)
        locus += ' ';
    locus += (a != nullptr && a->topology == Topology::Circular) ? "circular" : "linear  ";
    // A copied header keeps its division and date even when they are empty. Otherwise an empty
    // division becomes "UNK" and an empty date becomes emptyDate. When both are empty, nothing
    // follows the topology.
    const std::string division = copyHeader                             ? a->division
                                 : a != nullptr && !a->division.empty() ? locusWord(a->division)
                                                                        : "UNK";
    const std::string date = a != nullptr && !a->date.empty() ? a->date
                             : copyHeader                     ? ""
                                                              : std::string(emptyDate);
    if (!division.empty() || !date.empty())
        locus += " " + padded(division, 3) + " " + date;
    w.line(locus);

    // Fields read from GenBank are written back line for line. Records from elsewhere get a header
    // built from the description and the accession and version split out of the identifier.
    if (copyHeader) {
        for (const HeaderField& f : a->header)
            writeGenBankField(f.key, f.value, w);
    } else {
        writeGenBankField("DEFINITION", wrappedValue(definitionOf(r), 79 - 12), w);
        writeGenBankField("ACCESSION", accession.empty() ? std::string(unnamed) : accession, w);
        writeGenBankField("VERSION", r.id.empty() ? std::string(unnamed) : oneLine(r.id), w);
        writeGenBankField("KEYWORDS", ".", w);
        writeGenBankField("SOURCE", ".", w);
        writeGenBankField("  ORGANISM", ".", w);
    }
    w.line("FEATURES             Location/Qualifiers");
    if (a != nullptr) {
        writeFeatures(a->features, genBankLayout, w);
        if (copyHeader) {
            for (const HeaderField& f : a->trailer)
                writeGenBankField(f.key, f.value, w);
        }
    }
    // Written raw so that its trailing blanks are kept.
    w.raw("ORIGIN      ");
    const std::string& s = r.sequence;
    // Each line starts with the position of its first letter, right-aligned in 9 columns, then up
    // to six blocks of ten lower-case letters, each block after one blank. The second line, for
    // example, starts with "       61". An empty sequence writes no lines.
    for (std::size_t i = 0; i < s.size(); i += 60) {
        std::string l = rightAligned(std::to_string(i + 1), 9);
        for (std::size_t b = i; b < std::min(i + 60, s.size()); b += 10) {
            l += ' ';
            for (std::size_t k = b; k < std::min(b + 10, s.size()); ++k)
                l += lower(s[k]);
        }
        w.line(l);
    }
    w.line("//");
}

void appendEmbl(const FileRecord& r, std::string& out, std::string_view lineBreak)
{
    checkSequence(r, "EMBL");
    const Annotation* a = r.annotation.get();
    Writer w(out, lineBreak);
    auto [accession, version] = accessionOf(r.id);
    const bool copyHeader = a != nullptr && a->headerFormat == FileFormat::Embl;
    std::string name = copyHeader && !a->name.empty() ? a->name
                       : !accession.empty()           ? accession
                                                      : std::string(unnamed);
    name = oneLine(name);
    // The name becomes the first item of the ID line, so blanks and ';' become '_'.
    for (char& c : name) {
        if (isBlank(c) || c == ';')
            c = '_';
    }
    if (copyHeader) {
        // The identifier is the first accession of the AC line (else the name) with the ID
        // line's version: the version is what follows that accession in the identifier.
        std::string accessionLine;
        for (const HeaderField& f : a->header) {
            if (f.key != "AC" || !accessionLine.empty())
                continue;
            const std::size_t from = f.value.find_first_not_of(" \t\n");
            if (from == std::string::npos)
                continue;
            const std::size_t to = std::min(f.value.find_first_of(" \t\n", from), f.value.size());
            accessionLine = f.value.substr(from, to - from);
            if (accessionLine.back() == ';')
                accessionLine.pop_back();
        }
        const std::string& base = accessionLine.empty() ? name : accessionLine;
        // The version is whatever follows the base and a dot in the identifier. For example,
        // "ABC123.2" with "AC   ABC123; ABC124;" gives "2", which readEmbl joins back into
        // "ABC123.2". An identifier that does not start with the base and a dot gives no SV item.
        version = r.id.size() > base.size() + 1 && r.id.compare(0, base.size(), base) == 0 &&
                          r.id[base.size()] == '.'
                      ? r.id.substr(base.size() + 1)
                      : std::string();
    }
    // The items follow parseId's order: name, optional version, topology, molecule, data class,
    // division, and length last with its closing full stop.
    std::string id = "ID   " + name + ";";
    if (!version.empty())
        id += " SV " + version + ";";
    id += (a != nullptr && a->topology == Topology::Circular) ? " circular;" : " linear;";
    // Copied items are written as read, even when empty. An empty item reads back as an empty item
    // and keeps the later items in their slots.
    id += " " + (copyHeader ? a->molecule : idItem(emblMolecule(a))) + ";";
    id += " " + (copyHeader ? a->dataClass : std::string("STD")) + ";";
    const std::string division = copyHeader ? a->division : std::string("UNC");
    id += " " + division + ";";
    id += " " + std::to_string(r.sequence.size()) + (a != nullptr && a->protein ? " AA." : " BP.");
    w.line(id);

    if (copyHeader) {
        for (const HeaderField& f : a->header)
            writeEmblField(f, w);
    } else {
        w.line("XX");
        w.line("AC   " + (accession.empty() ? std::string(unnamed) : accession) + ";");
        w.line("XX");
        Cuts c;
        const std::string de = definitionOf(r);
        for (const std::string_view l : wrap(de, 75, 75, c))
            w.line("DE   " + std::string(l));
        w.line("XX");
    }
    // The heading is also written when only copied trailer fields exist. readEmbl moves fields to
    // the trailer only after an FH or FT line, so without it they would come back as header
    // fields.
    if (a != nullptr && (!a->features.empty() || (copyHeader && !a->trailer.empty()))) {
        w.line("FH   Key             Location/Qualifiers");
        w.line("FH");
        writeFeatures(a->features, emblLayout, w);
    }
    if (copyHeader) {
        for (const HeaderField& f : a->trailer)
            writeEmblField(f, w);
    } else {
        w.line("XX");
    }
    const std::string& s = r.sequence;
    // Counts A, C, G and T in either case. Every other letter, gap or stop mark counts as other.
    std::array<std::size_t, 5> counts{};
    for (const char ch : s) {
        switch (lower(ch)) {
        case 'a':
            ++counts[0];
            break;
        case 'c':
            ++counts[1];
            break;
        case 'g':
            ++counts[2];
            break;
        case 't':
            ++counts[3];
            break;
        default:
            ++counts[4];
        }
    }
    w.line("SQ   Sequence " + std::to_string(s.size()) + " BP; " + std::to_string(counts[0]) +
           " A; " + std::to_string(counts[1]) + " C; " + std::to_string(counts[2]) + " G; " +
           std::to_string(counts[3]) + " T; " + std::to_string(counts[4]) + " other;");
    // Each line is five blanks, then up to six blocks of ten lower-case letters. It is padded to
    // 70 columns, and the position of its last letter is right-aligned in the 10 columns after
    // that. For example, a 75-letter sequence ends its second line with "75" after 15 letters.
    for (std::size_t i = 0; i < s.size(); i += 60) {
        std::string l = "    ";
        for (std::size_t b = i; b < std::min(i + 60, s.size()); b += 10) {
            l += ' ';
            for (std::size_t k = b; k < std::min(b + 10, s.size()); ++k)
                l += lower(s[k]);
        }
        const std::string end = std::to_string(std::min(i + 60, s.size()));
        l = padded(l, 70) + rightAligned(end, 10);
        w.line(l);
    }
    w.line("//");
}

} // namespace helixor::seqio
