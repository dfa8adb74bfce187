// The open document following an editor: features kept on their bases through typing,
// deleting and pasting (never the header line's units), given back with the text by Undo,
// and moved by each command as the command table says.

#include "document/document.h"

#include "sequence/transforms.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using helixor::annotation::SequenceCommand;
using helixor::document::Document;
using helixor::seqio::Feature;
using helixor::seqio::FileRecord;
using helixor::seqio::Qualifier;
using EditKind = Document::EditKind;

const std::u16string header = u">T1.1 test record\r\n";
const std::u16string body = u"ACGTACGTAC\r\nGGGCCCAAAT\r\nTTGGCCAATT";

FileRecord record()
{
    FileRecord r;
    r.hasHeader = true;
    r.id = "T1.1";
    r.description = "test record";
    r.sequence = "ACGTACGTACGGGCCCAAATTTGGCCAATT";
    auto annotation = std::make_shared<helixor::seqio::Annotation>();
    annotation->name = "T1";
    annotation->molecule = "DNA";
    annotation->date = "01-JAN-2026";
    const auto feature = [](const char* key, const char* location,
                            std::vector<Qualifier> qualifiers) {
        return Feature{key, helixor::seqio::parseLocation(location), std::move(qualifiers)};
    };
    annotation->features = {
        feature("gene", "3..20", {{"gene", "abc"}}),
        feature("CDS", "5..10", {{"gene", "abc"}, {"codon_start", "1", Qualifier::Form::Unquoted}}),
        feature("misc_feature", "complement(join(22..24,27..28))", {{"note", "two parts"}}),
    };
    r.annotation = std::move(annotation);
    return r;
}

// An editor text and the document that follows it.
struct Editor {
    std::u16string text = header + body;
    Document document{[this](std::int64_t start, std::int64_t length) {
        return text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(length));
    }};

    Editor() { document.setRecord(record(), text); }

    std::size_t offsetOfBase(std::size_t base) const
    {
        return static_cast<std::size_t>(document.bases().offsetOfBase(base));
    }
    void replace(std::size_t at, std::size_t removed, std::u16string_view inserted,
                 EditKind kind = EditKind::Edit)
    {
        text.replace(at, removed, inserted);
        document.textChanged(static_cast<std::int64_t>(at), static_cast<std::int64_t>(removed),
                             static_cast<std::int64_t>(inserted.size()), kind);
    }
    void typeAtBase(std::size_t base, std::u16string_view inserted)
    {
        replace(offsetOfBase(base), 0, inserted);
    }
    // A command's whole text set at once, as the command frames do.
    void command(SequenceCommand c, const std::u16string& after)
    {
        document.beginCommand(c, text);
        const std::size_t before = text.size();
        text = after;
        document.textChanged(0, static_cast<std::int64_t>(before),
                             static_cast<std::int64_t>(after.size()));
        document.endCommand();
    }
    std::vector<std::string> locations() const
    {
        std::vector<std::string> out;
        for (const Feature& f : document.features())
            out.push_back(helixor::seqio::formatLocation(f.location));
        return out;
    }
};

using Locations = std::vector<std::string>;
const Locations asRead{"3..20", "5..10", "complement(join(22..24,27..28))"};

TEST(Document, TypingMovesTheFeaturesOnTheirBasesAndTheHeaderLineMovesNone)
{
    Editor e;
    e.typeAtBase(7, u"AA"); // inside the gene and the CDS
    EXPECT_EQ(e.locations(), (Locations{"3..22", "5..12", "complement(join(24..26,29..30))"}));
    e.typeAtBase(0, u"T"); // before them all
    EXPECT_EQ(e.locations(), (Locations{"4..23", "6..13", "complement(join(25..27,30..31))"}));
    e.replace(3, 0, u"xyz"); // in the header line
    e.replace(0, 1, u"");    // and its '>' gone: a line of text, not yet a base
    e.replace(0, 0, u">");
    EXPECT_EQ(e.locations(), (Locations{"4..23", "6..13", "complement(join(25..27,30..31))"}));

    // The same base reached over a line break, and line breaks typed, which are no bases.
    Editor f;
    f.replace(f.offsetOfBase(20), 0, u"\r\n\r\n");
    f.replace(f.offsetOfBase(9) + 1, 0, u"G"); // at the end of the first line: after base 9
    EXPECT_EQ(f.locations(), (Locations{"3..21", "5..10", "complement(join(23..25,28..29))"}));
}

