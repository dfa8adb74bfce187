// The main window with annotated files: GenBank and EMBL records opened with their features
// listed in the Features window, a feature selected in the editor, features moved by typing
// and by Reverse Complement and given back by Undo, Save in the file's own format, the
// question before features are dropped into FASTA, and a SnapGene file saved as GenBank.

#include "annotation/featureexport.h"
#include "app/mainform.h"
#include "app/recordpicker.h"
#include "controls/sequenceeditor.h"
#include "document/document.h"
#include "featurewindow/featureswindow.h"
#include "featurewindow/featuretablemodel.h"
#include "seqio/location.h"
#include "seqio/sequencefile.h"
#include "tests/support/modalwatcher.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QRegularExpression>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <memory>

using helixor::seqio::formatLocation;
using testsupport::ModalWatcher;

namespace {

QString dataFile(const char* name)
{
    return QStringLiteral(HELIXOR_TEST_DATA "/") + QLatin1String(name);
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The letters of a flat file's sequence (after ORIGIN or SQ), as the reader gives them.
QString sequenceOf(const QString& path)
{
    const QString text = QString::fromLatin1(fileBytes(path));
    const qsizetype start = text.indexOf(QRegularExpression(QStringLiteral("\n(ORIGIN|SQ )")));
    QString letters;
    for (const QChar c : text.mid(text.indexOf(QLatin1Char('\n'), start + 1)))
        if (c.isLetter())
            letters += c.toUpper();
    return letters;
}

// The editor's text of a record: its header line, then the bases 60 a line.
QString editorText(const QString& header, const QString& bases)
{
    QString text = header;
    for (qsizetype at = 0; at < bases.size(); at += 60)
        text += QStringLiteral("\r\n") + bases.mid(at, 60);
    return text;
}

QStringList captions(const QList<QAction*>& actions)
{
    QStringList out;
    for (const QAction* action : actions)
        if (!action->isSeparator())
            out << action->text();
    return out;
}

} // namespace

class MainFeaturesTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<MainForm> form;
    QTemporaryDir folder;

    SequenceEditor* editor() const { return form->mlSequence; }
    const helixor::document::Document& document() const { return form->document(); }
    QString location(std::size_t feature) const
    {
        return QString::fromStdString(formatLocation(document().features().at(feature).location));
    }
    std::int64_t offsetOfBase(std::size_t base) const
    {
        return document().bases().offsetOfBase(base);
    }
    // A copy of a fixture in the test's folder, to be written over.
    QString copyOf(const char* name)
    {
        const QString copy = folder.filePath(QLatin1String(name));
        QFile::remove(copy);
        if (!QFile::copy(dataFile(name), copy))
            return {};
        QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
        return copy;
    }
    FeaturesWindow* openFeatures()
    {
        form->mFeatures->trigger();
        return form->featuresWindow();
    }
    void typeAt(std::int64_t offset, const QString& keys)
    {
        editor()->setSelStart(offset);
        QTest::keyClicks(editor(), keys);
    }
    // Saves through Save As under `path`, answering the message boxes that come up in turn.
    void saveAs(const QString& path, QList<QMessageBox::StandardButton> answers = {})
    {
        ModalWatcher<QFileDialog> dialog([&](QFileDialog* d) {
            d->selectFile(path);
            static_cast<QDialog*>(d)->accept();
        });
        ModalWatcher<QMessageBox> boxes(
            [&](QMessageBox* box) {
                QCOMPARE(box->objectName(), QStringLiteral("FeaturesQuestion"));
                box->button(answers.isEmpty() ? QMessageBox::Cancel : answers.takeFirst())->click();
            },
            ModalWatcher<QMessageBox>::Repeat::Every);
        form->mSaveAsClick();
        QCOMPARE(dialog.seen(), 1);
    }

private slots:
    void init()
    {
        QVERIFY(folder.isValid());
        form = std::make_unique<MainForm>(QStringList{QStringLiteral("helixor")});
        form->show();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
    }
    void cleanup() { form.reset(); }

