// The main window's files: New, Open, Save, Save As, the question before a changed file's text
// is left, dropped files and the caption.

#include "app/mainform.h"

#include "app/documenttext.h"
#include "app/recordpicker.h"
#include "controls/messagebox.h"
#include "controls/sequenceeditor.h"
#include "document/document.h"
#include "document/fileformat.h"
#include "seqio/sequencefile.h"

#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QMimeData>
#include <QUrl>

#include <filesystem>
#include <new>
#include <string>

namespace {

using helixor::seqio::FileFormat;

const QString fastaFilter = QStringLiteral("FASTA (*.fa *.fasta *.fna *.ffn *.faa *.frn)");
const QString genBankFilter = QStringLiteral("GenBank (*.gb *.gbk *.genbank)");
const QString emblFilter = QStringLiteral("EMBL (*.embl)");

// What Save As offers; Open offers SnapGene files too, which are never written.
QStringList fileFilters(bool forOpen)
{
    QStringList filters{
        fastaFilter,
        QStringLiteral("FASTQ (*.fq *.fastq)"),
        genBankFilter,
        emblFilter,
    };
    if (forOpen)
        filters << QStringLiteral("SnapGene (*.dna)");
    filters << QStringLiteral("gzip-compressed (*.gz)") << QStringLiteral("All files (*)");
    return filters;
}

std::filesystem::path toPath(const QString& path)
{
    return std::filesystem::path(path.toStdU16String());
}

QString displayName(const QString& path)
{
    return QFileInfo(path).fileName();
}

// The first local file among a drag's URLs; empty when there is none.
QString droppedFile(const QMimeData* mime)
{
    if (mime == nullptr || !mime->hasUrls())
        return {};
    const QList<QUrl> urls = mime->urls();
    for (const QUrl& url : urls) {
        if (url.isLocalFile())
            return url.toLocalFile();
    }
    return {};
}

// The format written under `path`: its extension's, else the chosen filter's, else FASTA.
FileFormat saveFormatOf(const QString& path, const QString& filter)
{
    if (const auto byName =
            helixor::document::formatOfName(QFileInfo(path).fileName().toStdU16String()))
        return *byName;
    if (filter == genBankFilter)
        return FileFormat::GenBank;
    if (filter == emblFilter)
        return FileFormat::Embl;
    return FileFormat::Fasta;
}

} // namespace

QString MainForm::filePath() const
{
    return QString::fromStdU16String(document_->path().u16string());
}

void MainForm::mNewClick()
{
    // A text that belongs to no file is emptied without a question; a file's text is left
    // only once its changes are saved or given up.
    if (document_->hasFile()) {
        if (!maybeSave())
            return;
        setFile(QString(), FileFormat::Plain, false, false);
    }
    if (document_->isAnnotated()) {
        document_->clearRecord();
        documentChanged();
    }
    mlSequence->setText(std::u16string_view());
    mlSequence->setFocus(Qt::OtherFocusReason);
}

