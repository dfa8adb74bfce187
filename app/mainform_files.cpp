// The main window's files: New, Open, Save, Save As, the question before a changed file's text
// is left, dropped files and the caption. Long opens, scans and saves run off the event loop
// with a progress dialog: a file of one record is read a piece at a time straight into the
// editor's text store, a file of several is listed from one scan, and plain text is saved a
// piece at a time from the store.

#include "app/mainform.h"

#include "app/backgroundwork.h"
#include "app/documentfile.h"
#include "app/documenttext.h"
#include "app/filequestions.h"
#include "app/recordpicker.h"
#include "controls/messagebox.h"
#include "controls/sequenceeditor.h"
#include "document/document.h"
#include "document/fileformat.h"
#include "seqio/fileidentity.h"
#include "seqio/recordindex.h"
#include "seqio/sequencefile.h"
#include "seqio/textload.h"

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
#include <optional>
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
    // A file of one FASTA or plain record goes straight into the editor.
    const StreamedOpen streamed = openStreamed(path);
    if (streamed != StreamedOpen::NotOneRecord)
        return streamed == StreamedOpen::Opened;
    std::u16string text;
    helixor::seqio::FileRecord record;
    FileFormat format = FileFormat::Plain;
    DocumentFile disk;
    disk.path = toPath(path);
    bool inPlace = true;
    QString suggested;
    try {
        // The scan lists the records without keeping them; the picked one is read alone.
        helixor::seqio::StreamControl control = streamControl();
        control.read.contentLimit = 0;
        std::optional<helixor::seqio::RecordIndex> index;
        const bool scanned = runWithProgress(
            this, QStringLiteral("Reading %1").arg(name),
            [&](const helixor::seqio::StreamControl& c) {
                index = helixor::seqio::RecordIndex::scan(disk.path, c);
            },
            control);
        if (!scanned || !index)
            return false;
        disk.identity = index->identity();
        disk.compressed = index->compressed();
        disk.encoding = index->encoding();
        disk.records = index->size();
        format = index->format();
        // FASTQ, GenBank, EMBL and SnapGene records are shown as FASTA text made from the
        // record, not as the file's own lines: their Save writes the format anew (or asks for
        // a name), never a record back into its place.
        disk.fastq = format != FileFormat::Fasta && format != FileFormat::Plain;
        std::size_t chosen = 0;
        if (index->size() > 1) {
            RecordPicker picker(name, *index, this);
            if (picker.exec() != QDialog::Accepted)
                return false;
            chosen = picker.selectedRecord();
        }
        disk.number = chosen + 1;
        // A SnapGene file is read, never written: its Save asks for a GenBank name.
        const bool writable = format != FileFormat::Fastq && format != FileFormat::SnapGene;
        const QString suffix = helixor::document::holdsFeatures(format) ? QStringLiteral(".gb")
                                                                        : QStringLiteral(".fa");
        if (index->size() > 0) {
            const helixor::seqio::ByteExtent extent = index->extent(chosen);
            if (readLimit_ > 0 && extent.length > readLimit_)
                throw helixor::seqio::SequenceFileError(
                    disk.path.string() + " is too large to open: its text is more than this "
                                         "computer's memory can hold.");
            disk.extent = extent;
            if (disk.fastq || !disk.identity) {
                // The text is made from the record read alone.
                const bool read = runWithProgress(
                    this, QStringLiteral("Opening %1").arg(name),
                    [&](const helixor::seqio::StreamControl&) { record = index->read(chosen); },
                    streamControl());
                if (!read)
                    return false;
            } else {
                // The text is the record's own bytes, read below; the list has its names.
                const helixor::seqio::RecordIndex::Entry entry = index->entry(chosen);
                record.id = std::string(entry.id);
                record.description = std::string(entry.description);
            }
            inPlace = index->size() == 1 && writable;
            if (!inPlace) {
                const QString id = QString::fromStdString(record.id);
                // Only a plain name from inside the file; the user still confirms it.
                const bool plainName = !id.isEmpty() && !id.contains(QLatin1Char('/')) &&
                                       !id.contains(QLatin1Char('\\')) &&
                                       !id.startsWith(QLatin1Char('.'));
                suggested = QDir(lastFolder_)
                                .filePath((plainName ? id : QFileInfo(path).baseName()) + suffix);
            }
            if (disk.fastq || !disk.identity) {
                text = editorTextOf(record);
            } else {
                // The record's own bytes, read again, so that its lines stay as the file has
                // them; for the only record, with what comes before it.
                const bool whole = disk.records == 1;
                const helixor::seqio::ByteExtent range =
                    whole ? helixor::seqio::ByteExtent{0, extent.offset + extent.length} : extent;
                const std::string bytes = helixor::seqio::readContentRange(
                    disk.path, range, *disk.identity, streamControl().read);
                const std::string_view own = std::string_view(bytes).substr(
                    static_cast<std::size_t>(range.length - extent.length));
                if (whole)
                    disk.lead = bytes.substr(0, bytes.size() - own.size());
                const SplitRecord split = splitRecord(own);
                disk.layout = split.layout;
                text = editorTextOfBytes(split.body);
            }
            record.sequence.clear();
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
    const bool compressed = disk.compressed;
    setFile(path, format, compressed, inPlace, std::move(disk));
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
    // Whether a name already taken may be written over is asked once the name is known to be
    // the text's own file or another one (saveTo).
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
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
    const std::filesystem::path target = toPath(path);
    const QString name = displayName(path);
    const helixor::seqio::FileKind kind = helixor::seqio::kindOf(target);
    if (kind != helixor::seqio::FileKind::Regular && kind != helixor::seqio::FileKind::Missing) {
        // A named pipe or a device would block the window or take the text nowhere.
        showMessage(QStringLiteral("Save Error"),
                    printableName(name) + QStringLiteral(" is ") +
                        QString::fromStdString(helixor::seqio::describeKind(kind)) +
                        QStringLiteral(", not a file. Save the text under another name."));
        return false;
    }
    if (document_->isAnnotated() && !annotatedFormat && !confirmFeaturesDropped())
        return false;
    const bool same = isDocumentFile(disk_, target);
    if (!same && kind == helixor::seqio::FileKind::Regular && !askReplace(this, name))
        return false;
    if (same && !document_->saveInPlace()) {
        if (disk_.fastq || !disk_.extent) {
            QString why;
            if (document_->format() == FileFormat::SnapGene)
                why = QStringLiteral(" is a SnapGene file, which is read but never written: "
                                     "saving the text there would lose what else it holds. "
                                     "Choose another name.");
            else if (document_->format() == FileFormat::Fastq)
                why = QStringLiteral(" holds FASTQ reads with their quality lines, which this "
                                     "text does not have: saving it there would lose them. "
                                     "Choose another name.");
            else
                why = QStringLiteral(" holds %1 records: saving this one there would lose the "
                                     "others. Choose another name.")
                          .arg(disk_.records);
            showMessage(QStringLiteral("Save"), printableName(name) + why);
            mSaveAsClick();
            return !isWindowModified();
        }
        switch (askPutBack(this, name, disk_.number, disk_.records)) {
        case PutBackAnswer::PutBack:
            return putRecordBack(path);
        case PutBackAnswer::OtherName:
            mSaveAsClick();
            return !isWindowModified();
        case PutBackAnswer::Cancel:
            return false;
        }
        return false;
    }
    if (same && disk_.identity) {
        const std::optional<helixor::seqio::FileIdentity> now = helixor::seqio::identityOf(target);
        if (now && *now != *disk_.identity) {
            switch (askChangedOnDisk(this, name)) {
            case ChangedOnDiskAnswer::Overwrite:
                break;
            case ChangedOnDiskAnswer::Reload:
                reload();
                return false;
            case ChangedOnDiskAnswer::Cancel:
                return false;
            }
        }
    }
    if (helixor::seqio::isReadOnly(target) && !askSaveReadOnly(this, name))
        return false;
    return writeText(path, gzip, format, same);
}

bool MainForm::writeText(const QString& path, bool gzip, FileFormat format, bool sameFile)
{
    const bool annotatedFormat = format == FileFormat::GenBank || format == FileFormat::Embl;
    // Its own file is written back in its encoding, with the bytes before the text (a
    // byte-order mark, blank lines) as they were; another file is UTF-8. FASTA and plain text
    // keep the line breaks the file had.
    const helixor::seqio::TextEncoding encoding =
        sameFile ? disk_.encoding : helixor::seqio::TextEncoding::Utf8;
    const std::string lead = sameFile && !annotatedFormat ? disk_.lead : std::string();
    const TextLayout layout = annotatedFormat ? TextLayout() : disk_.layout;
    try {
        if (annotatedFormat) {
            const std::u16string text = mlSequence->text();
            helixor::seqio::writeFileAtomically(
                toPath(path),
                helixor::document::annotatedFileBytes(document_->currentRecord(text), format), gzip,
                encoding);
        } else if (!saveStreamed(path, gzip, encoding, lead, layout)) {
            return false; // cancelled: the file as it was
        }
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
    DocumentFile saved;
    saved.path = toPath(path);
    saved.identity = helixor::seqio::identityOf(saved.path);
    saved.compressed = gzip;
    saved.encoding = encoding;
    saved.layout = layout;
    saved.lead = lead;
    saved.fastq = annotatedFormat;
    setFile(path, format, gzip, true, std::move(saved));
    return true;
}

// The edited record written into its place in the file of several it came from.
bool MainForm::putRecordBack(const QString& path)
{
    const std::filesystem::path target = toPath(path);
    const QString name = displayName(path);
    const std::optional<helixor::seqio::FileIdentity> now = helixor::seqio::identityOf(target);
    if (!now || !disk_.identity || *now != *disk_.identity) {
        showMessage(QStringLiteral("Save"),
                    printableName(name) +
                        QStringLiteral(" has changed on disk since the record was opened, so its "
                                       "place there is no longer known. Save the text under "
                                       "another name, or open the file again."));
        mSaveAsClick();
        return !isWindowModified();
    }
    if (helixor::seqio::isReadOnly(target) && !askSaveReadOnly(this, name))
        return false;
    try {
        const std::string bytes = fileBytesOf(mlSequence->text(), disk_.layout);
        helixor::seqio::replaceContentRange(target, *disk_.extent, bytes, *disk_.identity);
        disk_.extent->length = bytes.size();
    } catch (const helixor::seqio::SequenceFileError& error) {
        showMessage(QStringLiteral("Save Error"), QString::fromUtf8(error.what()));
        return false;
    } catch (const UnwritableText& error) {
        showMessage(QStringLiteral("Save Error"), QString::fromUtf8(error.what()));
        return false;
    } catch (const std::bad_alloc&) {
        showMessage(QStringLiteral("Save Error"),
                    QStringLiteral("Not enough memory to save ") + name + QLatin1Char('.'));
        return false;
    }
    disk_.identity = helixor::seqio::identityOf(target);
    document_->setModified(false);
    setWindowModified(false);
    return true;
}

// The file read again from disk in place of the text, as the user asked.
void MainForm::reload()
{
    const QString path = filePath();
    const bool modified = isWindowModified();
    setWindowModified(false);
    if (!openFile(path))
        setWindowModified(modified);
}

void MainForm::setFile(const QString& path, FileFormat format, bool compressed, bool saveInPlace,
                       DocumentFile disk)
{
    if (path.isEmpty()) {
        document_->clearFile();
        disk_ = DocumentFile();
    } else {
        document_->setFile(toPath(path), format, compressed, saveInPlace);
        disk_ = std::move(disk);
        disk_.path = toPath(path);
    }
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
    QString name = printableName(displayName(filePath()));
    name.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
    setWindowTitle(name + QStringLiteral("[*] \u2013 Helixor"));
}

bool MainForm::maybeSave()
{
    if (!document_->hasFile() || !isWindowModified())
        return true;
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Helixor"),
                    QStringLiteral("The text of %1 has changed.\n\nSave the changes?")
                        .arg(printableName(displayName(filePath()))),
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

helixor::seqio::StreamControl MainForm::streamControl() const
{
    helixor::seqio::StreamControl control;
    control.read.regularFileOnly = true;
    control.read.contentLimit = readLimit_;
    if (readProgressHook_)
        control.progress = [hook = readProgressHook_](std::uint64_t, std::uint64_t) { hook(); };
    return control;
}

MainForm::StreamedOpen MainForm::openStreamed(const QString& path)
{
    const std::filesystem::path file = toPath(path);
    helixor::TextStore store;
    helixor::seqio::TextLoad loaded;
    try {
        const bool finished = runWithProgress(
            this, QStringLiteral("Opening %1").arg(QFileInfo(path).fileName()),
            [&](const helixor::seqio::StreamControl& c) {
                loaded = helixor::seqio::loadTextFile(file, store, c);
            },
            streamControl());
        if (!finished || loaded.outcome == helixor::seqio::LoadOutcome::Cancelled)
            return StreamedOpen::Stopped; // the editor and its file as they were
    } catch (const helixor::seqio::SequenceFileError& error) {
        showMessage(QStringLiteral("Open Error"), QString::fromUtf8(error.what()));
        return StreamedOpen::Stopped;
    } catch (const std::bad_alloc&) {
        showMessage(QStringLiteral("Open Error"),
                    QFileInfo(path).fileName() +
                        QStringLiteral(" is too large to open: not enough memory."));
        return StreamedOpen::Stopped;
    }
    // An empty file is left to the record scan too, which opens it as an empty text.
    if (loaded.outcome != helixor::seqio::LoadOutcome::Loaded || store.size() == 0)
        return StreamedOpen::NotOneRecord;
    if (!maybeSave())
        return StreamedOpen::Stopped;
    DocumentFile disk;
    disk.path = file;
    disk.identity = loaded.identity;
    disk.compressed = loaded.compressed;
    disk.encoding = loaded.encoding;
    disk.layout.lineBreak = lineBreakOf(loaded.style.lineBreak);
    disk.layout.tail = loaded.style.tail;
    disk.extent = helixor::seqio::ByteExtent{0, loaded.contentLength};
    disk.records = 1;
    disk.number = 1;
    // Detached first, so that setting the text does not mark the old file as changed nor
    // move the old features.
    setFile(QString(), helixor::seqio::FileFormat::Plain, false, false);
    document_->clearRecord();
    mlSequence->setTextStore(std::move(store));
    const helixor::seqio::FileFormat format =
        loaded.hasHeader ? helixor::seqio::FileFormat::Fasta : helixor::seqio::FileFormat::Plain;
    const bool compressed = disk.compressed;
    setFile(path, format, compressed, true, std::move(disk));
    documentChanged();
    mlSequence->setFocus(Qt::OtherFocusReason);
    return StreamedOpen::Opened;
}

bool MainForm::saveStreamed(const QString& path, bool gzip, helixor::seqio::TextEncoding encoding,
                            const std::string& lead, const TextLayout& layout)
{
    const helixor::seqio::LineStyle style{std::string(lineBreakBytes(layout.lineBreak)),
                                          layout.tail};
    const std::filesystem::path file = toPath(path);
    const helixor::TextStore& text = mlSequence->textStore();
    bool written = false;
    // Nothing in the window takes input meanwhile, and the editor holds its store still, so
    // the text does not change under the writer.
    struct Held {
        SequenceEditor* editor;
        explicit Held(SequenceEditor* e) : editor(e) { editor->setStoreHeld(true); }
        ~Held() { editor->setStoreHeld(false); }
        Held(const Held&) = delete;
        Held& operator=(const Held&) = delete;
    } held(mlSequence);
    const bool finished = runWithProgress(
        this, QStringLiteral("Saving %1").arg(QFileInfo(path).fileName()),
        [&](const helixor::seqio::StreamControl& c) {
            written = helixor::seqio::saveTextFile(text, file, gzip, c, style, encoding, lead);
        },
        streamControl());
    return finished && written;
}
