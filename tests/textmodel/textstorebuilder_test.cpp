// A store made a piece at a time holds what a store given the whole text holds: the same units,
// line starts and special units, wherever the pieces are cut.

#include "textmodel/textstore.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using helixor::TextStore;

TextStore built(std::u16string_view text, std::size_t piece, std::int64_t scanLimit)
{
    // Little room first, so that the buffer also grows on the way.
    TextStore::Builder builder(1, scanLimit);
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

} // namespace