void MainForm::mOpenClick()
{
    QFileDialog dialog(this, QStringLiteral("Open"), lastFolder_);
    dialog.setObjectName(QStringLiteral("OpenDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters(fileFilters(true));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    openFile(dialog.selectedFiles().constFirst());
}

bool MainForm::openFile(const QString& path)
{
    const QString name = displayName(path);
    lastFolder_ = QFileInfo(path).absolutePath();
    std::u16string text;
    helixor::seqio::FileRecord record;
    FileFormat format = FileFormat::Plain;
    bool compressed = false;
    bool inPlace = true;
    QString suggested;
    try {
        helixor::seqio::SequenceFileContents contents =
            helixor::seqio::readSequenceFile(toPath(path));
        compressed = contents.compressed;
        format = contents.format;
        std::size_t chosen = 0;
        if (contents.records.size() > 1) {
            RecordPicker picker(name, contents.records, this);
            if (picker.exec() != QDialog::Accepted)
                return false;
            chosen = picker.selectedRecord();
        }
        // A SnapGene file is read, never written: its Save asks for a GenBank name.
        const bool writable = format != FileFormat::Fastq && format != FileFormat::SnapGene;
        const QString suffix = helixor::document::holdsFeatures(format) ? QStringLiteral(".gb")
                                                                        : QStringLiteral(".fa");
        if (!contents.records.empty()) {
            record = std::move(contents.records[chosen]);
            text = editorTextOf(record);
            record.sequence.clear();
            inPlace = contents.records.size() == 1 && writable;
            if (!inPlace) {
                const QString id = QString::fromStdString(record.id);
                // Only a plain name from inside the file; the user still confirms it.
                const bool plainName = !id.isEmpty() && !id.contains(QLatin1Char('/')) &&
                                       !id.contains(QLatin1Char('\\')) &&
                                       !id.startsWith(QLatin1Char('.'));
                suggested = QDir(lastFolder_)
                                .filePath((plainName ? id : QFileInfo(path).baseName()) + suffix);
            }
        }
    } catch (const helixor::seqio::SequenceFileError& error) {
        showMessage(QStringLiteral("Open Error"), QString::fromUtf8(error.what()));
        return false;
    } catch (const std::bad_alloc&) {
        showMessage(QStringLiteral("Open Error"),
                    name + QStringLiteral(" is too large to open: not enough memory."));
        return false;
    }
    if (!maybeSave())
        return false;
    // Detached first, so that setting the text does not mark the old file as changed nor
    // move the old features.
    setFile(QString(), FileFormat::Plain, false, false);
    document_->clearRecord();
    mlSequence->setText(text);
    document_->setRecord(record, text);
    setFile(path, format, compressed, inPlace);
    suggestedName_ = suggested;
    documentChanged();
    mlSequence->setFocus(Qt::OtherFocusReason);
    return true;
}

void MainForm::mSaveClick()
{
    if (!document_->hasFile() || !document_->saveInPlace())
        mSaveAsClick();
    else
        saveTo(filePath(), document_->compressed(), document_->format());
}

void MainForm::mSaveAsClick()
{
    FileFormat format = FileFormat::Fasta;
    const QString path = askSaveName(format);
    if (!path.isEmpty())
        saveTo(path, path.endsWith(QStringLiteral(".gz"), Qt::CaseInsensitive), format);
}

QString MainForm::askSaveName(FileFormat& format)
{
    QFileDialog dialog(this, QStringLiteral("Save As"), lastFolder_);
    dialog.setObjectName(QStringLiteral("SaveDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(fileFilters(false));
    // An annotated record is offered the format it came from (GenBank for SnapGene).
    const QString filter = !document_->isAnnotated()                 ? fastaFilter
                           : document_->format() == FileFormat::Embl ? emblFilter
                                                                     : genBankFilter;
    const auto suffixOf = [](const QString& chosen) {
        return chosen == genBankFilter ? QStringLiteral("gb")
               : chosen == emblFilter  ? QStringLiteral("embl")
                                       : QStringLiteral("fa");
    };
    dialog.selectNameFilter(filter);
    dialog.setDefaultSuffix(suffixOf(filter));
    connect(
        &dialog, &QFileDialog::filterSelected, &dialog,
        [&dialog, suffixOf](const QString& chosen) { dialog.setDefaultSuffix(suffixOf(chosen)); });
    if (document_->hasFile())
        dialog.selectFile(document_->saveInPlace() ? filePath() : suggestedName_);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    const QString path = dialog.selectedFiles().constFirst();
    format = saveFormatOf(path, dialog.selectedNameFilter());
    return path;
}

bool MainForm::confirmFeaturesDropped()
{
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Helixor"),
                    QStringLiteral("A FASTA file holds the sequence alone: the features and the "
                                   "other annotations of %1 are not saved in it.\n\n"
                                   "Save as FASTA?")
                        .arg(QString::fromStdString(document_->recordAsRead().id)),
                    QMessageBox::Save | QMessageBox::Cancel);
    box.setObjectName(QStringLiteral("FeaturesQuestion"));
    box.setDefaultButton(QMessageBox::Cancel);
    box.setEscapeButton(QMessageBox::Cancel);
    return box.exec() == QMessageBox::Save;
}

bool MainForm::saveTo(const QString& path, bool gzip, FileFormat format)
{
    const bool annotatedFormat = format == FileFormat::GenBank || format == FileFormat::Embl;
    if (!annotatedFormat)
        format = format == FileFormat::Fastq ? FileFormat::Fasta : format;
    if (document_->isAnnotated() && !annotatedFormat && !confirmFeaturesDropped())
        return false;
    try {
        const std::u16string text = mlSequence->text();
        const std::string bytes =
            annotatedFormat
                ? helixor::document::annotatedFileBytes(document_->currentRecord(text), format)
                : fileBytesOf(text);
        helixor::seqio::writeFileAtomically(toPath(path), bytes, gzip);
    } catch (const helixor::seqio::SequenceFileError& error) {
        showMessage(QStringLiteral("Save Error"), QString::fromUtf8(error.what()));
        return false;
    } catch (const UnwritableText& error) {
        showMessage(QStringLiteral("Save Error"), QString::fromUtf8(error.what()));
        return false;
    } catch (const helixor::document::UnwritableRecord& error) {
        showMessage(QStringLiteral("Save Error"), QString::fromUtf8(error.what()));
        return false;
    } catch (const std::bad_alloc&) {
        showMessage(QStringLiteral("Save Error"), QStringLiteral("Not enough memory to save ") +
                                                      displayName(path) + QLatin1Char('.'));
        return false;
    }
    lastFolder_ = QFileInfo(path).absolutePath();
    if (document_->isAnnotated() && !annotatedFormat) {
        // The file holds no features now; the text goes on as plain text.
        document_->clearRecord();
        documentChanged();
    }
    setFile(path, format, gzip, true);
    return true;
}

void MainForm::setFile(const QString& path, FileFormat format, bool compressed, bool saveInPlace)
{
    if (path.isEmpty())
        document_->clearFile();
    else
        document_->setFile(toPath(path), format, compressed, saveInPlace);
    suggestedName_.clear();
    setWindowModified(false);
    updateCaption();
}

void MainForm::updateCaption()
{
    if (!document_->hasFile()) {
        setWindowTitle(QStringLiteral("Helixor"));
        return;
    }
    // "[*]" is where Qt puts the platform's mark for unsaved changes; a name holding those
    // three characters itself has them doubled, which Qt shows once.
    QString name = displayName(filePath());
    name.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
    setWindowTitle(name + QStringLiteral("[*] \u2013 Helixor"));
}

bool MainForm::maybeSave()
{
    if (!document_->hasFile() || !isWindowModified())
        return true;
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Helixor"),
                    QStringLiteral("The text of %1 has changed.\n\nSave the changes?")
                        .arg(displayName(filePath())),
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
    box.setObjectName(QStringLiteral("SaveQuestion"));
    box.setDefaultButton(QMessageBox::Save);
    box.setEscapeButton(QMessageBox::Cancel);
    switch (box.exec()) {
    case QMessageBox::Save:
        mSaveClick();
        return !isWindowModified();
    case QMessageBox::Discard:
        return true;
    default:
        return false;
    }
}

void MainForm::closeEvent(QCloseEvent* event)
{
    if (maybeSave())
        event->accept();
    else
        event->ignore();
}

void MainForm::dragEnterEvent(QDragEnterEvent* event)
{
    if (!droppedFile(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void MainForm::dragMoveEvent(QDragMoveEvent* event)
{
    if (!droppedFile(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void MainForm::dropEvent(QDropEvent* event)
{
    const QString file = droppedFile(event->mimeData());
    if (file.isEmpty())
        return;
    event->acceptProposedAction();
    // Opened after the drop has ended, so the source program is not kept waiting while the
    // file is read or its list of records is open.
    QMetaObject::invokeMethod(
        this, [this, file] { openFile(file); }, Qt::QueuedConnection);
}
