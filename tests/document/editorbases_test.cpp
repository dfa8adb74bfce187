// Editor offsets and base positions: the header line and the line breaks count in the editor
// and not in the sequence, through every kind of edit, the header's own included.

#include "document/editorbases.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using helixor::document::BaseEdit;
using helixor::document::EditorBases;

// An editor text and its bases, edited together.
struct Editor {
    std::u16string text;
    EditorBases bases;

    explicit Editor(std::u16string t) : text(std::move(t)) { bases.reset(text); }

    BaseEdit replace(std::size_t at, std::size_t removed, std::u16string_view inserted)
    {
        text.replace(at, removed, inserted);
        return bases.edit(static_cast<std::int64_t>(at), static_cast<std::int64_t>(removed),
                          static_cast<std::int64_t>(inserted.size()),
                          [this](std::int64_t start, std::int64_t length) {
                              return text.substr(static_cast<std::size_t>(start),
                                                 static_cast<std::size_t>(length));
                          });
    }

    // Every base's offset found back from its position, and the position from the offset.
    void expectConsistent() const
    {
        EditorBases fresh;
        fresh.reset(text);
        EXPECT_EQ(fresh.headerEnd(), bases.headerEnd());
        EXPECT_EQ(fresh.baseCount(), bases.baseCount());
        std::size_t base = 0;
        for (std::int64_t at = bases.headerEnd(); at < static_cast<std::int64_t>(text.size());
             ++at) {
            const char16_t c = text[static_cast<std::size_t>(at)];
            if (c == u'\r' || c == u'\n')
                continue;
            EXPECT_EQ(bases.offsetOfBase(base), at) << "base " << base;
            EXPECT_EQ(bases.baseAt(at), base) << "offset " << at;
            ++base;
        }
        EXPECT_EQ(base, bases.baseCount());
        EXPECT_EQ(bases.offsetOfBase(base), static_cast<std::int64_t>(text.size()));
    }
};

TEST(EditorBases, TheHeaderLineAndTheLineBreaksAreNoBases)
{
    const Editor e(u">id some words\r\nACGTA\r\nCG\nT\rA");
    EXPECT_EQ(e.bases.headerEnd(), 16);
    EXPECT_EQ(e.bases.baseCount(), 9u);
    EXPECT_EQ(e.bases.baseAt(0), 0u);
    EXPECT_EQ(e.bases.baseAt(16), 0u);
    EXPECT_EQ(e.bases.baseAt(21), 5u); // on the CR after ACGTA
    EXPECT_EQ(e.bases.baseAt(23), 5u); // the C after it
    EXPECT_EQ(e.bases.offsetOfBase(5), 23);
    e.expectConsistent();

    // Without an LF there is no header line: the '>' is a base like any other unit.
    const Editor bare(u">ACGT");
    EXPECT_EQ(bare.bases.headerEnd(), 0);
    EXPECT_EQ(bare.bases.baseCount(), 5u);
    const Editor plain(u"AC\r\nGT");
    EXPECT_EQ(plain.bases.headerEnd(), 0);
    plain.expectConsistent();
}

TEST(EditorBases, AnEditInTheSequenceIsTheSameEditInBases)
{
    struct Case {
        const char* what;
        std::size_t at;
        std::size_t removed;
        std::u16string inserted;
        BaseEdit expected;
    } cases[] = {
        {"typing in the first line", 5, 0, u"T", {1, 0, 1}},
        {"typing after a line break", 11, 0, u"GG", {5, 0, 2}},
        {"deleting across a line break", 8, 4, u"", {4, 2, 0}},
        {"pasting lines over two bases", 5, 2, u"AA\r\nCC\r\n", {1, 2, 4}},
        {"a line break typed", 6, 0, u"\r\n", {2, 0, 0}},
        {"at the very end", 16, 0, u"A", {10, 0, 1}},
    };
    for (const Case& c : cases) {
        Editor e(u">x\r\nACGTA\r\nCGTAC");
        EXPECT_EQ(e.replace(c.at, c.removed, c.inserted), c.expected) << c.what;
        e.expectConsistent();
    }
}

TEST(EditorBases, AnEditThatMovesTheHeadersEndIsAChangeAtTheStart)
{
    struct Case {
        const char* what;
        std::size_t at;
        std::size_t removed;
        std::u16string inserted;
        BaseEdit expected;
    } cases[] = {
        {"typing in the header", 2, 0, u"yz", {0, 0, 0}},
        {"the header's line break deleted: its next line joins it", 2, 2, u"", {0, 5, 0}},
        {"the '>' deleted: the header's text becomes bases", 0, 1, u"", {0, 0, 1}},
        {"the header deleted whole", 0, 4, u"", {0, 0, 0}},
        {"the header and two bases deleted", 0, 6, u"", {0, 2, 0}},
        {"a line break typed in the header: the rest becomes bases", 1, 0, u"\r\n", {0, 0, 1}},
    };
    for (const Case& c : cases) {
        Editor e(u">x\r\nACGTA\r\nCGTAC");
        EXPECT_EQ(e.replace(c.at, c.removed, c.inserted), c.expected) << c.what;
        e.expectConsistent();
    }

    // A '>' typed at the start of a text without a header makes its first line the header.
    Editor e(u"ACG\r\nTT");
    EXPECT_EQ(e.replace(0, 0, u">"), (BaseEdit{0, 3, 0}));
    e.expectConsistent();
}

} // namespace
