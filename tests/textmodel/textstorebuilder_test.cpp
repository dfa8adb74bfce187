// A store made a piece at a time holds what a store given the whole text holds: the same units,
// line starts and special units, wherever the pieces are cut.

#include "textmodel/textstore.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using helixor::TextStore;

TextStore built(std::u16string_view text, std::size_t piece, std::int64_t scanLimit,
                std::int64_t expected = 1)
{
    // Little room first, so that the buffer also grows on the way.
    TextStore::Builder builder(expected, scanLimit);
    for (std::size_t at = 0; at < text.size(); at += piece) {
        const std::size_t n = std::min(piece, text.size() - at);
        char16_t* room = builder.room(static_cast<std::int64_t>(n));
        std::copy_n(text.data() + at, n, room);
        builder.commit(static_cast<std::int64_t>(n));
    }
    return builder.take();
}

void expectSame(const TextStore& made, const TextStore& whole)
{
    ASSERT_EQ(made.size(), whole.size());
    ASSERT_EQ(made.lineCount(), whole.lineCount());
    for (std::int64_t line = 0; line < whole.lineCount(); ++line) {
        ASSERT_EQ(made.lineStart(line), whole.lineStart(line)) << line;
        const std::int64_t end = whole.lineEnd(line);
        for (std::int64_t pos = whole.lineStart(line); pos < end; ++pos)
            ASSERT_EQ(made.nextSpecial(pos, end), whole.nextSpecial(pos, end)) << pos;
    }
    for (std::int64_t i = 0; i < whole.size(); ++i)
        ASSERT_EQ(made.at(i), whole.at(i)) << i;
}

TEST(TextStoreBuilder, SameStoreWhereverThePiecesAreCut)
{
    const std::u16string texts[] = {
        u"",
        u"ACGT",
        u">id some words\r\nACGTACGT\r\nACGTAC",
        // Lone CRs and LFs, a CR at the very end, long lines with blanks and tabs.
        u"a\rb\nc\r\n\r\rlong line with blanks\tand\ttabs here\r",
        u"\r\n\r\n",
        u"x y z w v u t s r q p o n m l k j i h g f e d c b "
        u"a\n\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9",
    };
    for (const std::u16string& text : texts) {
        for (const std::int64_t scanLimit : {std::int64_t{4}, TextStore::defaultScanLimit}) {
            TextStore whole(scanLimit);
            whole.assign(text);
            for (std::size_t piece = 1; piece <= text.size() + 1; ++piece) {
                SCOPED_TRACE(testing::Message() << "piece " << piece << " limit " << scanLimit);
                expectSame(built(text, piece, scanLimit), whole);
            }
        }
    }
}

TEST(TextStoreBuilder, TheStoreTakesEditsAfterwards)
{
    TextStore store = built(u"ACGT\r\nACGT\r\nAC", 3, TextStore::defaultScanLimit);
    store.replace(5, 1, u"\nGG\r\n");
    store.replace(0, 0, std::u16string(10000, u'T'));
    TextStore whole;
    whole.assign(std::u16string(10000, u'T') + u"ACGT\r\nGG\r\nACGT\r\nAC");
    expectSame(store, whole);
}

TEST(TextStoreBuilder, ManyLinesWhetherTheirIndexGrowsOrIsTakenAsItIs)
{
    // Thousands of short lines: with little room expected the line index grows on the way;
    // with the text's size expected the store takes the builder's index without a copy. Both
    // then take edits that move the index's gap over all of its entries.
    std::u16string text;
    for (int i = 0; i < 5000; ++i)
        text += i % 3 == 0 ? u"A\r\n" : i % 3 == 1 ? u"\n" : u"CG\r";
    for (const std::int64_t expected : {std::int64_t{1}, static_cast<std::int64_t>(text.size())}) {
        SCOPED_TRACE(expected);
        TextStore store = built(text, 97, TextStore::defaultScanLimit, expected);
        TextStore whole;
        whole.assign(text);
        expectSame(store, whole);
        store.replace(1, 0, u"\n\n");
        store.replace(store.size() - 2, 2, u"T\nT");
        store.replace(3, 4, u"");
        whole.replace(1, 0, u"\n\n");
        whole.replace(whole.size() - 2, 2, u"T\nT");
        whole.replace(3, 4, u"");
        expectSame(store, whole);
    }
}

} // namespace
