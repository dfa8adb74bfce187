/*
 * Runs the sequence commands on a MemoryEditor. Its content, selection, undo flag and counts of
 * setText and replace calls are plain fields, so a test can check both the resulting text and how
 * it was written. Whole-text commands keep a header line ending in LF and change only the body.
 * The frame tests cover an empty body or unchanged result that writes nothing and keeps caret and
 * undo. They also check that a real change clears undo and that a selection is replaced in one
 * call even when unchanged.
 */
#include "sequence/commands.h"
#include "sequence/header.h"

#include "memoryeditor.h"

#include <gtest/gtest.h>

namespace {

using namespace helixor;
using helixor::testing::MemoryEditor;

using Command = void (*)(TextEditor&);

struct CommandCase {
    const char* name;
    Command command;
    std::u16string before;
    std::u16string after;
};

class WholeTextCommands : public ::testing::TestWithParam<CommandCase> {};

TEST_P(WholeTextCommands, RewriteTheText)
{
    const CommandCase& c = GetParam();
    MemoryEditor ed;
    ed.content = c.before;
    c.command(ed);
    EXPECT_EQ(ed.content, c.after);
}

// A lone CR does not end the header, so in ">s\rACGT\nTT" the header runs to the LF and only "TT"
// is complemented; with no line feed at all, ">seq1" is all body and CleanDNA keeps only s.
INSTANTIATE_TEST_SUITE_P(
    Cases, WholeTextCommands,
    ::testing::Values(
        CommandCase{"complement_keeps_header", complementCommand, u">seq1\r\nACGTTGCA",
                    u">seq1\r\nTGCAACGT"},
        CommandCase{"complement_no_line_break_is_body", complementCommand, u">ACGT", u">TGCA"},
        CommandCase{"clean_dna_drops_header", dnaCleanUp, u">seq\r\nAC GT\r\n", u"ACGT"},
        CommandCase{"clean_dna_single_line", dnaCleanUp, u">seq1", u"s"},
        CommandCase{"clean_protein_single_line", proteinCleanUp, u">seq1", u"seq"},
        CommandCase{"clean_to_nothing_drops_header", dnaCleanUp, u">h\r\n123", u""},
        CommandCase{"reverse_lines", reverseCommand, u">h\r\nA\r\nB\r\nC", u">h\r\nC\r\nB\r\nA"},
        CommandCase{"t_to_u", replaceTWithUCommand, u">hT\r\ntTa", u">hT\r\nuUa"},
        CommandCase{"u_to_t", replaceUWithTCommand, u">hU\r\nuUa", u">hU\r\ntTa"},
        CommandCase{"upper_no_selection_keeps_header", upperCaseCommand, u">seq\r\nacgt",
                    u">seq\r\nACGT"},
        CommandCase{"lower_whole", lowerCaseCommand, u"ACgT", u"acgt"},
        CommandCase{"invert_whole", invertCaseCommand, u"aBc-1", u"AbC-1"},
        CommandCase{"header_only_untouched", complementCommand, u">seq\r\n", u">seq\r\n"},
        CommandCase{"empty_untouched", upperCaseCommand, u"", u""},
        CommandCase{"lone_cr_not_header_end", complementCommand, u">s\rACGT\nTT", u">s\rACGT\nAA"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(CommandFrame, EmptyBodyLeavesEditorUntouched)
{
    Command all[] = {dnaCleanUp,       proteinCleanUp,       complementCommand,
                     reverseCommand,   replaceUWithTCommand, replaceTWithUCommand,
                     upperCaseCommand, lowerCaseCommand,     invertCaseCommand};
    for (Command command : all) {
        MemoryEditor ed;
        // A header with nothing after it leaves an empty body, so no command may call setText or
        // replace.
        ed.content = u">only a header\r\n";
        ed.start = 3;
        ed.undoable = true;
        command(ed);
        EXPECT_EQ(ed.content, u">only a header\r\n");
        EXPECT_EQ(ed.start, 3);
        EXPECT_TRUE(ed.undoable);
        EXPECT_EQ(ed.setTextCalls + ed.replaceCalls, 0);
    }
}

TEST(CommandFrame, UnchangedResultKeepsCaretAndUndo)
{
    MemoryEditor ed;
    // Complementing this text gives the same text back, so no setText happens and caret and undo
    // stay as they were.
    ed.content = u"SWN 123";
    ed.start = 2;
    ed.undoable = true;
    complementCommand(ed);
    EXPECT_EQ(ed.setTextCalls, 0);
    EXPECT_EQ(ed.start, 2);
    EXPECT_TRUE(ed.undoable);
}

TEST(CommandFrame, ChangedResultClearsUndo)
{
    MemoryEditor ed;
    ed.content = u"ACGT";
    ed.undoable = true;
    complementCommand(ed);
    // undoable was set beforehand, so the rewrite is what cleared it.
    EXPECT_FALSE(ed.canUndo());
}

TEST(CommandFrame, WholeTextCommandsIgnoreTheSelection)
{
    MemoryEditor ed;
    ed.content = u"AACCGG";
    // A selection is set, yet complementCommand still rewrites all six units.
    ed.start = 2;
    ed.length = 2;
    complementCommand(ed);
    EXPECT_EQ(ed.content, u"TTGGCC");
}

TEST(CommandFrame, TwoStageReplaceSetsTheTextTwice)
{
    // With a header the first stage leaves it off, so the text changes twice even when the
    // body holds no T: the end result is the same text, with undo cleared.
    MemoryEditor ed;
    ed.content = u">h\r\nAAA";
    ed.undoable = true;
    replaceTWithUCommand(ed);
    EXPECT_EQ(ed.content, u">h\r\nAAA");
    EXPECT_EQ(ed.setTextCalls, 2);
    EXPECT_FALSE(ed.canUndo());

    MemoryEditor plain;
    plain.content = u"AAA";
    plain.undoable = true;
    replaceTWithUCommand(plain);
    EXPECT_EQ(plain.setTextCalls, 0);
    EXPECT_TRUE(plain.canUndo());
}

TEST(SelectionFrame, ReplacesJustTheSelection)
{
    MemoryEditor ed;
    ed.content = u"GGacgtGG";
    ed.start = 2;
    ed.length = 4;
    upperCaseCommand(ed);
    // Only the four selected units are rewritten, through a single replace call.
    EXPECT_EQ(ed.content, u"GGACGTGG");
    EXPECT_EQ(ed.replaceCalls, 1);
}

TEST(SelectionFrame, ReplacesEvenWhenUnchanged)
{
    MemoryEditor ed;
    ed.content = u"xxACGTxx";
    ed.start = 2;
    ed.length = 4;
    ed.undoable = true;
    upperCaseCommand(ed);
    EXPECT_EQ(ed.content, u"xxACGTxx");
    EXPECT_EQ(ed.replaceCalls, 1);
    // The replace call happens although the text stays the same, and that alone clears undo.
    EXPECT_FALSE(ed.canUndo());
}

TEST(SelectionFrame, SelectionWithItsOwnHeader)
{
    // A selection that starts with '>' has a header line of its own, kept as it is.
    MemoryEditor ed;
    ed.content = u"aa\r\n>hd\r\nacgt";
    ed.start = 4;
    ed.length = 10;
    upperCaseCommand(ed);
    EXPECT_EQ(ed.content, u"aa\r\n>hd\r\nACGT");

    // Part of a header line without its '>' is converted like any text.
    MemoryEditor part;
    part.content = u">head\r\nacgt";
    part.start = 2;
    // Units 2 to 10 are selected, from the 'e' of the header to the last base, so "ead" is
    // upper-cased along with the body.
    part.length = 9;
    upperCaseCommand(part);
    EXPECT_EQ(part.content, u">hEAD\r\nACGT");
}

// The body handed to the translation window is read from the start of the text for its header
// and then from there on; it must be what SplitHeader gives, also for a header line longer than
// the first piece read and for a '>' line without a line break.
TEST(EditorBody, IsTheBodySplitHeaderGives)
{
    const std::u16string longHeader = u">" + std::u16string(9000, u'h') + u"\r\nACGT";
    const std::u16string noBreak = u">" + std::u16string(9000, u'h');
    // The texts include a 9000-unit header with and without a line break after it, a lone CR, and
    // a '>' line that is not at the start.
    for (const std::u16string& text :
         {std::u16string(), std::u16string(u">h\nACGT"), std::u16string(u">h\r\nAC\r\nGT"),
          std::u16string(u"ACGT"), std::u16string(u">no break"), std::u16string(u">h\rAC"),
          std::u16string(u"AC\n>x\nGG"), longHeader, noBreak}) {
        MemoryEditor ed;
        ed.content = text;
        std::u16string header;
        EXPECT_EQ(editorBody(ed), SplitHeader(text, header)) << text.size();
        // headerLength must match the header SplitHeader hands back for the same text.
        EXPECT_EQ(headerLength(ed), header.size()) << text.size();
    }
}

} // namespace