    void openGenBankAndEmbl_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("header");
        QTest::addColumn<QString>("topology");
        QTest::addColumn<QStringList>("firstRow");
        QTest::addColumn<int>("rows");
        QTest::newRow("GenBank")
            << dataFile("hx174.gbk")
            << QStringLiteral(">HX_000174.1 Escherichia phage HX174 synthetic test fragment, "
                              "complete sequence of its replication region")
            << QStringLiteral("circular")
            << QStringList{QStringLiteral("gene"), QStringLiteral("A"),
                           QStringLiteral("join(301..420,1..90)"), QStringLiteral("210"),
                           QStringLiteral("+")}
            << 10;
        QTest::newRow("EMBL")
            << dataFile("hx13776.embl")
            << QStringLiteral(">HX13776.2 Synthetic phage HX13776 test fragment with one gene "
                              "and a partial repeat, laid out as an EMBL entry")
            << QStringLiteral("linear")
            << QStringList{QStringLiteral("CDS"), QStringLiteral("D"), QStringLiteral("10..174"),
                           QStringLiteral("165"), QStringLiteral("+")}
            << 3;
    }
    void openGenBankAndEmbl()
    {
        QFETCH(QString, file);
        QFETCH(QString, header);
        QFETCH(QString, topology);
        QFETCH(QStringList, firstRow);
        QFETCH(int, rows);
        QVERIFY(form->openFile(file));
        QCOMPARE(editor()->plainText(), editorText(header, sequenceOf(file)));
        QCOMPARE(form->windowTitle(),
                 QFileInfo(file).fileName() + QStringLiteral("[*] \u2013 Helixor"));
        QVERIFY(form->lTopology->isVisible());
        QCOMPARE(form->lTopology->text(), topology);
        QCOMPARE(captions(form->mTools->actions()).constLast(), QStringLiteral("Features..."));

        FeaturesWindow* window = openFeatures();
        QVERIFY(window != nullptr && window->isVisible());
        QCOMPARE(window->windowTitle(), QStringLiteral("Features"));
        QCOMPARE(window->model()->rowCount(), rows);
        QStringList second;
        for (int column = 0; column < FeatureTableModel::ColumnCount; ++column)
            second << window->model()->index(1, column).data().toString();
        QCOMPARE(second, firstRow);

        // New leaves the record: the entry and the window go, the status bar is as before.
        form->mNewClick();
        QVERIFY(!captions(form->mTools->actions()).contains(QStringLiteral("Features...")));
        QVERIFY(!window->isVisible());
        QVERIFY(!form->lTopology->isVisible());
    }

    // A row selected in the Features window selects the feature's bases in the editor; the
    // status bar names the innermost feature at the caret.
    void selectAFeature()
    {
        QVERIFY(form->openFile(dataFile("hx174.gbk")));
        FeaturesWindow* window = openFeatures();
        // complement(join(100..150,170..229)): from base 100 to base 229.
        window->tbFeatures->selectionModel()->setCurrentIndex(window->model()->index(3, 0),
                                                              QItemSelectionModel::ClearAndSelect |
                                                                  QItemSelectionModel::Rows);
        const QString bases = sequenceOf(dataFile("hx174.gbk"));
        QCOMPARE(editor()->selStart(), offsetOfBase(99));
        QCOMPARE(editor()->selStart() + editor()->selLength(), offsetOfBase(228) + 1);
        QCOMPARE(QString::fromStdU16String(editor()->selText()).remove(QStringLiteral("\r\n")),
                 bases.mid(99, 130));

        // join(301..420,1..90) goes round the origin: from its start to the sequence's end.
        window->tbFeatures->selectionModel()->setCurrentIndex(window->model()->index(1, 0),
                                                              QItemSelectionModel::ClearAndSelect |
                                                                  QItemSelectionModel::Rows);
        QCOMPARE(editor()->selStart(), offsetOfBase(300));
        QCOMPARE(editor()->selStart() + editor()->selLength(), editor()->textLength());

        editor()->setSelStart(offsetOfBase(120));
        QTRY_COMPARE(form->lFeature->text(), QStringLiteral("CDS B"));
        editor()->setSelStart(offsetOfBase(10));
        QTRY_COMPARE(form->lFeature->text(), QStringLiteral("CDS A"));
        editor()->setSelStart(3);
        QTRY_COMPARE(form->lFeature->text(), QString());
    }

    // The context menu's copies are what the command-line tool's features command writes.
    void copySequenceAndTranslation()
    {
#ifndef HELIXOR_CLI
        QSKIP("The command-line tool is not built.");
#else
        QVERIFY(form->openFile(dataFile("hx174.gbk")));
        FeaturesWindow* window = openFeatures();
        const auto tool = [](const char* format) {
            QProcess process;
            process.start(QStringLiteral(HELIXOR_CLI),
                          {QStringLiteral("features"), QStringLiteral("--format"),
                           QLatin1String(format), dataFile("hx174.gbk")});
            process.waitForFinished(30000);
            // Each record of the output, by its title's number.
            const QString out = QString::fromUtf8(process.readAllStandardOutput());
            QStringList records = out.split(QLatin1Char('>'), Qt::SkipEmptyParts);
            for (QString& record : records)
                record.prepend(QLatin1Char('>'));
            return records;
        };
        const QStringList sequences = tool("fasta");
        const QStringList proteins = tool("protein");
        QVERIFY(sequences.size() > 3 && proteins.size() == 2);
        window->copySequence(3);
        QCOMPARE(QApplication::clipboard()->text(), sequences.at(3));
        window->copyTranslation(3);
        QCOMPARE(QApplication::clipboard()->text(), proteins.at(1));
#endif
    }

    // Typing inside a feature stretches it, typing before it moves it, in the window's list
    // too; Undo gives the features back with the text.
    void typeAndUndo()
    {
        QVERIFY(form->openFile(dataFile("hx174.gbk")));
        FeaturesWindow* window = openFeatures();
        const QString asRead = location(3);
        QCOMPARE(asRead, QStringLiteral("complement(join(100..150,170..229))"));

        typeAt(offsetOfBase(120), QStringLiteral("A"));
        QCOMPARE(location(3), QStringLiteral("complement(join(100..151,171..230))"));
        typeAt(offsetOfBase(49), QStringLiteral("GG"));
        QCOMPARE(location(3), QStringLiteral("complement(join(102..153,173..232))"));
        QTRY_COMPARE(window->model()->index(3, FeatureTableModel::LocationColumn).data().toString(),
                     QStringLiteral("complement(join(102..153,173..232))"));
        // Typing in the header line moves nothing.
        typeAt(2, QStringLiteral("x"));
        QCOMPARE(location(3), QStringLiteral("complement(join(102..153,173..232))"));

        // The header's letter, then the two bases: each Undo takes its step back, with the
        // features as they were before it.
        form->mUndoClick();
        QCOMPARE(location(3), QStringLiteral("complement(join(102..153,173..232))"));
        QCOMPARE(location(1), QStringLiteral("join(304..423,1..92)"));
        typeAt(offsetOfBase(300), QStringLiteral("TT"));
        QCOMPARE(location(1), QStringLiteral("join(306..425,1..92)"));
        form->mUndoClick();
        QCOMPARE(location(1), QStringLiteral("join(304..423,1..92)"));
        form->mUndoClick(); // redoes
        QCOMPARE(location(1), QStringLiteral("join(306..425,1..92)"));

        // A deletion that takes a whole feature away; Undo brings it back with its qualifiers.
        const auto before = document().features();
        editor()->setSelStart(offsetOfBase(100));
        editor()->setSelLength(offsetOfBase(240) - offsetOfBase(100));
        editor()->deleteSelection();
        QVERIFY(document().features().size() < before.size());
        form->mUndoClick();
        QVERIFY(document().features() == before);
    }

    // Reverse Complement moves the features as the command-line tool's revcomp does: the saved
    // file is the tool's output byte for byte.
    void reverseComplementAsTheTool()
    {
        const QString file = copyOf("hx174.gbk");
        QVERIFY(form->openFile(file));
        form->ReverseComplement->trigger();
        QCOMPARE(location(3), QStringLiteral("join(192..251,271..321)"));
        form->mSaveClick();
        QVERIFY(!form->isWindowModified());

#ifndef HELIXOR_CLI
        QSKIP("The command-line tool is not built.");
#else
        QProcess tool;
        tool.start(QStringLiteral(HELIXOR_CLI), {QStringLiteral("revcomp"), QStringLiteral("-O"),
                                                 QStringLiteral("genbank"), dataFile("hx174.gbk")});
        QVERIFY(tool.waitForFinished(30000));
        QCOMPARE(tool.exitCode(), 0);
        const QByteArray expected = tool.readAllStandardOutput();
        QVERIFY(expected.startsWith("LOCUS"));
        QCOMPARE(fileBytes(file), expected);
#endif
    }

    // Save writes GenBank over a GenBank file with the features as they now stand and the
    // rest as read; opened again, it is the same record.
    void saveAndReopen()
    {
        const QString file = copyOf("hx174.gbk");
        QVERIFY(form->openFile(file));
        const helixor::seqio::Annotation asRead = *document().recordAsRead().annotation;
        typeAt(offsetOfBase(120), QStringLiteral("A"));
        const auto edited = document().features();
        const QString text = editor()->plainText();
        form->mSaveClick();
        QVERIFY(!form->isWindowModified());
        QVERIFY(fileBytes(file).startsWith("LOCUS       HX_000174                421 bp"));

        form->mNewClick();
        QVERIFY(form->openFile(file));
        // The bases as they were typed, laid out 60 a line again.
        const qsizetype headerEnd = text.indexOf(QStringLiteral("\r\n"));
        QCOMPARE(editor()->plainText(),
                 editorText(text.left(headerEnd),
                            text.mid(headerEnd + 2).remove(QStringLiteral("\r\n"))));
        QVERIFY(document().features() == edited);
        const helixor::seqio::Annotation& again = *document().recordAsRead().annotation;
        QVERIFY(again.header == asRead.header);
        QCOMPARE(again.topology, asRead.topology);
        QCOMPARE(again.date, asRead.date);
        QVERIFY(again.features.at(2).qualifiers == asRead.features.at(2).qualifiers);
    }

    // Saving annotated text as FASTA says that the features are dropped and asks first.
    void fastaSaveAsks()
    {
        QVERIFY(form->openFile(copyOf("hx13776.embl")));
        const QString fasta = folder.filePath(QStringLiteral("hx13776.fa"));
        saveAs(fasta, {QMessageBox::Cancel});
        QVERIFY(!QFile::exists(fasta));
        QCOMPARE(form->filePath(), folder.filePath(QStringLiteral("hx13776.embl")));

        saveAs(fasta, {QMessageBox::Save});
        QVERIFY(fileBytes(fasta).startsWith(">HX13776.2 Synthetic phage"));
        QCOMPARE(form->filePath(), fasta);
        QVERIFY(!document().isAnnotated());
        QVERIFY(!form->lTopology->isVisible());

        // Save As EMBL of annotated text asks nothing.
        QVERIFY(form->openFile(copyOf("hx13776.embl")));
        const QString embl = folder.filePath(QStringLiteral("again.embl"));
        saveAs(embl);
        QVERIFY(fileBytes(embl).startsWith("ID   HX13776;"));
    }

    // A file of two entries opens the one picked; Save asks for a name of its own, GenBank.
    void aRecordOfSeveral()
    {
        const QString file = folder.filePath(QStringLiteral("two.gbk"));
        {
            QFile out(file);
            QVERIFY(out.open(QIODevice::WriteOnly));
            const QByteArray entry = fileBytes(dataFile("hx174.gbk"));
            out.write(entry + entry);
        }
        ModalWatcher<RecordPicker> picker([](RecordPicker* p) {
            QTest::keyClick(p->list(), Qt::Key_Down);
            QTest::keyClick(p->list(), Qt::Key_Return);
        });
        QVERIFY(form->openFile(file));
        QCOMPARE(picker.seen(), 1);
        QCOMPARE(document().featureCount(), 10u);
        QString offered;
        ModalWatcher<QFileDialog> dialog([&](QFileDialog* d) {
            offered = d->selectedFiles().value(0);
            static_cast<QDialog*>(d)->accept();
        });
        form->mSaveClick();
        QCOMPARE(offered, folder.filePath(QStringLiteral("HX_000174.1.gb")));
        QVERIFY(fileBytes(offered) == fileBytes(dataFile("hx174.gbk")));
    }

    // A SnapGene file is read, never written: Save asks for a name and writes GenBank.
    void snapGeneSavedAsGenBank()
    {
        const QString file = copyOf("small.dna");
        const QByteArray original = fileBytes(file);
        QVERIFY(form->openFile(file));
        const auto features = document().features();
        QVERIFY(!features.empty());
        QString offered;
        ModalWatcher<QFileDialog> dialog([&](QFileDialog* d) {
            offered = d->selectedFiles().value(0);
            static_cast<QDialog*>(d)->accept();
        });
        form->mSaveClick();
        QCOMPARE(dialog.seen(), 1);
        const QString genBank = folder.filePath(QStringLiteral("small.gb"));
        QCOMPARE(offered, genBank);
        QCOMPARE(fileBytes(file), original);
        QVERIFY(fileBytes(genBank).startsWith("LOCUS"));
        QCOMPARE(form->filePath(), genBank);

        form->mNewClick();
        QVERIFY(form->openFile(genBank));
        QCOMPARE(document().format(), helixor::seqio::FileFormat::GenBank);
        QVERIFY(document().features() == features);
    }
};

QTEST_MAIN(MainFeaturesTest)
#include "mainfeatures_test.moc"
