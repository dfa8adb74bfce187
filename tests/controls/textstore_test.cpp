#include "textmodel/textstore.h"

#include <QTest>

#include <random>

namespace {

bool isSpecial(char16_t c)
{
    return !helixor::TextStore::isSimple(c) && c != u'\n' && c != u'\r';
}

} // namespace

class TextStoreTest : public QObject {
    Q_OBJECT

private slots:
    void specialsFoundAcrossTheScanLimit();
};

// With a small limit, random edits grow lines past it, shrink them below it, join and split
// them; every stretch of every line must still find its first unit that is not plain, whether
// the store scans the stretch or looks it up in its index.
void TextStoreTest::specialsFoundAcrossTheScanLimit()
{
    constexpr std::int64_t limit = 16;
    helixor::TextStore store(limit);
    std::mt19937 rng(9);
    const char16_t alphabet[] = {u'A',   u'C',  u'G',  u'T', u'A', u'C', u' ', u'\t',
                                 0xD800, u'\r', u'\n', u'G', u'T', u'A', u'C', u'G'};
    std::u16string model = u"ACGT ACGTACGTACGTACGTACGT\tACGTACGTACGTACGT\r\nAC GT\rACGT";
    store.assign(model);
    for (int step = 0; step < 3000; ++step) {
        const auto n = static_cast<std::int64_t>(model.size());
        const auto pos = static_cast<std::int64_t>(rng() % static_cast<unsigned long>(n + 1));
        const auto len = std::min<std::int64_t>(n - pos, static_cast<std::int64_t>(rng() % 12));
        std::u16string ins;
        // Runs of letters without breaks often enough that lines get long.
        const bool plainRun = rng() % 3 == 0;
        for (auto k = rng() % 30; k > 0; --k)
            ins += plainRun ? alphabet[rng() % 4] : alphabet[rng() % 16];
        store.replace(pos, len, ins);
        model.replace(static_cast<std::size_t>(pos), static_cast<std::size_t>(len), ins);
        if (step % 500 == 499) // now and then start afresh from the text
            store.assign(model);
        QVERIFY(store.equals(model));

        const auto size = static_cast<std::int64_t>(model.size());
        std::vector<std::int64_t> next(model.size() + 1, size);
        for (std::int64_t i = size - 1; i >= 0; --i)
            next[static_cast<std::size_t>(i)] = isSpecial(model[static_cast<std::size_t>(i)])
                                                    ? i
                                                    : next[static_cast<std::size_t>(i + 1)];
        for (std::int64_t line = 0; line < store.lineCount(); ++line) {
            const std::int64_t ls = store.lineStart(line);
            const std::int64_t le = store.lineEnd(line);
            for (std::int64_t p = ls; p <= le; ++p) {
                const std::int64_t lim =
                    p + static_cast<std::int64_t>(rng() % static_cast<unsigned long>(le - p + 1));
                for (std::int64_t e : {le, lim})
                    if (store.nextSpecial(p, e) != std::min(next[static_cast<std::size_t>(p)], e))
                        QFAIL(qPrintable(
                            QStringLiteral("step %1 range %2..%3").arg(step).arg(p).arg(e)));
            }
        }
    }
}

QTEST_GUILESS_MAIN(TextStoreTest)
#include "textstore_test.moc"
