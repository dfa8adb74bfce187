// The record list of a large FASTQ file from its record index: listed after a scan off the
// event loop, searched by identifier, and the picked record near the end read alone.

#include "app/backgroundwork.h"
#include "app/recordpicker.h"
#include "seqio/filewriter.h"

#include <QLineEdit>
#include <QTest>
#include <QTreeView>

#include <filesystem>
#include <optional>

#include <unistd.h>

namespace fs = std::filesystem;
using helixor::seqio::RecordIndex;

class RecordPickerTest : public QObject {
    Q_OBJECT

private slots:
    // Writes the file in a block so the writer is committed and out of scope before the scan opens
    // the same path; the process id in the name keeps parallel runs apart.
    void picksARecordNearTheEndOfALargeFastq()
    {
        constexpr int records = 200000;
        const fs::path path =
            fs::temp_directory_path() / ("helixor_picker_" + std::to_string(::getpid()) + ".fq");
        {
            helixor::seqio::FileWriter out(path, false);
            std::string chunk;
            for (int i = 1; i <= records; ++i) {
                // The base letter cycles with i mod 4, so record 1 is all C and record 4 all A;
                // every record holds 150 copies of one letter.
                const std::string bases(150, "ACGT"[i % 4]);
                // Quality letters run from '!' up to '!' + 39, so each stays a printable
                // character; each record is four lines with the description "sample".
                chunk += "@read" + std::to_string(i) + " sample\n" + bases + "\n+\n" +
                         std::string(150, static_cast<char>('!' + i % 40)) + "\n";
                // Output is gathered in blocks of a little over 1 MiB instead of one write per
                // record; the last, partial block is written after the loop.
                if (chunk.size() > (1u << 20)) {
                    out.write(chunk);
                    chunk.clear();
                }
            }
            out.write(chunk);
            out.commit();
        }
        QWidget window;
        window.show();
        std::optional<RecordIndex> index;
        // The scan runs inside runWithProgress, which hands the lambda a StreamControl; the index
        // is filled only if the lambda runs to its end.
        QVERIFY(runWithProgress(
            &window, QStringLiteral("Listing records"),
            [&](const helixor::seqio::StreamControl& c) { index = RecordIndex::scan(path, c); }));
        QVERIFY(index);
        QCOMPARE(index->size(), std::size_t{records});

        RecordPicker picker(QStringLiteral("reads.fq"), *index, &window);
        picker.setWindowModality(Qt::ApplicationModal);
        picker.show();
        QVERIFY(QTest::qWaitForWindowExposed(&picker));
        // One row per record in file order, so the last row, 199999, is read200000.
        QCOMPARE(picker.list()->model()->rowCount(), records);
        QCOMPARE(picker.list()->model()->index(records - 1, 0).data().toString(),
                 QStringLiteral("read200000"));

        // Typed: the first identifier holding the text; Enter: the next one.
        QTest::keyClicks(picker.search(), QStringLiteral("READ19999"));
        // Matching ignores case: zero-based row 19998 is read19999, and no earlier identifier
        // contains that text.
        QCOMPARE(picker.selectedRecord(), std::size_t{19998});
        QTest::keyClick(picker.search(), Qt::Key_Return);
        // Rows from read20000 to read199989 hold no "read19999", so the next match is the first of
        // read199990 to read199999.
        QCOMPARE(picker.selectedRecord(), std::size_t{199989}); // read199990
        // Return in the search box moves to the next match and leaves the dialog open and
        // unanswered.
        QVERIFY(picker.isVisible());                            // not opened yet
        QCOMPARE(picker.result(), int(QDialog::Rejected));
        QCOMPARE(picker.list()->currentIndex().data().toString(), QStringLiteral("read199990"));

        // Only the picked record is read, through its place in the index.
        const helixor::seqio::FileRecord r = index->read(picker.selectedRecord());
        QCOMPARE(r.id, std::string("read199990"));
        QCOMPARE(r.description, std::string("sample"));
        // 199990 % 4 is 2, giving 'G'; 199990 % 40 is 30, giving '!' + 30, which is '?'.
        QCOMPARE(r.sequence, std::string(150, "ACGT"[199990 % 4]));
        QCOMPARE(r.quality, std::string(150, static_cast<char>('!' + 199990 % 40)));
        fs::remove(path);
    }
};

QTEST_MAIN(RecordPickerTest)
#include "recordpicker_test.moc"
