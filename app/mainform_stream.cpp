// The main window's long file work, done off the event loop with a progress dialog: a file of
// one record read a piece at a time straight into the editor's text store, a file of several
// listed from one scan, and the text saved a piece at a time from the store.

#include "app/backgroundwork.h"
#include "app/documentfile.h"
#include "app/mainform.h"
#include "controls/messagebox.h"
#include "controls/sequenceeditor.h"
#include "document/document.h"
#include "seqio/textload.h"

#include <QFileInfo>

#include <filesystem>
#include <new>

namespace {

LineBreak lineBreakOf(const std::string& bytes)
{
    return bytes == "\r\n" ? LineBreak::CrLf : bytes == "\r" ? LineBreak::Cr : LineBreak::Lf;
}

} // namespace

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
    const std::filesystem::path file = std::filesystem::path(path.toStdU16String());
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
    const std::string_view lineBreak = layout.lineBreak == LineBreak::CrLf ? "\r\n"
                                       : layout.lineBreak == LineBreak::Cr ? "\r"
                                                                           : "\n";
    const helixor::seqio::LineStyle style{std::string(lineBreak), layout.tail};
    const std::filesystem::path file = std::filesystem::path(path.toStdU16String());
    const helixor::TextStore& text = mlSequence->textStore();
    bool written = false;
    // Nothing in the window takes input meanwhile, so the text does not change under the
    // writer.
    const bool finished = runWithProgress(
        this, QStringLiteral("Saving %1").arg(QFileInfo(path).fileName()),
        [&](const helixor::seqio::StreamControl& c) {
            written = helixor::seqio::saveTextFile(text, file, gzip, c, style, encoding, lead);
        },
        streamControl());
    return finished && written;
}