TEST(Document, UndoGivesBackTheFeaturesWithTheText)
{
    // Typing in three keys is one step for the editor's Undo; a second Undo redoes it.
    Editor e;
    const std::size_t at = e.offsetOfBase(7);
    e.replace(at, 0, u"A");
    e.replace(at + 1, 0, u"C");
    e.replace(at + 2, 0, u"G");
    const Locations typed = e.locations();
    e.replace(at, 3, u"", EditKind::Undo);
    EXPECT_EQ(e.locations(), asRead);
    e.replace(at, 0, u"ACG", EditKind::Undo);
    EXPECT_EQ(e.locations(), typed);

    // A deletion that takes a whole feature: Undo brings it back, qualifiers and all.
    Editor d;
    const std::size_t from = d.offsetOfBase(4);
    const std::size_t to = d.offsetOfBase(10);
    const std::u16string removed = d.text.substr(from, to - from);
    d.replace(from, to - from, u"");
    EXPECT_EQ(d.locations(), (Locations{"3..14", "complement(join(16..18,21..22))"}));
    d.replace(from, 0, removed, EditKind::Undo);
    EXPECT_EQ(d.document.features(), record().annotation->features);

    // A paste where the typing stopped is a step of its own: Undo takes back the paste alone.
    Editor p;
    const std::size_t where = p.offsetOfBase(7);
    p.replace(where, 0, u"A");
    p.replace(where + 1, 0, u"CC");
    p.replace(where + 1, 2, u"", EditKind::Undo);
    EXPECT_EQ(p.locations(), (Locations{"3..21", "5..11", "complement(join(23..25,28..29))"}));
}

TEST(Document, CommandsMoveTheFeaturesAsTheirRowSays)
{
    // Reverse complement mirrors every feature and swaps its strand; the parts of the joined
    // minus-strand feature keep their reading order.
    Editor e;
    e.command(SequenceCommand::ReverseComplement,
              header + helixor::reverseComplement(u"ACGTACGTACGGGCCCAAATTTGGCCAATT"));
    EXPECT_EQ(e.locations(),
              (Locations{"complement(11..28)", "complement(21..26)", "join(3..4,7..9)"}));
    EXPECT_EQ(e.document.features()[1].qualifiers, record().annotation->features[1].qualifiers);

    // The DNA clean-up drops the header line and whatever is not a base letter: the features
    // land where they were before the digits were typed.
    Editor c;
    c.typeAtBase(0, u"12");
    c.typeAtBase(12, u"3");
    c.command(SequenceCommand::CleanDna, u"ACGTACGTACGGGCCCAAATTTGGCCAATT");
    EXPECT_EQ(c.locations(), asRead);
    EXPECT_EQ(c.document.bases().headerEnd(), 0);
    EXPECT_EQ(c.document.featureSpan(1), (std::pair<std::int64_t, std::int64_t>{4, 10}));

    // Case changes keep every position, also where the text of a selection is set anew.
    Editor u;
    u.document.beginCommand(SequenceCommand::Lower, u.text);
    u.replace(u.offsetOfBase(2), 10, u"gtacgtac\r\ng");
    u.document.endCommand();
    EXPECT_EQ(u.locations(), asRead);
}

TEST(Document, FeaturesAreFoundAtTheCaretAndSpannedInEditorOffsets)
{
    Editor e;
    const auto at = [&](std::size_t base) {
        return e.document.featureAt(static_cast<std::int64_t>(e.offsetOfBase(base)));
    };
    EXPECT_EQ(at(5), 1u);  // the CDS inside the gene
    EXPECT_EQ(at(12), 0u); // the gene alone
    EXPECT_EQ(at(26), 2u); // the second part of the joined feature
    EXPECT_EQ(at(24), std::nullopt);
    EXPECT_EQ(e.document.featureAt(2), std::nullopt); // in the header line

    // From the first base of the first part to the last of the last, over the line break.
    const std::int64_t first = e.document.bases().offsetOfBase(21);
    const std::int64_t last = e.document.bases().offsetOfBase(27);
    EXPECT_EQ(e.document.featureSpan(2), (std::pair<std::int64_t, std::int64_t>{first, last + 1}));
    EXPECT_EQ(e.text.substr(static_cast<std::size_t>(first), 7), u"TGGCCAA");
}

TEST(Document, TheCurrentRecordTakesTheHeaderLineTheBasesAndTheFeaturesOfNow)
{
    Editor e;
    e.replace(1, 4, u"T9.9  new");
    e.typeAtBase(0, u"gg");
    const FileRecord now = e.document.currentRecord(e.text);
    EXPECT_EQ(now.id, "T9.9");
    EXPECT_EQ(now.description, "new test record");
    EXPECT_EQ(now.sequence, "ggACGTACGTACGGGCCCAAATTTGGCCAATT");
    ASSERT_NE(now.annotation, nullptr);
    EXPECT_EQ(now.annotation->date, "01-JAN-2026");
    EXPECT_EQ(now.annotation->features, e.document.features());
    EXPECT_EQ(helixor::seqio::formatLocation(now.annotation->features[0].location), "5..22");
    // The record as read is left as it was.
    EXPECT_EQ(e.document.recordAsRead().annotation->features, record().annotation->features);

    e.replace(4, 0, std::u16string(1, char16_t(0xD800)));
    EXPECT_THROW(e.document.currentRecord(e.text), helixor::document::UnwritableRecord);

    // Without an annotation the document follows nothing.
    Editor plain;
    FileRecord fasta = record();
    fasta.annotation.reset();
    plain.document.setRecord(fasta, plain.text);
    EXPECT_FALSE(plain.document.isAnnotated());
    plain.replace(0, 3, u"");
    EXPECT_TRUE(plain.document.features().empty());
}

} // namespace
